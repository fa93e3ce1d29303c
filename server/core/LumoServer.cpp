#include "server/core/LumoServer.h"

#include "data/CLzariCodec.h"
#include "data/ObjectArchive.h"
#include "data/ReplyStatus.h"
#include "data/RequestCode.h"
#include "data/RequestGate.h"
#include "data/SmsOutbox.h"
#include "data/SocketIo.h"
#include "data/TcpTransport.h"
#include "platform/db/LockWaitText.h"
#include "server/core/PeerKey.h"
#include "server/core/ServerLog.h"

#include <QElapsedTimer>
#include <QtEndian>
#include <QFileInfo>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Largest read of one receive call on the server side.
constexpr int kReadChunk = 64 * 1024;
// Longest sleep of the read loop without events, so that deadlines are checked.
constexpr int kLoopWaitMs = 250;
// How often the statements of requests still running are cancelled again during the grace, and
// those of requests whose clients have gone.
constexpr std::chrono::milliseconds kCancelRepeat{100};

int openListener(const QString &address, quint16 port, quint16 *boundPort, QString *error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const QByteArray host = address.toUtf8();
    const QByteArray service = QByteArray::number(port);
    const int result = ::getaddrinfo(host.isEmpty() ? nullptr : host.constData(), service.constData(),
                                     &hints, &found);
    if (result != 0 || !found) {
        *error = QStringLiteral("cannot resolve %1: %2").arg(address, QString::fromUtf8(gai_strerror(result)));
        return -1;
    }
    int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    if (fd >= 0)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd < 0 || ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, 128) != 0) {
        *error = QStringLiteral("cannot listen on %1:%2: %3").arg(address).arg(port)
                     .arg(QString::fromLocal8Bit(strerror(errno)));
        CloseSocket(fd);
        ::freeaddrinfo(found);
        return -1;
    }
    ::freeaddrinfo(found);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length);
    *boundPort = bound.ss_family == AF_INET6
        ? ntohs(reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port)
        : ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
    return fd;
}

// Whether a reply to this request is sent uncompressed: a downloaded file of a compressed type.
bool replyIsCompressedFile(const CSendData &request)
{
    if (request.Command != REQ_DOWNLOAD_FILE)
        return false;
    const QString name = QFileInfo(request.CtrlName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return IsCompressedFileType((dot < 0 ? name : name.mid(dot + 1)).toLower());
}

// The address of a peer in its usual text form ("192.0.2.7", "2001:db8::7").
QString addressText(const sockaddr_storage &address)
{
    char text[INET6_ADDRSTRLEN] = {};
    const void *bytes = nullptr;
    if (address.ss_family == AF_INET)
        bytes = &reinterpret_cast<const sockaddr_in &>(address).sin_addr;
    else if (address.ss_family == AF_INET6)
        bytes = &reinterpret_cast<const sockaddr_in6 &>(address).sin6_addr;
    if (!bytes || !::inet_ntop(address.ss_family, bytes, text, sizeof text))
        return QStringLiteral("?");
    return QString::fromLatin1(text);
}

// A connection that has sent nothing for this long counts as silent.
constexpr std::chrono::milliseconds kSilentAfter{1000};

// The start of a request's body in which its head is looked for (for a compressed body, enough of
// its bits for the head's bytes).
constexpr qsizetype kHeadProbeBytes = 256;

QString outsideSessionOverText()
{
    return QStringLiteral("request of no session over %1 bytes: not read").arg(LumoServer::kOutsideSessionBytes);
}

// Whether a request of that size over the limit is answered with the limit: a file somewhat too
// large is; a size far beyond it is no upload anyone means to make, and its connection is closed
// (a compressed one fails to expand).
bool refusedWithTheLimit(qint64 size, qint64 limit)
{
    return size <= 2 * limit;
}

// Whether the client of a request is still there: it has not reset its connection, as the
// program's client does when it gives up waiting. (A client that only ended its sending side is
// served: its request may still run, and is cancelled once it runs, as any request whose client
// has gone.)
bool clientStillThere(int socket)
{
    pollfd fd{socket, 0, 0};
    return ::poll(&fd, 1, 0) == 0 || !(fd.revents & (POLLHUP | POLLERR));
}

// The frame of a reply's archive, compressed above the threshold unless it holds an already
// compressed file. Empty when it cannot be packed.
QByteArray replyFrame(QByteArray body, bool compress)
{
    PacketHeader header{int(body.size()), 0};
    if (body.size() > kCompressThreshold && compress) {
        body = CLzariCodec::CompressBytes(body);
        header = PacketHeader{int(body.size()), 1};
    }
    if (body.isEmpty())
        return QByteArray();
    return header.ToBytes() + body;
}

} // namespace

