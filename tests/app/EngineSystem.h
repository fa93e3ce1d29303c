#pragma once
// One system database of an engine with its lumo-server, for the network suites that run each
// road on SQLite and on PostgreSQL: SQLite's file in the system's own folder, or a new database of
// the PostgreSQL fixture's cluster, dropped at the end.
#include "tests/app/BreakingProxy.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DbTestEngines.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"

#include <memory>

struct EngineSystem {
    TempHome home;
    QString connection;
    QString postgresDatabase;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<BreakingProxy> proxy; // the relay the client reaches the server through, if any

    EngineSystem() = default;
    EngineSystem(const EngineSystem &) = delete;
    EngineSystem &operator=(const EngineSystem &) = delete;

    ~EngineSystem()
    {
        proxy.reset();
        if (server)
            server->stop();
        if (!postgresDatabase.isEmpty())
            DbTestEngine::dropDatabase(postgresDatabase);
    }

    // The database's connection string as a client on this machine opens it.
    QString localConnection() const
    {
        if (postgresDatabase.isEmpty())
            return clientroad::JetConnection(home.file(QStringLiteral("srv.dvi")));
        return connection;
    }

    // Names the engine's database ("sqlite" or "postgres", the latter a new one whose name begins
    // with the prefix) and makes it as the server does. False when the PostgreSQL fixture is not
    // running (*failure stays empty: the engine's rows skip) or when it cannot be made (the reason).
    bool Prepare(const QString &engine, const QString &prefix, QString *failure)
    {
        failure->clear();
        if (engine == QLatin1String("sqlite")) {
            connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=srv.dvi");
        } else {
            const QString cluster = DbTestEngine::serverConnectionString();
            if (cluster.isEmpty())
                return false;
            postgresDatabase = DbTestEngine::uniqueName(prefix);
            connection = DbTestEngine::withCatalog(cluster, postgresDatabase);
        }
        if (ServerProcess::init(connection, home.path(), failure))
            return true;
        if (failure->isEmpty())
            *failure = QStringLiteral("lumo-server --init failed");
        return false;
    }
};
