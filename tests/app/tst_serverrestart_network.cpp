// The network client against a real lumo-server that is busy, restarted or stopping, on a SQLite
// and a PostgreSQL system database (the fixture's cluster), on the client's own road: a window
// whose six grids ask at once of a server that runs one request per login at a time fills every
// grid; a save typed before the server restarted and sent while the client still counts the
// connection as lost is saved once; after a restart the client logs in once, however many of its
// requests find the session gone, and its logout logs in no more; a request whose statement the
// server's stop cancels says that the server is stopping.
#include "app/ClientParts.h"
#include "controls/CEditCh.h"
#include "data/CDbConnection.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "data/TcpTransport.h"
#include "foundation/MessageType.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "foundation/WindowMessages.h"
#include "grid/CGridCtrl.h"
#include "panel/CSheetFormView.h"
#include "platform/Messages.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CMainProgressStatus.h"
#include "shell/CSplitterTabWnd.h"
#include "tests/app/ClientRoad.h"
#include "tests/app/EngineSystem.h"
#include "tests/app/NotesCard.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <map>

namespace {

constexpr int kGridsNode = 2;
constexpr int kCardNode = 3;
constexpr int kBlankNode = 4;
constexpr int kGrids = 6;
constexpr int kGridRows = 5;

// A statement of each engine that takes a moment and gives kGridRows rows.
QString slowRows(const QString &engine)
{
    if (engine == QLatin1String("postgres"))
        return QStringLiteral("select n from generate_series(1, %1) n, (select pg_sleep(0.3)) pause").arg(kGridRows);
    return QStringLiteral("with recursive t(n) as (select 1 union all select n + 1 from t where n < 300000) "
                          "select n from t where n <= %1 order by n").arg(kGridRows);
}

// A statement of each engine that runs until it is cancelled.
QString endless(const QString &engine)
{
    if (engine == QLatin1String("postgres"))
        return QStringLiteral("select pg_sleep(100000)");
    return QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c) select count(*) from c");
}

// "六表": six grids over the slow statement.
std::unique_ptr<CDlgFile1> gridsWindow(const QString &engine)
{
    auto root = design::Window(QStringLiteral("六表"), 760, 420);
    for (int i = 0; i < kGrids; ++i) {
        auto grid = design::Grid(QStringLiteral("G%1").arg(i), 0, QRect(10 + 250 * (i % 3), 10 + 200 * (i / 3), 240, 190));
        grid->Str2 = slowRows(engine);
        grid->Int5 = 20;
        root->Children.push_back(std::move(grid));
    }
    return root;
}

// One system database with the rows and windows above, and the server on it.
struct RestartSystem : EngineSystem {
    quint16 port = 0;

    // Starts (or starts again, on the same port) the server with the options.
    bool start(const QStringList &options)
    {
        if (server)
            server->stop();
        server = std::make_unique<ServerProcess>();
        QStringList extra = options;
        if (port != 0)
            extra << QStringLiteral("--listen") << QStringLiteral("127.0.0.1:%1").arg(port);
        if (!server->start(connection, home.path(), extra))
            return false;
        port = server->port();
        return true;
    }
};

} // namespace

class TestServerRestartNetwork : public QObject {
    Q_OBJECT
    TempHome clientHome;
    std::map<QString, std::unique_ptr<RestartSystem>> systems;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    // The engine's system, its server started with the options; the client works through it.
    RestartSystem *useSystem(const QString &engine, const QStringList &options)
    {
        RestartSystem *system = systems[engine].get();
        if (!system)
            return nullptr;
        if (!system->start(options))
            return nullptr;
        g_nPort = system->port;
        return system;
    }

    QString value(const RestartSystem &system, const QString &sql)
    {
        CDbConnection db;
        CADORecordset rs(&db);
        if (!db.Open(system.localConnection()) || !rs.OpenQuery(sql) || rs.GetRecordCount() < 1)
            return QStringLiteral("<none>");
        return rs.GetFieldTextAt(0, 0, 0);
    }

    // The node's tab, built anew: the one sheet view keeps the panel it shows when the same node
    // opens again, which here would show what it loaded from another server.
    CSheetFormView *openTab(int node)
    {
        auto *sheet = qobject_cast<CSheetFormView *>(frame->TabbedClient()->SheetView());
        if (sheet && sheet->Panel().ModelId == node) {
            frame->OnCommand(kBlankNode);
            QCoreApplication::processEvents();
        }
        frame->OnCommand(node);
        QCoreApplication::processEvents();
        return qobject_cast<CSheetFormView *>(frame->TabbedClient()->SheetView());
    }

