// lumo-server against clients that break the frame: raw bytes on loopback. Every broken request
// gets a closed connection (or a refusal), and the server keeps serving everybody else. The
// requests whose answer depends on the engine (hostile pages, oversized results) run on a SQLite
// and a PostgreSQL system database.
#include "admin/digest/CMd5Digest.h"
#include "data/CGetData.h"
#include "data/CLzariCodec.h"
#include "data/CSendData.h"
#include "data/ObjectArchive.h"
#include "data/PacketHeader.h"
#include "data/ReplyStatus.h"
#include "data/RequestCode.h"
#include "data/SocketIo.h"
#include "tests/net/EngineServer.h"
#include "tests/net/FrameFuzzer.h"
#include "tests/net/ServerProcess.h"
#include "tests/net/ServerSideSockets.h"

#include <QElapsedTimer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <map>
#include <memory>
#include <vector>

// Ends the test function on every engine but SQLite: what it checks is the same on all of them.
#define ENGINE_INDEPENDENT()                                                                       \
    do {                                                                                           \
        QFETCH_GLOBAL(QString, engine);                                                            \
        if (engine != QLatin1String("sqlite"))                                                     \
            QSKIP("the same on every engine");                                                     \
    } while (false)

namespace {

constexpr int kMaxRequest = 65536;
// Long enough that a loaded machine answers well within it, short enough for the cut-off checks.
constexpr int kReadTimeoutMs = 8000;
constexpr int kMaxBuffered = 4 * kMaxRequest;
constexpr int kMaxReplyMB = 1;

// A raw client connection.
class RawClient {
public:
    // from: the loopback address it comes from, in host order.
    explicit RawClient(quint16 port, quint32 from = INADDR_LOOPBACK)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        source.sin_addr.s_addr = htonl(from);
        if (from != INADDR_LOOPBACK && ::bind(m_socket, reinterpret_cast<sockaddr *>(&source), sizeof source) != 0) {
            CloseSocket(m_socket);
            m_socket = -1;
            return;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            CloseSocket(m_socket);
            m_socket = -1;
        }
    }
    ~RawClient() { CloseSocket(m_socket); }
    bool isConnected() const { return m_socket >= 0; }

    bool send(const QByteArray &bytes)
    {
        return SendSome(m_socket, bytes.constData(), long(bytes.size())) == bytes.size();
    }

    // Reads until the server closes or timeoutMs passes; *closed tells which.
    QByteArray readUntilClosed(int timeoutMs, bool *closed)
    {
        QByteArray bytes;
        QElapsedTimer timer;
        timer.start();
        *closed = false;
        while (timer.elapsed() < timeoutMs) {
            if (!WaitSocketReady(m_socket, POLLIN, int(timeoutMs - timer.elapsed()))) {
                // A reset counts as closed.
                pollfd fd{m_socket, POLLIN, 0};
                if (::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLERR | POLLHUP)))
                    *closed = true;
                break;
            }
            char buffer[4096];
            const long received = ReceiveSome(m_socket, buffer, sizeof buffer);
            if (received <= 0) {
                *closed = true;
                break;
            }
            bytes.append(buffer, received);
        }
        return bytes;
    }

private:
    int m_socket = -1;
};

QByteArray frame(const QByteArray &body, int compressed = 0, int length = -1)
{
    return PacketHeader{length < 0 ? int(body.size()) : length, compressed}.ToBytes() + body;
}

QByteArray requestFrame(const CSendData &request)
{
    return frame(ObjectToBytes(request));
}

// The suite's limits, on every server it starts.
QStringList serverLimits()
{
    return {QStringLiteral("--max-request"), QString::number(kMaxRequest),
            QStringLiteral("--read-timeout"), QString::number(kReadTimeoutMs),
            QStringLiteral("--max-buffered"), QString::number(kMaxBuffered),
            QStringLiteral("--max-reply-mb"), QString::number(kMaxReplyMB),
            QStringLiteral("--threads"), QStringLiteral("4")};
}

} // namespace

class TestServerRobustness : public QObject {
    Q_OBJECT

    std::map<QString, std::unique_ptr<EngineServer>> m_servers;
    ServerProcess *m_current = nullptr;

    // The server of the engine the test function runs on.
    ServerProcess &server() { return *m_current; }

    // What the server sends back on a connection of its own for the bytes until it closes it
    // (within the time); empty when the client could not send them.
    QByteArray answerTo(const QByteArray &bytes, int timeoutMs, bool *closed)
    {
        RawClient client(server().port());
        if (!client.isConnected() || !client.send(bytes))
            return QByteArray();
        return client.readUntilClosed(timeoutMs, closed);
    }

