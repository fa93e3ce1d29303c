#include "data/RequestPath.h"

#include "data/CDataGateway.h"
#include "data/DesignVersion.h"
#include "data/KeepAliveTimer.h"
#include "data/KeyValueItems.h"
#include "data/NoDesignRightAccess.h"
#include "data/PendingExchange.h"
#include "data/PlainReason.h"
#include "data/ReplyWaiter.h"
#include "data/RequestCode.h"
#include "data/RequestGate.h"
#include "data/SessionContext.h"
#include "data/TcpTransport.h"
#include "platform/InterfaceThread.h"
#include "platform/WorkerThreads.h"
#include "foundation/NumberText.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "foundation/StartupText.h"
#include "foundation/WindowMessages.h"
#include "foundation/XmlItems.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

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

// What a request to the server goes with: the wait for its reply, and the slots of the session
// under way at once (none: not limited, for a thread that must not wait for a slot).
struct ServerRoad {
    int replyWaitMs = kDefaultReplyWaitSeconds * 1000;
    RequestSlots *sessionSlots = nullptr;
};

ServerRoad serverRoad(CDataGateway *target, bool limited)
{
    ServerRoad road;
    if (target) {
        road.replyWaitMs = target->ReplyWaitMs();
        if (limited)
            road.sessionSlots = &target->ServerSlots();
    }
    return road;
}

// The failed reply of a request for which no connection to the server opened.
std::unique_ptr<CGetData> unreachableReply()
{
    auto reply = std::make_unique<CGetData>();
    reply->Status = REPLY_FAILED;
    reply->Message = UnreachableText();
    return reply;
}

// The reply of an exchange whose wait was ended before the server's reply.
std::unique_ptr<CGetData> cancelledReply(int *failure)
{
    *failure = kExchangeCancelled;
    auto reply = std::make_unique<CGetData>();
    reply->Status = REPLY_FAILED;
    reply->Message = ExchangeFailureText(kExchangeCancelled);
    return reply;
}

// The window is a pointer of the interface thread: it is looked at there only, where its
// WM_SOCKETRET handler runs while the delivering thread waits. sent: the request as it went (its
// session's token and its code).
void deliverReply(const QPointer<QObject> &window, std::unique_ptr<CGetData> reply, int tag, const CSendData &sent)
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
    } else if (reply->Status == REPLY_TOKEN_EXPIRED && sent.Command != REQ_LOGOUT) {
        // A logout that finds its session gone is done: nobody is to be logged in again.
        int expected = g_nConnectionState;
        if (expected != CONN_EXPIRED && g_nConnectionState.compare_exchange_strong(expected, CONN_EXPIRED))
            Relogin(sent.Token);
    }
}

// Held while the client logs in again, so that requests whose session ended together make one
// new session.
std::timed_mutex &reloginLock()
{
    static std::timed_mutex lock;
    return lock;
}

// How a session the server ended was renewed.
enum class Renewal {
    Failed,        // no new session
    Same,          // a new session with the rights of the ended one
    RightsChanged, // a new session whose login brought other rights
};

