/*
 * Builds the designer's main window around one CDlgView and forwards commands to it. Toolbar
 * buttons and the tools without a button all end in CDlgView::OnCommand with their command id. The
 * id is kept in the action's data, where CommandAction looks it up, and as text in its object
 * name. closeEvent decides, from the view's Modified flag and the user's answer, whether the frame
 * may go.
 */
#include "designer/CDlgFrame.h"

#include "designer/CDlgView.h"
#include "designer/DesignerCommands.h"
#include "platform/Prompt.h"
#include "shell/ResourceIcons.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QToolBar>

CDlgFrame::CDlgFrame(QWidget *parent) : QMainWindow(parent), m_pView(new CDlgView(this))
{
    setObjectName(QStringLiteral("CDlgFrame"));
    // An accepted close deletes the frame, and with it the view and toolbars it owns. Pointers to
    // them must not be kept beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("数据窗口设计"));
    setCentralWidget(m_pView);
    // The frame's menu holds one item that does nothing.
    menuBar()->addAction(QStringLiteral("菜单"));
    m_pPalette = makeToolBar(QStringLiteral("177"), PaletteButtons(), 31);
    addToolBarBreak();
    m_pActionBar = makeToolBar(QStringLiteral("190"), ActionBarButtons(), 32);
    // CommandAction walks both toolbars, so this has to follow the two makeToolBar calls.
    m_pSave = CommandAction(CDlgView::ID_SAVE_DESIGN);
    // The tools that sit on neither toolbar still reach the canvas through their ids.
    for (int id : HiddenToolCommands()) {
        // The lookup result is used without a null test here, so an id in HiddenToolCommands needs
        // an entry in the command table.
        auto *action = new QAction(QString::fromUtf8(DesignerCommandFor(id)->tip), this);
        action->setObjectName(QString::number(id));
        action->setData(id);
        connect(action, &QAction::triggered, m_pView, [this, id] { m_pView->OnCommand(id); });
        // These actions belong to the frame and to no toolbar, so CommandAction does not find
        // them.
        addAction(action);
    }
}

QToolBar *CDlgFrame::makeToolBar(const QString &id, const QList<int> &buttons, int size)
{
    auto *bar = addToolBar(id);
    bar->setObjectName(id);
    // The icon is 8 pixels smaller than the button size: 31 gives 23 and 32 gives 24.
    bar->setIconSize(QSize(size - 8, size - 8));
    bar->setMovable(false);
    for (int command : buttons) {
        // An id of 0 in the list stands for a separator.
        if (!command) {
            bar->addSeparator();
            continue;
        }
        const DesignerCommand *known = DesignerCommandFor(command);
        const QString tip = QString::fromUtf8(known ? known->tip : "");
        QAction *action = bar->addAction(ResourceIcon(command), tip);
        action->setToolTip(tip);
        action->setObjectName(QString::number(command));
        action->setData(command);
        connect(action, &QAction::triggered, m_pView,
                [this, command] { m_pView->OnCommand(command); });
    }
    return bar;
}

QAction *CDlgFrame::CommandAction(int id) const
{
    for (QToolBar *bar : {m_pPalette, m_pActionBar})
        for (QAction *action : bar->actions())
            if (action->data().toInt() == id)
                return action;
    // The ids searched for should be non-zero: a separator has no data, which toInt() also reads
    // as 0.
    return nullptr;
}

void CDlgFrame::closeEvent(QCloseEvent *event)
{
    // The conditions run left to right: an unmodified design closes without a question, and
    // OnSaveDesign runs only after Yes. With any other answer the changes are dropped and the
    // frame closes.
    if (m_pView->Modified
        && platform::prompt().messageBox(this, QStringLiteral("数据已更改,需要保存吗"),
                                         QStringLiteral("警告"), platform::MB_YESNO)
            == platform::IDYES
        && !m_pView->OnSaveDesign()) {
        // Nothing is lost unasked: a design that could not be stored stays open.
        event->ignore();
        return;
    }
    event->accept();
}
