// Compressed request frames through lumo-server (default bounds): a frame whose LZARI header
// announces far more than its body can hold is refused before any expansion, so that peers
// sending such frames cost the server next to nothing and 管理员 stays served meanwhile.
#include "data/CLzariCodec.h"
#include "tests/common/ProcessCpu.h"
#include "tests/net/EngineServers.h"
#include "tests/net/FrameFuzzer.h"

#include <QtEndian>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr quint32 kLoopback2 = 0x7f000002; // 127.0.0.2, the senders' first address

// A 20-byte frame: the packet header, then an LZARI body of 12 bytes announcing 16 MiB (the
// server's default --max-request) over 8 zero bytes.
QByteArray announcing16MiB()
{
    QByteArray body(4, Qt::Uninitialized);
    qToLittleEndian(quint32(16 << 20), body.data());
    body += QByteArray(8, '\0');
    return PacketHeader{int(body.size()), 1}.ToBytes() + body;
}

int loginMs(quint16 port)
{
    QElapsedTimer timer;
    timer.start();
    return fuzz::AdminToken(port) > 0 ? int(timer.elapsed()) : -1;
}

} // namespace

class TestCompressedFrames : public QObject {
    Q_OBJECT

    EngineServers m_servers;

    EngineServer *sqliteServer()
    {
        return m_servers.get(QStringLiteral("sqlite"));
    }

private slots:
    void announcedLengthOverTheBodyIsRefusedAtOnce()
    {
        EngineServer *server = sqliteServer();
        if (!server)
            SERVER_OR_END(m_servers.failed(QStringLiteral("sqlite")));
        const QByteArray frame = announcing16MiB();
        QCOMPARE(frame.size(), 20);
        const quint16 port = server->server.port();
        const double cpuBefore = ProcessCpuSeconds(server->server.pid());
        for (int i = 0; i < 20; ++i) {
            const fuzz::Exchange exchange = fuzz::ExchangeBytes(port, frame, 30000, true, kLoopback2);
            QVERIFY(exchange.connected);
            QVERIFY(exchange.closed);
            QCOMPARE(exchange.reply.size(), 0);
        }
        // Expanding one of them costs the server more than half a second of CPU (several seconds
        // under the sanitizers): twenty take far less than one.
        const double cpu = ProcessCpuSeconds(server->server.pid()) - cpuBefore;
        QVERIFY2(cpu < 1.0, qPrintable(QStringLiteral("%1 s of CPU").arg(cpu)));
        QVERIFY(loginMs(port) >= 0);
    }

    void sendersLeaveTheAdministratorServed()
    {
        EngineServer *server = sqliteServer();
        if (!server)
            SERVER_OR_END(m_servers.failed(QStringLiteral("sqlite")));
        const quint16 port = server->server.port();
        const QByteArray frame = announcing16MiB();
        // 40 senders on four addresses, each sending the frame again soon after it is closed.
        std::atomic<bool> sending{true};
        std::atomic<int> sent{0};
        std::vector<std::thread> senders;
        for (int i = 0; i < 40; ++i) {
            senders.emplace_back([&, from = kLoopback2 + quint32(i % 4)] {
                while (sending) {
                    fuzz::ExchangeBytes(port, frame, 30000, true, from);
                    ++sent;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            });
        }
        // 管理员 logs in every half second meanwhile; each login is answered, well within the
        // seconds the frames' expansions made it wait.
        QList<int> logins;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            logins << loginMs(port);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        sending = false;
        for (std::thread &sender : senders)
            sender.join();
        QString report;
        for (int ms : std::as_const(logins))
            report += QString::number(ms) + u' ';
        report += QStringLiteral("; %1 frames sent").arg(sent.load());
        qInfo("logins (ms): %s", qPrintable(report));
        for (int ms : std::as_const(logins))
            QVERIFY2(ms >= 0 && ms < 3000, qPrintable(QStringLiteral("logins (ms): ") + report));
        QVERIFY2(sent > 200, qPrintable(report));
    }
};

QTEST_MAIN(TestCompressedFrames)
#include "tst_compressedframes.moc"
