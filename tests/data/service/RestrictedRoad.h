#pragma once
// The application server's road for a session without the design right, for the service suites on
// PostgreSQL, where the stand-alone client's one connection cannot take the restricted role: a data
// service on a connection restricted as the server restricts its own (RestrictedAccess prepared
// with the owner's connection, then a connection that carries its policy and logs in with its
// connection string, as ServicePool opens a pair's restricted service), and a session's request
// run by its road as the server's dispatcher runs it. The engine then judges the session's SQL.
// Suites that use it link lumo_server_core.
#include "data/CLocalDataService.h"
#include "data/NoDesignRightAccess.h"
#include "data/ReplyStatus.h"
#include "data/RequestGate.h"
#include "data/SessionContext.h"
#include "platform/db/AdoConnection.h"
#include "server/core/RestrictedAccess.h"

#include <QTemporaryDir>

#include <memory>

class RestrictedRoad {
public:
    // The restricted service of the database the owner's service is connected to, prepared on the
    // first call for that database, its grants brought up to the owner's tables at each call; null
    // with the reason when it cannot be had.
    CLocalDataService *service(CLocalDataService &owner, QString *failure)
    {
        const QString connectionString = owner.Connection().GetConnectionString();
        if (m_service && m_connectionString == connectionString) {
            // What the owner made since is granted as the server grants it after his requests.
            m_access.SecureGrants(owner.Connection(), true);
            return m_service.get();
        }
        reset();
        // The server's home folder tells its login roles from another server's.
        if (!m_access.Prepare(owner.Connection(), connectionString, m_home.path(), 1, failure))
            return nullptr;
        auto service = std::make_unique<CLocalDataService>();
        service->Connection().GetConnection()->setAccessPolicy(m_access.Policy());
        if (!service->Connection().Open(m_access.ConnectionString(0))) {
            *failure = QStringLiteral("the restricted connection did not open: ")
                + service->Connection().GetLastError();
            return nullptr;
        }
        m_service = std::move(service);
        m_connectionString = connectionString;
        return m_service.get();
    }
    // Closes the restricted connection (before its database is dropped).
    void reset()
    {
        m_service.reset();
        m_connectionString.clear();
    }

private:
    QTemporaryDir m_home;
    RestrictedAccess m_access;
    std::unique_ptr<CLocalDataService> m_service;
    QString m_connectionString;
};

// A session's request as the server runs it: refused, run in full on the owner's service, or run
// on the restricted service, whose engine refuses what the session may not do.
inline std::unique_ptr<CGetData> ExecuteByServerRoad(CLocalDataService &full, CLocalDataService &restricted,
                                                     CSendData &request, const SessionContext &session)
{
    switch (SessionRoadOf(full, request, session)) {
    case SessionRoad::Refused:
        return MakeServerReply(REPLY_FAILED, NoDesignRightText());
    case SessionRoad::Full:
        return full.ExecuteRequest(&request, session);
    case SessionRoad::Restricted:
        break;
    }
    return ExecuteRestricted(restricted, request, session);
}