    // Whether every grid of the six-grid window's tab fills with its rows, and the requests end.
    bool sixGridsFill(CSheetFormView *sheet)
    {
        QList<CGridCtrl *> grids;
        for (int i = 0; sheet && i < kGrids; ++i)
            grids << clientroad::PanelControl<CGridCtrl>(sheet->Panel(), QStringLiteral("G%1").arg(i));
        return sheet && !grids.contains(nullptr)
            && QTest::qWaitFor([&grids] {
                   return std::all_of(grids.cbegin(), grids.cend(),
                                      [](CGridCtrl *grid) { return grid->GetRowCount() == kGridRows + 1; });
               }, 60000)
            && WaitForRequestThreads(60000);
    }

    void engines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

    // Whether the engine's statement holds the database: SQLite's write lock is taken, or
    // PostgreSQL runs the endless statement.
    bool runsEndless(const QString &engine, const RestartSystem &system)
    {
        if (engine == QLatin1String("postgres")) {
            CDbConnection watch;
            CADORecordset rs(&watch);
            return watch.Open(DbTestEngine::withCatalog(DbTestEngine::superuserConnectionString(),
                                                        system.postgresDatabase))
                && rs.OpenQuery(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() and state = 'active' "
                                               "and query like '%pg_sleep(100000)%' and pid <> pg_backend_pid()"))
                && rs.GetRecordCount() == 1 && rs.GetFieldTextAt(0, 0, 0) == QLatin1String("1");
        }
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(system.home.file(QStringLiteral("srv.dvi"))).constData(), &db,
                        SQLITE_OPEN_READWRITE, nullptr);
        const bool busy = sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_BUSY;
        sqlite3_close(db);
        return busy;
    }

