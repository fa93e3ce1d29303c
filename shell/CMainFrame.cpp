/*
 * Builds the main window in stages and turns commands into opened modules or the frame's own
 * actions. The constructor makes an empty toolbar, a default menu and the tabbed client;
 * RunStartStep later fills the toolbar, builds the menu from the rights tree, arms the automatic
 * transactions and makes the status panes. A chosen action reaches OnCommand, which sends
 * WM_BTNPRESSED back to the frame; event() finds the handler, and OnBtnPressed runs a pop-up or
 * posts WM_CREATESHEET for a tab. If no module takes the command, runOwnCommand handles it, often
 * through an optional function from InstalledFrameParts(). The tab window shares m_currentSheet
 * with the frame, so that record must be filled before a tab is added.
 */
#include "shell/CMainFrame.h"

#include "data/CDataGateway.h"
#include "data/ModelNodeQuery.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/Prompt.h"
#include "shell/CAboutDlg.h"
#include "shell/CClientApp.h"
#include "shell/CMainProgressStatus.h"
#include "shell/CSplitterTabWnd.h"
#include "shell/CStaticChildCtrl.h"
#include "shell/CStatusCtrl.h"
#include "shell/CStatusbarAnimate.h"
#include "shell/DatabaseBackup.h"
#include "shell/DatabaseCompaction.h"
#include "shell/DebugPane.h"
#include "shell/FrameParts.h"
#include "shell/ReminderManager.h"
#include "shell/ResourceIcons.h"
#include "shell/RestoreSideDatabases.h"
#include "shell/ShellServices.h"
#include "foundation/AutoTransactions.h"
#include "foundation/NumberText.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "foundation/StartupText.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// One row of the toolbar table. BuildToolBar tests the command first and skips the rest of a
// separator row, which is why such rows may carry a null tip.
struct ToolbarButton {
    int command; // 0: a separator
    int icon;
    const char16_t *tip;
};

// Toolbar 130: buttons of 32 x 32 in this order; image i belongs to button i.
const ToolbarButton kToolbarButtons[] = {
    {32871, 430, u"新建系统数据库"},
    {32781, 414, u"面板设计"},
    {32771, 444, u"视图转换"},
    {0, 0, nullptr},
    {32772, 415, u"设置连接:设置与数据库或服务器的连接,如果设置错误,软件可能无法打开,请谨慎操作!"},
    {32773, 435, u"压缩数据库:Access数据库会由于使用时间的增长而使冗余数据大量增加，所以需要定期压缩以清理空间。压缩数据库就是清理Access数据库空间"},
    {32774, 445, u"备份恢复数据库"},
    {32775, 446, u"权限管理:管理用户的新建、修改、删除及用户权限的分配"},
    {32782, 448, u"高级查询"},
    {32783, 488, u"程序调试"},
    {0, 0, nullptr},
    {32776, 316, u"自动事务:即是系统中设计好的能按期或按量提醒的功能"},
    {32865, 499, u"事务设计"},
    {0, 0, nullptr},
    {32778, 420, u"视图背景设置"},
    {32866, 315, u"系统设置"},
    {32779, 508, u"短信平台:用来发送短信，只有配备了短信猫的电脑才能使用此功能发送短信"},
    {57670, 421, u"查看帮助文件"},
    {0, 0, nullptr},
    {32872, 417, u"关于我们"},
    {32780, 314, u"退出系统"},
};

// A pop-up module until the panel run-time supplies its window: a dialog naming the module.
void runPopupStandIn(QObject *parent, const SheetRecord &module)
{
    // A parent that is not a widget casts to null, and the dialog then simply has no parent. The
    // dialog lives on the stack, so it is gone when the modal run returns.
    QDialog dialog(qobject_cast<QWidget *>(parent));
    dialog.setObjectName(QStringLiteral("CMyLog"));
    dialog.setProperty("moduleId", module.moduleId);
    dialog.setProperty("readOnly", module.readOnly);
    dialog.setProperty("noAdd", module.noAdd);
    dialog.setProperty("noDelete", module.noDelete);
    dialog.setProperty("parameter", module.parameter);
    dialog.setWindowTitle(module.moduleName);
    auto *layout = new QVBoxLayout(&dialog);
    auto *name = new QLabel(module.moduleName, &dialog);
    name->setTextFormat(Qt::PlainText); // a stored name is shown as text
    layout->addWidget(name);
    platform::prompt().execDialog(&dialog);
}

// Holds the one runner that all frames share. Being a function-local static, it is initialised on
// first use, so SetPopupRunner works before a frame exists.
CMainFrame::PopupRunner &popupRunner()
{
    static CMainFrame::PopupRunner runner = runPopupStandIn;
    return runner;
}

} // namespace

