#include "server/core/RequestCancel.h"

#include "platform/db/AdoConnection.h"

void RequestCancel::Attach(WorkerServices *services)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_services = services;
    for (CLocalDataService *service : {&m_services->full, &m_services->restricted})
        service->Stop().Clear();
    // A cancel that came before the services did (a time limit passed while the request waited
    // for them) still reaches them.
    if (m_reason != Reason::None)
        for (CLocalDataService *service : {&m_services->full, &m_services->restricted})
            service->Stop().Stop();
}

void RequestCancel::Detach()
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_services = nullptr;
}

void RequestCancel::Cancel(Reason reason)
{
    Reason none = Reason::None;
    m_reason.compare_exchange_strong(none, reason);
    // Under the lock: the connections stay the request's until the cancel has been sent.
    std::lock_guard<std::mutex> locker(m_lock);
    if (!m_services)
        return;
    for (CLocalDataService *service : {&m_services->full, &m_services->restricted}) {
        service->Stop().Stop();
        if (const auto connection = service->Connection().GetConnection())
            connection->interrupt();
    }
}