// Logs in again with the stored name and digest, without a box, and stores the new token. When
// the reply brings other rights than the ended session's, the main window takes them: queued for
// the interface thread, which may be waiting for this very request (or hold the shared lock) and
// takes them as its loop turns, before the user's next action; requestRefused tells it whether
// the request that found its session ended is refused for it.
Renewal loginAgain(const ServerRoad &road, const RequestAbort &abort, bool requestRefused)
{
    if (!hasStoredLogin())
        return Renewal::Failed;
    CSendData request;
    request.Command = REQ_RELOGIN;
    const StoredLogin login = GetStoredLogin();
    request.CtrlName = login.UserName;
    request.KeyValue = login.PasswordDigest;
    request.Token = sessionToken();
    const std::unique_ptr<CGetData> reply = ServerRequest(request, road.replyWaitMs, &abort);
    if (!reply || reply->Status != REPLY_OK)
        return Renewal::Failed;
    setSessionToken(reply->Token);
    TakeRequestShare(*reply);
    g_nConnectionState = CONN_OK;
    CDataGateway *target = RequestGateway();
    if (!target || !target->SessionRights().Take(reply->Token, *reply))
        return Renewal::Same;
    platform::PostToInterfaceThread([taken = CGetData(*reply), requestRefused]() mutable {
        // The gateway the request path reaches then, the main window's (none once it has gone);
        // the session may have been renewed once more meanwhile: its token stays.
        CDataGateway *now = RequestGateway();
        taken.Token = sessionToken();
        if (now && now->RightsChanged())
            now->RightsChanged()(taken, requestRefused);
    });
    return Renewal::RightsChanged;
}

// The server ended the session a request was sent with: logs in again, unless another request
// has done so since.
Renewal renewSession(int expiredToken, const ServerRoad &road, const RequestAbort &abort, bool requestRefused)
{
    // Another request's re-login may wait long for a frozen server: this one's abort still ends
    // its own wait for it.
    std::unique_lock<std::timed_mutex> locker(reloginLock(), std::defer_lock);
    while (!locker.try_lock_for(std::chrono::milliseconds(50)))
        if (abort.IsAborted())
            return Renewal::Failed;
    if (sessionToken() != expiredToken && sessionToken() > 0) {
        CDataGateway *target = RequestGateway();
        return target && target->SessionRights().ChangedSince(expiredToken) ? Renewal::RightsChanged
                                                                             : Renewal::Same;
    }
    return loginAgain(road, abort, requestRefused);
}

// Requests of the session itself, which are not sent again in a new one.
bool isSessionCode(int code)
{
    return code == REQ_LIST_USERS || code == REQ_LOGIN || code == REQ_RELOGIN || code == REQ_LOGOUT
        || code == REQ_KEEP_ALIVE;
}

// One exchange with the server for a request of the session, once the session may send it (it
// has fewer requests under way than the server runs for it). The server refuses a request whose
// session ended (--session-timeout, a restart, the user's rights changed) before it runs any of
// it: the client logs in again and sends the request once more; a keep-alive only logs in again.
// When the new login brought other rights the request is not sent again (it was prepared under
// the old ones): it fails without a message of its own, as the main window tells the user once.
// When that cannot be done the reply fails with the reason: a user's request is never dropped.
// Null when no connection opened; *failure as RequestRoundTrip gives it.
std::unique_ptr<CGetData> sessionRequest(CSendData &request, const ServerRoad &road, const RequestAbort &abort,
                                         int *failure)
{
    RequestSlots *turns = CountsAgainstShare(request.Command) ? road.sessionSlots : nullptr;
    std::optional<RequestSlots::Held> slot(std::in_place, turns, abort);
    if (slot->Aborted())
        return cancelledReply(failure);
    std::unique_ptr<CGetData> reply = ServerRequest(request, road.replyWaitMs, &abort, failure);
    if (!reply || reply->Status != REPLY_TOKEN_EXPIRED
        || (isSessionCode(request.Command) && request.Command != REQ_KEEP_ALIVE))
        return reply;
    // The new session may have another share (a server started again with other threads): the
    // request takes its turn again under it.
    slot.reset();
    showStatus(ReplyStatusText(REPLY_TOKEN_EXPIRED));
    const bool keepAlive = request.Command == REQ_KEEP_ALIVE;
    const Renewal renewed = renewSession(request.Token, road, abort, !keepAlive);
    if (renewed != Renewal::Failed && keepAlive) {
        reply->Status = REPLY_OK;
        return reply;
    }
    if (renewed == Renewal::RightsChanged) {
        auto refused = std::make_unique<CGetData>();
        refused->Status = REPLY_FAILED;
        return refused;
    }
    if (renewed == Renewal::Same) {
        slot.emplace(turns, abort);
        if (slot->Aborted())
            return cancelledReply(failure);
        request.Token = sessionToken();
        reply = ServerRequest(request, road.replyWaitMs, &abort, failure);
        if (!reply || reply->Status != REPLY_TOKEN_EXPIRED)
            return reply;
    }
    if (abort.IsAborted())
        return cancelledReply(failure);
    auto failed = std::make_unique<CGetData>();
    failed->Status = REPLY_FAILED;
    failed->Message = SessionEndedText();
    return failed;
}