CMainFrame::CMainFrame(QWidget *parent)
    : QMainWindow(parent), m_pGateway(std::make_unique<CDataGateway>()),
      m_lastLoginTime(QDateTime::fromString(QStringLiteral("1900-01-01 00:00:00"),
                                            QStringLiteral("yyyy-MM-dd HH:mm:ss")))
{
    // The data service is configured before the client, the debug window and the reminders are
    // made, since their factories receive the frame and can reach the gateway through it.
    if (const auto &configure = InstalledFrameParts().configureDataService)
        configure(m_pGateway->DataService());
    // The installed part is looked up when the rights change, not captured here, so the callback
    // needs no part to be present at construction.
    m_pGateway->SetRightsChanged([this](const CGetData &loginReply, bool requestRefused) {
        if (const auto &take = InstalledFrameParts().rightsChanged)
            take(this, loginReply, requestRefused);
    });
    // Set before OnCreateClient, which hands the address of this record to the tab window.
    m_currentSheet.moduleId = -1;
    OnCreate();
    OnCreateClient();
    // The debug window and the reminders come last because their factories receive a frame whose
    // toolbar, status bar and tabs already exist.
    if (const auto &create = InstalledFrameParts().createDebugWindow)
        m_pDebugPane = create(this);
    if (const auto &create = InstalledFrameParts().createReminders)
        m_pOwnReminders = create(this);
    m_pReminders = m_pOwnReminders.get();
}

CMainFrame::~CMainFrame()
{
    // The automatic transactions stop before anything else goes.
    if (m_pReminders)
        m_pReminders->StopAllTimers();
    // Cleared before the owned manager is destroyed, so that a message handled meanwhile finds
    // null and not an object half gone.
    m_pReminders = nullptr;
    m_pOwnReminders.reset();
    // The request path must not reach a gateway that is gone.
    if (RequestGateway() == m_pGateway.get())
        SetRequestGateway(nullptr);
    // Cleared only while it names this frame; the registration of another frame is left alone.
    if (startupTextTargets().mainWindow == this)
        startupTextTargets().mainWindow = nullptr;
}

QString CMainFrame::DebugText() const
{
    return m_pDebugPane ? m_pDebugPane->CollectedText() : QString();
}

void CMainFrame::SetReminderManager(ReminderManager *manager)
{
    // Only the pointer changes. Timers of the previous manager are not stopped here and nothing is
    // loaded into the new one. The frame's own manager may itself be null, so users of
    // m_pReminders test it.
    m_pReminders = manager ? manager : m_pOwnReminders.get();
}

void CMainFrame::SetPopupRunner(PopupRunner runner)
{
    popupRunner() = runner ? std::move(runner) : PopupRunner(runPopupStandIn);
}

void CMainFrame::OnCreate()
{
    setWindowTitle(QStringLiteral("Lumo"));
    // The toolbar stays empty until BuildToolBar runs in the start step.
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setObjectName(QString::number(kToolbarId));
    m_pToolBar->setIconSize(QSize(32, 32));
    m_pToolBar->setContentsMargins(0, 0, 0, 0);
    addToolBar(Qt::TopToolBarArea, m_pToolBar);

    QStatusBar *bar = new QStatusBar(this);
    bar->setObjectName(QString::number(kStatusBarId));
    bar->setSizeGripEnabled(false);
    bar->setMinimumHeight(24);
    setStatusBar(bar);

    buildDefaultMenu();

    QImageReader reader(ProgramPath(QStringLiteral("\\Res\\MainIcon.ico")));
    reader.setScaledSize(QSize(16, 16));
    const QImage icon = reader.read();
    // An icon file that is missing or cannot be decoded gives a null image, and the window keeps
    // its default icon.
    if (!icon.isNull())
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

void CMainFrame::OnCreateClient()
{
    // The tab window keeps working with the frame's current sheet record through this pointer, so
    // OnCreateSheet fills the record before it calls AddTabView.
    m_pTabs = new CSplitterTabWnd(&m_currentSheet, this);
    // The navigation tab is added first, with module id 0. ID_VIEW_SWITCH relies on it being tab
    // 0.
    m_pTabs->AddTabView(CSplitterTabWnd::kNavigationViewClass, QStringLiteral("导航视图"), 0);
    const FrameParts &parts = InstalledFrameParts();
    QWidget *sheet = parts.createSheetView ? parts.createSheetView(this) : nullptr;
    QWidget *navigation = parts.createNavigationView ? parts.createNavigationView(this) : nullptr;
    // A plain widget stands in for a view that no part supplies, so CreateClient receives two real
    // widgets either way.
    if (!sheet) {
        sheet = new QWidget;
        sheet->setObjectName(CSplitterTabWnd::kSheetViewClass);
    }
    if (!navigation) {
        navigation = new QWidget;
        navigation->setObjectName(CSplitterTabWnd::kNavigationViewClass);
    }
    m_pTabs->CreateClient(sheet, navigation);
    setCentralWidget(m_pTabs);
}

// Makes the action behind a menu entry or toolbar button. The id is captured by value, and the
// frame is the connection's context object, so the connection ends with the frame.
QAction *CMainFrame::commandAction(int commandId, const QString &text, QObject *parent)
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QString::number(commandId));
    action->setData(commandId);
    connect(action, &QAction::triggered, this, [this, commandId]() { OnCommand(commandId); });
    return action;
}

