#include "data/ServerProbe.h"

#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/PacketHeader.h"
#include "data/PendingExchange.h"
#include "data/ReplyWaiter.h"
#include "data/RequestCode.h"
#include "data/RequestAbort.h"
#include "data/SocketIo.h"
#include "data/TcpTransport.h"
#include "foundation/StartupText.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

// The waits of one address: its connection, the request's sending and the reply's beginning.
constexpr int kProbeStepsPerAddress = 3;

// Whether a lumo-server answers at host:port: it takes a connection and answers a keep-alive
// with a reply of its own protocol (without a session, that the session has ended), each step
// within the transport's wait. Something else that takes connections there (a database's port)
// sends no such reply.
bool serverAnswers(const QString &host, int port, const RequestAbort &abort)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (port <= 0 || port > 0xFFFF
        || ::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0
        || !found)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = fd >= 0 && ConnectWithin(fd, found->ai_addr, found->ai_addrlen, kNetWaitMs, abort.WakeFd());
    ::freeaddrinfo(found);
    if (!connected) {
        CloseSocket(fd);
        return false;
    }
    CSendData request;
    request.Command = REQ_KEEP_ALIVE;
    PacketHeader header;
    const QByteArray frame = [&] {
        const QByteArray body = PackRequest(request, &header);
        return body.isEmpty() ? QByteArray() : header.ToBytes() + body;
    }();
    for (qsizetype sent = 0; sent < frame.size();) {
        const long done = WaitSocketReady(fd, POLLOUT, kNetWaitMs, abort.WakeFd())
            ? SendSome(fd, frame.constData() + sent, long(frame.size() - sent))
            : -1;
        if (done <= 0) {
            CloseSocket(fd);
            return false;
        }
        sent += done;
    }
    int failure = NET_OK;
    // Closes the socket.
    return !frame.isEmpty() && ReceiveReply(fd, kNetWaitMs, &failure, abort.WakeFd()) != nullptr;
}

ServerProbe probe(const QStringList &hosts, int port, const RequestAbort &abort)
{
    ServerProbe result;
    for (const QString &host : hosts) {
        if (host.trimmed().isEmpty())
            continue;
        if (result.host.isEmpty())
            result.host = host.trimmed();
        if (serverAnswers(host.trimmed(), port, abort)) {
            result.end = ServerProbe::Answered;
            result.host = host.trimmed();
            return result;
        }
        if (abort.IsAborted()) {
            result.end = ServerProbe::Cancelled;
            return result;
        }
    }
    return result;
}

} // namespace

ServerProbe ProbeServer(const QStringList &hosts, int port, ReplyWaiter *waiter)
{
    SendStartupText(QStringLiteral("正在连接服务器"));
    ServerProbe result;
    if (!waiter) {
        const RequestAbort abort;
        result = probe(hosts, port, abort);
    } else {
        // Each address tried waits its own time for the connection.
        qsizetype tried = 0;
        for (const QString &host : hosts)
            tried += host.trimmed().isEmpty() ? 0 : 1;
        // The worker writes the result; the exchange joins it before TakeReply returns.
        PendingExchange pending(
            [&result, hosts, port](const RequestAbort &abort) {
                result = probe(hosts, port, abort);
                return std::unique_ptr<CGetData>();
            },
            kProbeStepsPerAddress * kNetWaitMs * int(qMax<qsizetype>(1, tried)));
        const bool finished = waiter->Wait(pending);
        if (!finished)
            pending.Abort();
        pending.TakeReply();
        if (!finished)
            result.end = ServerProbe::Cancelled;
    }
    switch (result.end) {
    case ServerProbe::Answered:
        SendStartupText(QStringLiteral("连接服务器成功"));
        break;
    case ServerProbe::NoAnswer:
        SendStartupText(QStringLiteral("连接服务器失败"));
        break;
    case ServerProbe::Cancelled:
        SendStartupText(ExchangeFailureText(kExchangeCancelled));
        break;
    }
    return result;
}
