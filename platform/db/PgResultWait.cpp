#include "platform/db/PgResultWait.h"

#include <libpq-fe.h>

#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <optional>

namespace adodb {

namespace {

constexpr int kStepMs = 100;

// The bytes the connection has received in all, where TCP counts them.
std::optional<quint64> tcpBytesReceived(int socket)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0
        || length < socklen_t(offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received))
        return std::nullopt;
    return info.tcpi_bytes_received;
}

} // namespace

PgWaitEnd AwaitPgResult(PGconn *conn, qint64 allowedBytes, const std::atomic<unsigned> &interrupts)
{
    using Clock = std::chrono::steady_clock;
    if (!PQisBusy(conn))
        return PgWaitEnd::Ready;
    const int socket = PQsocket(conn);
    const std::optional<quint64> startBytes = tcpBytesReceived(socket);
    // Without TCP's count (a local socket) what waits to be read is added up before each read.
    qint64 added = 0;
    const unsigned interruptsAtStart = interrupts.load();
    std::optional<Clock::time_point> interruptedAt;
    while (PQisBusy(conn)) {
        pollfd ready{socket, POLLIN, 0};
        ::poll(&ready, 1, kStepMs);
        if (!startBytes) {
            int pending = 0;
            if (::ioctl(socket, FIONREAD, &pending) == 0)
                added += pending;
        }
        // A failure of the connection is the next result.
        if (!PQconsumeInput(conn) || !PQisBusy(conn))
            return PgWaitEnd::Ready;
        if (allowedBytes >= 0) {
            const std::optional<quint64> now = startBytes ? tcpBytesReceived(socket) : std::nullopt;
            const qint64 came = now ? qint64(*now - *startBytes) : added;
            if (came > allowedBytes)
                return PgWaitEnd::OverBound;
        }
        if (interrupts.load() != interruptsAtStart) {
            const auto now = Clock::now();
            if (!interruptedAt)
                interruptedAt = now;
            else if (now - *interruptedAt > kCancelAnswered)
                return PgWaitEnd::CancelUnanswered;
        }
    }
    return PgWaitEnd::Ready;
}

} // namespace adodb