LumoServer::LumoServer(const ServerOptions &options)
    : m_options(options),
      m_dispatcher(options),
      m_heldBytes(options.maxBufferedBytes, options.maxRequestBytes),
      m_scheduler(options.threads, m_dispatcher.SessionShare(), options.sessionQueue, options.maxConnections),
      m_guesses(std::chrono::milliseconds(options.loginDelayMs))
{
}

LumoServer::~LumoServer()
{
    Stop();
}

bool LumoServer::Start(QString *error)
{
    if (!m_dispatcher.OpenDatabase(m_options.connectionString, error))
        return false;
    // Messages queued while no modem service ran (before this start) are sent now.
    if (QString reason; !ServeWaitingOutbox(m_dispatcher.SmsStarter(), m_options.home, &reason))
        LogServerText(reason);
    m_listenSocket = openListener(m_options.listenAddress, m_options.listenPort, &m_port, error);
    if (m_listenSocket < 0)
        return false;
    if (::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = QStringLiteral("cannot create the wake-up pipe");
        return false;
    }
    m_readThread = std::thread([this] { readLoop(); });
    m_cancelThread = std::thread([this] { cancelLoop(); });
    for (int i = 0; i < m_options.threads; ++i)
        m_workers.emplace_back([this] { workerLoop(); });
    return true;
}

LumoServer::StopResult LumoServer::Stop(std::chrono::milliseconds wait)
{
    if (m_stopped)
        return m_stopResult;
    const auto started = Clock::now();
    if (!m_stopping.exchange(true)) {
        if (m_wakePipe[1] >= 0) {
            const char wake = 1;
            [[maybe_unused]] const auto written = ::write(m_wakePipe[1], &wake, 1);
        }
        m_dispatcher.SmsStarter().BeginStop();
        if (m_readThread.joinable())
            m_readThread.join();
        CloseSocket(m_listenSocket);
        m_listenSocket = -1;
        // What was read is served; nothing comes after it.
        m_scheduler.Finish();
    }
    StopResult result = StopResult::Clean;
    if (!waitForWorkers(wait)) {
        result = StopResult::Cancelled;
        {
            std::lock_guard<std::mutex> locker(m_queueLock);
            m_dropQueued = true;
        }
        for (Decoded &left : m_scheduler.DropAll()) {
            refuse(left.job.socket, ServerStoppedBeforeText());
            finish(left.job);
        }
        LogServerText(QStringLiteral("requests still running at the stop: their statements are cancelled"));
        m_cancellingForStop = true;
        if (!cancelRunning(kCancelGrace))
            result = StopResult::Abandoned;
    }
    // The modem service ends within the same time as the requests.
    const bool unbounded = wait == std::chrono::milliseconds::max();
    m_dispatcher.SmsStarter().FinishStop(unbounded ? Clock::now() + kCancelGrace : started + wait + kCancelGrace);
    if (result == StopResult::Abandoned) {
        if (m_dispatcher.CloseDatabaseIfIdle())
            LogServerText(QStringLiteral("database closed; a request still runs outside it"));
        return result;
    }
    for (std::thread &worker : m_workers)
        worker.join();
    m_workers.clear();
    {
        std::lock_guard<std::mutex> locker(m_servingLock);
        m_cancelsEnd = true;
    }
    m_clientGone.notify_all();
    if (m_cancelThread.joinable())
        m_cancelThread.join();
    m_dispatcher.CloseDatabase();
    for (int &fd : m_wakePipe) {
        CloseSocket(fd);
        fd = -1;
    }
    m_stopped = true;
    m_stopResult = result;
    return result;
}

bool LumoServer::cancelRunning(std::chrono::milliseconds grace)
{
    const auto deadline = Clock::now() + grace;
    for (;;) {
        m_dispatcher.InterruptRunning();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return waitForWorkers(std::chrono::milliseconds(0));
        if (waitForWorkers(std::min(left, kCancelRepeat)))
            return true;
    }
}

