#include "data/RequestPath.h"

#include "data/CDataGateway.h"
#include "data/KeepAliveTimer.h"
#include "data/NoDesignRightAccess.h"
#include "data/RequestCode.h"
#include "data/SessionContext.h"
#include "data/TcpTransport.h"
#include "platform/InterfaceThread.h"
#include "platform/WorkerThreads.h"
#include "foundation/NumberText.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "foundation/StartupText.h"
#include "foundation/WindowMessages.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<CDataGateway *> gateway{nullptr};

// The workers of asynchronous network requests, one per request, joined at program exit.
platform::WorkerThreads &requestWorkers()
{
    static platform::WorkerThreads workers;
    return workers;
}

// The session token is written by the user-interface thread, request workers and the re-login,
// always whole.
int sessionToken()
{
    return std::atomic_ref<int>(g_nSessionToken).load();
}

void setSessionToken(int token)
{
    std::atomic_ref<int>(g_nSessionToken).store(token);
}

bool isNetwork()
{
    return g_nNetSign == 1;
}

bool hasStoredLogin()
{
    return GetStoredLogin().IsComplete();
}

void showStatus(const QString &text)
{
    SendStartupTextEx(0, text);
}

std::unique_ptr<CGetData> runInProcess(CSendData &request, CDataGateway *target)
{
    if (!target)
        return nullptr;
    // Stand-alone, the user's session gets the rights the application server would give it; the
    // network client's own requests (route 1) reach only its cache of the server's designs.
    if (!isNetwork())
        return ExecuteSessionRequest(target->DataService(), request, CurrentSession());
    return target->DataService().ExecuteRequest(&request, CurrentSession());
}

// The keep-alive timer is the main window's: stopped and re-armed there, without waiting.
void stopKeepAliveTimer()
{
    WithMainWindowQueued([](QObject *main) { KeepAliveTimer::Kill(main); });
}

// The wait for the server's replies that the gateway carries; the default without a gateway.
int replyWaitMs(CDataGateway *target)
{
    return target ? target->ReplyWaitMs() : kDefaultReplyWaitSeconds * 1000;
}

// A posted request for which no connection opened is answered as while the connection is lost:
// with an empty reply (status 0, no message); the status bar keeps "与服务器通信中断".
void answerUnsent(const QPointer<QObject> &window, int tag)
{
    platform::CallOnInterfaceThread([&] {
        CGetData empty;
        if (window)
            SendMessage(window, WM_SOCKETRET, WPARAM(tag), LPARAM(&empty));
    });
}

// The window is a pointer of the interface thread: it is looked at there only, where its
// WM_SOCKETRET handler runs while the delivering thread waits.
void deliverReply(const QPointer<QObject> &window, std::unique_ptr<CGetData> reply, int tag)
{
    if (!reply)
        return;
    if (reply->Status == REPLY_FAILED || reply->Status == REPLY_OK) {
        // A posted reply's outcome is not reported, but a failure must not leave an earlier
        // request's "请求数据成功" standing.
        if (reply->Status == REPLY_FAILED)
            showStatus(ReplyStatusText(REPLY_FAILED));
        ShowNotice(reply->Notice);
        platform::CallOnInterfaceThread([&] {
            if (window)
                SendMessage(window, WM_SOCKETRET, WPARAM(tag), LPARAM(reply.get()));
        });
    } else if (reply->Status == REPLY_TOKEN_EXPIRED) {
        int expected = g_nConnectionState;
        if (expected != CONN_EXPIRED && g_nConnectionState.compare_exchange_strong(expected, CONN_EXPIRED))
            Relogin();
    }
}

// Held while the client logs in again, so that requests whose session ended together make one
// new session.
std::mutex &reloginLock()
{
    static std::mutex lock;
    return lock;
}

// Logs in again with the stored name and digest, without a box; true with the new token stored.
bool loginAgain(int replyWaitMs)
{
    if (!hasStoredLogin())
        return false;
    CSendData request;
    request.Command = REQ_RELOGIN;
    const StoredLogin login = GetStoredLogin();
    request.CtrlName = login.UserName;
    request.KeyValue = login.PasswordDigest;
    request.Token = sessionToken();
    const std::unique_ptr<CGetData> reply = ServerRequest(request, replyWaitMs);
    if (!reply || reply->Status != REPLY_OK)
        return false;
    setSessionToken(reply->Token);
    g_nConnectionState = CONN_OK;
    return true;
}

