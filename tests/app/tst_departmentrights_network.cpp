// What a department sees and may do on the network client, against a real lumo-server on a
// SQLite and on a PostgreSQL system database (the fixture's cluster): the same module tree and
// refusals as the stand-alone client's, the node the administrator makes and its rights row
// stored on the server, and what a read-only window or a hidden grid refuses on every road.
#include "data/KeepAliveTimer.h"
#include "data/KeyValueItems.h"
#include "data/TcpTransport.h"
#include "foundation/ProcessFacts.h"
#include "tests/app/DepartmentRights.h"
#include "tests/app/EngineSystem.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/net/NetClient.h"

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

    // 管理员 in a session of his own on the wire, as his program beside the clerk's would be (not
    // through the client's request path, whose session is the clerk's): the token, or -1.
    static int administratorSession()
    {
        CSendData login;
        login.Command = REQ_LOGIN;
        login.CtrlName = departmentrights::kAdministrator;
        login.KeyValue = CMd5Digest().HexDigest(QStringLiteral("619"));
        const auto reply = RequestRoundTrip(login, kDefaultReplyWaitSeconds * 1000);
        return reply && reply->Status == REPLY_OK ? reply->Token : -1;
    }

    // 管理员 ticks or clears 禁止删除 of 柜台's 商品管理 in the rights manager: the request it sends.
    int setNoDelete(int administrator, int noDelete)
    {
        CSendData request;
        request.Command = REQ_SAVE_GROUP_RIGHTS;
        request.KeyValue =
            rows(QStringLiteral("select AutoID from UserFuction where GroupLevel='001' and ID=1")).value(0);
        request.Contents = KeyValueDocument({{QStringLiteral("NODELETE"), QString::number(noDelete)}});
        const auto reply = SendAsSession(administrator, request);
        return reply ? reply->Status : -1;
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

    // 管理员 ticks 禁止删除 of 柜台's 商品管理 while the clerk has it open: the server ends the
    // clerk's session, and his next 删除 finds it ended. The client logs in again and takes the
    // new rights: that 删除 is not sent again (the row stays), he is told once, and the window
    // refuses the next one itself. The right given back reaches the open window at the client's
    // next keep-alive, told once too: 删除 works again.
    void rightsChangedWhileAWindowIsOpen()
    {
        using namespace departmentrights;
        const int administrator = administratorSession();
        QVERIFY(administrator > 0);
        SendSqlAsSession(administrator, REQ_EXECUTE_SQL,
                         QStringLiteral("insert into Goods(ID,Name) values(101,'垫圈')"));
        QCOMPARE(rows(QStringLiteral("select Name from Goods where ID=101")), QStringList{QStringLiteral("垫圈")});
        CStaticBtn *nodeButton = NodeButtonAs(frame, kClerk, 1);
        QVERIFY(nodeButton);
        const QString goodsLeft = QStringLiteral("select count(*) from Goods where ID=101");
        const QString removed = RightsChangedText(true);
        const QString givenBack = RightsChangedText(false);
        const QString refusal = QStringLiteral("您的权限不允许删除!");
        QString failure = QStringLiteral("商品管理 did not open");
        QList<QStringList> told;
        QList<QStringList> left;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return int(QDialog::Rejected);
            PanelEngine &panel = window->Panel();
            auto *grid = clientroad::PanelControl<CGridCtrl>(panel, QStringLiteral("Grid0"));
            auto *remove = clientroad::PanelControl<QAbstractButton>(panel, kDeleteButton);
            if (!grid || !remove || !QTest::qWaitFor([&] { return grid->GetRowCount() > 2; }, 30000)) {
                failure = QStringLiteral("no rows or no 删除");
                return int(QDialog::Rejected);
            }
            // One 删除 of good 101 (the second row), then the boxes it gave and whether it is left.
            const auto pressDelete = [&](const QString &awaited) {
                prompt->boxes.clear();
                grid->SetFocusCell(2, 1);
                QTest::mouseClick(remove, Qt::LeftButton);
                if (!QTest::qWaitFor([&] { return awaited.isEmpty() ? rows(goodsLeft).value(0) == QStringLiteral("0")
                                                                    : prompt->texts().contains(awaited); },
                                     30000))
                    failure += QStringLiteral("; no ") + (awaited.isEmpty() ? QStringLiteral("delete") : awaited);
                told << prompt->texts();
                left << rows(goodsLeft);
            };
            // No keep-alive comes between the administrator's change and the 删除.
            KeepAliveTimer::Kill(frame);
            if (setNoDelete(administrator, 1) != REPLY_OK)
                return failure = QStringLiteral("禁止删除 not stored"), int(QDialog::Rejected);
            failure.clear();
            pressDelete(removed);
            if (!prompt->boxes.isEmpty() && system == systems[QStringLiteral("sqlite")].get()
                && !clientroad::SaveWindowWithBox(window, prompt->boxes.last().caption, removed,
                                                  QStringLiteral("rights-changed-notice.png")))
                failure += QStringLiteral("; no picture");
            pressDelete(refusal);
            if (setNoDelete(administrator, 0) != REPLY_OK)
                return failure = QStringLiteral("禁止删除 not cleared"), int(QDialog::Rejected);
            prompt->boxes.clear();
            OnKeepAliveTimer();
            if (!QTest::qWaitFor([&] { return prompt->texts().contains(givenBack); }, 30000))
                failure += QStringLiteral("; not told of the right given back");
            told << prompt->texts();
            pressDelete(QString());
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(nodeButton, Qt::LeftButton);
        prompt->dialogs.clear();
        SendSqlAsSession(administrator, REQ_EXECUTE_SQL, QStringLiteral("delete from Goods where ID=101"));
        CSendData logout;
        logout.Command = REQ_LOGOUT;
        SendAsSession(administrator, logout);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(told, (QList<QStringList>{{removed}, {refusal}, {givenBack}, {}}));
        QCOMPARE(left, (QList<QStringList>{{"1"}, {"1"}, {"0"}}));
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
