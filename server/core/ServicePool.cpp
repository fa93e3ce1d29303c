#include "server/core/ServicePool.h"

#include "platform/db/AdoConnection.h"
#include "platform/db/ConnectionString.h"

ServicePool::ServicePool(int size)
{
    for (int i = 0; i < qMax(size, 1); ++i) {
        m_services.push_back(std::make_unique<WorkerServices>());
        m_free.push_back(m_services.back().get());
    }
}

void ServicePool::ForEachService(const std::function<void(CLocalDataService &)> &configure)
{
    for (const auto &services : m_services) {
        configure(services->full);
        configure(services->restricted);
    }
}

ServicePool::~ServicePool()
{
    Close();
}

bool ServicePool::Open(const QString &connectionString, QString *error)
{
    const auto fail = [&](const CDbConnection &failed) {
        *error = adodb::MaskConnectionString(failed.GetLastError());
        Close();
        return false;
    };
    CDbConnection &owner = m_services.front()->full.Connection();
    if (!owner.Open(connectionString))
        return fail(owner);
    // WAL: readers never wait for the writer, and a writer waits (busy time-out) for another.
    const auto ownerConnection = owner.GetConnection();
    if (ownerConnection->engine() == adodb::Engine::Sqlite) {
        try {
            ownerConnection->executeBound(QStringLiteral("pragma journal_mode=wal"), {});
        } catch (const adodb::DbError &e) {
            *error = e.description();
            Close();
            return false;
        }
    }
    if (!m_access.Prepare(owner, connectionString, error)) {
        Close();
        return false;
    }
    for (const auto &services : m_services) {
        if (!services->full.Connection().IsOpen() && !services->full.Connection().Open(connectionString))
            return fail(services->full.Connection());
        CDbConnection &restricted = services->restricted.Connection();
        restricted.GetConnection()->setAccessPolicy(m_access.Policy());
        if (!restricted.Open(m_access.ConnectionString()))
            return fail(restricted);
    }
    return true;
}

void ServicePool::Close()
{
    CDbConnection &owner = m_services.front()->full.Connection();
    m_access.Withdraw(owner);
    for (const auto &services : m_services) {
        services->restricted.Connection().Close();
        if (&services->full.Connection() != &owner)
            services->full.Connection().Close();
    }
    // The last connection gives the file its rollback journal back: the client's backup copies
    // the one file.
    const auto connection = owner.GetConnection();
    if (connection->isOpen() && connection->engine() == adodb::Engine::Sqlite) {
        try {
            connection->executeBound(QStringLiteral("pragma journal_mode=delete"), {});
        } catch (const adodb::DbError &) {
        }
    }
    owner.Close();
}

void ServicePool::InterruptAll()
{
    for (const auto &services : m_services)
        for (CLocalDataService *service : {&services->full, &services->restricted})
            if (const auto connection = service->Connection().GetConnection())
                connection->interrupt();
}

ServicePool::Lease ServicePool::Acquire()
{
    std::unique_lock<std::mutex> locker(m_lock);
    m_freed.wait(locker, [this] { return !m_free.empty(); });
    WorkerServices *services = m_free.back();
    m_free.pop_back();
    return Lease(*this, services);
}

void ServicePool::release(WorkerServices *services)
{
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_free.push_back(services);
    }
    m_freed.notify_one();
}