// Menu 128: the standard popups, in place until a menu is built from the rights tree.
void CMainFrame::buildDefaultMenu()
{
    QMenuBar *bar = menuBar();
    bar->clear();
    QMenu *file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(commandAction(ID_APP_EXIT, QStringLiteral("退出(&X)"), file));
    bar->addMenu(QStringLiteral("编辑(&E)"));
    bar->addMenu(QStringLiteral("视图(&V)"));
    QMenu *help = bar->addMenu(QStringLiteral("帮助(&H)"));
    help->addAction(commandAction(ID_APP_ABOUT, QStringLiteral("关于 Lumo(&A)..."), help));
}

void CMainFrame::RunStartStep()
{
    if (m_bStarted)
        return;
    // Set before the work begins, so a call that comes back in while the steps run returns at
    // once.
    m_bStarted = true;
    if (g_nNetSign != 1) {
        // The connection use is a temporary that ends with this statement; the connection is no
        // longer held when the unfinished restores are removed.
        const QString connectionString = m_pGateway->UseConnection()->GetConnectionString();
        RemoveUnfinishedRestores(connectionString);
    }
    BuildToolBar();
    BuildMainMenu();
    LoadAutoTransactions();
    CreateStatusPanes();
}

int CMainFrame::BuildToolBar()
{
    // Emptying the bar first lets the method run again without doubling the buttons.
    m_pToolBar->clear();
    for (const ToolbarButton &button : kToolbarButtons) {
        if (!button.command) {
            m_pToolBar->addSeparator();
            continue;
        }
        QAction *action = commandAction(button.command, QString(), m_pToolBar);
        action->setIcon(ResourceIcon(button.icon));
        action->setToolTip(QString::fromUtf16(button.tip));
        m_pToolBar->addAction(action);
    }
    m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_pToolBar->setMovable(true);
    CreateStatusPanes();
    return 0;
}

// Builds the menu depth first by scanning the whole rights tree for children of the parent. Each
// accepted node gets a trial submenu: if the recursion fills it, the node becomes a submenu,
// otherwise a plain command. With node 1 under 0 and node 2 under 1, a call for parent 0 makes 1 a
// submenu holding command 2 and returns 1, as only direct entries are counted.
int CMainFrame::AddMenuNodes(const UserFunctionNode &parent, QMenu *popup, QSet<int> *path)
{
    // The ids on the way down: a node that is its own ancestor is not entered again.
    QSet<int> top;
    if (!path)
        path = &top;
    // Example of the guard: if 7 is a child of 5 and 5 a child of 7, a call for 5 finds 7, and the
    // call for 7 skips 5 because it is on the path. 7 then has no entries and becomes a command.
    path->insert(parent.ID);
    int added = 0;
    for (const UserFunctionNode &node : std::as_const(m_rightsTree)) {
        // Id 0 stands for the root in BuildMainMenu, so a node bearing it is never an entry. Nodes
        // with a type outside 0 to 2 or without a name are left out along with everything below
        // them.
        if (node.ParentID != parent.ID || node.ID == 0 || node.NodeType < 0 || node.NodeType > 2
            || node.NodeName.isEmpty() || path->contains(node.ID))
            continue;
        auto *child = new QMenu(node.NodeName, popup);
        if (AddMenuNodes(node, child, path) > 0) {
            child->menuAction()->setObjectName(QString::number(node.ID));
            popup->addMenu(child);
        } else {
            // The trial submenu stayed empty, so it is dropped and the node's own id becomes the
            // command.
            delete child;
            popup->addAction(commandAction(node.ID, node.NodeName, popup));
        }
        ++added;
    }
    // The set holds the ancestors of the current node, not every node visited; removing the id on
    // the way out keeps one branch from blocking another.
    path->remove(parent.ID);
    return added;
}

