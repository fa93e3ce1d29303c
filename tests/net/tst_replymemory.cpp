// A request's memory and time while its result is fetched, through lumo-server on SQLite and
// PostgreSQL with a reply bound of 64 MB: a row past the bound (values the engine builds whole, a
// text that doubles as the program's text) is refused with the bound's message while the server's
// peak memory stays within twice the bound, and the user's next request is served; a client that leaves while its rows come, or while
// the engine ignores the cancel, ends its statement within seconds, not when the statement would.
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/TcpTransport.h"
#include "tests/net/EngineServers.h"
#include "tests/net/FrameFuzzer.h"
#include "tests/net/ServerUsers.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>

namespace {

constexpr int kReplyMB = 64;
const QString kClerk = QStringLiteral("clerk");

QString columns(int count, const QString &value)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << value + QStringLiteral(" as c%1").arg(i);
    return QStringLiteral("select ") + list.join(QStringLiteral(", "));
}

// A query of 管理员 (no time limit) sent on a connection of its own; the connection, or -1.
int sendQuery(const QString &sql, int token)
{
    CSendData query;
    query.Command = REQ_QUERY;
    query.Sql = sql;
    query.Token = token;
    int failure = 0;
    return SendRequestPacket(query, &failure);
}

} // namespace

class TestReplyMemory : public QObject {
    Q_OBJECT

    EngineServers m_servers;

    EngineServer *serverFor(const QString &engine)
    {
        QStringList setUp = NoDesignUsersSql({kClerk});
        if (engine == QLatin1String("postgres"))
            // Code that catches every cancel and goes on: only the end of its connection stops it.
            setUp << QStringLiteral(
                "create function stubborn(seconds int) returns int language plpgsql as $$ "
                "declare t timestamptz := clock_timestamp(); begin "
                "while clock_timestamp() < t + make_interval(secs => seconds) loop "
                "begin perform pg_sleep(0.05); exception when query_canceled then null; end; end loop; "
                "return 1; end $$");
        // One thread: the request after a cut runs on the connection that was cut.
        return m_servers.get(engine, {QStringLiteral("--max-reply-mb"), QString::number(kReplyMB),
                                      QStringLiteral("--threads"), QStringLiteral("1")},
                             setUp);
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

    void rowPastTheBound_data()
    {
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres");
        QTest::newRow("six values of 60 MB")
            << columns(6, QStringLiteral("randomblob(60000000)")) << columns(6, QStringLiteral("repeat('a', 60000000)"));
        QTest::newRow("a text of 60 MB")
            << QStringLiteral("select printf('%.*c', 60000000, 'x') as t") << QStringLiteral("select repeat('x', 60000000) as t");
    }

    void rowPastTheBound()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        const quint16 port = server->server.port();
        const qint64 pid = server->server.pid();
        UseServer(port);
        CSendData query;
        query.Command = REQ_QUERY;
        query.Sql = engine == QLatin1String("postgres") ? postgres : sqlite;
        query.Token = LoginAs(kClerk, kClerk);
        QVERIFY(query.Token > 0);
        QVERIFY(fuzz::ResetPeakResident(pid));
        const long before = fuzz::ResidentKilobytes(pid);
        const auto reply = fuzz::ReplyOf(fuzz::ExchangeBytes(port, fuzz::RequestFrame(query), 120000, false).reply);
        const long peak = fuzz::PeakResidentKilobytes(pid);
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_FAILED));
        QVERIFY2(reply->Message.contains(QStringLiteral("查询结果超过%1MB的上限").arg(kReplyMB)), qPrintable(reply->Message));
        qInfo("peak %ld MB above %ld MB", (peak - before) >> 10, before >> 10);
        QVERIFY2(peak - before < 2 * kReplyMB * 1024, qPrintable(QStringLiteral("%1 kB above %2 kB").arg(peak - before).arg(before)));
        // The connection its statement ended (PostgreSQL) serves the next request.
        query.Sql = QStringLiteral("select 1 as one");
        const auto next = fuzz::ReplyOf(fuzz::ExchangeBytes(port, fuzz::RequestFrame(query), 60000, false).reply);
        QVERIFY(next);
        QVERIFY2(next->Status == REPLY_OK, qPrintable(next->Message));
    }

    // 管理员's statement (no time limit) runs for a minute; its client leaves after a second: the
    // statement ends within seconds.
    void clientThatLeavesEndsItsStatement_data()
    {
        QTest::addColumn<QString>("sqlite"); // empty: not on SQLite
        QTest::addColumn<QString>("postgres");
        const QString until =
            QDateTime::currentDateTime().addSecs(600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QTest::newRow("rows that come slowly")
            << QStringLiteral("with recursive t(n) as (select 0 union all select n+1 from t where getdate() < '%1') "
                              "select n from t where n % 100000 = 0")
                   .arg(until)
            << QStringLiteral("select pg_sleep(0.05), x from generate_series(1, 1200) x");
        QTest::newRow("code that ignores the cancel") << QString() << QStringLiteral("select stubborn(60)");
    }

    void clientThatLeavesEndsItsStatement()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        const QString sql = engine == QLatin1String("postgres") ? postgres : sqlite;
        if (sql.isEmpty())
            QSKIP("PostgreSQL's case");
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        const quint16 port = server->server.port();
        UseServer(port);
        const int token = fuzz::AdminToken(port);
        QVERIFY(token > 0);
        const QString left = QStringLiteral("client left before the reply");
        const qsizetype before = server->server.log().count(left);
        const int socket = sendQuery(sql, token);
        QVERIFY(socket >= 0);
        QTest::qWait(1000);
        CloseSocket(socket);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(QTest::qWaitFor([&] { return server->server.log().count(left) > before; }, 60000));
        qInfo("ended %lld ms after its client left", timer.elapsed());
        // The failure ran the statement to its end (a minute or more).
        QVERIFY2(timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(fuzz::AdminToken(port) > 0);
    }

    void cleanupTestCase() { m_servers.clear(); }
};

QTEST_MAIN(TestReplyMemory)
#include "tst_replymemory.moc"
