// The client transport's frame, compression, upload types, progress and connection failures, on
// socket pairs and loopback ports of this process.
#include "data/CGetData.h"
#include "data/CLzariCodec.h"
#include "data/CSendData.h"
#include "data/ObjectArchive.h"
#include "data/RequestCode.h"
#include "data/SocketIo.h"
#include "foundation/StartupText.h"
#include "tests/net/NetClient.h"
#include "tests/net/ScriptedPeer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <chrono>
#include <thread>

namespace {

// Records the status texts (WM_SETRANGE) and progress positions (WM_SETPOS) of the main frame.
class StatusWindow : public QObject {
public:
    QStringList texts;
    QList<int> positions;
    QStringList positionTexts;

    bool event(QEvent *e) override
    {
        auto *m = platform::asWindowMessage(e);
        if (m && m->message() == WM_SETRANGE) {
            texts << TakeStartupText(m->wParam);
            return true;
        }
        if (m && m->message() == WM_SETPOS) {
            positionTexts << TakeStartupText(m->wParam);
            positions << int(m->lParam);
            return true;
        }
        return QObject::event(e);
    }
};

// How the peer answers a request that the transport sent whole.
enum PeerAnswer { SilentPeer, ClosingPeer, RefusedHeader, CutBody };

void answerAs(int how, int socket)
{
    switch (how) {
    case SilentPeer:
        ScriptedPeer::AwaitClientClose(socket);
        break;
    case ClosingPeer:
        break;
    case RefusedHeader:
        ScriptedPeer::SendBytes(socket, PacketHeader{0, 0}.ToBytes());
        break;
    case CutBody:
        ScriptedPeer::SendBytes(socket, PacketHeader{100, 0}.ToBytes() + QByteArray(10, 'x'));
        break;
    }
}

// A port on 127.0.0.1 that nothing listens on.
quint16 closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    CloseSocket(fd);
    return ntohs(address.sin_port);
}

} // namespace

class TestTransport : public QObject {
    Q_OBJECT

    StatusWindow m_window;

private slots:
    void init()
    {
        startupTextTargets().mainWindow = &m_window;
        m_window.texts.clear();
        m_window.positions.clear();
        m_window.positionTexts.clear();
    }

    void cleanup()
    {
        startupTextTargets().mainWindow = nullptr;
        StopReconnecting();
    }

    void compressionThreshold_data()
    {
        QTest::addColumn<int>("blobBytes");
        QTest::addColumn<int>("compress");
        QTest::addColumn<bool>("compressed");
        // A default request archives to 143 bytes; the blob adds its bytes one for one.
        QTest::newRow("1,024 bytes: plain") << 1024 - 143 << 1 << false;
        QTest::newRow("1,025 bytes: compressed") << 1025 - 143 << 1 << true;
        QTest::newRow("1,025 bytes, Compress 0: plain") << 1025 - 143 << 0 << false;
    }

    void compressionThreshold()
    {
        QFETCH(int, blobBytes);
        QFETCH(int, compress);
        QFETCH(bool, compressed);
        CSendData request;
        request.Blob = QByteArray(blobBytes, 'a');
        request.Compress = compress;
        const QByteArray archive = ObjectToBytes(request);
        PacketHeader header;
        const QByteArray body = PackRequest(request, &header);
        QCOMPARE(header.Compressed, compressed ? 1 : 0);
        QCOMPARE(header.Length, int(body.size()));
        if (compressed) {
            QVERIFY(body.size() < archive.size());
            QByteArray expanded;
            QVERIFY(CLzariCodec::ExpandBytes(body, &expanded));
            QCOMPARE(expanded, archive);
        } else {
            QCOMPARE(body, archive);
        }
        QCOMPARE(m_window.texts.value(0), QStringLiteral("正在准备数据"));
    }

