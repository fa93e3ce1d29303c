#include "server/core/ServicePool.h"

#include "platform/db/AdoConnection.h"
#include "platform/db/ConnectionString.h"

#include <algorithm>
#include <thread>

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

bool ServicePool::Open(const QString &connectionString, const QString &home, int timeLimitSeconds, QString *error)
{
    // SQLite reads the connection's time-out as the longest wait for another's lock.
    if (adodb::ParseConnectionString(connectionString).engine == adodb::Engine::Sqlite && timeLimitSeconds > 0)
        for (const auto &services : m_services)
            for (CLocalDataService *service : {&services->full, &services->restricted})
                service->Connection().GetConnection()->setConnectionTimeout(timeLimitSeconds + kLockWaitMarginSeconds);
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
    if (!m_access.Prepare(owner, connectionString, home, int(m_services.size()), error)) {
        Close();
        return false;
    }
    for (size_t i = 0; i < m_services.size(); ++i) {
        WorkerServices &services = *m_services[i];
        if (!services.full.Connection().IsOpen() && !services.full.Connection().Open(connectionString))
            return fail(services.full.Connection());
        // A designer's change of the schema commits with the grants it calls for.
        if (const auto full = services.full.Connection().GetConnection(); full->engine() == adodb::Engine::Postgres)
            full->setBeforeSchemaCommit([this](adodb::AdoConnection &owner) { m_access.SecureGrantsBeforeCommit(owner); });
        CDbConnection &restricted = services.restricted.Connection();
        restricted.GetConnection()->setAccessPolicy(m_access.Policy());
        if (!restricted.Open(m_access.ConnectionString(int(i))))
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
    // the one file. Leaving WAL mode needs the file to itself: another program that holds it open
    // (a write transaction of its own, or only the file) keeps it in WAL mode; one that lets go
    // soon is waited for a moment.
    const auto connection = owner.GetConnection();
    if (connection->isOpen() && connection->engine() == adodb::Engine::Sqlite) {
        m_walKept = true;
        const auto deadline = std::chrono::steady_clock::now() + kJournalReturnWait;
        do {
            try {
                connection->executeBound(QStringLiteral("pragma journal_mode=delete"), {});
                m_walKept = false;
            } catch (const adodb::DbError &) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        } while (m_walKept && std::chrono::steady_clock::now() < deadline);
    }
    owner.Close();
}

void ServicePool::InterruptLeased()
{
    std::vector<WorkerServices *> leased;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        for (const auto &services : m_services)
            if (std::find(m_free.begin(), m_free.end(), services.get()) == m_free.end())
                leased.push_back(services.get());
    }
    // Opened at the start and closed after the requests: open for as long as a request runs. A
    // PostgreSQL cancel waits for the server to take it: the cancels are sent at once, so that the
    // last one lands as soon as the first.
    std::vector<std::thread> cancels;
    for (WorkerServices *services : leased)
        for (CLocalDataService *service : {&services->full, &services->restricted}) {
            // Scripts too (a Word output's); the next request's cancel clears it.
            service->Stop().Stop();
            if (auto connection = service->Connection().GetConnection())
                cancels.emplace_back([connection = std::move(connection)] { connection->interrupt(); });
        }
    for (std::thread &cancel : cancels)
        cancel.join();
}

bool ServicePool::CloseIfIdle()
{
    {
        std::lock_guard<std::mutex> locker(m_lock);
        if (m_free.size() != m_services.size())
            return false;
        m_free.clear();
    }
    Close();
    return true;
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