bool LumoServer::waitForWorkers(std::chrono::milliseconds time)
{
    std::unique_lock<std::mutex> locker(m_queueLock);
    const auto allEnded = [this] { return m_workersEnded == int(m_workers.size()); };
    if (time == std::chrono::milliseconds::max()) {
        m_workerEnded.wait(locker, allEnded);
        return true;
    }
    return m_workerEnded.wait_for(locker, time, allEnded);
}

void LumoServer::readLoop()
{
    std::vector<pollfd> fds;
    while (!m_stopping) {
        fds.clear();
        fds.push_back({m_wakePipe[0], POLLIN, 0});
        fds.push_back({m_listenSocket, POLLIN, 0});
        auto now = Clock::now();
        int waitMs = kLoopWaitMs;
        for (const Connection &connection : m_reading) {
            fds.push_back({connection.socket, POLLIN, 0});
            const auto due = connection.haveHeader ? connection.deadline
                                                   : std::min(connection.deadline, connection.headerDeadline);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - now);
            waitMs = int(std::clamp<qint64>(left.count() + 1, 0, waitMs));
        }
        // The connections polled are the first m_reading.size() ones; new ones come after them.
        const size_t polled = m_reading.size();
        watchServing(fds);
        if (::poll(fds.data(), nfds_t(fds.size()), waitMs) < 0 && errno != EINTR)
            break;
        if (m_stopping)
            break;
        noteClientsGone(fds, polled + 2);
        if (fds[1].revents & POLLIN)
            acceptAll();
        now = Clock::now();
        std::vector<Connection> keep;
        keep.reserve(m_reading.size());
        for (size_t i = 0; i < m_reading.size(); ++i) {
            Connection &connection = m_reading[i];
            if (connection.socket < 0)
                continue; // closed to make room for a newer one
            const short events = i < polled ? fds[i + 2].revents : 0;
            bool complete = false;
            if (events && !readFrom(connection, &complete))
                continue; // dropped
            if (complete) {
                admit(connection);
                continue;
            }
            if (now >= connection.deadline) {
                drop(connection, QStringLiteral("request not complete in time"));
                continue;
            }
            // A connection that begins no request holds a place that users' logins need.
            if (!connection.haveHeader && now >= connection.headerDeadline) {
                drop(connection, QStringLiteral("no request within the connect wait"));
                continue;
            }
            keep.push_back(std::move(connection));
        }
        m_reading.swap(keep);
    }
    for (Connection &connection : m_reading)
        drop(connection, QStringLiteral("server stopping"));
    m_reading.clear();
}

void LumoServer::watchServing(std::vector<pollfd> &fds)
{
    std::lock_guard<std::mutex> locker(m_servingLock);
    // Only the hang-up is asked for: bytes a client sends after its request wake nobody.
    for (const auto &[socket, serving] : m_serving)
        if (!serving.clientGone)
            fds.push_back({socket, short(POLLRDHUP), 0});
}

void LumoServer::noteClientsGone(const std::vector<pollfd> &fds, size_t from)
{
    bool gone = false;
    std::lock_guard<std::mutex> locker(m_servingLock);
    for (size_t i = from; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLRDHUP | POLLHUP | POLLERR)))
            continue;
        // A request that ended meanwhile has left the table before its socket was closed: a
        // number found here is still that request's connection.
        const auto it = m_serving.find(fds[i].fd);
        if (it == m_serving.end() || it->second.clientGone)
            continue;
        it->second.clientGone = true;
        gone = true;
    }
    if (gone)
        m_clientGone.notify_all();
}

void LumoServer::cancelLoop()
{
    std::unique_lock<std::mutex> locker(m_servingLock);
    for (;;) {
        if (m_cancelsEnd)
            return;
        const auto now = Clock::now();
        std::vector<std::pair<std::shared_ptr<RequestCancel>, RequestCancel::Reason>> cancels;
        auto nextDeadline = Clock::time_point::max();
        for (const auto &[socket, serving] : m_serving) {
            if (serving.clientGone)
                cancels.emplace_back(serving.cancel, RequestCancel::Reason::ClientGone);
            else if (serving.deadline <= now)
                cancels.emplace_back(serving.cancel, RequestCancel::Reason::TimeLimit);
            else
                nextDeadline = std::min(nextDeadline, serving.deadline);
        }
        if (!cancels.empty()) {
            locker.unlock();
            for (const auto &[cancel, reason] : cancels)
                cancel->Cancel(reason);
            locker.lock();
        }
        // Again and again while such a request runs (it may start its next statement), and at
        // the next time limit.
        const auto wake = cancels.empty() ? nextDeadline : std::min(nextDeadline, now + kCancelRepeat);
        const auto isNew = [&] {
            if (m_cancelsEnd)
                return true;
            for (const auto &[socket, serving] : m_serving)
                if (serving.clientGone || serving.deadline < nextDeadline)
                    if (std::find_if(cancels.begin(), cancels.end(),
                                     [&](const auto &cancel) { return cancel.first == serving.cancel; })
                        == cancels.end())
                        return true;
            return false;
        };
        if (wake == Clock::time_point::max())
            m_clientGone.wait(locker, isNew);
        else
            m_clientGone.wait_until(locker, wake, isNew);
    }
}