// A request of the session to the server, from the caller's thread. The interface thread of the
// client does not block: a worker exchanges the request while the gateway's waiter keeps the
// program answering, with its cancel button, and takes no other input. A thread that holds the
// shared connection's lock must not turn the event loop and waits here like a worker; the
// interface thread takes no slot then, as the workers holding the slots may be waiting for it.
// Null when no connection opened; *cancelled when the wait was ended before the reply.
std::unique_ptr<CGetData> awaitServer(CSendData &request, CDataGateway *target, bool *cancelled)
{
    ReplyWaiter *waiter = target ? target->Waiter() : nullptr;
    const bool interfaceThread = platform::IsInterfaceThread();
    int failure = NET_OK;
    std::unique_ptr<CGetData> reply;
    if (!waiter || !interfaceThread || platform::HoldsSharedLock()) {
        RequestAbort abort;
        reply = sessionRequest(request, serverRoad(target, !interfaceThread), abort, &failure);
    } else {
        const ServerRoad road = serverRoad(target, true);
        PendingExchange pending(
            [&failure, copy = CSendData(request), road](const RequestAbort &abort) mutable {
                return sessionRequest(copy, road, abort, &failure);
            },
            road.replyWaitMs);
        if (!waiter->Wait(pending))
            pending.Abort();
        reply = pending.TakeReply();
    }
    *cancelled = failure == kExchangeCancelled;
    return reply;
}

} // namespace

QString SessionEndedText()
{
    return QStringLiteral("登录已失效,重新登录没有成功,请求没有执行");
}

QString RightsChangedText(bool requestRefused)
{
    const QString changed = QStringLiteral("您的权限已被管理员更改,新的权限已生效。");
    return requestRefused ? changed + QStringLiteral("刚才的操作没有执行,请按新的权限重新操作。") : changed;
}

QString UnreachableText()
{
    const QString server = g_strServer.isEmpty() ? g_strSecondServer : g_strServer;
    return QStringLiteral("连接不上服务器%1(端口%2),请求没有发出。请确认服务器正在运行、网络畅通,"
                          "连接设置中的地址和端口正确")
        .arg(server)
        .arg(g_nPort & 0xFFFF);
}

void TakeRequestShare(const CGetData &loginReply)
{
    CDataGateway *target = RequestGateway();
    if (!target)
        return;
    bool ok = false;
    const int share = KeyValueText(ReadKeyValueItems(loginReply.TotalsXml, false), kRequestShareKey).toInt(&ok);
    target->ServerSlots().SetLimit(ok && share > 0 ? share : kDefaultRequestShare);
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
    // Also while the connection is marked lost or expired the request tries the server: it may
    // be back, and when it is not the user is told so.
    const int result = RouteRequest(request, RequestGateway(), reply, box);
    if (network && g_nConnectionState == CONN_OK && request.Route == 0)
        RestartKeepAliveTimer();
    // A failure's message and a reply's notice were shown once, by ReportReplyStatus.
    return result;
}

int SendWriteRequest(CGetData &reply, CSendData &request, FailureBox box)
{
    if (SendRequest(reply, request, box) == 1)
        return 1;
    if (!reply.OutcomeUnknown)
        return 0;
    ReportReplyStatus(reply, box);
    return 1;
}

