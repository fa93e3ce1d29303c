// What a department sees and may do on the network client, against a real lumo-server on a
// SQLite and on a PostgreSQL system database (the fixture's cluster): the same module tree and
// refusals as the stand-alone client's, the node the administrator makes and its rights row
// stored on the server, and what a read-only window or a hidden grid refuses on every road.
#include "data/TcpTransport.h"
#include "foundation/ProcessFacts.h"
#include "tests/app/DepartmentRights.h"
#include "tests/app/EngineSystem.h"
#include "tests/common/DatabaseUnavailable.h"

#include <map>

class TestDepartmentRightsNetwork : public QObject {
    Q_OBJECT
    TempHome clientHome;
    std::map<QString, std::unique_ptr<EngineSystem>> systems;
    EngineSystem *system = nullptr;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    // The rows of a statement on the server's database.
    QStringList rows(const QString &sql)
    {
        CDbConnection db;
        if (!db.Open(system->localConnection()))
            return {QStringLiteral("<failed>")};
        return departmentrights::TextRows(db, sql);
    }

    std::function<QStringList(const QString &)> databaseRows()
    {
        return [this](const QString &sql) { return rows(sql); };
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

    void initTestCase()
    {
        for (const QString &engine : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            auto made = std::make_unique<EngineSystem>();
            QString failure;
            if (!made->Prepare(engine, QStringLiteral("lumo_deptrights"), &failure)) {
                QVERIFY2(failure.isEmpty(), qPrintable(failure));
                continue; // the rows of this engine end in init()
            }
            const QString seeded = clientroad::SeedDatabase(made->localConnection(), departmentrights::Seed());
            QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
            made->server = std::make_unique<ServerProcess>();
            QVERIFY2(made->server->start(made->connection, made->home.path()), qPrintable(made->server->failure()));
            systems[engine] = std::move(made);
        }
        system = systems[QStringLiteral("sqlite")].get();
        QVERIFY(system);
        g_process.ProgramDir = clientHome.path();
        clientroad::UseLocalServer(system->server->port());
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY2(frame, qPrintable(prompt ? prompt->texts().join(u'|') : QString()));
        QCOMPARE(g_nNetSign, 1);
    }

    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        if (!systems[engine])
            END_FOR_DATABASE(true, DbTestEngine::missingServerReason());
        if (system != systems[engine].get()) {
            // Another server: the administrator logs in on it before the road.
            system = systems[engine].get();
            g_nPort = system->server->port();
            QVERIFY(departmentrights::LogInAs(frame, departmentrights::kAdministrator));
        }
        prompt->boxes.clear();
    }

    void moduleTree_data() { departmentrights::AddTreeRows(); }
    void moduleTree() { departmentrights::CheckTreeRow(frame, *prompt, databaseRows()); }

    void openWindowButton_data() { departmentrights::AddOpenButtonRows(); }
    void openWindowButton() { departmentrights::CheckOpenButtonRow(frame, *prompt); }

    // A navigation panel's picture opens a node as the button does.
    void openWindowPicture_data() { departmentrights::AddOpenButtonRows(); }
    void openWindowPicture() { departmentrights::CheckPictureRow(frame, *prompt); }

    void statementButtons_data() { departmentrights::AddStatementButtonRows(); }
    void statementButtons() { departmentrights::CheckStatementButtonRow(frame, *prompt, databaseRows()); }

    // Every road to a control a right hid, disabled or restricted, the rights of the window on
    // the spreadsheet import and on its grid's add, edit and delete: nothing runs, writes, is
    // exported or sent that the rule forbids.
    void controlRightsOnEveryRoad_data() { departmentrights::AddRoadRows(); }
    void controlRightsOnEveryRoad() { departmentrights::CheckRoadRow(frame, *prompt, databaseRows()); }

    // 导出Word hands out no row of a grid a right hid or disabled.
    void wordFromGrids_data() { departmentrights::AddWordRows(); }
    void wordFromGrids() { departmentrights::CheckWordRow(frame, *prompt); }

    // The server refuses the record requests of a window opened read-only.
    void markedRecordRequests_data() { departmentrights::AddMarkedRequestRows(); }
    void markedRecordRequests() { departmentrights::CheckMarkedRequestRow(frame, *prompt, databaseRows()); }

    void detailDeleteNotMarked() { departmentrights::CheckDetailDeleteNotMarked(frame, databaseRows()); }

    void panelSaveRefusedOnce() { departmentrights::CheckPanelSaveRefusal(frame, *prompt, databaseRows()); }

    void withoutTheDesignRight_data() { departmentrights::AddRefusalRows(); }
    void withoutTheDesignRight()
    {
        // The rule's rows name SQLite's own statements and tables.
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("the rows are SQLite's statements");
        departmentrights::CheckRefusalRow(frame, *prompt, databaseRows());
    }

    void cleanupTestCase()
    {
        if (frame) {
            prompt->answers.enqueue(platform::IDYES);
            frame->close();
            app.ExitInstance();
        }
        StopReconnecting();
        g_nNetSign = 0;
        for (auto &[engine, made] : systems)
            if (made && made->server)
                QCOMPARE(made->server->stop(), 0);
    }
};

QTEST_MAIN(TestDepartmentRightsNetwork)
#include "tst_departmentrights_network.moc"
