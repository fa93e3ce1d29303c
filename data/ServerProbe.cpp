#include "data/ServerProbe.h"

#include "data/CGetData.h"
#include "data/PendingExchange.h"
#include "data/ReplyWaiter.h"
#include "data/RequestAbort.h"
#include "data/SocketIo.h"
#include "data/TcpTransport.h"
#include "foundation/StartupText.h"

#include <netdb.h>
#include <sys/socket.h>

namespace {

// Whether host:port takes a connection within the transport's wait for one.
bool takesConnection(const QString &host, int port, const RequestAbort &abort)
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
    CloseSocket(fd);
    return connected;
}

ServerProbe probe(const QStringList &hosts, int port, const RequestAbort &abort)
{
    ServerProbe result;
    for (const QString &host : hosts) {
        if (host.trimmed().isEmpty())
            continue;
        if (result.host.isEmpty())
            result.host = host.trimmed();
        if (takesConnection(host.trimmed(), port, abort)) {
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
            kNetWaitMs * int(qMax<qsizetype>(1, tried)));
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