void LumoServer::acceptAll()
{
    for (;;) {
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        const int fd = ::accept4(m_listenSocket, reinterpret_cast<sockaddr *>(&peer), &peerLength,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        const QString address = addressText(peer);
        const QString key = PeerKey(address);
        if (!makeRoomFor(key)) {
            LogRefusal(QStringLiteral("too many connections"));
            CloseSocket(fd);
            continue;
        }
        ++m_openConnections;
        Connection connection;
        connection.socket = fd;
        connection.peer = address;
        connection.key = key;
        const auto now = Clock::now();
        connection.opened = now;
        connection.deadline = now + std::chrono::milliseconds(m_options.readTimeoutMs);
        connection.headerDeadline = now + std::chrono::milliseconds(m_options.connectWaitMs);
        m_reading.push_back(std::move(connection));
        // What has come already is read at once: a login sent whole leaves the connections being
        // read before the next connection can make room by closing it.
        bool complete = false;
        if (!readFrom(m_reading.back(), &complete)) {
            m_reading.pop_back();
        } else if (complete) {
            admit(m_reading.back());
            m_reading.pop_back();
        }
    }
}

bool LumoServer::makeRoomFor(const QString &key)
{
    const auto reading = std::count_if(m_reading.cbegin(), m_reading.cend(), [&](const Connection &connection) {
        return connection.socket >= 0 && connection.key == key;
    });
    if (reading >= m_options.maxUnreadPerPeer
        && !closeOneOf(key, QStringLiteral("connection closed: its address has %1 connections being read")
                                .arg(m_options.maxUnreadPerPeer)))
        return false;
    if (m_openConnections < m_options.maxConnections)
        return true;
    // The address that holds the most places gives one up; the new one's own address too.
    std::map<QString, int> places = m_scheduler.WaitingByPeer();
    for (const Connection &connection : m_reading)
        if (connection.socket >= 0)
            ++places[connection.key];
    const auto most = std::max_element(places.cbegin(), places.cend(),
                                       [](const auto &a, const auto &b) { return a.second < b.second; });
    return most != places.cend()
        && closeOneOf(most->first,
                      QStringLiteral("connection closed: the server has %1 connections").arg(m_options.maxConnections));
}

bool LumoServer::closeOneOf(const QString &key, const QString &reason)
{
    // m_reading is in the order the connections came. A connection is silent when it has sent
    // nothing for a while (a new one's request may be on its way): not one whose bytes wait unread.
    const auto now = Clock::now();
    const auto silent = [now](const Connection &connection) {
        int pending = 0;
        return !connection.haveHeader && connection.bytes.isEmpty() && now - connection.opened >= kSilentAfter
            && (::ioctl(connection.socket, FIONREAD, &pending) != 0 || pending == 0);
    };
    Connection *oldest = nullptr;
    for (Connection &connection : m_reading) {
        if (connection.socket < 0 || connection.key != key)
            continue;
        if (silent(connection)) {
            oldest = &connection;
            break;
        }
        if (!oldest)
            oldest = &connection;
    }
    if (oldest) {
        drop(*oldest, reason);
        return true;
    }
    if (std::optional<Decoded> waiting = m_scheduler.EvictWaiting(key)) {
        LogRefusal(reason + QStringLiteral(" (a request without a session that waited)"));
        finish(waiting->job);
        return true;
    }
    return false;
}

bool LumoServer::readFrom(Connection &connection, bool *complete)
{
    m_readScratch.resize(kReadChunk);
    for (;;) {
        if (connection.overLimitLeft > 0) {
            // Read to its end and dropped: a peer closed with unread bytes resets the connection,
            // and the client would lose the refusal that follows.
            const long received = ReceiveSome(connection.socket, m_readScratch.data(),
                                              long(qMin<qint64>(connection.overLimitLeft, kReadChunk)));
            if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            if (received <= 0) {
                drop(connection, QStringLiteral("connection closed before the request was complete"));
                return false;
            }
            connection.overLimitLeft -= received;
            continue;
        }
        if (connection.overLimit)
            break;
        const qsizetype wanted = connection.haveHeader ? connection.header.Length - connection.bytes.size()
                                                       : kPacketHeaderSize - connection.bytes.size();
        if (wanted <= 0)
            break;
        const long received = ReceiveSome(connection.socket, m_readScratch.data(),
                                          long(qMin<qsizetype>(wanted, kReadChunk)));
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (received <= 0) {
            // A client that only tries whether the server is there (the reconnect of a client
            // that lost it) sends nothing: no request was refused.
            if (!connection.haveHeader && connection.bytes.isEmpty()) {
                finish(heldBy(connection));
                connection.socket = -1;
                return false;
            }
            drop(connection, QStringLiteral("connection closed before the request was complete"));
            return false;
        }
        if (connection.haveHeader) {
            // Counted as they come, whatever the header announced.
            switch (m_heldBytes.Hold(connection.key, received, connection.held)) {
            case HeldRequestBytes::Verdict::Held:
                break;
            case HeldRequestBytes::Verdict::OverAddressShare:
                drop(connection, QStringLiteral("too many request bytes held: its address holds its share of %1 bytes")
                                     .arg(m_heldBytes.AddressShare()));
                return false;
            case HeldRequestBytes::Verdict::OverBound:
                drop(connection, QStringLiteral("too many request bytes held: %1 bytes in all")
                                     .arg(m_options.maxBufferedBytes));
                return false;
            }
            connection.held += received;
            // Grown as it fills (at most twice what came), never to what the header announced.
            const qsizetype needed = connection.bytes.size() + received;
            if (connection.bytes.capacity() < needed)
                connection.bytes.reserve(qMin<qsizetype>(connection.header.Length,
                                                         qMax<qsizetype>(needed, connection.bytes.capacity() * 2)));
        }
        connection.bytes.append(m_readScratch.constData(), received);
        // A login of more than a login needs is not read on: it is closed when its head has come.
        if (connection.haveHeader && !connection.headLooked
            && (connection.bytes.size() >= kHeadProbeBytes || connection.bytes.size() == connection.header.Length)) {
            connection.headLooked = true;
            if (outsideSessionOverBound(connection)) {
                drop(connection, outsideSessionOverText());
                return false;
            }
        }
        if (!connection.haveHeader && connection.bytes.size() == kPacketHeaderSize) {
            PacketHeader::FromBytes(connection.bytes, &connection.header);
            const PacketHeader &header = connection.header;
            if (header.Length < 1 || !header.HasValidCompressFlag()) {
                drop(connection, QStringLiteral("malformed header (%1, %2)").arg(header.Length).arg(header.Compressed));
                return false;
            }
            connection.haveHeader = true;
            connection.bytes = QByteArray();
            if (header.Length > m_options.maxRequestBytes) {
                if (!refusedWithTheLimit(header.Length, m_options.maxRequestBytes)) {
                    drop(connection, QStringLiteral("request of %1 bytes is over the limit").arg(header.Length));
                    return false;
                }
                LogRefusal(QStringLiteral("request of %1 bytes is over the limit").arg(header.Length));
                connection.overLimit = true;
                connection.overLimitLeft = header.Length;
                continue;
            }
        }
    }
    *complete = connection.overLimit ? connection.overLimitLeft == 0
                                     : connection.haveHeader && connection.bytes.size() == connection.header.Length;
    return true;
}

bool LumoServer::outsideSessionOverBound(Connection &connection) const
{
    constexpr int kExpandedLengthSize = 4;
    if (connection.header.IsCompressed() && connection.bytes.size() < kExpandedLengthSize)
        return false;
    const qint64 length = connection.header.IsCompressed()
        ? qint64(qFromLittleEndian<quint32>(connection.bytes.constData()))
        : connection.header.Length;
    if (length <= kOutsideSessionBytes)
        return false;
    const std::optional<RequestHead> head = ReadRequestHead(connection.header, connection.bytes);
    return head && !NeedsSessionToken(head->command);
}

LumoServer::Job LumoServer::heldBy(const Connection &connection)
{
    Job job;
    job.socket = connection.socket;
    job.held = connection.held;
    job.peer = connection.peer;
    job.key = connection.key;
    return job;
}

void LumoServer::drop(Connection &connection, const QString &reason)
{
    LogRefusal(reason);
    finish(heldBy(connection));
    connection.socket = -1;
    connection.held = 0;
}

void LumoServer::finish(const Job &job)
{
    CloseSocket(job.socket);
    m_heldBytes.Release(job.key, job.held);
    --m_openConnections;
}

void LumoServer::admit(Connection &connection)
{
    Job job = heldBy(connection);
    job.header = connection.header;
    job.body = std::move(connection.bytes);
    connection.socket = -1;
    connection.held = 0;
    if (connection.overLimit)
        job.refusal = RequestOverLimitText(m_options.maxRequestBytes);
    schedule(std::move(job));
}

void LumoServer::schedule(Job job)
{
    Scheduler::Ticket ticket;
    ticket.peer = job.key;
    Decoded decoded;
    const auto closeUnanswered = [&](const QString &reason) {
        LogRefusal(reason);
        finish(job);
    };
    if (job.refusal.isEmpty()) {
        // A compressed request over the limit is refused by the length it claims, before any of
        // it is expanded (as a frame over it is).
        constexpr int kExpandedLengthSize = 4;
        if (job.header.IsCompressed()) {
            const qint64 claimed = job.body.size() >= kExpandedLengthSize
                ? qint64(qFromLittleEndian<quint32>(job.body.constData()))
                : 0;
            if (claimed > m_options.maxRequestBytes) {
                if (!refusedWithTheLimit(claimed, m_options.maxRequestBytes))
                    return closeUnanswered(QStringLiteral("damaged compressed request"));
                LogRefusal(QStringLiteral("expanded request over the limit"));
                job.refusal = RequestOverLimitText(m_options.maxRequestBytes);
            }
        }
    }
    if (job.refusal.isEmpty()) {
        const std::optional<RequestHead> head = ReadRequestHead(job.header, job.body);
        if (!head)
            return closeUnanswered(job.header.IsCompressed() ? QStringLiteral("damaged compressed request")
                                                             : QStringLiteral("damaged request archive"));
        job.head = *head;
        const int command = head->command;
        if (!NeedsSessionToken(command)) {
            // A login, a re-login or the user list: nobody is known yet, and the request is small.
            if (head->archiveLength > kOutsideSessionBytes)
                return closeUnanswered(outsideSessionOverText());
            ticket.oneAtATime = true;
            if (command == REQ_LOGIN || command == REQ_RELOGIN)
                ticket.notBefore = m_guesses.PeerReady(job.key);
        } else if (const std::optional<ServerSession> session =
                       m_dispatcher.Sessions().Touch(head->token, job.peer)) {
            if (CountsAgainstShare(command)) {
                // Every login of one user shares one turn; designers run what they must
                // (maintenance, long reports) without the time limit.
                ticket.user = UserKey(session->Context.UserName);
                decoded.timeLimited = session->Context.MayDesign == 0;
            }
        } else {
            // A peer that sends unknown tokens (a guesser) gets only a few of them answered a
            // second; the rest go unanswered.
            const WrongTokenLimit::Verdict verdict = m_wrongTokens.Note(job.peer);
            if (verdict == WrongTokenLimit::Verdict::FirstCut)
                LogRefusal(QStringLiteral("too many unknown session tokens from %1: cut off").arg(job.peer));
            if (verdict != WrongTokenLimit::Verdict::Answer) {
                finish(job);
                return;
            }
            // Refused at once (status 2) without its body: the client logs in again and sends
            // it once more, which then takes its turn. The allowance above bounds how many come.
            job.deadToken = true;
        }
    }
    decoded.job = std::move(job);
    switch (m_scheduler.Add(std::move(ticket), decoded)) {
    case Scheduler::Admission::Queued:
        return;
    case Scheduler::Admission::UserQueueFull:
        LogRefusal(QStringLiteral("the user's queue is full"));
        refuse(decoded.job.socket, SessionShareText(m_scheduler.Share(), m_scheduler.UserQueueBound()));
        finish(decoded.job);
        return;
    case Scheduler::Admission::PeerQueueFull:
        LogRefusal(QStringLiteral("too many requests without a session wait from %1").arg(decoded.job.peer));
        finish(decoded.job);
        return;
    }
}

void LumoServer::workerLoop()
{
    while (std::optional<Scheduler::Taken> taken = m_scheduler.Take()) {
        if (run(taken->ticket, taken->item))
            m_scheduler.Done(taken->ticket);
    }
    // Stopping: every request read has been answered, or the time for them is over.
    std::lock_guard<std::mutex> locker(m_queueLock);
    ++m_workersEnded;
    m_workerEnded.notify_all();
}

bool LumoServer::run(Scheduler::Ticket &ticket, Decoded &decoded)
{
    Job &job = decoded.job;
    if (!job.refusal.isEmpty()) {
        refuse(job.socket, job.refusal);
        finish(job);
        return true;
    }
    if (job.deadToken) {
        // Its session is gone: only the code and the token are answered.
        decoded.request = std::make_unique<CSendData>();
        decoded.request->Command = job.head.command;
        decoded.request->Token = job.head.token;
    } else if (!decoded.request) {
        const bool outsideSession = ticket.user.isEmpty() && ticket.oneAtATime;
        decoded.request = decode(job, outsideSession ? kOutsideSessionBytes : m_options.maxRequestBytes);
        if (!decoded.request) {
            finish(job);
            return true;
        }
    }
    const int command = decoded.request->Command;
    const bool login = command == REQ_LOGIN || command == REQ_RELOGIN;
    const QString user = login ? UserKey(decoded.request->CtrlName) : QString();
    if (login) {
        // Guesses of this address or of this name wait their time without a worker.
        const auto ready = m_guesses.Begin(ticket.peer, user);
        if (ready > LoginGuessLimit::Clock::now()) {
            ticket.notBefore = ready;
            m_scheduler.Hold(std::move(ticket), std::move(decoded));
            return false;
        }
    }
    const int status = serveDecoded(decoded);
    if (login && status >= 0 && status != REPLY_OK && m_guesses.Failed(ticket.peer, user))
        LogRefusal(QStringLiteral("failed logins from %1: its further logins are slowed").arg(job.peer));
    return true;
}

int LumoServer::serveDecoded(Decoded &decoded)
{
    Job &job = decoded.job;
    bool dropped = false;
    {
        std::lock_guard<std::mutex> locker(m_queueLock);
        dropped = m_dropQueued;
    }
    int status = -1;
    if (dropped) {
        refuse(job.socket, ServerStoppedBeforeText());
    } else if (!clientStillThere(job.socket)) {
        // Its client gave up waiting (cancelled, or its wait ran out): nobody takes the result,
        // and a save the user cancelled must not happen after all.
        LogRefusal(QStringLiteral("client left before its request was started: not run"));
    } else {
        status = serve(job, *decoded.request, decoded.timeLimited);
    }
    finish(job);
    return status;
}

std::unique_ptr<CSendData> LumoServer::decode(Job &job, qint64 maxBytes)
{
    QByteArray archive;
    if (job.header.IsCompressed()) {
        if (job.head.archiveLength > maxBytes) {
            LogRefusal(QStringLiteral("compressed request of no session over %1 bytes: not expanded").arg(maxBytes));
            return nullptr;
        }
        CLzariCodec codec;
        codec.SetMaxExpandedLength(maxBytes);
        if (!codec.Expand(job.body)) {
            LogRefusal(QStringLiteral("damaged compressed request"));
            return nullptr;
        }
        archive = codec.TakeOutput();
    } else {
        archive = std::move(job.body);
    }
    job.body = QByteArray();
    QString archiveError;
    std::unique_ptr<CSendData> request = ObjectAs<CSendData>(ReadArchiveImage(archive, &archiveError));
    if (!request)
        LogRefusal(QStringLiteral("damaged request archive"));
    return request;
}

int LumoServer::serve(Job &job, CSendData &request, bool timeLimited)
{
    QElapsedTimer timer;
    timer.start();
    QString userName;
    const auto cancel = std::make_shared<RequestCancel>();
    const bool limited = timeLimited && m_options.timeLimitSeconds > 0;
    {
        std::lock_guard<std::mutex> locker(m_servingLock);
        m_serving[job.socket] = Serving{cancel, false,
                                        limited ? Clock::now() + std::chrono::seconds(m_options.timeLimitSeconds)
                                                : Clock::time_point::max()};
    }
    if (limited)
        m_clientGone.notify_all(); // the cancel thread waits for the earliest time limit
    QByteArray frame;
    qsizetype sentAtOnce = 0;
    int status = -1;
    {
        // The services stay leased until the reply is packed and what the socket takes of it at
        // once is sent: their sessions are reset then, after the reply is on its way (the engine
        // resets while the client reads), not while it is built. A reply the socket does not take
        // whole holds no services for the rest of its write.
        const ServicePool::Lease services = m_dispatcher.LeaseServices();
        struct ResetWhenPacked {
            WorkerServices &services;
            ~ResetWhenPacked() { RequestDispatcher::AfterReply(services); }
        } resetWhenPacked{*services};
        frame = packedReply(job, request, m_dispatcher.Dispatch(*services, request, job.peer, &userName, cancel.get()),
                            cancel, userName, timer, &status);
        if (!frame.isEmpty())
            sentAtOnce = qMax(0L, SendSome(job.socket, frame.constData(), long(frame.size())));
    }
    if (frame.isEmpty())
        return status;
    if (!writeReply(job.socket, frame, sentAtOnce))
        LogRefusal(QStringLiteral("reply not taken in time"));
    return status;
}

QByteArray LumoServer::packedReply(const Job &job, const CSendData &request, std::unique_ptr<CGetData> reply,
                                   const std::shared_ptr<RequestCancel> &cancel, const QString &userName,
                                   const QElapsedTimer &timer, int *status)
{
    bool clientGone = false;
    {
        std::lock_guard<std::mutex> locker(m_servingLock);
        clientGone = m_serving[job.socket].clientGone;
        m_serving.erase(job.socket);
    }
    if (!reply)
        reply = MakeServerReply(0);
    // The engine's words for a cancelled statement ("canceling statement due to user request")
    // do not tell the user that the server is stopping.
    if (m_cancellingForStop && reply->Status == REPLY_FAILED)
        reply->Message = ServerStoppingText();
    // Nor do they tell that the request ran out of time; a save that waited for another's lock
    // says that the database was busy.
    else if (cancel->CancelledFor() == RequestCancel::Reason::TimeLimit && reply->Status == REPLY_FAILED
             && !adodb::IsDatabaseBusyText(reply->Message)) {
        LogRefusal(QStringLiteral("request ran past the time limit: its statements were cancelled"));
        reply->Message = TimeLimitText(m_options.timeLimitSeconds);
    }
    // A login's line names where it came from, for the administrator who looks for failed ones.
    const bool login = request.Command == REQ_LOGIN || request.Command == REQ_RELOGIN;
    LogRequest(request.Command, userName, login ? job.peer : QString(), reply->Status, timer.elapsed());
    *status = reply->Status;
    if (clientGone) {
        // Nobody takes it: it is neither archived nor compressed.
        LogRefusal(QStringLiteral("client left before the reply: its statement was cancelled"));
        return QByteArray();
    }

    QByteArray body = ObjectToBytes(*reply);
    reply.reset();
    if (body.size() > m_options.maxReplyBytes) {
        LogRefusal(QStringLiteral("reply over the limit"));
        body = ObjectToBytes(*MakeServerReply(0, ReplyOverLimitText(m_options.maxReplyBytes)));
    }
    QByteArray frame = replyFrame(std::move(body), !replyIsCompressedFile(request));
    if (frame.isEmpty())
        LogRefusal(QStringLiteral("reply could not be packed"));
    return frame;
}

void LumoServer::refuse(int socket, const QString &reason)
{
    const QByteArray frame = replyFrame(ObjectToBytes(*MakeServerReply(REPLY_FAILED, reason)), true);
    // One attempt: the client waits for its reply and takes a frame this small at once.
    if (SendSome(socket, frame.constData(), long(frame.size())) == frame.size())
        ::shutdown(socket, SHUT_WR);
}

bool LumoServer::writeReply(int socket, const QByteArray &frame, qsizetype sent)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_options.writeTimeoutMs);
    while (sent < frame.size()) {
        const long done = SendSome(socket, frame.constData() + sent, long(frame.size() - sent));
        if (done > 0) {
            sent += done;
            continue;
        }
        if (done < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !WaitSocketReady(socket, POLLOUT, int(left.count())))
            return false;
    }
    ::shutdown(socket, SHUT_WR);
    return true;
}
