#pragma once
// Peers that press on a running lumo-server from loopback addresses without a login, each flood on
// a thread of its own until it is stopped: connections kept open that say nothing, or that
// announce the largest request and send a byte a second, or that send a small body slowly; logins
// whose compressed body expands fifty-fold; logins with a wrong password. A connection the server
// closes is opened again at once. Each flood counts what it cost the peer (bytes sent, connections
// opened), for the suite that checks that users are served meanwhile and for the bench that sets
// the peer's cost against the server's.
#include "admin/digest/CMd5Digest.h"
#include "data/CLzariCodec.h"
#include "data/CSendData.h"
#include "data/ObjectArchive.h"
#include "data/PacketHeader.h"
#include "data/RequestCode.h"
#include "data/SocketIo.h"

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace flood {

// Loopback addresses in host order: 127.0.0.n.
constexpr quint32 Loopback(int n)
{
    return 0x7f000000u | quint32(n);
}

// A login frame of a wrong name whose LZARI body expands to about `expanded` bytes (its padding in
// a text the login never reads). Made once per size: compressing takes seconds.
inline QByteArray CompressedLoginFrame(int expanded)
{
    static std::map<int, QByteArray> made;
    QByteArray &frame = made[expanded];
    if (frame.isEmpty()) {
        CSendData login;
        login.Command = REQ_LOGIN;
        login.CtrlName = QStringLiteral("nobody");
        login.KeyValue = CMd5Digest().HexDigest(QStringLiteral("wrong"));
        login.Sql = QString(expanded / 2, u'a');
        const QByteArray body = CLzariCodec::CompressBytes(ObjectToBytes(login));
        frame = PacketHeader{int(body.size()), 1}.ToBytes() + body;
    }
    return frame;
}

// A login of the user with the password, as the client sends it.
inline QByteArray LoginFrame(const QString &user, const QString &password)
{
    CSendData login;
    login.Command = REQ_LOGIN;
    login.CtrlName = user;
    login.KeyValue = CMd5Digest().HexDigest(password);
    const QByteArray body = ObjectToBytes(login);
    return PacketHeader{int(body.size()), 0}.ToBytes() + body;
}

class PeerFlood {
public:
    enum class Kind {
        Silent,   // connects and sends nothing
        Announce, // a header announcing `announced` bytes, then a byte a second
        Trickle,  // a header announcing `announced` bytes, then the body at 100 bytes a second
        Frames,   // sends `frame` whole, waits for the reply or the close, and again
    };
    struct Plan {
        Kind kind = Kind::Silent;
        QList<quint32> addresses; // each with `connections` of its own
        int connections = 1;
        int announced = 16 * 1024 * 1024;
        QByteArray frame;

        static Plan Of(Kind kind, QList<quint32> addresses, int connections, int announced = 16 * 1024 * 1024,
                       QByteArray frame = {})
        {
            Plan plan;
            plan.kind = kind;
            plan.addresses = std::move(addresses);
            plan.connections = connections;
            plan.announced = announced;
            plan.frame = std::move(frame);
            return plan;
        }
    };

    PeerFlood(quint16 port, Plan plan) : m_port(port), m_plan(std::move(plan))
    {
        m_thread = std::thread([this] { run(); });
    }
    ~PeerFlood() { Stop(); }
    PeerFlood(const PeerFlood &) = delete;
    PeerFlood &operator=(const PeerFlood &) = delete;

    void Stop()
    {
        m_stopping = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // The peer's cost so far.
    qint64 BytesSent() const { return m_bytesSent; }
    qint64 ConnectionsOpened() const { return m_opened; }
    // Connections open now.
    int Open() const { return m_open; }
    // Frames answered with a reply, and connections closed by the server.
    qint64 Replies() const { return m_replies; }

private:
    using Clock = std::chrono::steady_clock;
    struct Peer {
        quint32 from = 0;
        int fd = -1;
        qsizetype sent = 0; // of the header and body
        Clock::time_point next;
        QByteArray received;
    };

    QByteArray opening() const
    {
        if (m_plan.kind == Kind::Frames)
            return m_plan.frame;
        if (m_plan.kind == Kind::Silent)
            return QByteArray();
        return PacketHeader{m_plan.announced, 0}.ToBytes();
    }

    void connect(Peer &peer)
    {
        peer.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        source.sin_addr.s_addr = htonl(peer.from);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(m_port);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (peer.fd < 0 || ::bind(peer.fd, reinterpret_cast<sockaddr *>(&source), sizeof source) != 0
            || (::connect(peer.fd, reinterpret_cast<sockaddr *>(&server), sizeof server) != 0 && errno != EINPROGRESS)) {
            CloseSocket(peer.fd);
            peer.fd = -1;
            peer.next = Clock::now() + std::chrono::milliseconds(50);
            return;
        }
        ++m_opened;
        ++m_open;
        peer.sent = 0;
        peer.received.clear();
        peer.next = Clock::now();
    }

    void close(Peer &peer)
    {
        CloseSocket(peer.fd);
        peer.fd = -1;
        --m_open;
        peer.next = Clock::now();
    }

    // Sends what is due on the connection.
    void send(Peer &peer, Clock::time_point now)
    {
        const QByteArray first = opening();
        qsizetype want = first.size() - peer.sent;
        const char *from = first.constData() + peer.sent;
        static const QByteArray filler(4096, 'x');
        if (want <= 0) {
            if (m_plan.kind == Kind::Silent || m_plan.kind == Kind::Frames || now < peer.next)
                return;
            // A byte a second, or 100 bytes a second, of a body that never completes in time.
            want = m_plan.kind == Kind::Announce ? 1 : 10;
            from = filler.constData();
            peer.next = now + (m_plan.kind == Kind::Announce ? std::chrono::milliseconds(1000) : std::chrono::milliseconds(100));
        }
        const long done = SendSome(peer.fd, from, long(qMin<qsizetype>(want, 65536)));
        if (done > 0) {
            peer.sent += done;
            m_bytesSent += done;
        }
    }

    void run()
    {
        std::vector<Peer> peers;
        for (quint32 address : m_plan.addresses)
            for (int i = 0; i < m_plan.connections; ++i) {
                peers.emplace_back();
                peers.back().from = address;
            }
        std::vector<pollfd> fds;
        while (!m_stopping) {
            const auto now = Clock::now();
            fds.clear();
            for (Peer &peer : peers) {
                if (peer.fd < 0 && now >= peer.next)
                    connect(peer);
                if (peer.fd >= 0)
                    send(peer, now);
                const bool sending = peer.fd >= 0 && peer.sent < opening().size();
                fds.push_back({peer.fd, short(POLLIN | (sending ? POLLOUT : 0)), 0});
            }
            ::poll(fds.data(), nfds_t(fds.size()), 20);
            for (size_t i = 0; i < peers.size(); ++i) {
                Peer &peer = peers[i];
                if (peer.fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                char buffer[4096];
                const long received = ReceiveSome(peer.fd, buffer, sizeof buffer);
                if (received > 0) {
                    peer.received.append(buffer, received);
                    continue;
                }
                if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    continue;
                if (!peer.received.isEmpty())
                    ++m_replies;
                close(peer);
            }
        }
        for (Peer &peer : peers)
            if (peer.fd >= 0)
                close(peer);
    }

    const quint16 m_port;
    const Plan m_plan;
    std::atomic<bool> m_stopping{false};
    std::atomic<qint64> m_bytesSent{0};
    std::atomic<qint64> m_opened{0};
    std::atomic<int> m_open{0};
    std::atomic<qint64> m_replies{0};
    std::thread m_thread;
};

} // namespace flood
