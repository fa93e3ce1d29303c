#include "controls/EnterOrder.h"

#include "controls/CDateTimeCtrlCh.h"
#include "controls/CEditCh.h"
#include "controls/CListBoxCh.h"
#include "controls/CRichEditCh.h"

#include <QPointer>

int EnterOrderOf(const QWidget *control)
{
    if (const auto *edit = qobject_cast<const CEditCh *>(control))
        return edit->m_nEnterOrder;
    if (const auto *text = qobject_cast<const CRichEditCh *>(control))
        return text->m_nEnterOrder;
    if (const auto *list = qobject_cast<const CListBoxCh *>(control))
        return list->m_nEnterOrder;
    if (const auto *picker = qobject_cast<const CDateTimeCtrlCh *>(control))
        return picker->m_nEnterOrder;
    return -1;
}

LRESULT FocusNextInEnterOrder(const QList<CtrlEntry> &controls, const QString &value)
{
    const int wanted = value.toInt() + 1;
    QPointer<QWidget> fallback;
    for (const CtrlEntry &entry : controls) {
        if (!entry.control)
            continue;
        const int order = EnterOrderOf(entry.control);
        if (order == wanted) {
            entry.control->setFocus(Qt::TabFocusReason);
            return 0;
        }
        if (order == 0)
            fallback = entry.control;
    }
    if (fallback)
        fallback->setFocus(Qt::TabFocusReason);
    return 1;
}
