// The spreadsheet import through the window's button and the import dialog, over a real
// lumo-server on a SQLite and a PostgreSQL system database (the fixture's cluster), reached through
// a loopback relay that can break a connection: the sheet's rows that hold values become records,
// wherever they stand; an empty binary cell stores NULL; a refusal of thousands of rows names the
// first ones and counts the others. A sheet of 50,000 rows × 12 columns, whose one request would be
// past the server's 16 MiB limit, goes in parts and is stored as one import with the import's own
// status texts; a refused row in its last part, and a connection cut between parts, store
// nothing, and one box says so with the reason; a cut reply of the last request is an unknown
// outcome, the rows stored once; rows marked as from a window opened read-only are refused on
// every part. Every cell is stored as it shows, with both readers and both import engines.
#include "data/ImportUpload.h"
#include "data/ReadOnlyWindow.h"
#include "data/ReplyStatus.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "data/TcpTransport.h"
#include "foundation/Session.h"
#include "shell/CClientApp.h"
#include "tests/app/BreakingProxy.h"
#include "tests/app/EngineSystem.h"
#include "tests/app/SheetImportRoad.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/DbTestEngines.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"

#include <map>

namespace {

// The transfer's own step texts, which the import's texts stand over.
const QStringList kTransferTexts = {NetStatusText(NET_PREPARING), NetStatusText(NET_WAITING_UPLOAD),
                                    NetStatusText(NET_SENDING), NetStatusText(NET_SEND_OK),
                                    NetStatusText(NET_WAITING_REPLY), NetStatusText(NET_OK),
                                    QStringLiteral("正在上传数据")};

// The requests of an import's parts, the second one picked.
BreakingProxy::Target secondPart()
{
    auto seen = std::make_shared<int>(0);
    return [seen](const CSendData &request) { return request.Command == REQ_IMPORT_PART && ++*seen == 2; };
}

} // namespace

class TestSheetImportRoadNetwork : public QObject {
    Q_OBJECT
    TempHome clientHome;
    std::map<QString, std::unique_ptr<EngineSystem>> systems;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;
    EngineSystem *system = nullptr;

    bool emptyWide()
    {
        CDbConnection db;
        return db.Open(system->localConnection()) && db.Execute(QStringLiteral("delete from Wide"));
    }

