#pragma once
// The data services of the server's workers, so that requests run in parallel: one pair per
// worker, each service with its own database connection (and its own outbox connection and key
// lists). A pair's full service serves the sessions with the design right and the requests of no
// session (user list, login); its restricted service serves the sessions without the design right,
// on a connection the engine itself restricts (RestrictedAccess).
#include "data/CLocalDataService.h"
#include "server/core/RestrictedAccess.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct WorkerServices {
    CLocalDataService full;
    CLocalDataService restricted;
};

class ServicePool {
public:
    explicit ServicePool(int size);
    ~ServicePool();
    ServicePool(const ServicePool &) = delete;
    ServicePool &operator=(const ServicePool &) = delete;

    // Opens every connection: SQLite in WAL mode (readers never wait for the writer), PostgreSQL
    // after preparing the restricted roles (home: the server's home folder, see RestrictedAccess).
    // On SQLite a writer waits for the lock up to the requests' time limit (and kLockWaitMargin
    // more, at least 30 s): a writer that holds it is cancelled at its limit before the waiter
    // gives up. False with the error text; nothing stays open then.
    bool Open(const QString &connectionString, const QString &home, int timeLimitSeconds, QString *error);
    static constexpr int kLockWaitMarginSeconds = 5;
    // Withdraws what Open prepared for this server and closes the connections; a SQLite file is
    // given its rollback journal back when no other program holds it (waiting up to
    // kJournalReturnWait for one to let go).
    void Close();
    static constexpr std::chrono::milliseconds kJournalReturnWait{2000};
    // Whether the last Close left the SQLite file in WAL mode (another program held it open).
    bool WalKept() const { return m_walKept; }
    // Makes the statements running on the connections of the pairs leased now fail soon, and their
    // scripts end (from any thread), so that the requests running them end and roll back. Idle connections are left
    // alone: a PostgreSQL cancel costs the server a connection of its own.
    void InterruptLeased();
    // When no pair is leased: leases no more and closes the pool as Close does (a SQLite file gets
    // its rollback journal back), for a stop that leaves a request running outside the database.
    // False, and nothing closed, while a pair is leased.
    bool CloseIfIdle();
    // Calls configure with every service of every pair (handlers installed before the start).
    void ForEachService(const std::function<void(CLocalDataService &)> &configure);

    // Brings the restricted connections' grants up to what the request on the pair may have made
    // (RestrictedAccess::SecureGrants), on the pair's owner connection.
    void SecureGrants(WorkerServices &services, bool always = false) const
    {
        m_access.SecureGrants(services.full.Connection(), always);
    }

    // A pair of services for one request, given back when the lease goes.
    class Lease {
    public:
        Lease(ServicePool &pool, WorkerServices *services) : m_pool(pool), m_services(services) {}
        ~Lease() { m_pool.release(m_services); }
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        WorkerServices *operator->() const { return m_services; }
        WorkerServices &operator*() const { return *m_services; }

    private:
        ServicePool &m_pool;
        WorkerServices *m_services;
    };
    // Waits until a pair is free (never, while there are no more workers than pairs).
    Lease Acquire();

private:
    void release(WorkerServices *services);

    std::vector<std::unique_ptr<WorkerServices>> m_services;
    RestrictedAccess m_access;
    std::mutex m_lock;
    std::condition_variable m_freed;
    std::vector<WorkerServices *> m_free;
    bool m_walKept = false; // the closing thread only
};
