#include "platform/db/PgResultWait.h"

#include <libpq-fe.h>

#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace adodb {

namespace {

constexpr int kStepMs = 100;

// What the kernel may hold of a connection beyond what libpq has read: a thread that is not
// scheduled for a while (a loaded machine) finds up to a receive buffer of small rows waiting,
// which is no row past its bound. Linux grows a receive buffer to 6 MiB by default.
constexpr quint64 kKernelBufferSlack = 8 << 20;

quint64 receiveBufferSlack(int socket)
{
    int size = 0;
    socklen_t length = sizeof size;
    if (::getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0 || size < 0)
        return kKernelBufferSlack;
    return qMax(kKernelBufferSlack, quint64(size));
}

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

// Looks every few milliseconds at the TCP connections whose results are waited for with a bound,
// and ends the one that received more than its bound: libpq reads on for as long as bytes come
// (a whole row of hundreds of megabytes in one PQconsumeInput), so the wait itself would see the
// bytes only once they are all in. The thread runs while some wait is watched.
class TransferGuard {
public:
    static constexpr std::chrono::milliseconds kLook{5};

    struct Watch {
        int socket = -1;
        quint64 limit = 0; // the count of received bytes it may reach
        bool ended = false; // under the guard's lock
    };

    static TransferGuard &instance()
    {
        static TransferGuard guard;
        return guard;
    }

    ~TransferGuard()
    {
        {
            std::lock_guard<std::mutex> locker(m_lock);
            m_closing = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void add(Watch *watch)
    {
        {
            std::lock_guard<std::mutex> locker(m_lock);
            m_watched.push_back(watch);
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_changed.notify_all();
    }

    // Whether the guard ended the watched connection.
    bool remove(Watch *watch)
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_watched.remove(watch);
        return watch->ended;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> locker(m_lock);
        while (!m_closing) {
            if (m_watched.empty()) {
                m_changed.wait(locker);
                continue;
            }
            for (Watch *watch : m_watched) {
                const std::optional<quint64> received = tcpBytesReceived(watch->socket);
                if (!watch->ended && received && *received > watch->limit) {
                    // libpq's read ends at once; the owner of the connection learns it from remove().
                    ::shutdown(watch->socket, SHUT_RDWR);
                    watch->ended = true;
                }
            }
            m_changed.wait_for(locker, kLook);
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::list<Watch *> m_watched;
    bool m_closing = false;
    std::thread m_thread;
};

} // namespace

PgWaitEnd AwaitPgResult(PGconn *conn, qint64 allowedBytes, const std::atomic<unsigned> &interrupts)
{
    using Clock = std::chrono::steady_clock;
    if (!PQisBusy(conn))
        return PgWaitEnd::Ready;
    const int socket = PQsocket(conn);
    const std::optional<quint64> startBytes = tcpBytesReceived(socket);
    // Bytes that arrive are judged with what the kernel may buffer beyond them.
    if (allowedBytes >= 0)
        allowedBytes += qint64(receiveBufferSlack(socket));
    TransferGuard::Watch watch;
    const bool guarded = allowedBytes >= 0 && startBytes;
    if (guarded) {
        watch.socket = socket;
        watch.limit = *startBytes + quint64(allowedBytes);
        TransferGuard::instance().add(&watch);
    }
    struct Unwatch {
        TransferGuard::Watch *watch;
        bool ended = false;
        ~Unwatch()
        {
            if (watch)
                TransferGuard::instance().remove(watch);
        }
        bool over()
        {
            if (watch && TransferGuard::instance().remove(watch))
                ended = true;
            watch = nullptr;
            return ended;
        }
    } unwatch{guarded ? &watch : nullptr};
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
        // A failure of the connection is the next result, unless the guard ended it.
        if (!PQconsumeInput(conn) || !PQisBusy(conn))
            return unwatch.over() ? PgWaitEnd::OverBound : PgWaitEnd::Ready;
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
    return unwatch.over() ? PgWaitEnd::OverBound : PgWaitEnd::Ready;
}

} // namespace adodb
