/*
 * Moves the keyboard focus along the input controls of a window. AskFocusedInputControl sends
 * MT_CHECK to the focused control; one that answers through PassEnterOrder sends its order to its
 * parent, where FocusNextInEnterOrder can pick the next control from the list.
 */
#include "controls/EnterOrder.h"

#include "controls/CDateTimeCtrlCh.h"
#include "controls/CEditCh.h"
#include "controls/CListBoxCh.h"
#include "controls/CRichEditCh.h"

#include "controls/ControlContract.h"
#include "platform/Messages.h"
#include "foundation/ControlKinds.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"

#include <QApplication>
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
    // From "3" the search is for order 4; a text that is no number reads as 0 and searches for 1.
    const int wanted = value.toInt() + 1;
    QPointer<QWidget> fallback;
    for (const CtrlEntry &entry : controls) {
        // The entry's pointer turns null when its control is deleted.
        if (!entry.control)
            continue;
        const int order = EnterOrderOf(entry.control);
        if (order == wanted) {
            entry.control->setFocus(Qt::TabFocusReason);
            return 0;
        }
        // Overwritten on each match, so the last control of order 0 wins.
        if (order == 0)
            fallback = entry.control;
    }
    if (fallback)
        fallback->setFocus(Qt::TabFocusReason);
    return 1;
}

bool AskFocusedInputControl(const QWidget *host)
{
    QWidget *focused = QApplication::focusWidget();
    // isAncestorOf is false for the widget itself, so a focus on host does not count.
    if (!focused || !host || !host->isAncestorOf(focused))
        return false;
    int kind = GetControlKind(focused);
    if (kind < 0 || kind == CK_NONE) {
        // An inner window of a control (the edit field of a drop-down list): ask the control.
        focused = focused->parentWidget();
        // Only one level up is tried; the parent exists because host is an ancestor.
        kind = GetControlKind(focused);
    }
    if (kind != CK_EDIT && kind != CK_RICHEDIT && kind != CK_LISTBOX && kind != CK_DATETIME)
        return false;
    MessageArgs args;
    SendMessage(focused, WM_DATACHANGE, MT_CHECK, LPARAM(&args));
    // Value starts empty, so a control that leaves it alone counts as not taking the key.
    return args.Value == QLatin1String("1");
}