void CMainFrame::BuildMainMenu()
{
    if (m_rightsTree.isEmpty())
        return;
    // The entries are gathered in a menu off the bar. The present menu is cleared only once there
    // is something to replace it, so an empty tree or one without usable nodes leaves it standing.
    auto root = std::make_unique<QMenu>();
    UserFunctionNode top;
    top.ID = 0;
    if (AddMenuNodes(top, root.get()) == 0)
        return;
    QMenuBar *bar = menuBar();
    bar->clear();
    for (QAction *action : root->actions()) {
        // The entries move to the menu bar; their popups and actions change owner with them.
        if (QMenu *menu = action->menu()) {
            // The temporary root deletes its children when this method ends, so the submenu must
            // get a new parent first. The window flags are passed along because setParent without
            // them would reset them and the menu would stop being a pop-up.
            menu->setParent(bar, menu->windowFlags());
            bar->addMenu(menu);
        } else {
            // commandAction made the root the owner of this action, so it too has to move before
            // the root goes.
            action->setParent(bar);
            bar->addAction(action);
        }
    }
    QMenu *help = bar->addMenu(QStringLiteral("帮助"));
    help->menuAction()->setObjectName(QStringLiteral("276"));
    help->addAction(commandAction(ID_HELP_TOPICS, QStringLiteral("帮助"), help));
    help->addSeparator();
    help->addAction(commandAction(ID_VISIT_WEBSITE, QStringLiteral("转到我们的网站"), help));
    help->addAction(commandAction(ID_SEND_EMAIL, QStringLiteral("给我们发邮件"), help));
    help->addSeparator();
    help->addAction(commandAction(ID_APP_ABOUT, QStringLiteral("关于我们"), help));
}

// Arms a timer for each usable row, fills the list, starts the animation and then schedules the
// first runs. With no manager, a failed request, a status other than 1 or no records it returns
// without arming anything.
void CMainFrame::LoadAutoTransactions()
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = AutoTransactionQuery(m_strAutoSet);
    CGetData reply;
    if (!m_pReminders || !SendRequest(reply, request) || reply.Status != 1 || reply.RecordCount <= 0)
        return;
    // A row whose RunCircle is zero or negative has no period to repeat and is not armed.
    for (const AutoRuntime &row : ParseAutoTransactionRows(reply.DataXml))
        if (row.RunCircle > 0)
            m_pReminders->ArmAutoTransaction(row);
    m_pReminders->FillList();
    // If the animation pane does not exist when this arrives, OnAnimate drops it.
    // CreateStatusPanes makes up for that by posting it again when it creates the pane while
    // reminders are running.
    PostMessage(this, WM_ANIMATE, 1, 0);
    m_pReminders->ScheduleFirstRuns();
}

void CMainFrame::ReloadAutoTransactions()
{
    if (!m_pReminders)
        return;
    m_pReminders->StopAllTimers();
    // Posted before the reload, so a start message from LoadAutoTransactions comes after it. If
    // the new data arms nothing because the query yields no records, the animation stays off.
    PostMessage(this, WM_ANIMATE, 0, 0);
    LoadAutoTransactions();
}

