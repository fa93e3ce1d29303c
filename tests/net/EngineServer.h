#pragma once
// A system database on one engine with a real lumo-server started on it, for the network suites
// that need no more than a running server: SQLite in the server's home folder, or a new database
// on the "postgres" fixture's cluster (dropped again when the object goes).
#include "tests/common/DatabaseUnavailable.h"
#include "tests/net/ServerProcess.h"

#include <QTemporaryDir>

struct EngineServer {
    QTemporaryDir home;
    QString connectionString;
    QString postgresDatabase;
    ServerProcess server;
    // Why the server does not run; empty while it does.
    QString failure;
    // It does not run for want of the PostgreSQL server (rather than failed on an engine that is
    // there: a PostgreSQL owner without superuser must work).
    bool missing = false;

    ~EngineServer()
    {
        server.stop();
        if (!postgresDatabase.isEmpty())
            DbTestEngine::dropDatabase(postgresDatabase);
    }

    // Creates the system database on the engine ("sqlite" or "postgres"; on PostgreSQL on the
    // cluster of the connection string) and starts the server with the extra options; false with
    // the failure (and missing) when it cannot run.
    bool start(const QString &engine, const QStringList &extra = {},
               const QString &cluster = DbTestEngine::serverConnectionString())
    {
        if (engine == QLatin1String("sqlite")) {
            // Relative to the server's home folder.
            connectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");
        } else {
            if (cluster.isEmpty()) {
                failure = DbTestEngine::missingServerReason();
                missing = true;
                return false;
            }
            postgresDatabase = DbTestEngine::uniqueName(QStringLiteral("lumo_net"));
            connectionString = DbTestEngine::withCatalog(cluster, postgresDatabase);
        }
        QString output;
        if (!ServerProcess::init(connectionString, home.path(), &output)) {
            failure = QStringLiteral("--init failed: ") + output;
            return false;
        }
        // The log goes to a file: a suite that waits on its requests reads no pipe, and a full one
        // would hold up the server's workers.
        server.setLogFile(home.filePath(QStringLiteral("server.log")));
        if (!server.start(connectionString, home.path(), extra)) {
            failure = QStringLiteral("lumo-server did not start: ") + server.failure();
            return false;
        }
        return true;
    }
};

// Ends the test function when the EngineServer does not run (RecordDatabaseUnavailable).
#define SERVER_OR_END(slot)                                                                        \
    do {                                                                                           \
        if (!(slot).failure.isEmpty())                                                             \
            END_FOR_DATABASE((slot).missing, (slot).failure);                                      \
    } while (false)
