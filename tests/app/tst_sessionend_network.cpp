// A request that the server refuses because the user's session ended (its idle time ran out, the
// server was restarted) is never dropped, on the client's own road against a real lumo-server on a
// SQLite system database: the client logs in again and sends the statement of 高级查询 once more,
// and the user sees its result; when no new login can be made, one box says why.
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/KeepAliveTimer.h"
#include "data/ReplyStatus.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "data/TcpTransport.h"
#include "foundation/Session.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"

#include <QRegularExpression>
#include <QTest>

namespace {

const QString kServerDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=srv.dvi");
// A session unused this long ends on the server.
constexpr int kSessionSeconds = 2;
const QString kSucceeded = QStringLiteral("请求数据成功");

} // namespace

class TestSessionEndNetwork : public QObject {
    Q_OBJECT
    TempHome serverHome;
    TempHome clientHome;
    std::unique_ptr<ServerProcess> server;
    quint16 port = 0;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    QString goodsName(int id)
    {
        CDbConnection db;
        CADORecordset rs(&db);
        if (!db.Open(clientroad::JetConnection(serverHome.file(QStringLiteral("srv.dvi"))))
            || !rs.OpenQuery(QStringLiteral("select Name from goods where ID=%1").arg(id)) || rs.GetRecordCount() != 1)
            return QStringLiteral("<none>");
        return rs.GetFieldTextAt(0, 0, 0);
    }

    // The server on the same port again: every session it held is gone.
    bool restartServer()
    {
        if (server->stop() != 0)
            return false;
        server = std::make_unique<ServerProcess>();
        return server->start(kServerDb, serverHome.path(),
                             {QStringLiteral("--session-timeout"), QString::number(kSessionSeconds),
                              QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port)});
    }

    // How many requests the server refused for an ended session so far.
    int refusedForSession()
    {
        return int(server->log().count(QRegularExpression(QStringLiteral("code=%1 user=- status=2 ").arg(REQ_QUERY))));
    }

    // The statuses of the queries the server has logged, in order ("-:2" a query refused for an
    // ended session, "管理员:1" one the administrator's session ran).
    QStringList queryStatuses()
    {
        static const QRegularExpression line(QStringLiteral("code=%1 user=(\\S+) status=(\\d+) ").arg(REQ_QUERY));
        QStringList out;
        for (auto it = line.globalMatch(server->log()); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            out << match.captured(1) + u':' + match.captured(2);
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QString output;
        QVERIFY2(ServerProcess::init(kServerDb, serverHome.path(), &output), qPrintable(output));
        const QString seeded = clientroad::SeedDatabase(
            clientroad::JetConnection(serverHome.file(QStringLiteral("srv.dvi"))),
            {.statements = {"create table goods(ID int primary key, Name varchar(20))"}});
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        server = std::make_unique<ServerProcess>();
        QVERIFY2(server->start(kServerDb, serverHome.path(),
                               {QStringLiteral("--session-timeout"), QString::number(kSessionSeconds)}),
                 qPrintable(server->failure()));
        port = server->port();
        g_process.ProgramDir = clientHome.path();
        clientroad::UseLocalServer(port);
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY2(frame, qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(g_nNetSign, 1);
    }

    // The keep-alive would log in again on its own once the session ended, and the statement then
    // go out in a live session: it is stopped, so that what follows is the statement's own road.
    void init()
    {
        prompt->boxes.clear();
        QTest::qWait(0); // the keep-alive's restart that the last request queued
        KeepAliveTimer::Kill(frame);
        QVERIFY(!KeepAliveTimer::IsActive(frame));
    }

    // The session's idle time runs out; the insert typed in 高级查询 is refused, sent again in a
    // new session, and done.
    void insertAfterTheSessionTimedOut()
    {
        const int token = g_nSessionToken;
        const int refused = refusedForSession();
        QTest::qWait((kSessionSeconds + 1) * 1000);
        const QStringList shown = clientroad::RunInSqlWindow(
            frame, *prompt, {QStringLiteral("insert into goods values (3,'plum')")});
        QCOMPARE(shown, QStringList{kSucceeded});
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(goodsName(3), QStringLiteral("plum"));
        QVERIFY(g_nSessionToken != token);
        QTRY_COMPARE(refusedForSession(), refused + 1);
    }

    // The restarted server knows no session: it refuses the insert's first sending, and the
    // same statement reaches it once more in the new session.
    void insertAfterTheServerRestarted()
    {
        const int token = g_nSessionToken;
        QVERIFY2(restartServer(), qPrintable(server->failure()));
        QTRY_COMPARE_WITH_TIMEOUT(g_nConnectionState.load(), int(CONN_OK), 30000);
        const QStringList shown = clientroad::RunInSqlWindow(
            frame, *prompt, {QStringLiteral("insert into goods values (4,'pear')")});
        QCOMPARE(shown, QStringList{kSucceeded});
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(goodsName(4), QStringLiteral("pear"));
        QVERIFY(g_nSessionToken != token);
        QTRY_COMPARE(queryStatuses(), QStringList({QStringLiteral("-:2"), GetStoredLogin().UserName + QStringLiteral(":1")}));
    }

    // The stored password no longer logs in (changed meanwhile): one failure box with the reason,
    // nothing done.
    void failedNewLoginShowsOneBox()
    {
        const StoredLogin stored = GetStoredLogin();
        SetStoredLogin(stored.UserName, QStringLiteral("0123456789abcdef0123456789abcdef"));
        QVERIFY2(restartServer(), qPrintable(server->failure()));
        QTRY_COMPARE_WITH_TIMEOUT(g_nConnectionState.load(), int(CONN_OK), 30000);
        const QStringList shown = clientroad::RunInSqlWindow(
            frame, *prompt, {QStringLiteral("insert into goods values (5,'fig')")});
        SetStoredLogin(stored.UserName, stored.PasswordDigest);
        QCOMPARE(shown, QStringList{QStringLiteral("请求数据失败")});
        QCOMPARE(prompt->boxes.size(), 1);
        QCOMPARE(prompt->boxes.first().text, QStringLiteral("请求数据失败:\r\n") + SessionEndedText());
        QCOMPARE(goodsName(5), QStringLiteral("<none>"));
    }

    void cleanupTestCase()
    {
        if (frame) {
            prompt->answers.enqueue(platform::IDYES);
            frame->close();
            app.ExitInstance();
        }
        StopReconnecting();
        QCOMPARE(server->stop(), 0);
    }
};

QTEST_MAIN(TestSessionEndNetwork)
#include "tst_sessionend_network.moc"