// Creates the panes that are still missing and leaves existing ones as they are, so it may be
// called repeatedly. The start step, BuildToolBar and resizes all call it, since the bar may be
// hidden at first. Positions are set once, at creation.
void CMainFrame::CreateStatusPanes()
{
    // A status bar that is not shown yet has no size of its own (Qt gives it a placeholder).
    QStatusBar *bar = statusBar();
    if (!bar || !bar->isVisible())
        return;
    const int height = bar->height();
    if (bar->width() < 1 || height < 1)
        return;
    // QRect's corner points are inclusive, hence the extra -1. For a bar 24 high the corners are
    // (2, 4) and (166, 21), which gives a pane 165 wide and 18 high.
    QRect pane(QPoint(2, 4), QPoint(167 - 1, height - 2 - 1)); // left 2, right 167, bottom H - 2
    if (!m_pUserPane) {
        m_pUserPane = new CStatusCtrl(bar);
        m_pUserPane->setObjectName(QStringLiteral("UserPane"));
        m_pUserPane->SetIcon(kUserIcon);
        // The user name is read once, when the pane is made; a later change of the global does not
        // alter the text here.
        m_pUserPane->setText(QStringLiteral("%1,欢迎您").arg(g_strUserName));
        m_pUserPane->setFont(bar->font());
        m_pUserPane->setGeometry(pane);
        m_pUserPane->show();
    }
    pane.translate(150, 0);
    // The shift gives 152 to 316, and the added 390 moves the last column to 706, so this pane is
    // 555 wide.
    pane.setRight(pane.right() + 390); // left 152, right 707
    if (!m_pCompanyPane) {
        const QString tip = ReadSetting(kBaseSet, QStringLiteral("StatusCompanyTip"));
        m_pCompanyPane = new CStatusCtrl(bar);
        m_pCompanyPane->setObjectName(QStringLiteral("CompanyPane"));
        m_pCompanyPane->setFont(bar->font());
        m_pCompanyPane->setGeometry(pane);
        m_pCompanyPane->show();
        if (!m_pCompanyText) {
            m_pCompanyText = new CStaticChildCtrl(m_pCompanyPane);
            m_pCompanyText->setObjectName(QStringLiteral("CompanyText"));
            m_pCompanyText->SetIcon(kCompanyIcon);
            // The text is a child of the pane, so its position is relative to the pane and starts
            // at 0, 0.
            m_pCompanyText->setGeometry(0, 0, pane.width(), pane.height());
            m_pCompanyText->SetCurrentText(tip);
            m_pCompanyText->setFont(bar->font());
            m_pCompanyText->StartScrolling();
            m_pCompanyText->show();
        }
    }
    if (!m_pAnimate) {
        // With the company pane this is 152 + 555 + 2 = 709. The animation is 25 wide and ends at
        // column 733, short of the progress pane at 750.
        const int left = pane.left() + pane.width() + 2;
        m_pAnimate = new CStatusbarAnimate(bar);
        m_pAnimate->setObjectName(QStringLiteral("StatusAnimate"));
        m_pAnimate->setGeometry(left, pane.top(), 25, pane.height());
        m_pAnimate->show();
        if (m_pReminders && m_pReminders->RunningCount() > 0)
            PostMessage(this, WM_ANIMATE, 1, 0);
    }
    if (!m_pProgress) {
        m_pProgress = new CMainProgressStatus(bar);
        m_pProgress->setFont(bar->font());
        m_pProgress->setGeometry(750, pane.top(), 250, pane.height());
        m_pProgress->show();
    }
    bar->update();
}

int CMainFrame::IsNodeChainVisible(int parentId, int flag) const
{
    // The leading :: is needed: inside the class the member of the same name hides the free
    // function.
    return ::IsNodeChainVisible(m_rightsTree, parentId, flag);
}

void CMainFrame::OnCommand(int commandId)
{
    // The request lives on the stack, so it is sent and not posted: OnBtnPressed reads it before
    // SendMessage returns. A result of 1 means a module took the command.
    OpenModuleRequest request{this, commandId};
    if (SendMessage(this, WM_BTNPRESSED, 0, LPARAM(&request)) == 1)
        return;
    runOwnCommand(commandId);
}

// Returns true for an id it knows, even when the part behind it is not installed or the user lacks
// the right; false means the id is unknown here.
bool CMainFrame::runOwnCommand(int commandId)
{
    switch (commandId) {
    case ID_APP_ABOUT:
    case ID_ABOUT_US:
        OnAppAbout();
        return true;
    case ID_EXIT_SYSTEM:
    case ID_APP_EXIT:
        // Queued, so the window closes after the triggering action has returned to the event loop
        // and not from inside it.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return true;
    case ID_HELP_FINDER:
    case ID_HELP_TOPICS:
        ShowHelpTopic(QString());
        return true;
    case ID_VIEW_SWITCH:
        // The switch is seen: from a module's tab the navigation tab comes forward first.
        if (m_pTabs->CurrentTab() != 0)
            m_pTabs->ActivateTabFromStrip(0);
        if (InstalledFrameParts().toggleView)
            InstalledFrameParts().toggleView(m_pTabs->NavigationView());
        return true;
    case ID_VIEW_BACKGROUND:
        runPart(InstalledFrameParts().viewBackground);
        return true;
    case ID_PANEL_DESIGN:
        runPart(InstalledFrameParts().panelDesign);
        return true;
    case ID_SET_CONNECTION:
        if (InstalledFrameParts().connectionSettings)
            InstalledFrameParts().connectionSettings(this);
        return true;
    case ID_COMPACT_DATABASE:
        OnCompactDatabase();
        return true;
    case ID_BACKUP_RESTORE:
        OnBackupRestore();
        return true;
    case ID_PROGRAM_DEBUG:
        if (m_pDebugPane)
            m_pDebugPane->ShowPane();
        // Opens the gate in OnSetDebugMessage, which drops texts until this is set. Nothing in the
        // frame clears it again.
        g_bDebugMessages = 1;
        return true;
    case ID_NEW_SYSTEM_DATABASE:
        if (checkDesignRight())
            runPart(InstalledFrameParts().newSystemDatabase);
        return true;
    case ID_SYSTEM_SETTINGS:
        if (checkDesignRight())
            runPart(InstalledFrameParts().systemSettings);
        return true;
    case ID_SQL_WINDOW:
        runPart(InstalledFrameParts().sqlWindow);
        return true;
    case ID_CONVERT_MODEL:
        runPart(InstalledFrameParts().convertModel);
        return true;
    case ID_AUTO_TRANSACTIONS:
        if (m_pReminders)
            m_pReminders->ShowManager();
        return true;
    case ID_USER_RIGHTS:
        // Users with the design right get the rights manager, the others the part for their own
        // password.
        runPart(g_nMayDesign ? InstalledFrameParts().rightsManager : InstalledFrameParts().ownPassword);
        return true;
    case ID_SMS_CENTRE:
        runPart(InstalledFrameParts().smsCentre);
        return true;
    case ID_TRANSACTION_DESIGN:
        runPart(InstalledFrameParts().transactionDesign);
        return true;
    case ID_VISIT_WEBSITE: {
        const QString address = ReadSetting(kBaseSet, QStringLiteral("NetAddress"));
        // fromUserInput also accepts a stored address without a scheme. An empty setting opens
        // nothing.
        if (!address.isEmpty())
            QDesktopServices::openUrl(QUrl::fromUserInput(address));
        return true;
    }
    case ID_SEND_EMAIL:
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:")
                                       + ReadSetting(kBaseSet, QStringLiteral("Email"))));
        return true;
    default:
        return false;
    }
}

