#include "designer/CDlgFrame.h"

#include "designer/CDlgView.h"
#include "platform/Prompt.h"
#include "shell/ResourceIcons.h"

#include <QAction>
#include <QCloseEvent>
#include <QToolBar>

CDlgFrame::CDlgFrame(QWidget *parent) : QMainWindow(parent), m_pView(new CDlgView(this))
{
    setObjectName(QStringLiteral("CDlgFrame"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("数据窗口设计"));
    setCentralWidget(m_pView);
    auto *actions = addToolBar(QStringLiteral("190"));
    actions->setObjectName(QStringLiteral("190"));
    m_pSave = actions->addAction(ResourceIcon(CDlgView::ID_SAVE_DESIGN),
                                 QStringLiteral("保存当前设置"));
    m_pSave->setObjectName(QString::number(CDlgView::ID_SAVE_DESIGN));
    connect(m_pSave, &QAction::triggered, m_pView, &CDlgView::OnSaveDesign);
}

void CDlgFrame::closeEvent(QCloseEvent *event)
{
    if (m_pView->Modified
        && platform::prompt().messageBox(this, QStringLiteral("数据已更改,需要保存吗"),
                                         QStringLiteral("警告"), platform::MB_YESNO)
            == platform::IDYES)
        m_pView->OnSaveDesign();
    event->accept();
}
