#pragma once
// The statements of one request that a worker runs, cancelled from another thread when the
// request's client has gone (its connection closed, or its wait for the reply ended): the
// connections of the request's services are attached while it holds them.
#include "server/core/ServicePool.h"

#include <mutex>

class RequestCancel {
public:
    // Cancel() reaches these services until Detach().
    void Attach(WorkerServices *services);
    // Waits for a cancel under way; the services may go back to the pool afterwards.
    void Detach();
    // Makes the statement running on the attached connections fail soon; nothing when none is
    // attached.
    void Cancel();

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
};
