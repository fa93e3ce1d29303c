#pragma once
// The request path: the two entry points through which every part of the program obtains data.
// SendRequest runs a request to its end on the caller's thread; PostRequest returns at once and
// delivers the reply later to a window as WM_SOCKETRET (wParam the reply tag, lParam the
// CGetData, valid during the call only). Between them and the two executors (the application
// server over TCP, the in-process data service of the data gateway) the path stamps the session
// token, routes by setting and Route, reports the reply status, keeps the keep-alive timer
// running and logs in again when the server reports an expired session: a request the server
// refused for that reason is sent once more in the new session, or fails with the reason.
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ReplyStatus.h"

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

// 1 when a reply was copied into the caller's reply, else 0.
int SendRequest(CGetData &reply, CSendData &request, FailureBox box = FailureBox::Shown);
// 1 when the request was routed; 0 when it was answered at once with an empty reply or not sent.
// The request stays the caller's: a worker thread gets its own copy.
int PostRequest(int tag, CSendData &request, QObject *window);

int RouteRequest(CSendData &request, CDataGateway *gateway, CGetData &reply,
                 FailureBox box = FailureBox::Shown);
int RouteRequestAsync(CSendData &request, QObject *window, CDataGateway *gateway, int tag);
// One exchange with the server, with the keep-alive timer stopped around it; replyWaitMs is the
// wait for the reply once the request is sent (the gateway's).
std::unique_ptr<CGetData> ServerRequest(CSendData &request, int replyWaitMs);
void ReportReplyStatus(const CGetData &reply, FailureBox box = FailureBox::Shown);
// Whether ReportReplyStatus shows the reply's failure in a box ("请求数据失败:" and the reply's
// message): a caller that has the reply says nothing more, so one failure gives one box.
bool ReplyFailureShown(const CGetData &reply);
void ShowNotice(const QString &text);
// Hands the reply to the window (status 0 or 1), or starts the re-login (status 2); the reply is
// deleted afterwards.
void DeliverReply(QObject *window, std::unique_ptr<CGetData> reply, int tag);
void RestartKeepAliveTimer();
// Logs in again with the stored name and digest (once for requests whose session ended together).
void Relogin();
// The reason a request fails whose session ended when the client could not log in again.
QString SessionEndedText();
// Runs the request on a new worker thread against the server; returns 1 at once. The window gets
// the reply, a failed reply when a step after connecting failed, or an empty one (status 0) when
// no connection opened.
int StartRequestThread(const CSendData &request, QObject *window, int tag, int replyWaitMs);

// The main window's answer to the keep-alive timer: posts REQ_KEEP_ALIVE with tag 0 to itself.
void OnKeepAliveTimer();
// The number of asynchronous request workers still running (tests, program exit).
int RunningRequestThreads();
// Waits up to timeoutMs for the request workers, answering their calls to the interface thread
// meanwhile; true when none runs any more.
bool WaitForRequestThreads(int timeoutMs);
// Program exit: gives the request workers (the logout among them) up to timeoutMs to finish,
// then stops the calls to the interface thread, ends the reconnect threads and the waits for
// replies, and joins every worker, whose other network waits are bounded.
void FinishRequestThreads(int timeoutMs);
