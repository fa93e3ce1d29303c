#pragma once
// A relay on a loopback port between the client and lumo-server that breaks one connection at a
// chosen moment, as a firewall, a NAT that forgets the connection or a server that dies right
// after its commit does: it resets the connection before the client has written its request, or
// passes the whole request and resets the client's side when the server's reply begins, or lets
// the first bytes of the reply through and closes, or holds the reply back until the client
// leaves (a user who ends the wait). Every other connection is relayed whole.
#include "data/CLzariCodec.h"
#include "data/CSendData.h"
#include "data/ObjectArchive.h"
#include "data/PacketHeader.h"
#include "data/SocketIo.h"
#include "foundation/Settings.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BreakingProxy {
    // The server may take as long to answer as the client waits for it (a large import's last part
    // on a loaded machine): the relay waits as long, and stops when the client has gone.
    static constexpr int kServerReplyWaitMs = kDefaultReplyWaitSeconds * 1000;

public:
    enum Moment {
        Whole,              // relayed whole
        BeforeRequestEnd,   // reset as soon as the connection is taken, before the request
        AfterRequest,       // the request reaches the server; reset when its reply begins
        MidReply,           // the first kReplyBytesPassed bytes of the reply, then closed
        HeldReply,          // the request reaches the server; its reply is held until the client leaves
    };
    static constexpr int kReplyBytesPassed = 10;
    // Which request a break is meant for.
    using Target = std::function<bool(const CSendData &request)>;

    explicit BreakingProxy(quint16 serverPort) : m_serverPort(serverPort)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(0);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 64);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptAll(); });
    }

    ~BreakingProxy()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_acceptor.join();
        std::lock_guard<std::mutex> locker(m_lock);
        for (std::thread &relay : m_relays)
            relay.join();
        CloseSocket(m_listener);
    }

    BreakingProxy(const BreakingProxy &) = delete;
    BreakingProxy &operator=(const BreakingProxy &) = delete;

    quint16 port() const { return m_port; }

    // The next request the target picks is broken at the moment (BeforeRequestEnd: the next
    // connection, whatever it carries); once, or every one until armed again.
    void arm(Moment moment, Target target = {}, bool every = false)
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_moment = moment;
        m_target = std::move(target);
        m_broken = false;
        m_holding = false;
        m_every = every;
    }
    // Whether the armed break has happened.
    bool broken() const
    {
        std::lock_guard<std::mutex> locker(m_lock);
        return m_broken;
    }
    // Whether the server has answered the held request (it ran it), and its reply is held.
    bool holding() const
    {
        std::lock_guard<std::mutex> locker(m_lock);
        return m_holding;
    }

private:
    static sockaddr_in loopback(quint16 port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }

    static void reset(int socket)
    {
        const linger now{1, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        CloseSocket(socket);
    }

    static bool readExactly(int socket, char *buffer, qsizetype count)
    {
        qsizetype received = 0;
        while (received < count) {
            if (!WaitSocketReady(socket, POLLIN, 60000))
                return false;
            const long done = ReceiveSome(socket, buffer + received, long(qMin<qsizetype>(count - received, 65536)));
            if (done <= 0)
                return false;
            received += done;
        }
        return true;
    }

    static bool sendAll(int socket, const QByteArray &bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            if (!WaitSocketReady(socket, POLLOUT, 60000))
                return false;
            const long done = SendSome(socket, bytes.constData() + sent, long(bytes.size() - sent));
            if (done <= 0)
                return false;
            sent += done;
        }
        return true;
    }

    static std::unique_ptr<CSendData> decode(const PacketHeader &header, const QByteArray &body)
    {
        QByteArray archive = body;
        if (header.IsCompressed() && !CLzariCodec::ExpandBytes(body, &archive))
            return nullptr;
        return ObjectAs<CSendData>(ReadArchiveImage(archive));
    }

    // Takes the armed break when it is meant for this connection.
    bool takeBreak(Moment moment, const CSendData *request)
    {
        std::lock_guard<std::mutex> locker(m_lock);
        if ((m_broken && !m_every) || m_moment != moment)
            return false;
        if (moment != BeforeRequestEnd && (!request || (m_target && !m_target(*request))))
            return false;
        m_broken = true;
        return true;
    }

    void acceptAll()
    {
        for (;;) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            if (takeBreak(BeforeRequestEnd, nullptr)) {
                reset(client);
                continue;
            }
            std::lock_guard<std::mutex> locker(m_lock);
            m_relays.emplace_back([this, client] { relay(client); });
        }
    }

    void relay(int client)
    {
        char headerBytes[kPacketHeaderSize];
        PacketHeader header;
        if (!readExactly(client, headerBytes, kPacketHeaderSize)
            || !PacketHeader::FromBytes(QByteArrayView(headerBytes, kPacketHeaderSize), &header)
            || header.Length < 1) {
            CloseSocket(client);
            return;
        }
        QByteArray body(header.Length, '\0');
        if (!readExactly(client, body.data(), body.size())) {
            CloseSocket(client);
            return;
        }
        const std::unique_ptr<CSendData> request = decode(header, body);
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = loopback(m_serverPort);
        if (::connect(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
            || !sendAll(server, QByteArray(headerBytes, kPacketHeaderSize) + body)) {
            CloseSocket(server);
            reset(client);
            return;
        }
        if (takeBreak(AfterRequest, request.get())) {
            // The server has run the request once its reply begins.
            WaitSocketReady(server, POLLIN, kServerReplyWaitMs, client);
            reset(client);
            CloseSocket(server);
            return;
        }
        if (takeBreak(HeldReply, request.get())) {
            WaitSocketReady(server, POLLIN, kServerReplyWaitMs, client);
            {
                std::lock_guard<std::mutex> locker(m_lock);
                m_holding = true;
            }
            // The client leaves (its close reads as the end of its side).
            WaitSocketReady(client, POLLIN, 120000);
            CloseSocket(server);
            CloseSocket(client);
            return;
        }
        const bool cut = takeBreak(MidReply, request.get());
        qsizetype passed = 0;
        char buffer[65536];
        for (;;) {
            if (!WaitSocketReady(server, POLLIN, kServerReplyWaitMs, client))
                break;
            long received = ReceiveSome(server, buffer, sizeof buffer);
            if (received <= 0)
                break;
            if (cut)
                received = long(qMin<qsizetype>(received, kReplyBytesPassed - passed));
            if (!sendAll(client, QByteArray(buffer, received)))
                break;
            passed += received;
            if (cut && passed >= kReplyBytesPassed)
                break;
        }
        CloseSocket(server);
        CloseSocket(client);
    }

    quint16 m_serverPort;
    quint16 m_port = 0;
    int m_listener = -1;
    std::thread m_acceptor;
    mutable std::mutex m_lock;
    std::vector<std::thread> m_relays; // under m_lock
    Moment m_moment = Whole;           // under m_lock
    Target m_target;                   // under m_lock
    bool m_broken = false;             // under m_lock
    bool m_holding = false;            // under m_lock
    bool m_every = false;              // under m_lock
};
