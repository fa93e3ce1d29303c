// Session tokens through lumo-server, sent by peers of other loopback addresses: a token serves
// only requests from the address of its login, and a peer that presents unknown tokens gets only
// a few of them answered, while the logins and requests of other peers are served meanwhile.
#include "tests/net/EngineServers.h"
#include "tests/net/FrameFuzzer.h"
#include "tests/net/NetClient.h"

#include <QRandomGenerator>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

constexpr quint32 kLoopback2 = 0x7f000002; // 127.0.0.2
constexpr quint32 kLoopback3 = 0x7f000003; // 127.0.0.3

// A request of the session from the address: its reply, or null when none came (cut off).
std::unique_ptr<CGetData> sendFrom(quint16 port, quint32 from, int token, int command, const QString &sql = {})
{
    CSendData request;
    request.Command = command;
    request.Token = token;
    request.Sql = sql;
    return fuzz::ReplyOf(fuzz::ExchangeBytes(port, fuzz::RequestFrame(request), 30000, false, from).reply);
}

int loginFrom(quint16 port, quint32 from)
{
    CSendData login;
    login.Command = REQ_LOGIN;
    login.CtrlName = QStringLiteral("管理员");
    login.KeyValue = CMd5Digest().HexDigest(QStringLiteral("619"));
    const auto reply = fuzz::ReplyOf(fuzz::ExchangeBytes(port, fuzz::RequestFrame(login), 30000, false, from).reply);
    return reply && reply->Status == REPLY_OK ? reply->Token : -1;
}

} // namespace

class TestTokenGuessing : public QObject {
    Q_OBJECT

    EngineServers m_servers;

private slots:
    void tokenServesOnlyItsLoginsAddress()
    {
        EngineServer *server = m_servers.get(QStringLiteral("sqlite"));
        if (!server)
            SERVER_OR_END(m_servers.failed(QStringLiteral("sqlite")));
        const quint16 port = server->server.port();
        const int token = loginFrom(port, INADDR_LOOPBACK);
        QVERIFY(token > 0);
        const auto elsewhere = sendFrom(port, kLoopback2, token, REQ_QUERY, QStringLiteral("select count(*) from UserList"));
        QVERIFY(elsewhere);
        QCOMPARE(elsewhere->Status, REPLY_TOKEN_EXPIRED);
        QVERIFY(elsewhere->DataXml.isEmpty());
        // The session still serves its own address.
        const auto home = sendFrom(port, INADDR_LOOPBACK, token, REQ_QUERY, QStringLiteral("select count(*) from UserList"));
        QVERIFY(home);
        QCOMPARE(home->Status, REPLY_OK);
        // A login from the second address gets a token of its own, which serves there.
        const int second = loginFrom(port, kLoopback2);
        QVERIFY(second > 0);
        QCOMPARE(sendFrom(port, kLoopback2, second, REQ_KEEP_ALIVE)->Status, REPLY_OK);
    }

    void guesserIsCutOff()
    {
        EngineServer *server = m_servers.get(QStringLiteral("sqlite"));
        if (!server)
            SERVER_OR_END(m_servers.failed(QStringLiteral("sqlite")));
        const quint16 port = server->server.port();
        // Another peer logs in and works while the guesser tries.
        std::atomic<bool> guessing{true};
        std::atomic<int> served{0}, failed{0};
        std::thread worker([&] {
            while (guessing) {
                const int token = loginFrom(port, INADDR_LOOPBACK);
                const auto reply = token > 0 ? sendFrom(port, INADDR_LOOPBACK, token, REQ_QUERY,
                                                        QStringLiteral("select count(*) from UserList"))
                                             : nullptr;
                (reply && reply->Status == REPLY_OK ? served : failed)++;
            }
        });
        int tries = 0, answers = 0;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            const int guess = int(QRandomGenerator::global()->bounded(1u, 0x7fffffffu));
            ++tries;
            if (sendFrom(port, kLoopback3, guess, REQ_QUERY, QStringLiteral("select 1")))
                ++answers;
        }
        guessing = false;
        worker.join();
        QVERIFY2(answers <= 40, qPrintable(QStringLiteral("%1 of %2 guesses answered").arg(answers).arg(tries)));
        QVERIFY(tries > answers);
        QVERIFY(served > 0);
        QCOMPARE(failed.load(), 0);
        // Another address's unknown token (a client after a restart of the server) is answered.
        const auto stale = sendFrom(port, kLoopback2, 12345, REQ_KEEP_ALIVE);
        QVERIFY(stale);
        QCOMPARE(stale->Status, REPLY_TOKEN_EXPIRED);
        // The guesser's address may still log in, and its own token serves it.
        const int own = loginFrom(port, kLoopback3);
        QVERIFY(own > 0);
        QCOMPARE(sendFrom(port, kLoopback3, own, REQ_KEEP_ALIVE)->Status, REPLY_OK);
    }
};

QTEST_MAIN(TestTokenGuessing)
#include "tst_tokenguessing.moc"