    // One whole exchange; null when the connection closed without a reply.
    std::unique_ptr<CGetData> exchange(const CSendData &request)
    {
        bool closed = false;
        return fuzz::ReplyOf(answerTo(requestFrame(request), 5000, &closed));
    }

    // The server still answers an ordinary request at once.
    void verifyServing()
    {
        QElapsedTimer timer;
        timer.start();
        CSendData list;
        list.Command = REQ_LIST_USERS;
        std::unique_ptr<CGetData> reply = exchange(list);
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_OK));
        // A worker held by a silent client would make this wait the whole read time-out.
        QVERIFY2(timer.elapsed() < kReadTimeoutMs * 9 / 10, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(server().isRunning());
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        auto &slot = m_servers[engine];
        if (!slot) {
            slot = std::make_unique<EngineServer>();
            slot->start(engine, serverLimits());
        }
        m_current = &slot->server;
        SERVER_OR_END(*slot);
    }

    void brokenFramesAreClosed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray garbage(200, '\x5a');
        QByteArray hugeExpansion("\xff\xff\xff\x7f", 4);
        hugeExpansion += QByteArray(60, '\x33');
        QTest::newRow("unknown compress flag") << frame(QByteArray(10, 'x'), 5);
        QTest::newRow("zero length") << frame(QByteArray(), 0);
        QTest::newRow("negative length") << frame(QByteArray(), 0, -8);
        QTest::newRow("far over the maximum") << frame(QByteArray(16, 'x'), 0, kMaxRequest * 2 + 1);
        QTest::newRow("damaged archive") << frame(garbage);
        QTest::newRow("truncated archive") << frame(ObjectToBytes(CSendData()).left(40));
        QTest::newRow("archive of another record") << frame(ObjectToBytes(CGetData()));
        QTest::newRow("damaged LZARI block") << frame(garbage, 1);
        QTest::newRow("LZARI block shorter than its header") << frame(QByteArray("\x01\x02", 2), 1);
        QTest::newRow("LZARI length beyond the maximum") << frame(hugeExpansion, 1);
    }

    void brokenFramesAreClosed()
    {
        ENGINE_INDEPENDENT();
        QFETCH(QByteArray, bytes);
        bool closed = false;
        const QByteArray reply = answerTo(bytes, kReadTimeoutMs / 2, &closed);
        QVERIFY(closed);
        QCOMPARE(reply.size(), 0);
        verifyServing();
    }

    // A request somewhat over the limit (an upload of a file a little too large) is read to its
    // end and answered with the limit; one whose expanded length is over it likewise.
    void overLimitRequestIsRefusedWithTheLimit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray expandsTooFar("\x01\x00\x01\x00", 4); // announces kMaxRequest + 1 expanded bytes
        expandsTooFar += QByteArray(60, '\x33');
        QTest::newRow("frame over the limit") << frame(QByteArray(kMaxRequest + 1, 'x'));
        QTest::newRow("expanded over the limit") << frame(expandsTooFar, 1);
    }

    void overLimitRequestIsRefusedWithTheLimit()
    {
        ENGINE_INDEPENDENT();
        QFETCH(QByteArray, bytes);
        bool closed = false;
        const std::unique_ptr<CGetData> reply = fuzz::ReplyOf(answerTo(bytes, kReadTimeoutMs, &closed));
        QVERIFY(closed);
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_FAILED));
        QCOMPARE(reply->Message, RequestOverLimitText(kMaxRequest));
        verifyServing();
    }

    void unknownCodesAreRefused()
    {
        ENGINE_INDEPENDENT();
        CSendData noToken;
        noToken.Command = 1000;
        std::unique_ptr<CGetData> reply = exchange(noToken);
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_TOKEN_EXPIRED));

        CSendData login;
        login.Command = REQ_LOGIN;
        login.CtrlName = QStringLiteral("管理员");
        login.KeyValue = CMd5Digest().HexDigest(QStringLiteral("619"));
        std::unique_ptr<CGetData> session = exchange(login);
        QVERIFY(session);
        QCOMPARE(session->Status, int(REPLY_OK));
        for (int code : {1000, -7, 9, 88}) {
            CSendData unknown;
            unknown.Command = code;
            unknown.Token = session->Token;
            reply = exchange(unknown);
            QVERIFY(reply);
            QCOMPARE(reply->Status, int(REPLY_FAILED));
            QVERIFY(reply->DataXml.isEmpty());
        }
        verifyServing();
    }

    void silentAndSlowClientsAreCutOff()
    {
        ENGINE_INDEPENDENT();
        // Many clients that connect and say nothing, or send half a request, hold no worker.
        std::vector<std::unique_ptr<RawClient>> idle;
        for (int i = 0; i < 20; ++i) {
            idle.push_back(std::make_unique<RawClient>(server().port()));
            QVERIFY(idle.back()->isConnected());
            if (i % 2)
                QVERIFY(idle.back()->send(frame(QByteArray(10, 'x'), 0, 100)));
        }
        verifyServing();
        verifyServing();
        // Past the read time-out every one of them is closed without a reply.
        for (auto &client : idle) {
            bool closed = false;
            QCOMPARE(client->readUntilClosed(kReadTimeoutMs * 3, &closed).size(), 0);
            QVERIFY(closed);
        }
        verifyServing();
    }

    // Request bytes count as they arrive, per address too: an address holds at most its share of
    // the bound (here the largest request), four addresses fill the bound, and a further body is
    // closed; a small request (a login) is read whatever the others hold. Announcements cost
    // nothing.
    void heldBytesAreBounded()
    {
        ENGINE_INDEPENDENT();
        const long before = fuzz::ResidentKilobytes(server().pid());
        QVERIFY(before > 0);
        const int announced = kMaxRequest - 1000;
        const int part = kMaxRequest * 7 / 8;
        std::vector<std::unique_ptr<RawClient>> holding;
        // Sends part of a request from the address and waits until the server has read it (or
        // closed the connection for it); whether it was closed.
        const auto closedAfterPart = [&](quint32 from, bool expected) {
            holding.push_back(std::make_unique<RawClient>(server().port(), from));
            if (!holding.back()->send(frame(QByteArray(part, 'x'), 0, announced)))
                return true;
            if (!expected && !QTest::qWaitFor([&] { return ServerSideOf(server().port()).unread == 0; }, kReadTimeoutMs / 2))
                return true;
            bool closed = false;
            holding.back()->readUntilClosed(expected ? kReadTimeoutMs / 2 : 200, &closed);
            return closed;
        };
        QVERIFY(!closedAfterPart(0x7f000002, false));
        QVERIFY(closedAfterPart(0x7f000002, true));
        for (quint32 from = 0x7f000003; from < 0x7f000006; ++from)
            QVERIFY(!closedAfterPart(from, false));
        QVERIFY(closedAfterPart(0x7f000006, true));
        verifyServing();

        // A stream of oversized announcements costs no memory. Each client waits for its close, so
        // that the stream never exceeds the server's connection limit (which would refuse the
        // check below as well when the server falls behind).
        for (int i = 0; i < 200; ++i) {
            RawClient client(server().port());
            client.send(frame(QByteArray(), 0, 0x7fffffff));
            bool oversizedClosed = false;
            client.readUntilClosed(kReadTimeoutMs, &oversizedClosed);
        }
        holding.clear();
        verifyServing();
        const long after = fuzz::ResidentKilobytes(server().pid());
        QVERIFY2(after - before < 32 * 1024, qPrintable(QStringLiteral("%1 kB -> %2 kB").arg(before).arg(after)));
    }

    // Page numbers and sizes from the whole int range: each request is answered at once with the
    // page that exists (none past the end), never by walking positions that do not exist.
    void hostilePagesAreBounded_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("rows");
        const struct {
            const char *name;
            int command;
            const char *sql;
        } roads[] = {
            {"list users", REQ_LIST_USERS, ""},
            // Paged by the engine.
            {"query", REQ_QUERY, "select UserName from UserList"},
            // Twice the same column: cut out of the whole record set.
            {"query whole", REQ_QUERY, "select UserName, UserName from UserList"},
        };
        const struct {
            const char *name;
            int index;
            int size;
            int rows; // of the single user 管理员
        } pages[] = {
            {"3, 2^30", 3, 1 << 30, 0},
            {"2^31-1, 2^31-1", 0x7fffffff, 0x7fffffff, 0},
            {"-5, 2^30", -5, 1 << 30, 1},
            {"2, -7", 2, -7, 1},
            {"2^22, 2^10", 1 << 22, 1 << 10, 0},
            {"-2^31, 1", int(0x80000000u), 1, 1},
            {"2, 2^31-1", 2, 0x7fffffff, 0},
        };
        for (const auto &road : roads)
            for (const auto &page : pages)
                QTest::addRow("%s %s", road.name, page.name)
                    << road.command << QString::fromLatin1(road.sql) << page.index << page.size << page.rows;
    }

    void hostilePagesAreBounded()
    {
        QFETCH(int, command);
        QFETCH(QString, sql);
        QFETCH(int, pageIndex);
        QFETCH(int, pageSize);
        QFETCH(int, rows);
        CSendData request;
        request.Command = command;
        request.Sql = sql;
        request.PageIndex = pageIndex;
        request.PageSize = pageSize;
        if (command != REQ_LIST_USERS) {
            request.Token = fuzz::AdminToken(server().port());
            QVERIFY(request.Token > 0);
        }
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<CGetData> reply = exchange(request);
        QVERIFY2(reply, "no reply");
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(reply->Status, int(REPLY_OK));
        QVERIFY(reply->DataXml.size() < 4096);
        QCOMPARE(reply->DataXml.count(QLatin1String("<ROW>")), rows);
        QVERIFY(reply->PageCount >= 0);
        verifyServing();
    }

    // Queries whose reply would pass the reply limit are refused with a clear text, at once and
    // without the memory: endless rows and long texts stop the fetch, long cell names the document.
    // A result two hundred times the limit is never gathered: the rows are read one by one and the
    // read stops at the limit, so the server's peak memory stays far below the result's size.
    void oversizedRepliesAreRefused_data()
    {
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres");
        const QString rows = QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c%1) ");
        const auto both = [](const QString &sql) { return std::pair{sql, sql}; };
        const auto row = [](const char *name, const std::pair<QString, QString> &sql) {
            QTest::newRow(name) << sql.first << sql.second;
        };
        row("endless rows", both(rows.arg(QString()) + QStringLiteral("select x from c")));
        row("long texts", {rows.arg(QStringLiteral(" where x < 100")) + QStringLiteral("select x, printf('%.*c', 100000, 'x') from c"),
                           rows.arg(QStringLiteral(" where x < 100")) + QStringLiteral("select x, repeat('x', 100000) from c")});
        row("long cell names", both(rows.arg(QStringLiteral(" where x < 20000")) + QStringLiteral("select x as ")
                                    + QString(200, u'N') + QStringLiteral(" from c")));
        row("result of 200 MB", {rows.arg(QStringLiteral(" where x < 20000")) + QStringLiteral("select x, printf('%.*c', 10000, 'x') from c"),
                                 rows.arg(QStringLiteral(" where x < 20000")) + QStringLiteral("select x, repeat('x', 10000) from c")});
    }

    void oversizedRepliesAreRefused()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        const long before = fuzz::ResidentKilobytes(server().pid());
        QVERIFY(fuzz::ResetPeakResident(server().pid()));
        CSendData query;
        query.Command = REQ_QUERY;
        query.Sql = engine == QLatin1String("postgres") ? postgres : sqlite;
        query.Token = fuzz::AdminToken(server().port());
        QVERIFY(query.Token > 0);
        QElapsedTimer timer;
        timer.start();
        RawClient client(server().port());
        QVERIFY(client.send(requestFrame(query)));
        bool closed = false;
        const QByteArray bytes = client.readUntilClosed(20000, &closed);
        QVERIFY2(bytes.size() < 4096, qPrintable(QString::number(bytes.size())));
        std::unique_ptr<CGetData> reply = fuzz::ReplyOf(bytes);
        QVERIFY(reply);
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(reply->Status, int(REPLY_FAILED));
        QVERIFY2(reply->Message.contains(QStringLiteral("%1MB的上限").arg(kMaxReplyMB)), qPrintable(reply->Message));
        QVERIFY(reply->DataXml.isEmpty());
        const long peak = fuzz::PeakResidentKilobytes(server().pid());
        verifyServing();
        const long after = fuzz::ResidentKilobytes(server().pid());
        qInfo("server's resident memory %ld kB, its peak %ld kB above it", before, peak - before);
        QVERIFY2(after - before < 64 * 1024, qPrintable(QStringLiteral("%1 kB -> %2 kB").arg(before).arg(after)));
        QVERIFY2(peak - before < 64 * 1024, qPrintable(QStringLiteral("%1 kB, at most %2 kB").arg(before).arg(peak)));
    }

    void cleanupTestCase()
    {
        for (auto &[engine, slot] : m_servers) {
            if (!slot->failure.isEmpty())
                continue;
            QCOMPARE(slot->server.stop(), 0);
            const QString log = slot->server.log();
            QVERIFY2(log.contains(QLatin1String("refused: reply over the limit")), qPrintable(engine));
            if (engine != QLatin1String("sqlite"))
                continue;
            QVERIFY(log.contains(QLatin1String("refused: malformed header")));
            QVERIFY(log.contains(QLatin1String("refused: request not complete in time")));
            QVERIFY(log.contains(QLatin1String("refused: too many request bytes held")));
        }
    }
};

QTEST_MAIN(TestServerRobustness)
#include "tst_serverrobustness.moc"
