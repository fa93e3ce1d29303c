/*
 * Builds the designer window around its view. The view is created first because the toolbar
 * actions connect to it, and OnInitialUpdate runs last, once both toolbars stand. A click on an
 * action passes its table id to the view's OnCommand; TriggerCommand takes the same road from
 * code, finding the action by the id kept in its data.
 */
#include "navigation/CTransFrm.h"

#include "navigation/CTransView.h"

#include <QAction>
#include <QToolBar>

namespace {

struct DesignCommand {
    int id;
    const char16_t *text; // empty: a separator before the next command
};

// Toolbar 270 and toolbar 371 in order.
const DesignCommand kItemCommands[] = {
    {CTransView::ID_TEXT_TOOL, u"静态文本控件"}, {CTransView::ID_PICTURE_TOOL, u"图片控件"},
    {CTransView::ID_BUTTON_TOOL, u"导航控件"},   {0, nullptr},
    {CTransView::ID_PROPERTIES, u"属性设置"},    {0, nullptr},
    {CTransView::ID_DELETE_CURRENT, u"删除当前"}, {CTransView::ID_DELETE_ALL, u"删除全部"},
    {0, nullptr},                                {CTransView::ID_SAVE, u"保存"},
};
const DesignCommand kLayoutCommands[] = {
    {CTransView::ID_ALIGN_LEFT, u"左对齐"},      {CTransView::ID_ALIGN_RIGHT, u"右对齐"},
    {CTransView::ID_ALIGN_TOP, u"上对齐"},       {CTransView::ID_ALIGN_BOTTOM, u"下对齐"},
    {CTransView::ID_SPACE_ACROSS, u"横向间隔均匀"}, {CTransView::ID_SPACE_DOWN, u"纵向间隔均匀"},
    {CTransView::ID_SAME_WIDTH, u"宽度相等"},    {CTransView::ID_SAME_HEIGHT, u"高度相等"},
    {CTransView::ID_SAME_SIZE, u"大小相等"},
};

template <size_t N>
QToolBar *makeBar(QMainWindow *frame, CTransView *view, const QString &name,
                  const DesignCommand (&commands)[N])
{
    // N is deduced from the array, so a table needs no count or end marker; a null text inside it
    // makes a separator.
    auto *bar = new QToolBar(name, frame);
    bar->setObjectName(name);
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    for (const DesignCommand &command : commands) {
        if (!command.text) {
            bar->addSeparator();
            continue;
        }
        const QString text = QString::fromUtf16(command.text);
        QAction *action = bar->addAction(text);
        action->setData(command.id);
        action->setToolTip(text);
        action->setStatusTip(text);
        const int id = command.id;
        // The view is the connection's context object, so the connection ends when the view is
        // destroyed.
        QObject::connect(action, &QAction::triggered, view, [view, id] { view->OnCommand(id); });
    }
    frame->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

} // namespace

CTransFrm::CTransFrm(QWidget *guideView) : QMainWindow(nullptr)
{
    setObjectName(QStringLiteral("CTransFrm"));
    // The frame deletes itself on close: create it with new and keep no plain pointer to it
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("面板窗口设计"));
    m_pView = new CTransView(guideView, this);
    setCentralWidget(m_pView);
    m_pItemBar = makeBar(this, m_pView, QStringLiteral("270"), kItemCommands);
    m_pLayoutBar = makeBar(this, m_pView, QStringLiteral("371"), kLayoutCommands);
    m_pView->OnInitialUpdate();
}

bool CTransFrm::TriggerCommand(int id)
{
    // A separator has no data and reads as 0, so the isSeparator test keeps an id of 0 from
    // matching one.
    for (QToolBar *bar : {m_pItemBar, m_pLayoutBar})
        for (QAction *action : bar->actions())
            if (action->data().toInt() == id && !action->isSeparator()) {
                action->trigger();
                return true;
            }
    return false;
}
