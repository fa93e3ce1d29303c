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
        const QString file = QStringLiteral("sys.dvi");
        const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file;
        home = std::make_unique<TempHome>();
        if (postgres) {
            POSTGRES_SERVER_OR_END(cluster);
            pgDatabase = DbTestEngine::uniqueName(QStringLiteral("lumo_road"));
            connection = DbTestEngine::withCatalog(cluster, pgDatabase);
        }
        QString serverConnection;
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
