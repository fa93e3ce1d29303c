#pragma once
// The application server's side of one request: checks the session token and the design right,
// answers the session codes (login, re-login, keep-alive, logout) and the file transfers itself,
// and runs everything else in one of the workers' data services with the session of the request's
// token: a session without the design right on a connection the engine restricts. Requests run
// in parallel, each on the services it leases for its time.
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/PendingUploads.h"
#include "data/SmsServiceStarter.h"
#include "server/core/RequestCancel.h"
#include "server/core/ServerOptions.h"
#include "server/core/ServicePool.h"
#include "server/core/SessionTable.h"

#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <shared_mutex>

class RequestDispatcher {
public:
    // From the options: the home folder, the sessions' idle time and logins per user, the largest
    // file, the workers (requests that may run at once, one pair of services each), the largest
    // result one statement of a request may fetch, the import limit and the uploads' bounds
    // (PendingUploads), the time limit (how long a SQLite writer waits for the lock).
    explicit RequestDispatcher(const ServerOptions &options);

    // Opens the database the services work on; false with the error text.
    bool OpenDatabase(const QString &connectionString, QString *error);
    void CloseDatabase();
    // Whether closing left the SQLite file in WAL mode (another program held it open).
    bool DatabaseLeftInWal() const { return m_pool.WalKept(); }
    // Makes the statements of the requests running now fail soon (see ServicePool::InterruptLeased).
    void InterruptRunning() { m_pool.InterruptLeased(); }
    // Closes the database when no request uses it (see ServicePool::CloseIfIdle).
    bool CloseDatabaseIfIdle() { return m_pool.CloseIfIdle(); }
    // Starts the modem service for the text messages of every service: its copy is the server's
    // child and is ended at the server's stop.
    SmsServiceStarter &SmsStarter() { return *m_smsStarter; }
    // The pair of services one request runs on, held until its reply is packed (AfterReply).
    ServicePool::Lease LeaseServices() { return m_pool.Acquire(); }
    // Answers one request that came from the peer's address (a token serves only requests from
    // its login's) on the services leased for it; *userName receives the user it was served for
    // (for the log). cancel, when given, reaches the statements of the request while it runs.
    std::unique_ptr<CGetData> Dispatch(WorkerServices &services, CSendData &request, const QString &peer,
                                       QString *userName, RequestCancel *cancel = nullptr);
    // Once the request's reply is packed (or could not be): the sessions its statements may have
    // changed are reset now, while the reply is written and read, not while it is built.
    static void AfterReply(WorkerServices &services);
    // How many requests of one session may run at once: half the workers (at least one), so that
    // one session never holds every worker. The server queues the session's requests beyond it
    // (RequestScheduler); a login's reply tells the client the number (REQUESTSHARE), so that it
    // sends no more at once.
    int SessionShare() const { return m_sessionShare; }

    SessionTable &Sessions() { return m_sessions; }

private:
    std::unique_ptr<CGetData> login(CLocalDataService &service, CSendData &request, const QString &peer,
                                    QString *userName);
    std::unique_ptr<CGetData> changeRights(CLocalDataService &service, CSendData &request,
                                           const SessionContext &session, int token);

    QString m_home;
    qint64 m_maxFileBytes;
    int m_maxLoginsPerUser;
    int m_timeLimitSeconds;
    // Before the sessions: a session that ends takes its waiting uploads with it.
    std::shared_ptr<PendingUploads> m_uploads;
    SessionTable m_sessions;
    std::shared_ptr<SmsServiceStarter> m_smsStarter;
    ServicePool m_pool;
    // Held shared by a login from reading the user until its session exists, and exclusively by
    // a change of rights from reading what it changes until the sessions concerned have ended:
    // no session is made from rights that a change running at the same time takes away.
    std::shared_mutex m_rightsLock;
    int m_sessionShare;
};

// The reason a request without the design right fails when it ran past the time limit.
QString TimeLimitText(int seconds);

// The reason a request is refused when its user runs its share and as many of its requests
// wait as the queue takes.
QString SessionShareText(int share, int queued);