// The server ended the session a request was sent with: logs in again, unless another request
// has done so since. True when a session is there to send the request in.
bool renewSession(int expiredToken, int replyWaitMs)
{
    std::lock_guard<std::mutex> locker(reloginLock());
    if (sessionToken() != expiredToken && sessionToken() > 0)
        return true;
    return loginAgain(replyWaitMs);
}

// Requests of the session itself, which are not sent again in a new one.
bool isSessionCode(int code)
{
    return code == REQ_LIST_USERS || code == REQ_LOGIN || code == REQ_RELOGIN || code == REQ_LOGOUT
        || code == REQ_KEEP_ALIVE;
}

// One exchange with the server for a request of the session. The server refuses a request whose
// session ended (--session-timeout, a restart, the user's rights changed) before it runs any of
// it: the client logs in again and sends the request once more; a keep-alive only logs in again.
// When that cannot be done the reply fails with the reason: a user's request is never dropped.
std::unique_ptr<CGetData> sessionRequest(CSendData &request, int replyWaitMs)
{
    std::unique_ptr<CGetData> reply = ServerRequest(request, replyWaitMs);
    if (!reply || reply->Status != REPLY_TOKEN_EXPIRED
        || (isSessionCode(request.Command) && request.Command != REQ_KEEP_ALIVE))
        return reply;
    showStatus(ReplyStatusText(REPLY_TOKEN_EXPIRED));
    const bool renewed = renewSession(request.Token, replyWaitMs);
    if (renewed && request.Command == REQ_KEEP_ALIVE) {
        reply->Status = REPLY_OK;
        return reply;
    }
    if (renewed) {
        request.Token = sessionToken();
        reply = ServerRequest(request, replyWaitMs);
        if (!reply || reply->Status != REPLY_TOKEN_EXPIRED)
            return reply;
    }
    auto failed = std::make_unique<CGetData>();
    failed->Status = REPLY_FAILED;
    failed->Message = SessionEndedText();
    return failed;
}

} // namespace

QString SessionEndedText()
{
    return QStringLiteral("登录已失效,重新登录没有成功,请求没有执行");
}

void SetRequestGateway(CDataGateway *target)
{
    gateway = target;
}

CDataGateway *RequestGateway()
{
    return gateway;
}

int SendRequest(CGetData &reply, CSendData &request, FailureBox box)
{
    const bool network = isNetwork();
    if (network) {
        const int state = g_nConnectionState;
        // Before login nothing starts a reconnect thread, so the login window's repeated first
        // request is let through to try the server again.
        const bool retryBeforeLogin = state == CONN_LOST && !hasStoredLogin();
        if (state != CONN_OK && !retryBeforeLogin)
            return 0;
    }
    const int result = RouteRequest(request, RequestGateway(), reply, box);
    if (network && g_nConnectionState == CONN_OK && request.Route == 0)
        RestartKeepAliveTimer();
    // A failure's message and a reply's notice were shown once, by ReportReplyStatus.
    return result;
}

int RouteRequest(CSendData &request, CDataGateway *target, CGetData &reply, FailureBox box)
{
    request.Token = sessionToken();
    std::unique_ptr<CGetData> result;
    if (!isNetwork() || request.Route == 1)
        result = runInProcess(request, target);
    else if (request.Route == 0)
        result = sessionRequest(request, replyWaitMs(target));
    else
        return 0;
    if (!result)
        return 0;
    ReportReplyStatus(*result, box);
    if (result->Status == REPLY_TOKEN_EXPIRED)
        return 0;
    reply = *result;
    return 1;
}

std::unique_ptr<CGetData> ServerRequest(CSendData &request, int replyWaitMs)
{
    stopKeepAliveTimer();
    std::unique_ptr<CGetData> reply = RequestRoundTrip(request, replyWaitMs);
    RestartKeepAliveTimer();
    return reply;
}