void CMainFrame::runPart(const std::function<void(CMainFrame *)> &part)
{
    if (part)
        part(this);
}

bool CMainFrame::checkDesignRight()
{
    if (g_nMayDesign)
        return true;
    platform::prompt().messageBox(this, QStringLiteral("您没有管理员权限,不能进行该操作!"), QString(),
                                  platform::MB_OK);
    return false;
}

void CMainFrame::OnBackupRestore()
{
    if (g_nNetSign == 1) {
        platform::prompt().messageBox(this, QStringLiteral("网络版数据库备份恢复只能在服务器上进行!"),
                                      QString(), platform::MB_OK);
        return;
    }
    // The right is tested first because that test tells the user of the refusal; a closed
    // connection ends the command without a message.
    if (!checkDesignRight() || !m_pGateway->UseConnection()->IsOpen())
        return;
    runPart(InstalledFrameParts().backupRestore);
}

void CMainFrame::OnCompactDatabase()
{
    if (g_nNetSign == 1 || !checkDesignRight())
        return;
    QString connectionString;
    {
        // The connection is used only within this block. It has to be given back before the
        // compaction below, whose worker takes it for itself.
        const ConnectionUse use = m_pGateway->UseConnection();
        if (!use->IsOpen())
            return;
        connectionString = use->GetConnectionString();
    }
    if (!IsAccessConnection(connectionString)) {
        platform::prompt().messageBox(
            this,
            QStringLiteral("当前数据库不是Access数据库.不用压缩。只有Access数据库才用压缩来释放存储空间"),
            QString(), platform::MB_OK);
        return;
    }
    QString error;
    // The compaction rewrites the file as one piece of work on a worker that holds the connection,
    // behind a busy window whose 取消 stops it; its outcome is told once the connection is free.
    // The program goes on with its connection: nothing asks for a new login.
    switch (CompactAccessDatabase(this, m_pGateway->Shared(), &error)) {
    case CompactionOutcome::Done:
        platform::prompt().messageBox(this, QStringLiteral("数据库压缩修复完毕！"), QString(), platform::MB_OK);
        break;
    case CompactionOutcome::DoneCancelTooLate:
        platform::prompt().messageBox(
            this, QStringLiteral("数据库压缩修复完毕！\n") + TooLateCancelText(QStringLiteral("压缩")), QString(),
            platform::MB_OK);
        break;
    case CompactionOutcome::Cancelled:
        platform::prompt().messageBox(this, QStringLiteral("压缩已取消,数据库未作改动。"), QString(),
                                      platform::MB_OK);
        break;
    case CompactionOutcome::Failed:
        platform::prompt().messageBox(nullptr, error, QString(), platform::MB_OK);
        break;
    }
}

void CMainFrame::OnAppAbout()
{
    CAboutDlg dialog(this);
    platform::prompt().execDialog(&dialog);
}

