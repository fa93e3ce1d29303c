// The spreadsheet import through the window's button and the import dialog, over a real
// lumo-server on PostgreSQL (the fixture's cluster): the sheet's rows that hold values become
// records, wherever they stand; an empty binary cell stores NULL; a refusal of thousands of rows
// names the first ones and counts the others.
#include "data/TcpTransport.h"
#include "foundation/Session.h"
#include "shell/CClientApp.h"
#include "tests/app/SheetImportRoad.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"

class TestSheetImportRoadNetwork : public QObject {
    Q_OBJECT
    TempHome serverHome;
    TempHome clientHome;
    ServerProcess server;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;
    QString database;
    QString connection;

private slots:
    void initTestCase()
    {
        POSTGRES_SERVER_OR_END(cluster);
        database = DbTestEngine::uniqueName(QStringLiteral("lumo_sheetimport"));
        connection = DbTestEngine::withCatalog(cluster, database);
        QString output;
        QVERIFY2(ServerProcess::init(connection, serverHome.path(), &output), qPrintable(output));
        const QString seeded = clientroad::SeedDatabase(connection, sheetimportroad::StockSeed(true));
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        QVERIFY2(server.start(connection, serverHome.path()), qPrintable(server.failure()));

        g_process.ProgramDir = clientHome.path();
        clientroad::UseLocalServer(server.port());
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
        QCOMPARE(g_nNetSign, 1);
    }

    void importsTheSheetsRows() { sheetimportroad::CheckImports(frame, *prompt, clientHome, connection); }

    void cleanupTestCase()
    {
        if (app.MainFrame()) {
            prompt->answers.enqueue(platform::IDYES);
            app.MainFrame()->close();
            app.ExitInstance();
        }
        StopReconnecting();
        g_nNetSign = 0;
        server.stop();
        if (!database.isEmpty())
            DbTestEngine::dropDatabase(database);
    }
};

QTEST_MAIN(TestSheetImportRoadNetwork)
#include "tst_sheetimportroad_network.moc"
