// lumo-server against clients that break the frame: raw bytes on loopback. Every broken request
// gets a closed connection (or a refusal), and the server keeps serving everybody else.
#include "admin/digest/CMd5Digest.h"
#include "data/CGetData.h"
#include "data/CLzariCodec.h"
#include "data/CSendData.h"
#include "data/ObjectArchive.h"
#include "data/PacketHeader.h"
#include "data/ReplyStatus.h"
#include "data/RequestCode.h"
#include "data/SocketIo.h"
#include "tests/net/ServerProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <memory>
#include <vector>

namespace {

constexpr int kMaxRequest = 65536;
// Long enough that a loaded machine answers well within it, short enough for the cut-off checks.
constexpr int kReadTimeoutMs = 8000;
constexpr int kMaxBuffered = 4 * kMaxRequest;

// A raw client connection.
class RawClient {
public:
    explicit RawClient(quint16 port)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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

// The reply record of a whole reply frame; null when the bytes are none.
std::unique_ptr<CGetData> replyOf(const QByteArray &bytes)
{
    PacketHeader header;
    if (!PacketHeader::FromBytes(bytes, &header) || bytes.size() != kPacketHeaderSize + header.Length)
        return nullptr;
    QByteArray body = bytes.mid(kPacketHeaderSize);
    if (header.IsCompressed() && !CLzariCodec::ExpandBytes(QByteArray(body), &body))
        return nullptr;
    return ObjectAs<CGetData>(ReadArchiveImage(body));
}

long residentKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

class TestServerRobustness : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    ServerProcess m_server;

    // One whole exchange; null when the connection closed without a reply.
    std::unique_ptr<CGetData> exchange(const CSendData &request)
    {
        RawClient client(m_server.port());
        if (!client.isConnected() || !client.send(requestFrame(request)))
            return nullptr;
        bool closed = false;
        return replyOf(client.readUntilClosed(5000, &closed));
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
        QVERIFY(m_server.isRunning());
    }

private slots:
    void initTestCase()
    {
        const QString connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");
        QString output;
        QCOMPARE(ServerProcess::run({QStringLiteral("--init"), QStringLiteral("--connect"), connection,
                                     QStringLiteral("--home"), m_home.path()}, &output), 0);
        QVERIFY2(m_server.start(connection, m_home.path(),
                                {QStringLiteral("--max-request"), QString::number(kMaxRequest),
                                 QStringLiteral("--read-timeout"), QString::number(kReadTimeoutMs),
                                 QStringLiteral("--max-buffered"), QString::number(kMaxBuffered),
                                 QStringLiteral("--threads"), QStringLiteral("4")}),
                 qPrintable(m_server.failure()));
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
        QTest::newRow("over the maximum") << frame(QByteArray(16, 'x'), 0, kMaxRequest + 1);
        QTest::newRow("damaged archive") << frame(garbage);
        QTest::newRow("truncated archive") << frame(ObjectToBytes(CSendData()).left(40));
        QTest::newRow("archive of another record") << frame(ObjectToBytes(CGetData()));
        QTest::newRow("damaged LZARI block") << frame(garbage, 1);
        QTest::newRow("LZARI block shorter than its header") << frame(QByteArray("\x01\x02", 2), 1);
        QTest::newRow("LZARI length beyond the maximum") << frame(hugeExpansion, 1);
    }

    void brokenFramesAreClosed()
    {
        QFETCH(QByteArray, bytes);
        RawClient client(m_server.port());
        QVERIFY(client.isConnected());
        QVERIFY(client.send(bytes));
        bool closed = false;
        const QByteArray reply = client.readUntilClosed(kReadTimeoutMs / 2, &closed);
        QVERIFY(closed);
        QCOMPARE(reply.size(), 0);
        verifyServing();
    }

    void unknownCodesAreRefused()
    {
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
        // Many clients that connect and say nothing, or send half a request, hold no worker.
        std::vector<std::unique_ptr<RawClient>> idle;
        for (int i = 0; i < 20; ++i) {
            idle.push_back(std::make_unique<RawClient>(m_server.port()));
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

    void heldBytesAreBounded()
    {
        const long before = residentKilobytes(m_server.pid());
        QVERIFY(before > 0);
        // Requests announced up to the limit of bytes held at once; the next one is closed at once.
        std::vector<std::unique_ptr<RawClient>> holding;
        const int announced = kMaxRequest - 1000;
        for (int i = 0; i < kMaxBuffered / announced; ++i) {
            holding.push_back(std::make_unique<RawClient>(m_server.port()));
            QVERIFY(holding.back()->send(frame(QByteArray(announced / 2, 'x'), 0, announced)));
        }
        // The server takes in the held bytes in its own time: until it has, a further request is
        // held too, so one more is sent while none is closed, each well before its read time-out.
        std::vector<std::unique_ptr<RawClient>> over;
        QElapsedTimer trying;
        trying.start();
        bool closed = false;
        while (!closed && trying.elapsed() < kReadTimeoutMs / 2) {
            over.push_back(std::make_unique<RawClient>(m_server.port()));
            QVERIFY(over.back()->send(frame(QByteArray(100, 'x'), 0, announced)));
            QCOMPARE(over.back()->readUntilClosed(200, &closed).size(), 0);
        }
        QVERIFY(closed);
        over.clear();

        // A stream of oversized announcements costs no memory. Each client waits for its close, so
        // that the stream never exceeds the server's connection limit (which would refuse the
        // check below as well when the server falls behind).
        for (int i = 0; i < 200; ++i) {
            RawClient client(m_server.port());
            client.send(frame(QByteArray(), 0, 0x7fffffff));
            bool oversizedClosed = false;
            client.readUntilClosed(kReadTimeoutMs, &oversizedClosed);
        }
        holding.clear();
        verifyServing();
        const long after = residentKilobytes(m_server.pid());
        QVERIFY2(after - before < 32 * 1024, qPrintable(QStringLiteral("%1 kB -> %2 kB").arg(before).arg(after)));
    }

    void cleanupTestCase()
    {
        QCOMPARE(m_server.stop(), 0);
        const QString log = m_server.log();
        QVERIFY(log.contains(QLatin1String("refused: malformed header")));
        QVERIFY(log.contains(QLatin1String("refused: request not complete in time")));
        QVERIFY(log.contains(QLatin1String("refused: too many request bytes held")));
    }
};

QTEST_MAIN(TestServerRobustness)
#include "tst_serverrobustness.moc"
