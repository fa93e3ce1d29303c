/*
 * Holds the program-wide session values and the ways to reach the main window from other threads.
 * Calls for the window pass through WithMainWindow or its queued form, so that g_hMainWnd is read
 * on the interface thread.
 */
#include "shell/core/Session.h"

#include "platform/InterfaceThread.h"
#include "platform/Messages.h"
#include "platform/ProgramDir.h"

// Built in this order at start-up and destroyed in reverse order at exit.
QString g_strMainCaption;
QString g_strProgramDir = GetProgramDir();
QString g_strServer;
QString g_strSecondServer;
QString g_strServerAddress;
QString g_strUserName;
QString g_strUserLevel;
QString g_strParentLevel;
QString g_strGroupName;
QString g_strPasswordDigest;
thread_local QString g_strLastDbError;

int g_nNetSign = 0;
int g_nPort = 3588;
int g_nSoftPrecision = 2;
int g_nMayDesign = 0;
int g_nDbKind = 0;
int g_nIsLevel = 0;
int g_nSessionToken = -1;
int g_bDebugMessages = 0;
// 256 * 1024 * 1024 gives 268435456 bytes, which an int still holds.
int g_nMaxReplyLength = kDefaultMaxReplyMB * 1024 * 1024;
QPointer<QObject> g_hMainWnd;

void WithMainWindow(const std::function<void(QObject *mainWindow)> &fn)
{
    platform::CallOnInterfaceThread([&] { fn(g_hMainWnd.data()); });
}

void WithMainWindowQueued(std::function<void(QObject *mainWindow)> fn)
{
    // From other threads fn is moved into the queued call, as the caller may have returned by
    // then. The window pointer is read when the call runs, so a window destroyed meanwhile arrives
    // as null.
    if (platform::IsInterfaceThread())
        fn(g_hMainWnd.data());
    else
        platform::PostToInterfaceThread([fn = std::move(fn)] { fn(g_hMainWnd.data()); });
}

LRESULT SendMainWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    WithMainWindow([&](QObject *main) {
        if (main)
            result = SendMessage(main, message, wParam, lParam);
    });
    return result;
}

QString ProgramPath(const QString &windowsPath)
{
    QString path = NativePath(windowsPath);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return g_strProgramDir + path;
}
