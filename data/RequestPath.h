#pragma once
// The request path: the two entry points through which every part of the program obtains data.
// SendRequest runs a request to its end on the caller's thread; PostRequest returns at once and
// delivers the reply later to a window as WM_SOCKETRET (wParam the reply tag, lParam the
// CGetData, valid during the call only). Between them and the two executors (the application
// server over TCP, the in-process data service of the data gateway) the path stamps the session
// token, routes by setting and Route, reports the reply status, keeps the keep-alive timer
// running and logs in again when the server reports an expired session: a request the server
// refused for that reason is sent once more in the new session, or fails with the reason (also
// when the new login brought other rights: the main window then takes them and tells the user). A
// request to the server that finds no connection fails with the reason (UnreachableText); the
// client's interface thread never blocks on the server: it waits with the gateway's waiter, which
// the user can end; the session's requests under way at once keep to the server's share.
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ReplyStatus.h"
#include "data/RequestAbort.h"

#include <QObject>

#include <memory>

class CDataGateway;

// The gateway of the main frame, through which the requests reach the in-process data service.
void SetRequestGateway(CDataGateway *gateway);
CDataGateway *RequestGateway();

// Whether the failure of a synchronous request is shown in a box ("请求数据失败:" and the reply's
// message), or only in the status bar: work over many records (the batch-progress bar) counts its
// failures itself and is not held up by a box for each.
enum class FailureBox { Shown, NotShown };

// 1 when a reply was copied into the caller's reply, else 0 (no executor, an expired session's
// reply, or the user ended the wait: the status bar then says "已取消等待"; when he ended it after
// the request had gone whole and it may change data, the reply is the failed one marked
// OutcomeUnknown). A request for which no connection opened gives a failed reply whose message
// says so.
int SendRequest(CGetData &reply, CSendData &request, FailureBox box = FailureBox::Shown);
// SendRequest for the roads that write (saves, deletes, buttons' statements, designs): a wait the
// user ended once the request had gone whole is an outcome too, told as a lost reply is
// ("请求结果不明", in a box when box says so). 1 when the reply holds an outcome (the server's, or
// the failed reply marked OutcomeUnknown), 0 when there is none (nothing went to the server).
int SendWriteRequest(CGetData &reply, CSendData &request, FailureBox box = FailureBox::Shown);
// 1 when the request was routed; 0 when it was answered at once with an empty reply or not sent.
// The request stays the caller's: a worker thread gets its own copy.
int PostRequest(int tag, CSendData &request, QObject *window);

// Whether a request of that route sent now would wait for the in-process data service's
// connection because another thread holds it (a compaction, a restore's write, a report's query).
// The interface thread's timers ask it and skip their turn rather than wait.
bool RequestWouldWait(int route = 0);

int RouteRequest(CSendData &request, CDataGateway *gateway, CGetData &reply,
                 FailureBox box = FailureBox::Shown);
int RouteRequestAsync(CSendData &request, QObject *window, CDataGateway *gateway, int tag);

// How an exchange with the server ended, for callers that act on how it failed.
enum class ExchangeEnd {
    Replied,     // a reply of the executor (it may report a failure)
    Unreachable, // no connection opened: nothing was sent
    Failed,      // sent, but no reply came: the reply holds the failed step's text
    Cancelled,   // abort ended the wait
};
// Sends the request, routed as SendRequest routes it, waiting replyWaitMs at most for the
// server's reply and ending early on abort; only a reply of the executor is reported
// (ReportReplyStatus). For a worker that acts on the failure itself (the login's connection test).
ExchangeEnd SendRequestWithin(CGetData &reply, CSendData &request, int replyWaitMs, const RequestAbort &abort);

// One exchange with the server, with the keep-alive timer stopped around it; replyWaitMs is the
// wait for the reply once the request is sent (the gateway's); abort and failure as
// RequestRoundTrip takes them.
std::unique_ptr<CGetData> ServerRequest(CSendData &request, int replyWaitMs, const RequestAbort *abort = nullptr,
                                        int *failure = nullptr);
void ReportReplyStatus(const CGetData &reply, FailureBox box = FailureBox::Shown);
// Whether ReportReplyStatus shows the reply's failure in a box ("请求数据失败:" and the reply's
// message): a caller that has the reply says nothing more, so one failure gives one box. A
// design save refused for a save that came in between is not shown: its designer asks.
bool ReplyFailureShown(const CGetData &reply);
// Tells a reply's notice document (Contents of ITEMs): an ITEM marked with NoticeInBoxAttribute
// (a failure the user must act on, such as a text message that could not be queued) in a box of its
// own that stays, the others in the main window's balloon.
void ShowNotice(const QString &text);
QString NoticeInBoxAttribute();
// Hands the reply to the window (status 0 or 1), or starts the re-login (status 2); the reply is
// deleted afterwards.
void DeliverReply(QObject *window, std::unique_ptr<CGetData> reply, int tag);
void RestartKeepAliveTimer();
// Logs in again with the stored name and digest, unless a new session was made since the one of
// expiredToken ended: requests whose session ended together make one login.
void Relogin(int expiredToken);
// The reason a request fails whose session ended when the client could not log in again.
QString SessionEndedText();
// What the user is told, once, when a login the client made again brought other rights;
// requestRefused: a request of his was not sent again for it.
QString RightsChangedText(bool requestRefused);
// The reason a request fails for which no connection to the server opened: the server and port.
QString UnreachableText();
// A login's reply tells how many requests the server runs for the session at once
// (REQUESTSHARE); the request path keeps to it (the default share when it does not say).
void TakeRequestShare(const CGetData &loginReply);
// Runs the request on a new worker thread against the server (once the session may send one
// more, see RequestSlots); returns 1 at once. The window gets the reply, a failed reply when a
// step after connecting failed, or one that says the server could not be reached.
int StartRequestThread(const CSendData &request, QObject *window, int tag, CDataGateway *gateway);

// The main window's answer to the keep-alive timer: posts REQ_KEEP_ALIVE with tag 0 to itself.
void OnKeepAliveTimer();
// The number of asynchronous request workers still running (tests, program exit).
int RunningRequestThreads();
// Waits up to timeoutMs for the request workers, answering their calls to the interface thread
// meanwhile; true when none runs any more.
bool WaitForRequestThreads(int timeoutMs);
// Program exit: gives the request workers (the logout among them) up to timeoutMs to finish,
// then stops the calls to the interface thread, ends the reconnect threads and every wait of an
// exchange, and joins every worker.
void FinishRequestThreads(int timeoutMs);