// Returns 1 when a module was opened or queued and 0 when none was, which lets OnCommand go on to
// the frame's own commands. The user's rights tree is asked first; the module tree route is tried
// only if the request asks for it.
LRESULT CMainFrame::OnBtnPressed(WPARAM wParam, LPARAM lParam)
{
    const auto *request = reinterpret_cast<const OpenModuleRequest *>(lParam);
    if (!request)
        return 0;
    const QString parameter = wParam ? *reinterpret_cast<const QString *>(wParam) : QString();
    SheetRecord module;
    const UserFunctionNode *node = OpenableRightsNode(m_rightsTree, request->commandId, &module);
    int showType = node ? node->ShowType : 0;
    if (!node && (!request->asModuleTree || !openAsModuleTree(*request, &module, &showType)))
        return 0;
    // Set after the lookups, because they are what fills the record.
    module.parameter = parameter;
    // A non-zero show type or an explicit wish opens a modal pop-up, so this call returns only
    // after it has closed. A sender that no longer exists is replaced by the frame as parent.
    if (showType != 0 || request->asPopUp) {
        popupRunner()(request->sender ? request->sender.data() : this, module);
        return 1;
    }
    auto *record = new SheetRecord(module);
    // Posting lets the sender finish before the tab appears, so the record must outlive this call
    // and goes on the heap. OnCreateSheet deletes it on arrival; the clean-up function may
    // therefore run only for a message that is never handled.
    PostMessage(this, WM_CREATESHEET, 0, LPARAM(record), [record] { delete record; });
    return 1;
}

bool CMainFrame::openAsModuleTree(const OpenModuleRequest &request, SheetRecord *module, int *showType)
{
    if (!g_nMayDesign) {
        QObject *owner = request.sender ? request.sender.data() : this;
        platform::prompt().messageBox(owner, kModuleRefusal, QString(), platform::MB_OK);
        return false;
    }
    ModelNodeFacts facts;
    // The node is queried first because its type is needed to work out the rights. The name and
    // show type are then taken from the queried facts, and on failure they stay untouched.
    if (!QueryModelNode(request.commandId, &facts)
        || !ModuleNodeRights(m_rightsTree, request.commandId, facts.nodeType, true, module))
        return false;
    module->moduleName = facts.name;
    *showType = facts.showType;
    return true;
}

LRESULT CMainFrame::OnCreateSheet(WPARAM, LPARAM lParam)
{
    auto *record = reinterpret_cast<SheetRecord *>(lParam);
    if (!record)
        return 0;
    m_currentSheet = *record;
    // The cross is part of the caption: a module named A is stored and shown as "× A". OnNoDestroy
    // takes the sign off when the tab is locked.
    m_currentSheet.moduleName = QStringLiteral("× ") + record->moduleName;
    delete record;
    m_pTabs->AddTabView(CSplitterTabWnd::kSheetViewClass, m_currentSheet.moduleName,
                        m_currentSheet.moduleId);
    return 0;
}

LRESULT CMainFrame::OnRemoveSheet(WPARAM, LPARAM)
{
    m_pTabs->RemoveCurrentTab();
    return 1;
}

// Sets the view lock of the first record with the module id. Records and captions share their
// index. A non-zero lock also removes the cross from the caption, turning "× A" into " A"; a zero
// lock does not put it back.
LRESULT CMainFrame::OnNoDestroy(WPARAM wParam, LPARAM lParam)
{
    QList<SheetRecord> &records = m_pTabs->Records();
    for (int i = 0; i < records.size(); ++i) {
        if (records[i].moduleId != int(wParam))
            continue;
        records[i].viewLock = int(lParam);
        if (lParam != 0)
            m_pTabs->Captions()[i].remove(QChar(0x00D7));
        break;
    }
    return 0;
}

LRESULT CMainFrame::OnSetRange(WPARAM wParam, LPARAM lParam)
{
    // Taken before the pane is tested, because taking the text also frees it; a message that
    // arrives before the pane exists must not leave it behind.
    const QString text = TakeStartupText(wParam);
    if (m_pProgress) {
        m_pProgress->SetText(text);
        // Only the low 16 bits are the range: 0x10064 gives 0x0064, which is 100.
        m_pProgress->SetRange(int(lParam & 0xFFFF));
    }
    return 0;
}

LRESULT CMainFrame::OnSetPos(WPARAM wParam, LPARAM lParam)
{
    const QString text = TakeStartupText(wParam);
    if (m_pProgress) {
        // An empty text keeps the one on show, so a sender can move the bar alone. OnSetRange
        // replaces the text in any case.
        if (!text.isEmpty())
            m_pProgress->SetText(text);
        m_pProgress->ProgressBar()->setValue(int(lParam));
    }
    return 0;
}

