/*
 * Assembles the editor window: a fixed tool bar with the right boxes and command buttons, and the
 * view that does the work. Clicks on the bar are passed to the view by numeric id, while leaving
 * is decided here, since only the frame can close itself. Both ways out, the save-and-close button
 * and closeEvent, go through the view's SaveRights and keep the window open when it fails.
 */
#include "admin/CAdvancedPowerFrm.h"

#include "admin/AdminRequests.h"
#include "admin/CAdvancedPowerView.h"
#include "admin/CPowerManage.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

CAdvancedPowerFrm::CAdvancedPowerFrm(CPowerManage *manager) : QMainWindow(manager, Qt::Window)
{
    setObjectName(QStringLiteral("204"));
    // An accepted close deletes the frame and its view, so the pointer returned by Open is no
    // longer valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("节点权限高级设置"));
    menuBar()->addMenu(QStringLiteral("菜单"));
    m_pView = new CAdvancedPowerView(this);
    setCentralWidget(m_pView);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("350"));
    auto *row = new QHBoxLayout(bar);
    const auto box = [bar](const char *id, const char16_t *text) {
        auto *check = new QCheckBox(QString::fromUtf16(text), bar);
        check->setObjectName(QString::fromLatin1(id));
        return check;
    };
    // In the document's order of the flags: ReadOnly, NoAdd, NoDelete, Disabled, Hide.
    QCheckBox *const boxes[5] = {box("1016", u"内容只读"), box("1018", u"禁止增加"), box("1017", u"禁止删除"),
                                 box("1019", u"控件失效"), box("1020", u"控件隐藏")};
    auto *control = new QGroupBox(QStringLiteral("控制权限"), bar);
    auto *controlRow = new QHBoxLayout(control);
    for (int i = 0; i < 3; ++i)
        controlRow->addWidget(boxes[i]);
    auto *display = new QGroupBox(QStringLiteral("显示权限"), bar);
    auto *displayRow = new QHBoxLayout(display);
    displayRow->addWidget(boxes[3]);
    displayRow->addWidget(boxes[4]);
    row->addWidget(control);
    row->addWidget(display);
    const auto button = [bar, row](const char *id, const char16_t *text) {
        auto *push = new QPushButton(QString::fromUtf16(text), bar);
        push->setObjectName(QString::fromLatin1(id));
        row->addWidget(push);
        return push;
    };
    QPushButton *dataRight = button("1003", u"数据权限");
    dataRight->setVisible(false); // the bar only enables it; the panels apply no data right
    QPushButton *clear = button("1004", u"权限清空");
    QPushButton *save = button("1001", u"保存权限");
    QPushButton *saveAndClose = button("1002", u"保存退出");
    row->addStretch();
    auto *toolBar = addToolBar(QStringLiteral("350"));
    toolBar->setMovable(false);
    toolBar->addWidget(bar);

    // The view copies the five pointers, so the array may be local; their order is the one in
    // which the view reads and sets the flags.
    m_pView->SetBar(boxes, dataRight);
    for (QAbstractButton *command : std::initializer_list<QAbstractButton *>{
             boxes[0], boxes[1], boxes[2], boxes[3], boxes[4], dataRight, clear, save}) {
        // The object name doubles as the command id: "1016" becomes 1016 for OnCommand. The signal
        // is clicked, which setChecked does not emit, so the view can show a control's rights
        // without that counting as a change.
        const int id = command->objectName().toInt();
        connect(command, &QAbstractButton::clicked, m_pView, [this, id] { m_pView->OnCommand(id); });
    }
    connect(saveAndClose, &QPushButton::clicked, this, [this] {
        // A failed save returns before the flag is set, so the window stays open with its changes.
        if (m_pView->IsChanged() && !m_pView->SaveRights())
            return;
        m_bLeaving = true;
        close();
    });
}

CAdvancedPowerFrm *CAdvancedPowerFrm::Open(CPowerManage *manager, int moduleId)
{
    auto *frame = new CAdvancedPowerFrm(manager);
    frame->resize(DialogUnits(0, 0, 649, 400).size());
    frame->showMaximized();
    frame->View()->LoadModule(moduleId, manager);
    return frame;
}

void CAdvancedPowerFrm::closeEvent(QCloseEvent *event)
{
    // The order of the conditions carries the logic: the question comes only with unsaved changes,
    // and saving is tried only after a yes. A no goes on to accept and drops the changes; a yes
    // whose save fails keeps the window open.
    if (!m_bLeaving && m_pView->IsChanged()
        && platform::prompt().messageBox(this, QStringLiteral("数据已更改,需要保存吗"), QStringLiteral("警告"),
                                         platform::MB_YESNO)
            == platform::IDYES
        && !m_pView->SaveRights()) {
        event->ignore();
        return;
    }
    event->accept();
}
