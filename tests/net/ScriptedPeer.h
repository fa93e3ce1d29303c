#pragma once
// A stand-in for the application server on a loopback port, for the transport and request-path
// suites: it takes the request frame of each connection in turn and answers as the test says
// (a reply record after a pause, bytes of its own, or nothing until the client goes).
#include "data/CGetData.h"
#include "data/ObjectArchive.h"
#include "data/PacketHeader.h"
#include "data/SocketIo.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <thread>

class ScriptedPeer {
public:
    // What the peer does on a connection after it has read the request frame.
    using Answer = std::function<void(int socket)>;

    explicit ScriptedPeer(Answer answer) : m_answer(std::move(answer))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~ScriptedPeer()
    {
        // Wakes the accept of the serving thread.
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        CloseSocket(m_listener);
    }

    ScriptedPeer(const ScriptedPeer &) = delete;
    ScriptedPeer &operator=(const ScriptedPeer &) = delete;

    quint16 port() const { return m_port; }
    // Requests read whole so far.
    int requestsTaken() const { return m_taken; }

    // Sends the reply record in one plain frame.
    static void SendReply(int socket, const CGetData &reply)
    {
        const QByteArray body = ObjectToBytes(reply);
        SendBytes(socket, PacketHeader{int(body.size()), 0}.ToBytes() + body);
    }

    static void SendBytes(int socket, const QByteArray &bytes)
    {
        SendSome(socket, bytes.constData(), long(bytes.size()));
    }

    // Sends nothing and returns when the client has closed the connection (after a minute at the
    // latest).
    static void AwaitClientClose(int socket)
    {
        char buffer[256];
        while (WaitSocketReady(socket, POLLIN, 60000) && ReceiveSome(socket, buffer, sizeof buffer) > 0) {
        }
    }

private:
    void serve()
    {
        for (;;) {
            const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0)
                return;
            if (readRequest(socket)) {
                ++m_taken;
                m_answer(socket);
            }
            CloseSocket(socket);
        }
    }

    static bool readExactly(int socket, char *buffer, int count)
    {
        int received = 0;
        while (received < count) {
            if (!WaitSocketReady(socket, POLLIN, 60000))
                return false;
            const long done = ReceiveSome(socket, buffer + received, count - received);
            if (done <= 0)
                return false;
            received += int(done);
        }
        return true;
    }

    static bool readRequest(int socket)
    {
        char headerBytes[kPacketHeaderSize];
        PacketHeader header;
        if (!readExactly(socket, headerBytes, kPacketHeaderSize)
            || !PacketHeader::FromBytes(QByteArrayView(headerBytes, kPacketHeaderSize), &header)
            || header.Length < 1)
            return false;
        QByteArray body(header.Length, '\0');
        return readExactly(socket, body.data(), header.Length);
    }

    Answer m_answer;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<int> m_taken{0};
    std::thread m_thread;
};