LRESULT CMainFrame::OnDevelopSign(WPARAM, LPARAM lParam)
{
    // Zero leaves the event loop directly, without passing through the question, logout and backup
    // of closeEvent. Other values do nothing.
    if (lParam == 0)
        QCoreApplication::exit(0);
    return 0;
}

LRESULT CMainFrame::OnAnimate(WPARAM wParam, LPARAM)
{
    if (!m_pAnimate)
        return 0;
    // Stopped first in both cases, so a start while the clip is running opens it afresh.
    m_pAnimate->Stop();
    if (wParam)
        m_pAnimate->Open(CStatusbarAnimate::kClipId);
    return 0;
}

LRESULT CMainFrame::OnTransactionTip(WPARAM wParam, LPARAM lParam)
{
    const QString text = lParam ? *reinterpret_cast<const QString *>(lParam) : QString();
    if (m_pReminders)
        m_pReminders->ShowTips(int(wParam), text);
    return 0;
}

LRESULT CMainFrame::OnSetDebugMessage(WPARAM, LPARAM lParam)
{
    if (g_bDebugMessages && lParam && m_pDebugPane)
        m_pDebugPane->AppendMessage(*reinterpret_cast<const QString *>(lParam));
    return 0;
}

LRESULT CMainFrame::OnSocketRet(WPARAM, LPARAM lParam)
{
    // Replies of the frame's own posted requests (logout, keep-alive) are dropped; the request
    // path frees them after this call.
    Q_UNUSED(lParam);
    return 0;
}

// Dispatches window messages through a table of member functions and stores the handler's result
// in the message for its sender. A new message needs a row here, or it falls through to
// QMainWindow like an ordinary event.
bool CMainFrame::event(QEvent *event)
{
    platform::WindowMessage *message = platform::asWindowMessage(event);
    if (!message)
        return QMainWindow::event(event);
    using Handler = LRESULT (CMainFrame::*)(WPARAM, LPARAM);
    static const QList<QPair<UINT, Handler>> handlers = {
        {WM_BTNPRESSED, &CMainFrame::OnBtnPressed},
        {WM_CREATESHEET, &CMainFrame::OnCreateSheet},
        {WM_REMOVESHEET, &CMainFrame::OnRemoveSheet},
        {WM_NODESTROY, &CMainFrame::OnNoDestroy},
        {WM_SETRANGE, &CMainFrame::OnSetRange},
        {WM_SETPOS, &CMainFrame::OnSetPos},
        {WM_DEVELOPSIGN, &CMainFrame::OnDevelopSign},
        {WM_ANIMATE, &CMainFrame::OnAnimate},
        {WM_TRANSACTIONTIP, &CMainFrame::OnTransactionTip},
        {WM_SETDEBUGMESSAGE, &CMainFrame::OnSetDebugMessage},
        {WM_SOCKETRET, &CMainFrame::OnSocketRet},
    };
    for (const auto &[number, handler] : handlers)
        if (message->message() == number) {
            message->result = (this->*handler)(message->wParam, message->lParam);
            return true;
        }
    return QMainWindow::event(event);
}

// Asks first, and a refusal leaves everything running. After that the network version logs out,
// while the direct version makes a backup if the AutoBackUp setting says so, before the close is
// accepted.
void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (platform::prompt().messageBox(this, QStringLiteral("真的要退出系统吗"),
                                      QStringLiteral("警示"), platform::MB_YESNO)
        != platform::IDYES) {
        event->ignore();
        return;
    }
    if (g_nNetSign == 1) {
        // The requests under way are answered first (for a bounded time): one that reached the
        // server after the logout would find its session gone and log in again.
        WaitForRequestThreads(CClientApp::kExitWaitMs);
        CSendData request;
        request.Command = REQ_LOGOUT;
        PostRequest(0, request, this);
    } else if (ReadSetting(kBaseSet, QStringLiteral("AutoBackUp")) == QStringLiteral("是")) {
        // As in the start step, the connection use ends with the statement, so the backup below
        // does not run while this method holds the connection.
        const QString connectionString = m_pGateway->UseConnection()->GetConnectionString();
        if (IsAccessConnection(connectionString))
            BackupAccessDatabase(connectionString, QString());
        else
            BackupSqlServerDatabase(connectionString, QString());
    }
    event->accept();
}

void CMainFrame::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // A resize gives panes that could not be made while the bar was hidden another chance.
    CreateStatusPanes();
}

QWidget *CMainFrame::GetActiveView() const
{
    if (!m_pTabs)
        return nullptr;
    return m_pTabs->IsSheetViewActive() ? m_pTabs->SheetView() : m_pTabs->NavigationView();
}