int RouteRequest(CSendData &request, CDataGateway *target, CGetData &reply, FailureBox box)
{
    request.Token = sessionToken();
    std::unique_ptr<CGetData> result;
    // The transfer would keep a "?" in its place: the request goes nowhere, and says why.
    if (request.HoldsLoneSurrogate()) {
        result = std::make_unique<CGetData>();
        result->Message = LoneSurrogateRefusal();
    } else if (!isNetwork() || request.Route == 1) {
        result = runInProcess(request, target);
    } else if (request.Route == 0) {
        bool cancelled = false;
        result = awaitServer(request, target, &cancelled);
        // The user ended the wait: the status bar says so, and there is no reply. When the
        // request had gone whole and may change data, the caller learns that its outcome is
        // unknown (SendWriteRequest tells it).
        if (cancelled) {
            if (result && result->OutcomeUnknown)
                reply = *result;
            return 0;
        }
        if (!result)
            result = unreachableReply();
    } else {
        return 0;
    }
    if (!result)
        return 0;
    // A login whose reply was lost has not logged in, whatever the server did: it is told as the
    // login's failure, not as a write whose outcome is unknown.
    if (request.Command == REQ_LOGIN && result->OutcomeUnknown) {
        result->OutcomeUnknown = false;
        result->Message = LoginReplyLostText(result->Message);
    }
    // The rights a login brought, against which a login made again is compared.
    if (request.Command == REQ_LOGIN && result->Status == REPLY_OK && target)
        target->SessionRights().Take(result->Token, *result);
    ReportReplyStatus(*result, box);
    if (result->Status == REPLY_TOKEN_EXPIRED)
        return 0;
    reply = *result;
    return 1;
}

ExchangeEnd SendRequestWithin(CGetData &reply, CSendData &request, int replyWaitMs, const RequestAbort &abort)
{
    request.Token = sessionToken();
    std::unique_ptr<CGetData> result;
    int failure = NET_OK;
    if (!isNetwork() || request.Route == 1) {
        result = runInProcess(request, RequestGateway());
    } else if (request.Route == 0) {
        ServerRoad road = serverRoad(RequestGateway(), !platform::IsInterfaceThread());
        road.replyWaitMs = replyWaitMs;
        result = sessionRequest(request, road, abort, &failure);
    }
    if (failure == kExchangeCancelled)
        return ExchangeEnd::Cancelled;
    if (!result)
        return ExchangeEnd::Unreachable;
    reply = *result;
    if (failure != NET_OK)
        return ExchangeEnd::Failed;
    ReportReplyStatus(*result);
    return ExchangeEnd::Replied;
}

std::unique_ptr<CGetData> ServerRequest(CSendData &request, int replyWaitMs, const RequestAbort *abort,
                                        int *failure)
{
    stopKeepAliveTimer();
    std::unique_ptr<CGetData> reply = RequestRoundTrip(request, replyWaitMs, abort, failure);
    RestartKeepAliveTimer();
    return reply;
}

