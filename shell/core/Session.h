#pragma once
// Program-wide texts and numbers of the session. They are written on the GUI thread during start-up
// and login and read everywhere afterwards; request threads read the user name and digest.
#include "platform/WinTypes.h"

#include <QPointer>
#include <QString>

#include <functional>

class QObject;

extern QString g_strMainCaption;
extern QString g_strProgramDir;
extern QString g_strServer;
extern QString g_strSecondServer;
extern QString g_strServerAddress;
extern QString g_strUserName;
extern QString g_strUserLevel;
extern QString g_strParentLevel;
extern QString g_strGroupName;
extern QString g_strPasswordDigest;
// The text of the last captured database error. Each thread has its own, so that a request that
// a server worker runs reports only its own errors; the data service clears it per request.
extern thread_local QString g_strLastDbError;

extern int g_nNetSign;
extern int g_nPort;
extern int g_nSoftPrecision;
extern int g_nMayDesign;
extern int g_nDbKind;
extern int g_nIsLevel;
extern int g_nSessionToken;
extern int g_bDebugMessages;
// Longest reply body the network client accepts, in bytes (BaseSet MaxReplyMB).
extern int g_nMaxReplyLength;
// Owner of the shared message box (ShowMessage): the main frame after login. A window pointer of
// the interface thread: other threads reach it only through WithMainWindow.
extern QPointer<QObject> g_hMainWnd;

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

// g_strProgramDir followed by a "\Res\x"-style path, in the local form.
QString ProgramPath(const QString &windowsPath);