private slots:
    void initTestCase()
    {
        for (const QString &engine : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            auto system = std::make_unique<RestartSystem>();
            QString failure;
            if (!system->Prepare(engine, QStringLiteral("lumo_restart"), &failure)) {
                QVERIFY2(failure.isEmpty(), qPrintable(failure));
                continue; // each row of this engine ends in init(), saying why
            }
            const QString seeded = clientroad::SeedDatabase(system->localConnection(), {
                .statements = notescard::Statements() + QStringList{
                    QStringLiteral("create table hits(tag varchar(40))"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'目录',0,0)"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'六表',2,0)"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,1,'卡片',2,0)"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(4,1,'空白',2,0)"),
                },
                .granted = {1, kGridsNode, kCardNode, kBlankNode},
                .designs = {{kGridsNode, gridsWindow(engine)}, {kCardNode, notescard::Window()},
                            {kBlankNode, design::Window(QStringLiteral("空白"), 300, 200)}},
            });
            QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
            systems[engine] = std::move(system);
        }
        RestartSystem *first = useSystem(QStringLiteral("sqlite"), {});
        QVERIFY(first);
        g_process.ProgramDir = clientHome.path();
        clientroad::UseLocalServer(first->port);
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY2(frame, qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(g_nNetSign, 1);
    }

    void init()
    {
        QFETCH(QString, engine);
        if (!systems[engine])
            END_FOR_DATABASE(true, DbTestEngine::missingServerReason());
        prompt->boxes.clear();
    }

    void cleanup()
    {
        StopReconnecting();
        g_nConnectionState = CONN_OK;
    }

    // A server that runs one request of a login at a time (--threads 2) and here queues none
    // beyond it: the window's six grids ask together, the client sends one at a time, and each
    // grid is filled; nothing is refused.
    void sixGridsAreFilled_data() { engines(); }
    void sixGridsAreFilled()
    {
        QFETCH(QString, engine);
        RestartSystem *system = useSystem(engine, {QStringLiteral("--threads"), QStringLiteral("2"),
                                                  QStringLiteral("--session-queue"), QStringLiteral("0")});
        QVERIFY2(system, qPrintable(system ? system->server->failure() : engine));
        QVERIFY(sixGridsFill(openTab(kGridsNode)));
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
        QVERIFY(!system->server->log().contains(QStringLiteral("queue is full")));
    }

    // The user types in a data tab, the server restarts, and the client has counted the
    // connection as lost meanwhile (its keep-alive found no server). The save goes to the server
    // that is back, in a new session, and is saved once.
    void saveAfterRestartIsDelivered_data() { engines(); }
    void saveAfterRestartIsDelivered()
    {
        QFETCH(QString, engine);
        RestartSystem *system = useSystem(engine, {});
        QVERIFY2(system, qPrintable(engine));
        CSheetFormView *card = openTab(kCardNode);
        QVERIFY(card);
        CEditCh *memo = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((memo = clientroad::PanelControl<CEditCh>(card->Panel(), QStringLiteral("MEMO")))
                                      && memo->text() == QLatin1String("first"),
                                  qPrintable(memo ? memo->text() + u'|' + prompt->texts().join(u'|') : prompt->texts().join(u'|')),
                                  30000);
        memo->selectAll();
        QTest::keyClicks(memo, QStringLiteral("restarted"));

        QCOMPARE(system->server->stop(), 0);
        OnKeepAliveTimer();
        QTRY_COMPARE_WITH_TIMEOUT(g_nConnectionState.load(), int(CONN_LOST), 30000);
        QVERIFY(WaitForRequestThreads(30000));
        // The client has not seen the server come back.
        StopReconnecting();
        QVERIFY2(system->start({}), qPrintable(system->server->failure()));
        QCOMPARE(g_nConnectionState.load(), int(CONN_LOST));
        prompt->boxes.clear();

        MessageArgs save;
        SendMessage(card, WM_DATACHANGE, WPARAM(MT_SAVE), LPARAM(&save));
        QTRY_COMPARE_WITH_TIMEOUT(prompt->boxes.size(), 1, 30000);
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(value(*system, QStringLiteral("select MEMO from Notes where ID=1")), QStringLiteral("restarted"));
    }

    // After a restart: the logout the program sends at its exit finds the session gone and does
    // not log in again; the window of six grids then opens, its grids asking together while the
    // keep-alive goes too, and the client logs in once (the server's log counts the logins) and
    // fills every grid.
    void oneLoginAfterARestart_data() { engines(); }
    void oneLoginAfterARestart()
    {
        QFETCH(QString, engine);
        RestartSystem *system = useSystem(engine, {QStringLiteral("--threads"), QStringLiteral("2")});
        QVERIFY2(system, qPrintable(engine));
        CSheetFormView *sheet = openTab(kBlankNode);
        QVERIFY(sheet);
        QVERIFY(WaitForRequestThreads(30000));
        QVERIFY2(system->start({QStringLiteral("--threads"), QStringLiteral("2")}), qPrintable(system->server->failure()));
        const auto logins = [system] {
            return int(system->server->log().count(
                QRegularExpression(QStringLiteral("code=%1 user=\\S+ from=\\S+ status=1 ").arg(REQ_RELOGIN))));
        };
        CSendData logout;
        logout.Command = REQ_LOGOUT;
        PostRequest(0, logout, frame);
        QVERIFY(WaitForRequestThreads(30000));
        QTRY_VERIFY_WITH_TIMEOUT(system->server->log().contains(QStringLiteral("code=%1 user=- status=2").arg(REQ_LOGOUT)),
                                 30000);
        QCOMPARE(logins(), 0);

        OnKeepAliveTimer();
        sheet = openTab(kGridsNode);
        OnKeepAliveTimer();
        QVERIFY(sixGridsFill(sheet));
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(logins(), 1);
        QCOMPARE(system->server->log().count(QRegularExpression(QStringLiteral("code=%1 ").arg(REQ_LOGIN))), 0);
    }

    // The server is stopped while a statement of 高级查询 runs: the statement is cancelled, and
    // the box says that the server is stopping (not the engine's words for a cancel).
    void stoppingServerSaysSo_data() { engines(); }
    void stoppingServerSaysSo()
    {
        QFETCH(QString, engine);
        RestartSystem *system = useSystem(engine, {QStringLiteral("--stop-wait"), QStringLiteral("1")});
        QVERIFY2(system, qPrintable(engine));
        int stopStatus = -2;
        QString shown;
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *window = qobject_cast<CSqlWindow *>(object);
            if (!window)
                return 0;
            window->findChild<QPlainTextEdit *>(QStringLiteral("1010"))
                ->setPlainText(QStringLiteral("begin;\ninsert into hits(tag) values('stop');\n") + endless(engine));
            // Runs while the request waits: the server stops once the statement holds the database.
            QTimer::singleShot(0, [&] {
                if (QTest::qWaitFor([&] { return runsEndless(engine, *system); }, 60000))
                    stopStatus = system->server->stop(60000);
            });
            window->findChild<QPushButton *>(QStringLiteral("1001"))->click();
            shown = frame->ProgressStatus()->Text();
            return 0;
        });
        clientroad::PressToolbarButton(frame, CMainFrame::ID_SQL_WINDOW);
        QCOMPARE(stopStatus, 3);
        QCOMPARE(shown, QStringLiteral("请求数据失败"));
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("请求数据失败:\r\n") + ServerStoppingText()});
        QVERIFY2(system->start({}), qPrintable(system->server->failure()));
        QCOMPARE(value(*system, QStringLiteral("select count(*) from hits where tag='stop'")), QStringLiteral("0"));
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
        systems.clear();
    }
};

QTEST_MAIN(TestServerRestartNetwork)
#include "tst_serverrestart_network.moc"