void ReportReplyStatus(const CGetData &reply, FailureBox box)
{
    QString text;
    if (reply.Status == REPLY_FAILED && reply.OutcomeUnknown) {
        // Not "failed": the server may have run it.
        text = OutcomeUnknownHeading() + QStringLiteral(":\r\n") + OutcomeUnknownText(reply.Message);
        showStatus(OutcomeUnknownHeading());
        if (box == FailureBox::Shown)
            ShowMessage(0, text);
    } else if (reply.Status == REPLY_FAILED) {
        text = QStringLiteral("请求数据失败:\r\n") + PlainReasonFirst(reply.Message);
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
    // A design save that another save came before: the designer is asked what to do instead.
    return reply.Status == REPLY_FAILED && !reply.Message.isEmpty() && !IsDesignChangedReply(reply);
}

QString NoticeInBoxAttribute()
{
    return QStringLiteral("BOX");
}

void ShowNotice(const QString &text)
{
    if (text.isEmpty())
        return;
    QList<XmlItem> items;
    if (!ReadXmlItems(text, &items) || std::none_of(items.cbegin(), items.cend(), [](const XmlItem &item) {
            return item.intAttribute(NoticeInBoxAttribute()) == 1;
        })) {
        SendMainWindowMessage(WM_TRANSACTIONTIP, 0, LPARAM(&text));
        return;
    }
    // The balloon slides away: what asks for a box is told in one that stays, one per failure.
    QString balloon;
    QXmlStreamWriter writer(&balloon);
    writer.writeStartElement(QStringLiteral("Contents"));
    bool anyInBalloon = false;
    QStringList boxes;
    for (const XmlItem &item : std::as_const(items)) {
        if (item.intAttribute(NoticeInBoxAttribute()) == 1) {
            boxes.append(item.text);
            continue;
        }
        anyInBalloon = true;
        writer.writeStartElement(QStringLiteral("ITEM"));
        writer.writeAttribute(QStringLiteral("ID"), item.attribute(QStringLiteral("ID")));
        WriteXmlText(writer, item.text);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    if (anyInBalloon)
        SendMainWindowMessage(WM_TRANSACTIONTIP, 0, LPARAM(&balloon));
    for (const QString &box : std::as_const(boxes))
        ShowMessage(0, box);
}

int PostRequest(int tag, CSendData &request, QObject *window)
{
    // Also while the connection is marked lost or expired the request tries the server (see
    // SendRequest); its window gets the reply, or the reason there is none.
    return RouteRequestAsync(request, window, RequestGateway(), tag);
}

bool RequestWouldWait(int route)
{
    CDataGateway *target = RequestGateway();
    if (!target || (isNetwork() && route != 1))
        return false;
    return !target->Shared().TryUse().has_value();
}

int RouteRequestAsync(CSendData &request, QObject *window, CDataGateway *target, int tag)
{
    request.Token = sessionToken();
    if (!isNetwork() || request.Route == 1)
        DeliverReply(window, runInProcess(request, target), tag);
    else if (request.Route == 0)
        StartRequestThread(request, window, tag, target);
    // Any other route in the network setting has no executor: no reply is ever delivered.
    return 1;
}

int StartRequestThread(const CSendData &request, QObject *window, int tag, CDataGateway *target)
{
    // Made here, on the window's thread; the worker only carries it.
    QPointer<QObject> receiver(window);
    const ServerRoad road = serverRoad(target, true);
    requestWorkers().Start([copy = CSendData(request), receiver, tag, road]() mutable {
        // The program's exit ends its waits.
        RequestAbort abort;
        int failure = NET_OK;
        std::unique_ptr<CGetData> reply = sessionRequest(copy, road, abort, &failure);
        if (!reply)
            reply = unreachableReply();
        // A failure's text stays in the status bar: "数据通信正常" comes with answers only, before
        // the window takes the reply, so that what the window then says stays.
        if (reply->Status != REPLY_FAILED)
            showStatus(NetStatusText(NET_OK));
        deliverReply(receiver, std::move(reply), tag, copy);
        RestartKeepAliveTimer();
    });
    return 1;
}

void DeliverReply(QObject *window, std::unique_ptr<CGetData> reply, int tag)
{
    CSendData sent;
    sent.Token = sessionToken();
    deliverReply(QPointer<QObject>(window), std::move(reply), tag, sent);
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

void Relogin(int expiredToken)
{
    RequestAbort abort;
    if (renewSession(expiredToken, serverRoad(RequestGateway(), false), abort, true) == Renewal::Failed)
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
    // A worker may wait minutes for its reply, or for its turn: those waits end now.
    StopReplyWaits();
    requestWorkers().Join();
    ResumeReplyWaits();
    // No worker is left to wait for the interface.
    platform::ResumeInterfaceCalls();
}
