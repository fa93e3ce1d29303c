#pragma once
// A client road in either setting on either engine: the program folder, the system database, the
// server when the road goes through one, the seeded design and the logged-in main window.
#include "admin/core/SystemDatabase.h"
#include "data/ConnectUdl.h"
#include "data/TcpTransport.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"

#include <QTest>

#include <memory>

namespace clientroad {

// The folders and the system database of a setting, before it is seeded: the client's program
// folder; stand-alone, the "Access" file in it or a new PostgreSQL database (named prefix_…) that
// connect.udl names; through lumo-server, its home initialised on the file or on that database.
// Sets connection (the database as the test reaches it) and serverConnection (the server's), and
// *ready once all is made; otherwise the test function has failed or ends for want of PostgreSQL.
inline void PrepareSettingDatabase(bool network, bool postgres, const QString &prefix,
                                   std::unique_ptr<TempHome> &home, std::unique_ptr<TempHome> &serverHome,
                                   QString &pgDatabase, QString &connection, QString &serverConnection, bool *ready)
{
    const QString file = QStringLiteral("sys.dvi");
    const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file;
    home = std::make_unique<TempHome>();
    if (postgres) {
        POSTGRES_SERVER_OR_END(cluster);
        pgDatabase = DbTestEngine::uniqueName(prefix);
        connection = DbTestEngine::withCatalog(cluster, pgDatabase);
    }
    if (!network) {
        QVERIFY(PrepareProgramFolder(*home, file, jet));
        if (postgres) {
            QVERIFY(CreateSqlServerDatabase(pgDatabase, DbTestEngine::serverConnectionString()));
            WriteConnectUdl(connection);
        } else {
            connection = JetConnection(home->file(file));
        }
    } else {
        QVERIFY(CopyClientPictures(*home));
        serverHome = std::make_unique<TempHome>();
        serverConnection = postgres ? connection : jet;
        QString output;
        QVERIFY2(ServerProcess::init(serverConnection, serverHome->path(), &output), qPrintable(output));
        if (!postgres)
            connection = JetConnection(serverHome->file(file));
    }
    *ready = true;
}

// The program in one setting, stand-alone or through lumo-server, on SQLite (an "Access" system
// database file) or PostgreSQL (a new database on the fixture's cluster), seeded and logged in as
// the administrator; stop() ends it all, after each test.
struct Setting {
    std::unique_ptr<TempHome> home; // the client's program folder
    std::unique_ptr<TempHome> serverHome;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<CClientApp> app;
    std::unique_ptr<ScriptedPrompt> prompt;
    CMainFrame *frame = nullptr;
    QString pgDatabase;
    QString connection; // of the seeded database, as the test reaches it

    void start(bool network, bool postgres, const Seed &seed)
    {
        QString serverConnection;
        bool ready = false;
        PrepareSettingDatabase(network, postgres, QStringLiteral("lumo_road"), home, serverHome, pgDatabase,
                               connection, serverConnection, &ready);
        if (!ready)
            return;
        const QString seeded = SeedDatabase(connection, seed);
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        if (network) {
            server = std::make_unique<ServerProcess>();
            QVERIFY2(server->start(serverConnection, serverHome->path()), qPrintable(server->failure()));
            g_process.ProgramDir = home->path();
            UseLocalServer(server->port());
        }
        app = std::make_unique<CClientApp>();
        frame = StartAsAdministrator(*app, prompt);
        QVERIFY(frame);
        QCOMPARE(g_nNetSign, network ? 1 : 0);
    }

    void stop()
    {
        if (app && app->MainFrame()) {
            prompt->answers.enqueue(platform::IDYES);
            app->MainFrame()->close();
            app->ExitInstance();
        }
        app.reset();
        frame = nullptr;
        StopReconnecting();
        g_nNetSign = 0;
        if (server)
            server->stop();
        server.reset();
        prompt.reset();
        home.reset();
        serverHome.reset();
        if (!pgDatabase.isEmpty())
            DbTestEngine::dropDatabase(pgDatabase);
        pgDatabase.clear();
    }
};

} // namespace clientroad
