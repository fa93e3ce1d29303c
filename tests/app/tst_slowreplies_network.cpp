// Requests that the server works on for a long time, on the client's own road against a real
// lumo-server on a SQLite system database, with the client's wait for a reply (BaseSet
// ReplyWaitSeconds) at 12 s: a query of 7 s in 高级查询 arrives; one that outlasts the wait is
// reported as a failed request (box and status bar); a data grid whose page outlasts it stops its
// waiting animation and shows its failure picture. The server logs the reply nobody took.
#include "app/ClientParts.h"
#include "data/CDbConnection.h"
#include "data/ReplyStatus.h"
#include "data/RequestPath.h"
#include "data/TcpTransport.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "grid/CGridCtrl.h"
#include "grid/GridWaitingPicture.h"
#include "panel/CMyLog.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CMainProgressStatus.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString kServerDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=srv.dvi");
constexpr int kReplyWaitSeconds = 12;
// Runs on the server until the time in SlowUntil has come (getdate() is read at each step, so the
// time taken does not depend on the machine's speed), then gives one row.
const QString kSlowSql = QStringLiteral(
    "with recursive t(n) as (select 0 union all select n+1 from t "
    "where getdate() < (select Until from SlowUntil)) select max(n) as slept from t");
const QString kWaitingText = QStringLiteral("正在等待返回数据");
const QString kFailedText = QStringLiteral("请求数据失败");
const QString kTimeoutText = QStringLiteral("等待返回数据超时");

} // namespace

class TestSlowRepliesNetwork : public QObject {
    Q_OBJECT
    TempHome serverHome;
    TempHome clientHome;
    ServerProcess server;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    // The slow statement runs for seconds from now on.
    bool slowFor(int seconds)
    {
        CDbConnection db;
        const QString until =
            QDateTime::currentDateTime().addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return db.Open(clientroad::JetConnection(serverHome.file(QStringLiteral("srv.dvi"))))
            && db.Execute(QStringLiteral("update SlowUntil set Until='%1'").arg(until));
    }

    clientroad::SqlRun runInSqlWindow(const QString &sql) { return clientroad::RunSqlStatement(frame, *prompt, sql); }

private slots:
    void initTestCase()
    {
        QString output;
        QVERIFY2(ServerProcess::init(kServerDb, serverHome.path(), &output), qPrintable(output));
        auto window = design::Window(QStringLiteral("慢查询"), 400, 300);
        auto grid = design::Grid(QStringLiteral("G1"), 0, QRect(20, 20, 360, 260));
        grid->Str2 = kSlowSql;
        grid->Int5 = 20;
        window->Children.push_back(std::move(grid));
        const QString seeded =
            clientroad::SeedDatabase(clientroad::JetConnection(serverHome.file(QStringLiteral("srv.dvi"))), {
                .statements = {
                    QStringLiteral("create table SlowUntil(Until varchar(19))"),
                    QStringLiteral("insert into SlowUntil(Until) values('2000-01-01 00:00:00')"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'查询',0,0)"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'慢查询',2,1)"),
                },
                .granted = {1, 2},
                .designs = {{2, std::move(window)}},
            });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        server.setLogFile(serverHome.file(QStringLiteral("server.log")));
        QVERIFY2(server.start(kServerDb, serverHome.path()), qPrintable(server.failure()));

