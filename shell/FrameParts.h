#pragma once
// The parts of the main window that live in folders built on top of the shell: the navigation
// view (with the login of its first update and the view switch), the sheet view, the
// connection settings and the data service's handlers from the report engine. The program installs how to make and drive them, so that the shell does
// not depend on those folders. Without installed parts the frame shows empty views and the start
// ends at the login.
#include <QWidget>

#include <functional>
#include <memory>

class CGetData;
class CLocalDataService;
class DebugPane;
class CMainFrame;
class ReminderManager;

struct FrameParts {
    std::function<QWidget *(CMainFrame *frame)> createNavigationView;
    std::function<QWidget *(CMainFrame *frame)> createSheetView;
    // The navigation view's first update, which runs the login; false ends the program.
    std::function<bool(QWidget *navigationView)> initialUpdate;
    // 视图转换: the module tree or the department's navigation panel.
    std::function<void(QWidget *navigationView)> toggleView;
    // 视图背景设置: a chosen picture replaces the navigation view's background (reloaded there
    // when the navigation view is the one shown).
    std::function<void(CMainFrame *frame)> viewBackground;
    // 面板设计: the list of the navigation panels.
    std::function<void(CMainFrame *frame)> panelDesign;
    // The connection settings, modal over the frame.
    std::function<void(CMainFrame *frame)> connectionSettings;
    // 备份恢复数据库: the backup and restore dialog over the frame's database connection.
    std::function<void(CMainFrame *frame)> backupRestore;
    // 程序调试: the debug window, made hidden with the frame as parent when the frame is made.
    std::function<DebugPane *(CMainFrame *frame)> createDebugWindow;
    // The engine download window, modal, when the program's database files are found at start-up
    // but no engine serves them. Runs on the interface thread.
    std::function<void(QObject *owner)> engineDownload;
    // 新建系统数据库: a new system database of the kind the user chooses.
    std::function<void(CMainFrame *frame)> newSystemDatabase;
    // 系统设置: the system parameters.
    std::function<void(CMainFrame *frame)> systemSettings;
    // 高级查询: the SQL command window.
    std::function<void(CMainFrame *frame)> sqlWindow;
    // Module conversion (command 32908): the stored window designs become their page texts.
    std::function<void(CMainFrame *frame)> convertModel;
    // Installs the request handlers of libraries above the data layer (the report engine) in
    // the frame's in-process data service, right after the frame creates it.
    std::function<void(CLocalDataService &service)> configureDataService;
    // The reminder manager and its balloon, made hidden with the frame as parent when the frame is
    // made; their timers stop before the frame goes.
    std::function<std::unique_ptr<ReminderManager>(CMainFrame *frame)> createReminders;
    // 事务设计: the automatic transactions' list editor.
    std::function<void(CMainFrame *frame)> transactionDesign;
    // 权限管理 with the design right: the rights manager.
    std::function<void(CMainFrame *frame)> rightsManager;
    // 权限管理 without it: the user's own password.
    std::function<void(CMainFrame *frame)> ownPassword;
    // 短信平台: the text-message centre.
    std::function<void(CMainFrame *frame)> smsCentre;
    // A login the request path made again brought other rights (its reply): the frame and its
    // open windows take them, and the user is told once (requestRefused: a request of his was not
    // sent again for it). Runs on the interface thread.
    std::function<void(CMainFrame *frame, const CGetData &loginReply, bool requestRefused)> rightsChanged;
};

void SetFrameParts(FrameParts parts);
const FrameParts &InstalledFrameParts();
