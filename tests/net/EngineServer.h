#pragma once
// A system database on one engine with a real lumo-server started on it, for the network suites
// that need no more than a running server: SQLite in the server's home folder, or a new database
// on the "postgres" fixture's cluster (dropped again when the object goes).
#include "tests/common/DbTestEngines.h"
#include "tests/net/ServerProcess.h"

#include <QTemporaryDir>

struct EngineServer {
    QTemporaryDir home;
    QString connectionString;
    QString postgresDatabase;
    ServerProcess server;
    // Why the server does not run; empty while it does.
    QString skipReason;
    // The engine is there but the server could not be set up on it: a failure, not a skip.
    bool broken = false;

    ~EngineServer()
    {
        server.stop();
        if (!postgresDatabase.isEmpty())
            DbTestEngine::dropDatabase(postgresDatabase);
    }

    // Creates the system database on the engine ("sqlite" or "postgres"; on PostgreSQL on the
    // cluster of the connection string) and starts the server with the extra options; false with
    // skipReason (and broken) when it cannot run.
    bool start(const QString &engine, const QStringList &extra = {},
               const QString &cluster = DbTestEngine::serverConnectionString())
    {
        if (engine == QLatin1String("sqlite")) {
            // Relative to the server's home folder.
            connectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");
        } else {
            if (cluster.isEmpty()) {
                skipReason = QStringLiteral("the PostgreSQL fixture is not running");
                return false;
            }
            postgresDatabase = DbTestEngine::uniqueName(QStringLiteral("lumo_net"));
            connectionString = DbTestEngine::withCatalog(cluster, postgresDatabase);
        }
        QString output;
        if (!ServerProcess::init(connectionString, home.path(), &output)) {
            skipReason = QStringLiteral("--init failed: ") + output;
            broken = true;
            return false;
        }
        // The log goes to a file: a pipe that no one reads while a suite waits for replies fills
        // up, and the server's workers then wait to write their log lines.
        server.setLogFile(home.filePath(QStringLiteral("server.log")));
        if (!server.start(connectionString, home.path(), extra)) {
            skipReason = QStringLiteral("lumo-server did not start: ") + server.failure();
            broken = true;
            return false;
        }
        return true;
    }
};
