#include "data/RequestPath.h"

#include "data/CDataGateway.h"
#include "data/KeepAliveTimer.h"
#include "data/RequestCode.h"
#include "data/SessionContext.h"
#include "data/TcpTransport.h"
#include "platform/Prompt.h"
#include "res/Strings.h"
#include "shell/core/NumberText.h"
#include "shell/core/Session.h"
#include "shell/core/StartupText.h"
#include "shell/core/WindowMessages.h"

#include <atomic>
#include <thread>

namespace {

std::atomic<CDataGateway *> gateway{nullptr};
std::atomic<int> runningWorkers{0};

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
    return !g_strUserName.isEmpty() && !g_strPasswordDigest.isEmpty();
}

void showStatus(const QString &text)
{
    SendStartupTextEx(0, text);
}

std::unique_ptr<CGetData> runInProcess(CSendData &request, CDataGateway *target)
{
    if (!target)
        return nullptr;
    return target->DataService().ExecuteRequest(&request, CurrentSession());
}

} // namespace

void SetRequestGateway(CDataGateway *target)
{
    gateway = target;
}

CDataGateway *RequestGateway()
{
    return gateway;
}

int SendRequest(CGetData &reply, CSendData &request)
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
    const int result = RouteRequest(request, RequestGateway(), reply);
    if (network && g_nConnectionState == CONN_OK && request.Route == 0)
        RestartKeepAliveTimer();
    if (result == 1) {
        if (reply.Status == REPLY_FAILED && !reply.Message.isEmpty())
            platform::prompt().messageBox(g_hMainWnd, reply.Message, res::AFX_IDS_APP_TITLE,
                                          platform::MB_OK);
        if (network && reply.Status == REPLY_OK)
            ShowNotice(reply.Notice);
    }
    return result;
}

int RouteRequest(CSendData &request, CDataGateway *target, CGetData &reply)
{
    request.Token = sessionToken();
    std::unique_ptr<CGetData> result;
    if (!isNetwork() || request.Route == 1)
        result = runInProcess(request, target);
    else if (request.Route == 0)
        result = ServerRequest(request);
    else
        return 0;
    if (!result)
        return 0;
    ReportReplyStatus(*result);
    if (result->Status == REPLY_TOKEN_EXPIRED)
        return 0;
    reply = *result;
    return 1;
}

std::unique_ptr<CGetData> ServerRequest(CSendData &request)
{
    KeepAliveTimer::Kill(g_hMainWnd);
    std::unique_ptr<CGetData> reply = RequestRoundTrip(request);
    RestartKeepAliveTimer();
    return reply;
}

void ReportReplyStatus(const CGetData &reply)
{
    QString text;
    if (reply.Status == REPLY_FAILED) {
        text = QStringLiteral("请求数据失败:\r\n") + reply.Message;
        if (!reply.Message.isEmpty())
            ShowMessage(0, text);
        showStatus(ReplyStatusText(REPLY_FAILED));
    } else if (reply.Status >= REPLY_OK && reply.Status <= REPLY_ALREADY_LOGGED_IN) {
        text = ReplyStatusText(reply.Status);
        showStatus(text);
    }
    if (g_bDebugMessages)
        SendMessage(g_hMainWnd, WM_SETDEBUGMESSAGE, 0, LPARAM(&text));
    if (!reply.Notice.isEmpty())
        ShowNotice(reply.Notice);
}

void ShowNotice(const QString &text)
{
    if (text.isEmpty())
        return;
    SendMessage(g_hMainWnd, WM_TRANSACTIONTIP, 0, LPARAM(&text));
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
        StartRequestThread(request, window, tag);
    // Any other route in the network setting has no executor: no reply is ever delivered.
    return 1;
}

int StartRequestThread(const CSendData &request, QObject *window, int tag)
{
    ++runningWorkers;
    std::thread([copy = CSendData(request), target = QPointer<QObject>(window), tag]() mutable {
        KeepAliveTimer::Kill(g_hMainWnd);
        std::unique_ptr<CGetData> reply = RequestRoundTrip(copy);
        DeliverReply(target, std::move(reply), tag);
        showStatus(NetStatusText(NET_OK));
        RestartKeepAliveTimer();
        --runningWorkers;
    }).detach();
    return 1;
}

void DeliverReply(QObject *window, std::unique_ptr<CGetData> reply, int tag)
{
    if (!reply)
        return;
    if (reply->Status == REPLY_FAILED || reply->Status == REPLY_OK) {
        ShowNotice(reply->Notice);
        if (window)
            SendMessage(window, WM_SOCKETRET, WPARAM(tag), LPARAM(reply.get()));
    } else if (reply->Status == REPLY_TOKEN_EXPIRED) {
        int expected = g_nConnectionState;
        if (expected != CONN_EXPIRED && g_nConnectionState.compare_exchange_strong(expected, CONN_EXPIRED))
            Relogin();
    }
}

void RestartKeepAliveTimer()
{
    if (!hasStoredLogin() || !isNetwork() || !g_hMainWnd)
        return;
    KeepAliveTimer::Restart(g_hMainWnd);
}

void Relogin()
{
    if (!hasStoredLogin())
        return;
    CSendData request;
    request.Command = REQ_RELOGIN;
    request.CtrlName = g_strUserName;
    request.KeyValue = g_strPasswordDigest;
    CGetData reply;
    if (RouteRequest(request, RequestGateway(), reply) == 1 && reply.Status == REPLY_OK) {
        setSessionToken(reply.Token);
        g_nConnectionState = CONN_OK;
    }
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
    return runningWorkers;
}
