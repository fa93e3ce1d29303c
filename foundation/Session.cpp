/*
 * Holds the client's session globals and carries calls from other threads to the main window. The
 * login pair sits behind a mutex and is copied in and out whole, while the window pointer is read
 * only inside functions run on the interface thread.
 */
#include "foundation/Session.h"

#include "foundation/ProcessFacts.h"
#include "platform/InterfaceThread.h"
#include "platform/Messages.h"
#include "platform/ProgramDir.h"

#include <QMutex>

// Built in this order at start-up and destroyed in reverse order at exit.
QString g_strMainCaption;
QString g_strServer;
QString g_strSecondServer;
QString g_strServerAddress;
QString g_strUserName;
QString g_strUserLevel;
QString g_strParentLevel;
QString g_strGroupName;

int g_nNetSign = 0;
int g_nPort = 3588;
int g_nMayDesign = 0;
int g_nIsLevel = 0;
int g_nSessionToken = -1;
int g_bDebugMessages = 0;
// 256 * 1024 * 1024 = 268435456 fits an int; 2048 MB would overflow it.
int g_nMaxReplyLength = kDefaultMaxReplyMB * 1024 * 1024;
QPointer<QObject> g_hMainWnd;

namespace {

QMutex &storedLoginMutex()
{
    static QMutex mutex;
    return mutex;
}

StoredLogin &storedLogin()
{
    static StoredLogin login;
    return login;
}

} // namespace

void SetStoredLogin(const QString &userName, const QString &passwordDigest)
{
    QMutexLocker lock(&storedLoginMutex());
    storedLogin() = {userName, passwordDigest};
    // The lock doesn't protect readers of this global, so call this on the interface thread.
    g_strUserName = userName;
}

StoredLogin GetStoredLogin()
{
    QMutexLocker lock(&storedLoginMutex());
    return storedLogin();
}

void WithMainWindow(const std::function<void(QObject *mainWindow)> &fn)
{
    // Capturing by reference requires this call to wait until fn has run.
    platform::CallOnInterfaceThread([&] { fn(g_hMainWnd.data()); });
}

void WithMainWindowQueued(std::function<void(QObject *mainWindow)> fn)
{
    // A queued fn is moved into the closure because the caller may have returned; the window is
    // looked up when it runs, possibly null by then.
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
    // Without this slash, "Res/x" would fuse with the folder's name.
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return g_process.ProgramDir + path;
}
