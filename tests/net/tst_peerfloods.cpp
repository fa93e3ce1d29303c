// What peers without a login, and users with long work, can take from lumo-server on SQLite and
// PostgreSQL with its default bounds: connections that announce the largest request and send a byte
// a second, bodies trickled from eight addresses, silent connections from the users' own address
// and compressed logins that expand fifty-fold each leave 管理员's logins (and a logged-in user's
// queries) answered; two users with long statements on every share leave a third user's login and
// query answered; password guesses from one address are slowed while the right password from
// another address logs in at once.
#include "tests/net/EngineServers.h"
#include "tests/net/FrameFuzzer.h"
#include "tests/net/NetClient.h"
#include "tests/net/PeerFloods.h"
#include "tests/net/ServerSideSockets.h"
#include "tests/net/ServerUsers.h"
#include "tests/net/SlowStatement.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>
#include <thread>

Q_DECLARE_METATYPE(flood::PeerFlood::Plan)

namespace {

const QString kAdmin = QStringLiteral("管理员");
const QString kAdminPassword = QStringLiteral("619");
const QStringList kClerks = {QStringLiteral("clerk"), QStringLiteral("other"), QStringLiteral("third")};

// A login of 管理员 from the address; its token, or -1 when it was not answered so.
int adminLoginFrom(quint16 port, quint32 from, qint64 *elapsedMs = nullptr)
{
    const fuzz::Exchange exchange =
        fuzz::ExchangeBytes(port, flood::LoginFrame(kAdmin, kAdminPassword), 30000, false, from);
    if (elapsedMs)
        *elapsedMs = exchange.elapsedMs;
    const auto reply = fuzz::ReplyOf(exchange.reply);
    return reply && reply->Status == REPLY_OK ? reply->Token : -1;
}

} // namespace

class TestPeerFloods : public QObject {
    Q_OBJECT

    EngineServers m_servers;

    EngineServer *serverFor(const QString &engine)
    {
        return m_servers.get(engine, {},
                             QStringList{QStringLiteral("create table T(ID int)"),
                                         QStringLiteral("insert into T(ID) values(1)")}
                                 + NoDesignUsersSql(kClerks));
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

    // Each flood runs while 管理员 logs in ten times, every half second, and a user logged in
    // before it queries: at least nine of each are answered.
    void floodsLeaveLoginsAnswered_data()
    {
        using flood::PeerFlood;
        QTest::addColumn<PeerFlood::Plan>("plan");
        PeerFlood::Plan announce = PeerFlood::Plan::Of(PeerFlood::Kind::Announce, {flood::Loopback(1)}, 16);
        QTest::newRow("16 connections announcing 16 MiB from the users' address") << announce;
        PeerFlood::Plan trickle = PeerFlood::Plan::Of(PeerFlood::Kind::Trickle, {}, 16, 4096);
        for (int n = 2; n < 10; ++n)
            trickle.addresses << flood::Loopback(n);
        QTest::newRow("8 addresses trickling bodies") << trickle;
        QTest::newRow("140 silent connections from the users' address")
            << PeerFlood::Plan::Of(PeerFlood::Kind::Silent, {flood::Loopback(1)}, 140);
    }
    void floodsLeaveLoginsAnswered()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(flood::PeerFlood::Plan, plan);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        const quint16 port = server->server.port();
        UseServer(port);
        const int clerk = LoginAs(kClerks[0], kClerks[0]);
        QVERIFY(clerk > 0);
        flood::PeerFlood attack(port, plan);
        // The flood has its connections open before the logins come.
        const int wanted = int(plan.addresses.size()) * plan.connections;
        QVERIFY(QTest::qWaitFor([&] { return attack.ConnectionsOpened() >= wanted; }, 20000));
        QTest::qWait(1000);
        int logins = 0, queries = 0;
        QStringList unanswered;
        for (int i = 0; i < 10; ++i) {
            if (adminLoginFrom(port, flood::Loopback(1)) > 0)
                ++logins;
            CSendData query;
            query.Command = REQ_QUERY;
            query.Sql = QStringLiteral("select count(*) from T");
            query.Token = clerk;
            const auto reply = fuzz::ReplyOf(fuzz::ExchangeBytes(port, fuzz::RequestFrame(query), 30000, false).reply);
            if (reply && reply->Status == REPLY_OK)
                ++queries;
            else
                unanswered << (reply ? QStringLiteral("status %1: %2").arg(reply->Status).arg(reply->Message)
                                     : QStringLiteral("no reply"));
            QTest::qWait(500);
        }
        attack.Stop();
        QVERIFY2(logins >= 9, qPrintable(QStringLiteral("%1 of 10 logins answered").arg(logins)));
        QVERIFY2(queries >= 9, qPrintable(QStringLiteral("%1 of 10 queries answered (%2)")
                                              .arg(queries).arg(unanswered.join(QStringLiteral("; ")))));
    }

