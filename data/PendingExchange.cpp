/*
 * Runs one job on a worker thread and holds its reply until the owner takes it. The job itself
 * runs outside the lock; the reply, the finished flag and the callback are touched under it, so
 * IsFinished and OnFinished do not wait for the job.
 */
#include "data/PendingExchange.h"

PendingExchange::PendingExchange(std::function<std::unique_ptr<CGetData>(const RequestAbort &)> job,
                                 int replyWaitMs)
    : m_replyWaitMs(replyWaitMs)
{
    m_worker.Start([this, job = std::move(job)] {
        std::unique_ptr<CGetData> reply = job(m_abort);
        std::lock_guard<std::mutex> locker(m_lock);
        m_reply = std::move(reply);
        m_finished = true;
        // Under the lock, so that a waiter that has taken its notification back is not called.
        if (m_notify)
            m_notify();
    });
}

PendingExchange::~PendingExchange()
{
    m_abort.Abort();
    m_worker.Join();
}

bool PendingExchange::IsFinished() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_finished;
}

void PendingExchange::OnFinished(std::function<void()> notify)
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (!m_finished)
        m_notify = std::move(notify);
    else if (notify)
        notify();
}

void PendingExchange::Abort()
{
    m_abort.Abort();
}

std::unique_ptr<CGetData> PendingExchange::TakeReply()
{
    // Joined before the lock is taken: the worker needs that lock to store its reply, so the other
    // order could deadlock.
    m_worker.Join();
    std::lock_guard<std::mutex> locker(m_lock);
    return std::move(m_reply);
}
