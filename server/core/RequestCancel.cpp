#include "server/core/RequestCancel.h"

#include "platform/db/AdoConnection.h"

void RequestCancel::Attach(WorkerServices *services)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_services = services;
}

void RequestCancel::Detach()
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_services = nullptr;
}

void RequestCancel::Cancel()
{
    // Under the lock: the connections stay the request's until the cancel has been sent.
    std::lock_guard<std::mutex> locker(m_lock);
    if (!m_services)
        return;
    for (CLocalDataService *service : {&m_services->full, &m_services->restricted})
        if (const auto connection = service->Connection().GetConnection())
            connection->interrupt();
}
