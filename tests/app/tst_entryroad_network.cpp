// From a designed window to data entry over a real lumo-server on PostgreSQL (the fixture's
// cluster): the administrator, logged in through the real login window of the network setting,
// makes a child node of the window "订单" a data-collection window, sets it as the grid's add and
// edit window, and adds and edits an order through it; the grid shows each saved record and the
// server's table holds it, although PostgreSQL names the columns in lower case and the designer
// named the edits in mixed case.
#include "app/ClientParts.h"
#include "data/CDbConnection.h"
#include "data/RequestPath.h"
#include "data/TcpTransport.h"
#include "foundation/Session.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "tests/app/EntryRoad.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"

#include <QTest>

class TestEntryRoadNetwork : public QObject {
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
        database = DbTestEngine::uniqueName(QStringLiteral("lumo_entry"));
        connection = DbTestEngine::withCatalog(cluster, database);
        QString output;
        QVERIFY2(ServerProcess::init(connection, serverHome.path(), &output), qPrintable(output));
        const QString seeded = clientroad::SeedDatabase(connection, entryroad::OrdersSeed(true));
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        QVERIFY2(server.start(connection, serverHome.path()), qPrintable(server.failure()));

        g_process.ProgramDir = clientHome.path();
        clientroad::UseLocalServer(server.port());
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
        QCOMPARE(g_nNetSign, 1);
    }

    void addAndEditThroughTheDesignedWindow()
    {
        CLumoView *view = entryroad::ShowOrdersNode(frame);
        QVERIFY(view);
        QString failure;
        QVERIFY2(entryroad::MakeEntryWindow(frame, view, *prompt, &failure) > 0, qPrintable(failure));
        prompt->boxes.clear();
        const entryroad::OrderRoad road = entryroad::AddAndEditOrder(view, *prompt);
        entryroad::CheckOrderRoad(road, entryroad::Rows(connection, entryroad::StoredOrders()), *prompt);
    }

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

QTEST_MAIN(TestEntryRoadNetwork)
#include "tst_entryroad_network.moc"
