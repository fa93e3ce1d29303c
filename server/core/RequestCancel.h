#pragma once
// The statements and scripts of one request that a worker runs, cancelled from another thread when
// the request's client has gone (its connection closed, or its wait for the reply ended) or its
// time limit has passed: the services of the request are attached while it holds them.
#include "server/core/ServicePool.h"

#include <atomic>
#include <mutex>

class RequestCancel {
public:
    // Why the request was cancelled (the first reason given).
    enum class Reason { None, ClientGone, TimeLimit };

    // Cancel() reaches these services until Detach(); their stop is cleared.
    void Attach(WorkerServices *services);
    // Waits for a cancel under way; the services may go back to the pool afterwards.
    void Detach();
    // Makes the statement running on the attached connections fail soon, and their scripts end;
    // nothing when none is attached (the reason is kept all the same).
    void Cancel(Reason reason);
    Reason CancelledFor() const { return m_reason; }

    // Attaches for the life of the scope.
    class Scope {
    public:
        Scope(RequestCancel *cancel, WorkerServices *services) : m_cancel(cancel)
        {
            if (m_cancel)
                m_cancel->Attach(services);
        }
        ~Scope()
        {
            if (m_cancel)
                m_cancel->Detach();
        }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        RequestCancel *m_cancel;
    };

private:
    std::mutex m_lock;
    WorkerServices *m_services = nullptr; // under m_lock
    std::atomic<Reason> m_reason{Reason::None};
};