    // Sixteen peers, four connections each, send logins whose compressed bodies expand fifty-fold
    // (to 15 MiB, within the largest request): 管理员's
    // logins meanwhile are answered at once (they waited seconds behind the expansions).
    void compressedLoginsLeaveLoginsAnswered()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        const quint16 port = server->server.port();
        flood::PeerFlood::Plan plan = flood::PeerFlood::Plan::Of(flood::PeerFlood::Kind::Frames, {}, 4, 0,
                                                                 flood::CompressedLoginFrame(15 << 20));
        QVERIFY(plan.frame.size() * 20 < (15 << 20));
        for (int n = 2; n < 18; ++n)
            plan.addresses << flood::Loopback(n);
        flood::PeerFlood attack(port, plan);
        QVERIFY(QTest::qWaitFor([&] { return attack.ConnectionsOpened() >= 64; }, 20000));
        qint64 longest = 0;
        for (int i = 0; i < 10; ++i) {
            qint64 elapsed = 0;
            QVERIFY2(adminLoginFrom(port, flood::Loopback(1), &elapsed) > 0, qPrintable(QString::number(i)));
            longest = qMax(longest, elapsed);
            QTest::qWait(200);
        }
        attack.Stop();
        // Well above a login's time on a loaded machine, well below the seconds it waited.
        qInfo("longest login %lld ms", longest);
        QVERIFY2(longest < 3000, qPrintable(QStringLiteral("a login took %1 ms").arg(longest)));
    }

    // Two users send long statements, four each (their whole share): a third user's login and
    // query are answered at once, not when the statements end.
    void twoUsersWithLongWorkLeaveAThirdServed()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        const quint16 port = server->server.port();
        UseServer(port);
        std::vector<int> sockets;
        const auto closeAll = qScopeGuard([&] {
            // Their clients leave: the statements are cancelled.
            for (int socket : sockets)
                CloseSocket(socket);
        });
        for (int user = 0; user < 2; ++user) {
            const int token = LoginAs(kClerks[user], kClerks[user]);
            QVERIFY(token > 0);
            for (int i = 0; i < 4; ++i) {
                CSendData slow;
                slow.Command = REQ_QUERY;
                slow.Sql = SlowStatement(engine, 300);
                slow.Token = token;
                int failure = 0;
                sockets.push_back(SendRequestPacket(slow, &failure));
                QVERIFY(sockets.back() >= 0);
            }
        }
        QVERIFY(QTest::qWaitFor([&] { return ServerSideOf(port).unread == 0; }, 30000));
        QElapsedTimer timer;
        timer.start();
        const int third = LoginAs(kClerks[2], kClerks[2]);
        QVERIFY(third > 0);
        CSendData query;
        query.Command = REQ_QUERY;
        query.Sql = QStringLiteral("select count(*) from T");
        const auto reply = SendWithToken(third, query);
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_OK));
        qInfo("third user's login and query: %lld ms", timer.elapsed());
        // The failure waited for the statements' time limit (120 s).
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    }

    // Wrong passwords from one address wait longer and longer after the first five, also when
    // sent all at once; the right password from another address logs in at once meanwhile; the
    // log says so once.
    void passwordGuessesAreSlowed()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        const quint16 port = server->server.port();
        const quint32 guesser = flood::Loopback(20);
        const QByteArray wrong = flood::LoginFrame(kAdmin, QStringLiteral("guess"));
        const auto guess = [&] {
            return fuzz::ExchangeBytes(port, wrong, 60000, false, guesser).elapsedMs;
        };
        QList<qint64> times;
        for (int i = 0; i < 8; ++i)
            times << guess();
        // The server's default waits: 250, 500 and 1,000 ms before the sixth, seventh and eighth.
        QVERIFY2(times[5] >= 200 && times[6] >= 450 && times[7] >= 950,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(times[5]).arg(times[6]).arg(times[7])));
        // Three more at once wait their turns one after another: 2 s, then 4 s, then 4 s.
        QElapsedTimer together;
        together.start();
        std::vector<std::thread> parallel;
        for (int i = 0; i < 3; ++i)
            parallel.emplace_back([&] { guess(); });
        // Meanwhile the right password from another address logs in at once.
        qint64 rightMs = 0;
        QVERIFY(adminLoginFrom(port, flood::Loopback(21), &rightMs) > 0);
        for (std::thread &thread : parallel)
            thread.join();
        QVERIFY2(together.elapsed() >= 9500, qPrintable(QString::number(together.elapsed())));
        QVERIFY2(rightMs < 1500, qPrintable(QString::number(rightMs)));
        QCOMPARE(server->server.log().count(QStringLiteral("failed logins from 127.0.0.20: its further logins are slowed")), 1);
    }

    void cleanupTestCase() { m_servers.clear(); }
};

QTEST_MAIN(TestPeerFloods)
#include "tst_peerfloods.moc"
