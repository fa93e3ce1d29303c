#pragma once
// The client's program-wide texts and numbers of its session. They are written on the interface
// thread during start-up and login and read there afterwards; what request and reconnect threads
// read (login, session token, connection state) is guarded or atomic. The data service and the
// server never read these: they take the request's SessionContext. Process facts (program folder,
// precision, engine kind) are in ProcessFacts.
#include "platform/WinTypes.h"

#include <QPointer>
#include <QString>

#include <functional>

class QObject;

extern QString g_strMainCaption;
extern QString g_strServer;
extern QString g_strSecondServer;
extern QString g_strServerAddress;
extern QString g_strUserName;
extern QString g_strUserLevel;
extern QString g_strParentLevel;
extern QString g_strGroupName;

extern int g_nNetSign;
extern int g_nPort;
extern int g_nMayDesign;
extern int g_nIsLevel;
extern int g_nSessionToken;
extern int g_bDebugMessages;
// Longest reply body the network client accepts, in bytes (BaseSet MaxReplyMB).
extern int g_nMaxReplyLength;
// Owner of the shared message box (ShowMessage): the main frame after login. A window pointer of
// the interface thread: other threads reach it only through WithMainWindow.
extern QPointer<QObject> g_hMainWnd;

// The login that request workers and the reconnect thread send again (user name and password
// digest). Written at login on the interface thread, read whole from any thread; storing it also
// sets g_strUserName, which the interface thread reads.
struct StoredLogin {
    QString UserName;
    QString PasswordDigest;
    bool IsComplete() const { return !UserName.isEmpty() && !PasswordDigest.isEmpty(); }
};
void SetStoredLogin(const QString &userName, const QString &passwordDigest);
StoredLogin GetStoredLogin();

// Runs fn on the interface thread with the main window (null when there is none); from any thread.
void WithMainWindow(const std::function<void(QObject *mainWindow)> &fn);
// The same without waiting: at once on the interface thread, queued for it from other threads.
void WithMainWindowQueued(std::function<void(QObject *mainWindow)> fn);
// SendMessage to the main window from any thread; 0 without a main window.
LRESULT SendMainWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);

// Default of BaseSet MaxReplyMB.
inline constexpr int kDefaultMaxReplyMB = 256;

// Program version, shown in the caption, the about box and the login window.
inline constexpr double kSoftVersion = 1.0;

// g_process.ProgramDir followed by a "\Res\x"-style path, in the local form.
QString ProgramPath(const QString &windowsPath);