void ReportReplyStatus(const CGetData &reply, FailureBox box)
{
    QString text;
    if (reply.Status == REPLY_FAILED) {
        text = QStringLiteral("请求数据失败:\r\n") + reply.Message;
        // The status bar tells the outcome before the box holds the program up.
        showStatus(ReplyStatusText(REPLY_FAILED));
        if (box == FailureBox::Shown && ReplyFailureShown(reply))
            ShowMessage(0, text);
    } else if (reply.Status >= REPLY_OK && reply.Status <= REPLY_ALREADY_LOGGED_IN) {
        text = ReplyStatusText(reply.Status);
        showStatus(text);
    }
    if (g_bDebugMessages)
        SendMainWindowMessage(WM_SETDEBUGMESSAGE, 0, LPARAM(&text));
    if (!reply.Notice.isEmpty())
        ShowNotice(reply.Notice);
}

bool ReplyFailureShown(const CGetData &reply)
{
    return reply.Status == REPLY_FAILED && !reply.Message.isEmpty();
}

void ShowNotice(const QString &text)
{
    if (text.isEmpty())
        return;
    SendMainWindowMessage(WM_TRANSACTIONTIP, 0, LPARAM(&text));
}

int PostRequest(int tag, CSendData &request, QObject *window)
{
    if (isNetwork()) {
        const int state = g_nConnectionState;
        if (state == CONN_LOST || state == CONN_EXPIRED) {
            if (window) {
                CGetData empty;
                SendMessage(window, WM_SOCKETRET, WPARAM(tag), LPARAM(&empty));
            }
            return 0;
        }
        if (state != CONN_OK)
            return 0;
    }
    return RouteRequestAsync(request, window, RequestGateway(), tag);
}

int RouteRequestAsync(CSendData &request, QObject *window, CDataGateway *target, int tag)
{
    request.Token = sessionToken();
    if (!isNetwork() || request.Route == 1)
        DeliverReply(window, runInProcess(request, target), tag);
    else if (request.Route == 0)
        StartRequestThread(request, window, tag, replyWaitMs(target));
    // Any other route in the network setting has no executor: no reply is ever delivered.
    return 1;
}

int StartRequestThread(const CSendData &request, QObject *window, int tag, int replyWaitMs)
{
    // Made here, on the window's thread; the worker only carries it.
    QPointer<QObject> target(window);
    requestWorkers().Start([copy = CSendData(request), target, tag, replyWaitMs]() mutable {
        std::unique_ptr<CGetData> reply = sessionRequest(copy, replyWaitMs);
        // A failure's text stays in the status bar: "数据通信正常" follows answers only.
        const bool answered = reply && reply->Status != REPLY_FAILED;
        if (reply)
            deliverReply(target, std::move(reply), tag);
        else
            answerUnsent(target, tag);
        if (answered)
            showStatus(NetStatusText(NET_OK));
        RestartKeepAliveTimer();
    });
    return 1;
}

void DeliverReply(QObject *window, std::unique_ptr<CGetData> reply, int tag)
{
    deliverReply(QPointer<QObject>(window), std::move(reply), tag);
}

void RestartKeepAliveTimer()
{
    if (!hasStoredLogin() || !isNetwork())
        return;
    WithMainWindowQueued([](QObject *main) {
        if (main)
            KeepAliveTimer::Restart(main);
    });
}

void Relogin()
{
    if (!renewSession(sessionToken(), replyWaitMs(RequestGateway())))
        showStatus(ReplyStatusText(REPLY_TOKEN_EXPIRED));
}

void OnKeepAliveTimer()
{
    if (!isNetwork())
        return;
    CSendData request;
    request.Command = REQ_KEEP_ALIVE;
    PostRequest(0, request, g_hMainWnd);
}

int RunningRequestThreads()
{
    return requestWorkers().Running();
}

bool WaitForRequestThreads(int timeoutMs)
{
    return requestWorkers().Wait(timeoutMs);
}

void FinishRequestThreads(int timeoutMs)
{
    requestWorkers().Wait(timeoutMs);
    platform::StopInterfaceCalls();
    StopReconnecting();
    // A worker may wait minutes for its reply: that wait ends now.
    StopReplyWaits();
    requestWorkers().Join();
    ResumeReplyWaits();
    // No worker is left to wait for the interface.
    platform::ResumeInterfaceCalls();
}