    // The import of the file into Wide through its window; the boxes it showed.
    QStringList importWide(const QString &file, const QString &uploadPicture = QString())
    {
        const sheetimportroad::Outcome outcome = sheetimportroad::ImportThroughWindow(
            frame, *prompt, clientHome, {file}, sheetimportroad::kWideNode, uploadPicture);
        return outcome.texts.value(0);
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
            const bool postgres = engine == QLatin1String("postgres");
            QString failure;
            if (!made->Prepare(engine, QStringLiteral("lumo_sheetimport"), &failure)) {
                QVERIFY2(failure.isEmpty(), qPrintable(failure));
                continue; // the rows of this engine end in init()
            }
            const QString seeded =
                clientroad::SeedDatabase(made->localConnection(), sheetimportroad::StockSeed(postgres));
            QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
            made->server = std::make_unique<ServerProcess>();
            made->server->setLogFile(made->home.file(QStringLiteral("server.log")));
            QVERIFY2(made->server->start(made->connection, made->home.path()), qPrintable(made->server->failure()));
            made->proxy = std::make_unique<BreakingProxy>(made->server->port());
            systems[engine] = std::move(made);
        }
        QVERIFY(sheetimportroad::WriteWorkbooks(clientHome));
        QVERIFY(WriteZip(clientHome.file(QStringLiteral("wide.xlsx")), XlsxParts({sheetimportroad::WideSheet()})));
        QVERIFY(WriteZip(clientHome.file(QStringLiteral("wide-refused.xlsx")),
                         XlsxParts({sheetimportroad::WideSheet(sheetimportroad::kWideRows)})));
        system = systems[QStringLiteral("sqlite")].get();
        g_process.ProgramDir = clientHome.path();
        clientroad::UseLocalServer(system->proxy->port());
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY2(frame, qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(g_nNetSign, 1);
    }

    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        if (!systems[engine])
            END_FOR_DATABASE(true, DbTestEngine::missingServerReason());
        if (system != systems[engine].get()) {
            // Another server: the session of this one begins before the road.
            system = systems[engine].get();
            g_nPort = system->proxy->port();
            CSendData query;
            query.Command = REQ_QUERY;
            query.Sql = QStringLiteral("select count(*) from Stock");
            CGetData reply;
            QCOMPARE(SendRequest(reply, query), 1);
            QCOMPARE(reply.Status, 1);
        }
        system->proxy->arm(BreakingProxy::Whole);
        prompt->boxes.clear();
        QVERIFY(emptyWide());
    }

    void cleanup()
    {
        system->proxy->arm(BreakingProxy::Whole);
        WaitForRequestThreads(30000);
    }

    void importsTheSheetsRows()
    {
        CDbConnection db;
        QVERIFY(db.Open(system->localConnection()) && db.Execute(QStringLiteral("delete from Stock")));
        sheetimportroad::CheckImports(frame, *prompt, clientHome, system->localConnection());
    }

    // 50,000 × 12 goes in parts and is stored whole; the status bar reads the import's texts while
    // the rows are read and sent, never a transfer's step.
    void largeSheetImportsWhole()
    {
        StatusTexts status(frame);
        QFETCH_GLOBAL(QString, engine);
        const QStringList boxes = importWide(QStringLiteral("wide.xlsx"), engine == QLatin1String("sqlite")
                                                                              ? QStringLiteral("excel-import-network.png")
                                                                              : QString());
        QVERIFY2(boxes.contains(QStringLiteral("数据导入成功")), qPrintable(boxes.join(u'|').left(500)));
        QCOMPARE(sheetimportroad::StoredWide(system->localConnection()), sheetimportroad::WholeWide());
        const QStringList &texts = status.texts;
        const qsizetype reading = texts.indexOf(QStringLiteral("正在读取Excel第0行"));
        const qsizetype sending = texts.indexOf(QStringLiteral("正在上传数据..."));
        const qsizetype stored = texts.indexOf(QStringLiteral("成功导入第%1行").arg(sheetimportroad::kWideRows));
        const qsizetype done = texts.indexOf(QStringLiteral("导入成功"));
        const QString shown = texts.join(u'/');
        QVERIFY2(reading >= 0 && reading < sending && sending < stored && stored < done, qPrintable(shown.left(2000)));
        for (qsizetype i = reading; i < done; ++i)
            QVERIFY2(!kTransferTexts.contains(texts.at(i)), qPrintable(texts.at(i) + u'/' + shown.left(2000)));
        // Each part was a request of its own, and the rows were stored by the last one.
        const QString log = system->server->log();
        QVERIFY2(log.count(QStringLiteral("code=%1 user=管理员 status=1").arg(REQ_IMPORT_PART)) >= 3, qPrintable(log.right(2000)));
        QVERIFY2(log.contains(QStringLiteral("code=%1 user=管理员 status=1").arg(REQ_IMPORT_STAGED)), qPrintable(log.right(2000)));
    }

    // Nothing is stored when a row of the last part is refused or the connection breaks between
    // parts; the user is told that the import failed, and why.
    void nothingStoredOnTheWay_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("cutBetweenParts");
        QTest::addColumn<int>("moment");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a refused row in the last part") << QStringLiteral("wide-refused.xlsx") << false << 0
                                                        << QStringLiteral("第%1行: ").arg(sheetimportroad::kWideRows + 1);
        QTest::newRow("reset when the second part's reply begins")
            << QStringLiteral("wide.xlsx") << true << int(BreakingProxy::AfterRequest)
            << ExchangeFailureText(kConnectionReset);
        QTest::newRow("the second part's reply cut off")
            << QStringLiteral("wide.xlsx") << true << int(BreakingProxy::MidReply) << NetStatusText(NET_RECEIVE_FAILED);
    }
    void nothingStoredOnTheWay()
    {
        QFETCH(QString, file);
        QFETCH(bool, cutBetweenParts);
        QFETCH(int, moment);
        QFETCH(QString, reason);
        if (cutBetweenParts)
            system->proxy->arm(BreakingProxy::Moment(moment), secondPart());
        const QStringList boxes = importWide(file);
        const QString shown = boxes.join(u'|');
        QVERIFY(!cutBetweenParts || system->proxy->broken());
        // One box: the import failed, and why.
        QVERIFY2(boxes.size() == 1 && boxes.first().startsWith(QStringLiteral("数据导入失败:\r\n"))
                     && boxes.first().contains(reason),
                 qPrintable(shown.left(500)));
        QVERIFY2(!shown.contains(OutcomeUnknownHeading()), qPrintable(shown.left(500)));
        QVERIFY(sheetimportroad::StoredWide(system->localConnection()).value(0).startsWith(QStringLiteral("0|")));
        // The import begun again goes whole.
        system->proxy->arm(BreakingProxy::Whole);
        QVERIFY(importWide(QStringLiteral("wide.xlsx")).contains(QStringLiteral("数据导入成功")));
        QCOMPARE(sheetimportroad::StoredWide(system->localConnection()), sheetimportroad::WholeWide());
    }

    // The last request went whole and its reply was lost: the rows are stored once, and the user is
    // told that the outcome is unknown, never that the import failed.
    void lostLastReplyIsAnUnknownOutcome()
    {
        system->proxy->arm(BreakingProxy::AfterRequest,
                           [](const CSendData &request) { return request.Command == REQ_IMPORT_STAGED; });
        const QStringList boxes = importWide(QStringLiteral("wide.xlsx"));
        const QString shown = boxes.join(u'|');
        QVERIFY(system->proxy->broken());
        QVERIFY2(boxes.size() == 1 && shown.contains(OutcomeUnknownHeading()), qPrintable(shown.left(500)));
        QVERIFY2(!shown.contains(QStringLiteral("数据导入失败")), qPrintable(shown.left(500)));
        QCOMPARE(sheetimportroad::StoredWide(system->localConnection()), sheetimportroad::WholeWide());
    }

    // Through lumo-server, each workbook with each reader and each import engine stores what its
    // cells show, or is refused with the cell or the reason and stores nothing; a date and time
    // into a date column is its day.
    void storesWhatCellsShow()
    {
        for (const showncells::ShownImport &import : showncells::ShownImports(clientHome.path())) {
            const QString failure = showncells::CheckShownImport(import, system->localConnection());
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        QVERIFY(showncells::EmptyShown(system->localConnection()));
        QCOMPARE(showncells::ImportShown(clientHome.file(QStringLiteral("shown-cells.xlsx")), ENGINE_DATABASE), QString());
        QCOMPARE(showncells::StoredDays(system->localConnection(), QStringLiteral("2020-01-02")), 2);
    }

    // Rows marked as from a window opened read-only are refused at their first part, whatever the
    // client does after it; nothing is stored.
    void readOnlyWindowRefusedOnEveryPart()
    {
        SheetImportChoice choice;
        choice.path = clientHome.file(QStringLiteral("wide.xlsx"));
        choice.sheet = QStringLiteral("Sheet1$");
        for (const QString &column : sheetimportroad::WideColumns())
            choice.pairs.append({column, column});
        const SheetImportRead read = ReadSheetForImport(choice);
        QVERIFY(read.table);
        CSendData request;
        request.Command = REQ_IMPORT_ROWS;
        request.TableName = QStringLiteral("Wide");
        request.KeyField = QStringLiteral("ID");
        request.ImportRows = read.table;
        MarkFromReadOnlyWindow(request);
        const QString parts = QStringLiteral("code=%1 ").arg(REQ_IMPORT_PART);
        const QString refused = QStringLiteral("code=%1 user=管理员 status=0").arg(REQ_IMPORT_PART);
        const QString before = system->server->log();
        CGetData reply;
        QCOMPARE(SendImportRows(reply, request), 1);
        QCOMPARE(reply.Status, 0);
        QCOMPARE(reply.Message, QStringLiteral("您的权限不允许修改"));
        // One part went, and was refused; no other followed it.
        const QString after = system->server->log();
        QCOMPARE(after.count(refused), before.count(refused) + 1);
        QCOMPARE(after.count(parts), before.count(parts) + 1);
        QCOMPARE(after.count(QStringLiteral("code=%1 ").arg(REQ_IMPORT_STAGED)),
                 before.count(QStringLiteral("code=%1 ").arg(REQ_IMPORT_STAGED)));
        QVERIFY(sheetimportroad::StoredWide(system->localConnection()).value(0).startsWith(QStringLiteral("0|")));
    }

    // A server whose administrator set --max-import below the sheet refuses the part that would
    // pass it: the user reads the limit, and nothing is stored. The server is then started again
    // as the other rows have it.
    void sheetPastTheServersImportLimitIsRefused()
    {
        const auto restart = [this](const QStringList &options) {
            system->server->stop();
            if (!system->server->start(system->connection, system->home.path(), options))
                return false;
            system->proxy = std::make_unique<BreakingProxy>(system->server->port());
            g_nPort = system->proxy->port();
            return true;
        };
        QVERIFY2(restart({QStringLiteral("--max-import"), QString::number(6 * 1024 * 1024)}),
                 qPrintable(system->server->failure()));
        const QStringList boxes = importWide(QStringLiteral("wide.xlsx"));
        const QString shown = boxes.join(u'|');
        QVERIFY2(boxes.size() == 1 && boxes.first().startsWith(QStringLiteral("数据导入失败:\r\n"))
                     && shown.contains(QStringLiteral("6MB")) && shown.contains(QStringLiteral("--max-import")),
                 qPrintable(shown.left(500)));
        QVERIFY(sheetimportroad::StoredWide(system->localConnection()).value(0).startsWith(QStringLiteral("0|")));
        QVERIFY2(restart({}), qPrintable(system->server->failure()));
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
        systems.clear();
    }
};

QTEST_MAIN(TestSheetImportRoadNetwork)
#include "tst_sheetimportroad_network.moc"
