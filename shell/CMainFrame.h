#pragma once
// The one top-level window of the client: owns the data gateway, the reminder manager, the
// toolbar, the status bar with its panes, the user's rights tree and the tabbed client area.
// Routes menu and toolbar commands to the module a command id names, opens modules as tabs or
// pop-up windows, shows the status and progress texts other threads send and ends the program on
// request. Its requests go through the request path, whose gateway it is.
#include "foundation/UserFunctionNode.h"
#include "foundation/WindowMessages.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class CDataGateway;
class DebugPane;
class CMainProgressStatus;
class CSplitterTabWnd;
class CStaticChildCtrl;
class CStatusbarAnimate;
class CStatusCtrl;
class QMenu;
class QToolBar;
class ReminderManager;

class CMainFrame : public QMainWindow, public RightsTreeOwner {
    Q_OBJECT
public:
    static constexpr int ID_VIEW_SWITCH = 32771;
    static constexpr int ID_SET_CONNECTION = 32772;
    static constexpr int ID_COMPACT_DATABASE = 32773;
    static constexpr int ID_BACKUP_RESTORE = 32774;
    static constexpr int ID_USER_RIGHTS = 32775;
    static constexpr int ID_VIEW_BACKGROUND = 32778;
    static constexpr int ID_PANEL_DESIGN = 32781;
    static constexpr int ID_SQL_WINDOW = 32782;
    static constexpr int ID_PROGRAM_DEBUG = 32783;
    static constexpr int ID_SYSTEM_SETTINGS = 32866;
    static constexpr int ID_AUTO_TRANSACTIONS = 32776;
    static constexpr int ID_SMS_CENTRE = 32779;
    static constexpr int ID_TRANSACTION_DESIGN = 32865;
    static constexpr int ID_NEW_SYSTEM_DATABASE = 32871;
    static constexpr int ID_CONVERT_MODEL = 32908;
    static constexpr int ID_APP_ABOUT = 57664;
    static constexpr int ID_ABOUT_US = 32872;
    static constexpr int ID_EXIT_SYSTEM = 32780;
    static constexpr int ID_HELP_FINDER = 57670;
    static constexpr int ID_HELP_TOPICS = 32867;
    static constexpr int ID_VISIT_WEBSITE = 32868;
    static constexpr int ID_SEND_EMAIL = 32869;
    static constexpr int ID_APP_EXIT = 57665;
    static constexpr int kToolbarId = 59392;
    static constexpr int kStatusBarId = 59393;
    static constexpr int kUserIcon = 370;
    static constexpr int kCompanyIcon = 372;

    explicit CMainFrame(QWidget *parent = nullptr);
    ~CMainFrame() override;

    CDataGateway &DataGateway() { return *m_pGateway; }
    // The reminder manager; null when the program installed none.
    ReminderManager *Reminders() { return m_pReminders; }
    // Replaces the reminder manager (not owned); null restores the frame's own.
    void SetReminderManager(ReminderManager *manager);

    UserFunctionTree &RightsTree() { return m_rightsTree; }
    const UserFunctionTree &UserRights() const override { return m_rightsTree; }
    QString &AutoSet() { return m_strAutoSet; }
    QString &NavigateName() { return m_strNavigateName; }
    QDateTime &LastLoginTime() { return m_lastLoginTime; }
    SheetRecord &CurrentSheet() { return m_currentSheet; }
    QPointer<QObject> &LoginWindow() { return m_hLoginWnd; }
    int &NavigationPage() { return m_nNavigationPage; }
    CSplitterTabWnd *TabbedClient() const { return m_pTabs; }
    // The view the frame shows: the sheet view while a panel tab is active, else the navigation
    // view; null before the client exists.
    QWidget *GetActiveView() const;
    QToolBar *ToolBar() const { return m_pToolBar; }
    CMainProgressStatus *ProgressStatus() const { return m_pProgress; }
    CStatusbarAnimate *Animation() const { return m_pAnimate; }
    CStatusCtrl *UserPane() const { return m_pUserPane; }
    CStatusCtrl *CompanyPane() const { return m_pCompanyPane; }
    CStaticChildCtrl *CompanyText() const { return m_pCompanyText; }
    // The debug window's collected texts; empty without one.
    QString DebugText() const;

