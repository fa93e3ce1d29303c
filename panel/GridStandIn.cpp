#include "panel/GridStandIn.h"

#include "controls/ControlContract.h"
#include "data/CDlgFile1.h"
#include "platform/Messages.h"
#include "shell/core/MessageType.h"
#include "shell/core/WindowMessages.h"

GridStandIn::GridStandIn(QWidget *parent)
    : QWidget(parent)
{
}

void GridStandIn::LoadDesign(const CDlgFile1 &record, int modelId, const QString &openParams)
{
    m_strName = record.Str1;
    m_nLoading = record.Int8;
    m_nReadOnly = record.Ext1;
    m_nNoAdd = record.Ext2;
    m_nNoDelete = record.Ext3;
    m_nModelId = modelId;
    m_strParams = openParams;
}

bool GridStandIn::Create(const QRect &rect, QWidget *parent)
{
    if (!parent)
        return false;
    setParent(parent);
    setGeometry(rect);
    show();
    return true;
}

bool GridStandIn::event(QEvent *e)
{
    platform::WindowMessage *m = platform::asWindowMessage(e);
    if (!m || m->message() != WM_DATACHANGE)
        return QWidget::event(e);
    const int code = int(m->wParam);
    received.append({code, m->lParam != 0, m_nReload});
    if (code == MT_REFRESH) {
        m_nReload = 0;
        m->result = 1;
    } else if (HandleCommonCommand(this, code)) {
        m->result = 1;
    }
    return true;
}