    void uploadFileTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("compress");
        QTest::newRow("report.ZIP") << QStringLiteral("report.ZIP") << 0;
        QTest::newRow("photo.jpeg") << QStringLiteral("photo.jpeg") << 0;
        QTest::newRow("a.b.tar") << QStringLiteral("a.b.tar") << 0;
        QTest::newRow("report.txt") << QStringLiteral("report.txt") << 1;
        QTest::newRow("no extension") << QStringLiteral("README") << 1;
        QTest::newRow("no extension, a type's name") << QStringLiteral("Zip") << 0;
    }

    void uploadFileTypes()
    {
        QFETCH(QString, name);
        QFETCH(int, compress);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3000, 'z'));
        file.close();

        CSendData request;
        request.Command = REQ_UPLOAD_FILE;
        request.CtrlName = path;
        request.Compress = 1 - compress;
        AttachUploadFile(request);
        QCOMPARE(request.Compress, compress);
        QCOMPARE(request.BlobLength(), 3000);
        PacketHeader header;
        PackRequest(request, &header);
        QCOMPARE(header.Compressed, compress);

        // Only uploads attach a file.
        CSendData other;
        other.Command = REQ_QUERY;
        other.CtrlName = path;
        AttachUploadFile(other);
        QCOMPARE(other.BlobLength(), 0);
    }

    void sendProgress()
    {
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        QByteArray received;
        std::thread reader([&] {
            char buffer[4096];
            long n;
            while ((n = ReceiveSome(pair[1], buffer, sizeof buffer)) > 0)
                received.append(buffer, n);
        });
        const QByteArray bytes(2500, 'q');
        QCOMPARE(SendBody(pair[0], bytes.constData(), int(bytes.size())), 2500);
        CloseSocket(pair[0]);
        reader.join();
        CloseSocket(pair[1]);
        QCOMPARE(received, bytes);
        QCoreApplication::processEvents();
        QCOMPARE(m_window.positions, QList<int>({40, 81, 100}));
        QCOMPARE(m_window.positionTexts,
                 QStringList({QStringLiteral("已上传40%"), QStringLiteral("已上传81%"), QStringLiteral("已上传100%")}));
        QCOMPARE(m_window.texts, QStringList({QStringLiteral("正在上传数据")}));
    }

    void replyHeaders_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("compressed");
        QTest::addColumn<int>("limit"); // the largest reply taken; 0: the default, -1: the archive's size
        QTest::addColumn<bool>("packed"); // the body is the LZARI form of a long reply
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("text");
        const QString refused = QStringLiteral("数据长度为0,无数据可接收");
        const QString ok = QStringLiteral("数据通信正常");
        QTest::newRow("(0, 0) refused") << 0 << 0 << 0 << false << false << refused;
        QTest::newRow("(n, 2) refused") << -1 << 2 << 0 << false << false << refused;
        QTest::newRow("(n, -1) plain") << -1 << -1 << 0 << false << true << ok;
        QTest::newRow("(n, 0) plain") << -1 << 0 << 0 << false << true << ok;
        QTest::newRow("(n, 1) damaged block") << -1 << 1 << 0 << false << false << QStringLiteral("接收数据失败");
        // A reply over the limit is refused at once with the limit's reason, nothing allocated for
        // it; the size that counts is the archive's, compressed or not.
        QTest::newRow("(2 GiB, 0) over the limit") << 0x7FFFFFFF << 0 << 0 << false << false
                                                   << QStringLiteral("返回的数据超过256MB的上限,请缩小查询范围");
        QTest::newRow("(n, 0) at a set limit") << -1 << 0 << -1 << false << true << ok;
        QTest::newRow("(n, 0) over a set limit") << -1 << 0 << -2 << false << false
                                                 << QStringLiteral("返回的数据超过1MB的上限,请缩小查询范围");
        QTest::newRow("(n, 1) expands to a set limit") << -1 << 1 << -1 << true << true << ok;
        QTest::newRow("(n, 1) expands over a set limit") << -1 << 1 << -2 << true << false
                                                         << QStringLiteral("返回的数据超过1MB的上限,请缩小查询范围");
    }

    void replyHeaders()
    {
        QFETCH(int, length);
        QFETCH(int, compressed);
        QFETCH(int, limit);
        QFETCH(bool, packed);
        QFETCH(bool, accepted);
        QFETCH(QString, text);
        CGetData sent;
        sent.Status = 1;
        sent.Message = packed ? QString(4000, u'好') : QStringLiteral("好");
        const QByteArray archive = ObjectToBytes(sent);
        const QByteArray body = packed ? CLzariCodec::CompressBytes(archive) : archive;
        QVERIFY(body.size() < archive.size() || !packed);
        const int defaultLimit = g_nMaxReplyLength;
        if (limit < 0)
            g_nMaxReplyLength = int(archive.size()) + limit + 1;
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        const QByteArray frame = PacketHeader{length < 0 ? int(body.size()) : length, compressed}.ToBytes() + body;
        QCOMPARE(SendSome(pair[1], frame.constData(), long(frame.size())), long(frame.size()));
        g_nConnectionState = CONN_LOST;
        int failure = NET_OK;
        std::unique_ptr<CGetData> reply = ReceiveReply(pair[0], kNetWaitMs, &failure); // closes pair[0]
        CloseSocket(pair[1]);
        QCOMPARE(bool(reply), accepted);
        if (!accepted)
            QCOMPARE(ExchangeFailureText(failure), text);
        if (accepted) {
            QCOMPARE(reply->Message, sent.Message);
            QCOMPARE(g_nConnectionState.load(), int(CONN_OK));
        }
        g_nMaxReplyLength = defaultLimit;
        QCOMPARE(m_window.texts.last(), text);
        g_nConnectionState = CONN_OK;
    }

    // A server address that never answers (a listener whose queue is full drops the handshake)
    // holds the caller for the transport's wait, not the system's minutes.
    void silentAddressGivesUpWithinTheWait()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener, 0), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        // One connection fills the queue of a listener that never accepts.
        const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
        QCOMPARE(::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        UseServer(ntohs(address.sin_port));
        int socket = -1;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(ConnectToAddress(&socket, QStringLiteral("127.0.0.1")), 4);
        const qint64 waited = timer.elapsed();
        QVERIFY2(waited >= kNetWaitMs - 500 && waited < kNetWaitMs + 3000, qPrintable(QString::number(waited)));
        CloseSocket(filler);
        CloseSocket(listener);
    }

    // A downloaded file that cannot be written fails the download; a reply naming another file
    // than the one asked for writes nothing; a file that can is written whole.
    void downloadWriteErrors()
    {
        QTemporaryDir dir;
        CSendData request;
        request.Command = REQ_DOWNLOAD_FILE;
        CGetData reply;
        reply.Buffers.push_back(std::make_unique<CBuffer>(QByteArray("bytes")));
        request.KeyValue = reply.FileName = dir.filePath(QStringLiteral("missing/copy.bin"));
        QVERIFY(!SaveDownloadedFile(&reply, request));
        request.KeyValue = dir.filePath(QStringLiteral("copy.bin"));
        reply.FileName = dir.filePath(QStringLiteral("elsewhere.bin"));
        QVERIFY(!SaveDownloadedFile(&reply, request));
        QVERIFY(!QFile::exists(reply.FileName));
        QVERIFY(!QFile::exists(request.KeyValue));
        reply.FileName = request.KeyValue;
        QVERIFY(SaveDownloadedFile(&reply, request));
        QFile copy(reply.FileName);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("bytes"));
    }

    // A reply that the server works on for longer than a transfer's wait for each block still
    // arrives, with "正在等待返回数据" shown meanwhile.
    void slowReplyArrives()
    {
        ScriptedPeer peer([](int socket) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kNetWaitMs + 1500));
            CGetData reply;
            reply.Status = REPLY_OK;
            reply.Message = QStringLiteral("慢");
            ScriptedPeer::SendReply(socket, reply);
        });
        UseServer(peer.port());
        CSendData request;
        request.Command = REQ_QUERY;
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<CGetData> reply = RequestRoundTrip(request, 60000);
        QVERIFY(timer.elapsed() > kNetWaitMs);
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_OK));
        QCOMPARE(reply->Message, QStringLiteral("慢"));
        QVERIFY(m_window.texts.contains(QStringLiteral("正在等待返回数据")));
        QCOMPARE(m_window.texts.last(), QStringLiteral("数据通信正常"));
    }

    // Once the request went out, a reply that cannot be read is a failed reply whose message
    // names the step that failed, and that step's text stays in the status bar. The server was
    // reached: the connection counts as usable.
    void unreadableReplyFails_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("replyWaitMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("no reply within the wait") << int(SilentPeer) << 1000 << QStringLiteral("等待返回数据超时");
        QTest::newRow("closed without a reply") << int(ClosingPeer) << 60000 << QStringLiteral("接收数据头失败");
        QTest::newRow("header refused") << int(RefusedHeader) << 60000 << QStringLiteral("数据长度为0,无数据可接收");
        QTest::newRow("body cut short") << int(CutBody) << 60000 << QStringLiteral("接收数据失败");
    }

    void unreadableReplyFails()
    {
        QFETCH(int, how);
        QFETCH(int, replyWaitMs);
        QFETCH(QString, text);
        ScriptedPeer peer([how](int socket) { answerAs(how, socket); });
        UseServer(peer.port());
        g_nConnectionState = CONN_LOST;
        CSendData request;
        request.Command = REQ_QUERY;
        std::unique_ptr<CGetData> reply = RequestRoundTrip(request, replyWaitMs);
        QCOMPARE(peer.requestsTaken(), 1);
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_FAILED));
        QCOMPARE(reply->Message, text);
        QCOMPARE(m_window.texts.last(), text);
        QCOMPARE(g_nConnectionState.load(), int(CONN_OK));
        // The request went whole: whether the server ran it is not known.
        QVERIFY(reply->OutcomeUnknown);
    }

    // A connection reset once the request was written whole, before any of the reply: the
    // server may have run the request (a firewall or a dying server resets as well), so it is
    // never sent again. The failed reply of a request that may change data is marked so that the
    // user is told its outcome is unknown; a read only fails.
    void resetAfterTheRequestIsNotSentAgain_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("unknown");
        QTest::newRow("query") << int(REQ_QUERY) << true;
        QTest::newRow("record save") << int(REQ_UPDATE_RECORD) << true;
        QTest::newRow("delete") << int(REQ_DELETE_RECORD) << true;
        QTest::newRow("button statement in the background") << int(REQ_EXECUTE_COUNT) << true;
        QTest::newRow("panel read") << int(REQ_GET_PANEL) << false;
    }

    void resetAfterTheRequestIsNotSentAgain()
    {
        QFETCH(int, command);
        QFETCH(bool, unknown);
        ScriptedPeer peer([](int socket) {
            const linger reset{1, 0};
            ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        });
        UseServer(peer.port());
        CSendData request;
        request.Command = command;
        int failure = NET_OK;
        std::unique_ptr<CGetData> reply = RequestRoundTrip(request, 60000, nullptr, &failure);
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_FAILED));
        QCOMPARE(reply->Message, QStringLiteral("服务器断开了连接"));
        QCOMPARE(reply->OutcomeUnknown, unknown);
        QCOMPARE(failure, int(kConnectionReset));
        QCOMPARE(peer.requestsTaken(), 1);
    }

    // An exchange whose abort fires ends at once, whichever wait it is in, with the reason.
    void abortEndsTheExchange()
    {
        ScriptedPeer peer(&ScriptedPeer::AwaitClientClose);
        UseServer(peer.port());
        RequestAbort abort;
        // Aborted from another thread once the peer has the request, as the wait's window does.
        std::thread aborting([&] {
            QElapsedTimer waited;
            waited.start();
            while (peer.requestsTaken() < 1 && waited.elapsed() < 30000)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            abort.Abort();
        });
        CSendData request;
        request.Command = REQ_QUERY;
        QElapsedTimer timer;
        timer.start();
        int failure = NET_OK;
        std::unique_ptr<CGetData> reply = RequestRoundTrip(request, 600000, &abort, &failure);
        aborting.join();
        QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(failure, kExchangeCancelled);
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_FAILED));
        QCOMPARE(reply->Message, ExchangeFailureText(kExchangeCancelled));
        QCOMPARE(peer.requestsTaken(), 1);
    }

    void unreachableServer()
    {
        UseServer(closedPort());
        SetServerAddress(QStringLiteral("127.0.0.1"));
        SetStoredLogin(QString(), QString());
        QCOMPARE(ConnectToServer(), -1);

        CSendData request;
        request.Command = REQ_LIST_USERS;
        QVERIFY(!RequestRoundTrip(request, kNetWaitMs));
        QVERIFY(m_window.texts.contains(QStringLiteral("与服务器通信中断")));
        // Before login the reconnect thread ends at once and the connection stays lost.
        QTRY_COMPARE_WITH_TIMEOUT(RunningReconnectThreads(), 0, 30000);
        QCOMPARE(g_nConnectionState.load(), int(CONN_LOST));
        g_nConnectionState = CONN_OK;
    }

    void reconnectThreadWaitsForServer()
    {
        const quint16 port = closedPort();
        UseServer(port);
        SetStoredLogin(QStringLiteral("u"), QStringLiteral("d"));
        CSendData request;
        request.Command = REQ_KEEP_ALIVE;
        QVERIFY(!RequestRoundTrip(request, kNetWaitMs));
        QCOMPARE(g_nConnectionState.load(), int(CONN_LOST));
        QCOMPARE(RunningReconnectThreads(), 1);

        // A listener appears on the port: the thread connects once and marks the connection usable.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener, 4), 0);
        QTRY_COMPARE_WITH_TIMEOUT(g_nConnectionState.load(), int(CONN_OK), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(RunningReconnectThreads(), 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(m_window.texts.contains(QStringLiteral("数据连接正常")), 30000);
        CloseSocket(listener);
        SetStoredLogin(QString(), QString());
    }
};

QTEST_MAIN(TestTransport)
#include "tst_transport.moc"