        g_process.ProgramDir = clientHome.path();
        clientroad::UseLocalServer(server.port());
        WriteSetting(kBaseSet, QStringLiteral("ReplyWaitSeconds"), QString::number(kReplyWaitSeconds));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
        QCOMPARE(g_nNetSign, 1);
    }

    // The server works on the query for longer than a transfer's wait for each block: its rows
    // arrive and the request counts as answered.
    void slowQueryArrives()
    {
        QVERIFY(slowFor(7));
        prompt->boxes.clear();
        const clientroad::SqlRun run = runInSqlWindow(kSlowSql);
        QVERIFY2(run.elapsedMs > kNetWaitMs, qPrintable(QString::number(run.elapsedMs)));
        QCOMPARE(run.rows, 1);
        QCOMPARE(run.status, QStringLiteral("请求数据成功"));
        QCOMPARE(prompt->texts(), QStringList());
    }

    // A query that outlasts the reply wait: the server may yet run it to its end (a statement of
    // 高级查询 may change data), so the box says its outcome is unknown with the reason, and the
    // status bar says so too; the server logs that its client left, and makes no reply for it.
    void queryPastTheReplyWaitFails()
    {
        QVERIFY(slowFor(kReplyWaitSeconds + 4));
        prompt->boxes.clear();
        const clientroad::SqlRun run = runInSqlWindow(kSlowSql);
        QVERIFY2(run.elapsedMs >= kReplyWaitSeconds * 1000 - 100, qPrintable(QString::number(run.elapsedMs)));
        QCOMPARE(run.rows, 0);
        QCOMPARE(run.status, OutcomeUnknownHeading());
        QVERIFY(!prompt->boxes.isEmpty());
        QCOMPARE(prompt->texts().first(),
                 OutcomeUnknownHeading() + QStringLiteral(":\r\n") + OutcomeUnknownText(kTimeoutText));
        QTRY_VERIFY_WITH_TIMEOUT(server.log().contains(QStringLiteral("client left before the reply")), 60000);
    }

    // A grid's page that outlasts the reply wait: the animation plays and the status bar shows
    // the wait meanwhile; then the animation stops, the failure picture shows, the grid names the
    // reason, and nothing replaces the failure in the status bar.
    void gridPagePastTheReplyWaitShowsItsFailure()
    {
        QVERIFY(slowFor(kReplyWaitSeconds + 4));
        prompt->boxes.clear();
        QString failure = QStringLiteral("the window did not open");
        bool animatedWhileWaiting = false;
        bool stopped = false;
        bool failurePicture = false;
        QString statusWhileWaiting, statusAfter;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            auto *grid = window ? window->findChild<CGridCtrl *>() : nullptr;
            if (!grid)
                return int(QDialog::Rejected);
            failure = QStringLiteral("the status bar never showed the wait");
            if (!QTest::qWaitFor([&] { return frame->ProgressStatus()->Text() == kWaitingText; }, 30000))
                return int(QDialog::Rejected);
            statusWhileWaiting = frame->ProgressStatus()->Text();
            if (!clientroad::ScreenshotPath(QStringLiteral("slow-reply-waiting.png")).isEmpty()) {
                // The status strip stands at a fixed place from 750 px on: the picture is wide enough.
                frame->resize(1020, 400);
                if (!clientroad::SaveScreenshot(frame, QStringLiteral("slow-reply-waiting.png"), 300))
                    qWarning("the picture of the wait was not saved");
            }
            animatedWhileWaiting = grid->WaitingPicture() && grid->WaitingPicture()->isVisibleTo(grid)
                && grid->WaitingPicture()->Player().IsAnimated();
            failure = QStringLiteral("the animation never stopped");
            if (!QTest::qWaitFor([&] { return !grid->WaitingPicture()->isVisibleTo(grid); }, 120000))
                return int(QDialog::Rejected);
            failure.clear();
            stopped = !grid->WaitingPicture()->Player().IsAnimated();
            failurePicture = grid->HasPicture();
            WaitForRequestThreads(60000);
            QTest::qWait(0);
            statusAfter = frame->ProgressStatus()->Text();
            return int(QDialog::Rejected);
        });
        CLumoView *view = clientroad::OpenFolderNode(frame, 1, 2);
        QVERIFY(view);
        QTest::mouseClick(view->FindNodeButton(2), Qt::LeftButton);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(statusWhileWaiting, kWaitingText);
        QVERIFY(animatedWhileWaiting);
        QVERIFY(stopped);
        QVERIFY(failurePicture);
        QCOMPARE(statusAfter, kFailedText);
        QCOMPARE(prompt->texts(), QStringList{kTimeoutText});
    }

    void cleanupTestCase()
    {
        // The server ends its last slow statement before it is stopped.
        QTRY_VERIFY_WITH_TIMEOUT(server.log().count(QStringLiteral("client left before the reply")) >= 2, 60000);
        if (frame) {
            prompt->answers.enqueue(platform::IDYES);
            frame->close();
            app.ExitInstance();
        }
        StopReconnecting();
        g_nNetSign = 0;
        QCOMPARE(server.stop(), 0);
    }
};

QTEST_MAIN(TestSlowRepliesNetwork)
#include "tst_slowreplies_network.moc"