    // The start step after login, once per frame: toolbar, menu, automatic transactions and
    // status panes.
    void RunStartStep();
    int BuildToolBar();
    void BuildMainMenu();
    // Adds the menu entries of the parent's children to popup; returns how many were added.
    int AddMenuNodes(const UserFunctionNode &parent, QMenu *popup, QSet<int> *path = nullptr);
    void LoadAutoTransactions();
    // The database was replaced (a restore): the automatic transactions of the old data stop and
    // those of the new data are loaded.
    void ReloadAutoTransactions();
    void CreateStatusPanes();
    int IsNodeChainVisible(int parentId, int flag) const;

    // A menu or toolbar command: offered to the module opening first, then the frame's own.
    void OnCommand(int commandId);
    void OnAppAbout();

    // Runs a module that opens as a pop-up window, modally, with the given parent. The default
    // runs a stand-in dialog; the program installs the panel run-time's window.
    using PopupRunner = std::function<void(QObject *parent, const SheetRecord &module)>;
    static void SetPopupRunner(PopupRunner runner);

    // Message payloads: WM_BTNPRESSED wParam 0 or a const QString * parameter text, lParam a
    // const OpenModuleRequest *; WM_CREATESHEET lParam a heap SheetRecord * (freed here);
    // WM_NODESTROY wParam module id, lParam view-lock; WM_SETRANGE / WM_SETPOS wParam a heap
    // ANSI text (StartupText.h, freed here); WM_TRANSACTIONTIP and WM_SETDEBUGMESSAGE lParam a
    // const QString * (sent, not posted); WM_SOCKETRET lParam a CGetData * valid during the call.
    LRESULT OnBtnPressed(WPARAM wParam, LPARAM lParam);
    LRESULT OnCreateSheet(WPARAM wParam, LPARAM lParam);
    LRESULT OnRemoveSheet(WPARAM wParam, LPARAM lParam);
    LRESULT OnNoDestroy(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetRange(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetPos(WPARAM wParam, LPARAM lParam);
    LRESULT OnDevelopSign(WPARAM wParam, LPARAM lParam);
    LRESULT OnAnimate(WPARAM wParam, LPARAM lParam);
    LRESULT OnTransactionTip(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetDebugMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSocketRet(WPARAM wParam, LPARAM lParam);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void OnCreate();
    void OnCreateClient();
    void buildDefaultMenu();
    QAction *commandAction(int commandId, const QString &text, QObject *parent);
    bool runOwnCommand(int commandId);
    // Runs an installed part when there is one.
    void runPart(const std::function<void(CMainFrame *)> &part);
    // The refusal of administrator-only commands; true when the user may design.
    bool checkDesignRight();
    void OnBackupRestore();
    void OnCompactDatabase();
    // A node the user's menu does not open, asked for as the module tree asks: with the design
    // right, the node's rights, name and show type when the tree would open it; without it the
    // refusal is shown. False when nothing opens.
    bool openAsModuleTree(const OpenModuleRequest &request, SheetRecord *module, int *showType);

    std::unique_ptr<CDataGateway> m_pGateway;
    std::unique_ptr<ReminderManager> m_pOwnReminders;
    ReminderManager *m_pReminders = nullptr;
    CStatusCtrl *m_pUserPane = nullptr;
    CStatusCtrl *m_pCompanyPane = nullptr;
    CMainProgressStatus *m_pProgress = nullptr;
    CStatusbarAnimate *m_pAnimate = nullptr;
    CStaticChildCtrl *m_pCompanyText = nullptr;
    DebugPane *m_pDebugPane = nullptr; // a child window of the frame
    UserFunctionTree m_rightsTree;
    QString m_strAutoSet;
    QString m_strNavigateName;
    QDateTime m_lastLoginTime;
    CSplitterTabWnd *m_pTabs = nullptr;
    QPointer<QObject> m_hLoginWnd;
    SheetRecord m_currentSheet; // module id -1 until a module opens
    int m_nNavigationPage = 0;
    QToolBar *m_pToolBar = nullptr;
    bool m_bStarted = false;
};
