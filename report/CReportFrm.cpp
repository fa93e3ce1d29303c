/*
 * Assembles the designer window from a button table, the cell bar and the view, then leaves the
 * work to the view. A toolbar click passes its command id to the view's OnCommand, and the view
 * receives the cell bar so that it can work with it directly. The frame holds no design state: on
 * closing it asks the view whether there are changes and has the view save them.
 */
#include "report/CReportFrm.h"

#include "platform/Prompt.h"
#include "report/CReportCellBar.h"
#include "report/CReportView.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QToolBar>

namespace {

// One toolbar entry. The tip is UTF-8 text that serves as caption, tooltip and status tip; it is
// null for a separator, so the id has to be tested first.
struct ToolButton {
    int id; // 0: separator
    const char *tip;
};

// Toolbar 246 in its order.
const ToolButton kDesignButtons[] = {
    {ID_REPORT_PROPERTIES, "报表属性"}, {ID_BAND_PROPERTIES, "区段属性"},
    {ID_CELL_PROPERTIES, "单元格属性"}, {0, nullptr},
    {ID_CELL_ALIGN_LEFT, "左对齐"}, {ID_CELL_ALIGN_RIGHT, "右对齐"},
    {ID_CELL_ALIGN_TOP, "上对齐"}, {ID_CELL_ALIGN_BOTTOM, "下对齐"},
    {ID_SPACE_ACROSS, "横向间隔均匀"}, {ID_SPACE_DOWN, "纵向间隔均匀"},
    {ID_SAME_WIDTH, "宽度相等"}, {ID_SAME_HEIGHT, "高度相等"}, {ID_SAME_SIZE, "大小相等"},
    {ID_INSERT_CELL, "插入单元格"}, {ID_DELETE_CELL, "删除单元格"},
    {ID_CELL_CHAIN_LEFT_RIGHT, "左右顺序连接"}, {ID_CHAIN_RIGHT_LEFT, "右左顺序连接"},
    {ID_CHAIN_TOP_DOWN, "上下顺序连接"}, {ID_CHAIN_BOTTOM_UP, "下上顺序连接"},
    {ID_IMPORT_CELLS, "导入单元格"}, {0, nullptr},
    {ID_DELETE_ALL_BANDS, "删除全部"}, {ID_SAVE_REPORT, "保存"}, {ID_EXIT_SYSTEM, "退出系统"},
};

} // namespace

CReportFrm::CReportFrm(QWidget *parent)
    : QMainWindow(parent), m_pView(new CReportView(this)), m_pBar(new CReportCellBar(this))
{
    setObjectName(QStringLiteral("CReportFrm"));
    // An accepted close deletes the frame together with its view and bars. It must therefore be
    // created with new, and pointers to it end with the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("报表设计"));
    menuBar()->addAction(QStringLiteral("菜单"));
    m_pToolBar = addToolBar(QStringLiteral("246"));
    m_pToolBar->setObjectName(QStringLiteral("246"));
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const ToolButton &button : kDesignButtons) {
        if (!button.id) {
            m_pToolBar->addSeparator();
            continue;
        }
        const QString tip = QString::fromUtf8(button.tip);
        QAction *action = m_pToolBar->addAction(tip);
        action->setObjectName(QString::number(button.id));
        // The id is kept as the action's data because Command() searches by it.
        action->setData(button.id);
        action->setToolTip(tip);
        action->setStatusTip(tip);
        // The designer has no handler of its own for 退出系统.
        if (button.id == ID_EXIT_SYSTEM) {
            action->setEnabled(false);
            // Skips the connection below, so this button never reaches the view.
            continue;
        }
        const int id = button.id;
        // The view is the context object, so the connection ends when the view is destroyed.
        connect(action, &QAction::triggered, m_pView, [this, id] { m_pView->OnCommand(id); });
    }
    addToolBarBreak();
    auto *dialogBar = addToolBar(QStringLiteral("323"));
    dialogBar->setObjectName(QStringLiteral("dialogbar323"));
    dialogBar->addWidget(m_pBar);
    m_pView->SetCellBar(m_pBar);
    setCentralWidget(m_pView);
}

QAction *CReportFrm::Command(int id) const
{
    // A separator has no data and would read as id 0, so it is excluded explicitly.
    for (QAction *action : m_pToolBar->actions())
        if (action->data().toInt() == id && !action->isSeparator())
            return action;
    return nullptr;
}

// Yes saves first; a save that fails keeps the frame open, so that no design is lost.
void CReportFrm::closeEvent(QCloseEvent *event)
{
    // The conditions run in order: the question appears only for a modified design, and saving is
    // tried only after Yes. After No the frame closes and the changes are dropped.
    if (m_pView->IsModified
        && platform::prompt().messageBox(this, QStringLiteral("数据已更改,需要保存吗"),
                                         QStringLiteral("警告"), platform::MB_YESNO)
            == platform::IDYES
        && !m_pView->SaveReportDesign()) {
        event->ignore();
        return;
    }
    event->accept();
}
