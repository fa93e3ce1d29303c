#pragma once
// A request of the interface thread that a worker exchanges with the server while the thread
// waits (ReplyWaiter). The worker starts at once; it is owned here and joined before the reply is
// handed over, answering its calls to the interface thread meanwhile.
#include "data/CGetData.h"
#include "data/RequestAbort.h"
#include "platform/WorkerThreads.h"

#include <functional>
#include <memory>
#include <mutex>

class PendingExchange {
public:
    // job runs on the worker with the exchange's abort; its reply (null: none) is handed over by
    // TakeReply. replyWaitMs: how long the exchange waits for the reply at most (for the waiter).
    PendingExchange(std::function<std::unique_ptr<CGetData>(const RequestAbort &)> job, int replyWaitMs);
    // Aborts a job still running and joins it.
    ~PendingExchange();
    PendingExchange(const PendingExchange &) = delete;
    PendingExchange &operator=(const PendingExchange &) = delete;

    int ReplyWaitMs() const { return m_replyWaitMs; }
    bool IsFinished() const;
    // notify runs once, on the worker, when the job has ended; at once (on the calling thread)
    // when it has ended already. It must not block (it runs under the exchange's lock); an empty
    // one takes the earlier back, which is then no longer called.
    void OnFinished(std::function<void()> notify);
    // Ends the job's waits: it returns soon, without the server's reply.
    void Abort();
    // Joins the worker and hands over its reply.
    std::unique_ptr<CGetData> TakeReply();

private:
    const int m_replyWaitMs;
    RequestAbort m_abort;
    mutable std::mutex m_lock;
    bool m_finished = false;             // under m_lock
    std::function<void()> m_notify;      // under m_lock
    std::unique_ptr<CGetData> m_reply;   // written by the worker before m_finished
    platform::WorkerThreads m_worker;    // last: joined first
};
