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
      m_share(m_dispatcher.SessionShare(), options.sessionQueue)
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
        {
            std::lock_guard<std::mutex> locker(m_queueLock);
            m_readerFinished = true;
        }
        m_queueReady.notify_all();
    }
    StopResult result = StopResult::Clean;
    if (!waitForWorkers(wait)) {
        result = StopResult::Cancelled;
        {
            std::lock_guard<std::mutex> locker(m_queueLock);
            m_dropQueued = true;
        }
        m_queueReady.notify_all();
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
                Job job{connection.socket, connection.header, std::move(connection.bytes), connection.reserved,
                        std::move(connection.peer),
                        connection.overLimit ? RequestOverLimitText(m_options.maxRequestBytes) : QString()};
                {
                    std::lock_guard<std::mutex> locker(m_queueLock);
                    m_queue.push_back(std::move(job));
                }
                m_queueReady.notify_one();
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
        if (!makeRoomFor(address)) {
            LogRefusal(QStringLiteral("too many connections"));
            CloseSocket(fd);
            continue;
        }
        ++m_openConnections;
        Connection connection;
        connection.socket = fd;
        connection.peer = address;
        const auto now = Clock::now();
        connection.deadline = now + std::chrono::milliseconds(m_options.readTimeoutMs);
        connection.headerDeadline = now + std::chrono::milliseconds(m_options.connectWaitMs);
        m_reading.push_back(std::move(connection));
    }
}

bool LumoServer::makeRoomFor(const QString &peer)
{
    const auto oldestWithoutHeader = [this](const QString *of) -> Connection * {
        // m_reading is in the order the connections came.
        for (Connection &connection : m_reading)
            if (connection.socket >= 0 && !connection.haveHeader && (!of || connection.peer == *of))
                return &connection;
        return nullptr;
    };
    const auto peerReading = std::count_if(m_reading.cbegin(), m_reading.cend(), [&](const Connection &connection) {
        return connection.socket >= 0 && connection.peer == peer;
    });
    if (peerReading >= m_options.maxUnreadPerPeer) {
        Connection *oldest = oldestWithoutHeader(&peer);
        if (!oldest)
            return false;
        drop(*oldest, QStringLiteral("connection closed: its address has %1 connections without a request")
                          .arg(m_options.maxUnreadPerPeer));
    }
    if (m_openConnections >= m_options.maxConnections) {
        Connection *oldest = oldestWithoutHeader(nullptr);
        if (!oldest)
            return false;
        drop(*oldest, QStringLiteral("connection closed: the server has %1 connections").arg(m_options.maxConnections));
    }
    return true;
}

bool LumoServer::readFrom(Connection &connection, bool *complete)
{
    for (;;) {
        if (connection.overLimitLeft > 0) {
            // Read to its end and dropped: a peer closed with unread bytes resets the connection,
            // and the client would lose the refusal that follows.
            m_overLimitScratch.resize(kReadChunk);
            const long received = ReceiveSome(connection.socket, m_overLimitScratch.data(),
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
        const qsizetype chunk = qMin<qsizetype>(wanted, kReadChunk);
        const qsizetype before = connection.bytes.size();
        connection.bytes.resize(before + chunk);
        const long received = ReceiveSome(connection.socket, connection.bytes.data() + before, long(chunk));
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            connection.bytes.resize(before);
            return true;
        }
        if (received <= 0) {
            connection.bytes.resize(before);
            // A client that only tries whether the server is there (the reconnect of a client
            // that lost it) sends nothing: no request was refused.
            if (!connection.haveHeader && connection.bytes.isEmpty()) {
                finish(connection.socket, connection.reserved);
                connection.socket = -1;
                return false;
            }
            drop(connection, QStringLiteral("connection closed before the request was complete"));
            return false;
        }
        connection.bytes.resize(before + received);
        if (!connection.haveHeader && connection.bytes.size() == kPacketHeaderSize) {
            PacketHeader::FromBytes(connection.bytes, &connection.header);
            const PacketHeader &header = connection.header;
            if (header.Length < 1 || !header.HasValidCompressFlag()) {
                drop(connection, QStringLiteral("malformed header (%1, %2)").arg(header.Length).arg(header.Compressed));
                return false;
            }
            connection.haveHeader = true;
            connection.bytes.clear();
            connection.bytes.squeeze();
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
            if (m_bufferedBytes.fetch_add(header.Length) + header.Length > m_options.maxBufferedBytes) {
                m_bufferedBytes -= header.Length;
                drop(connection, QStringLiteral("too many request bytes held"));
                return false;
            }
            connection.reserved = header.Length;
        }
    }
    *complete = connection.overLimit ? connection.overLimitLeft == 0
                                     : connection.haveHeader && connection.bytes.size() == connection.header.Length;
    return true;
}

void LumoServer::drop(Connection &connection, const QString &reason)
{
    LogRefusal(reason);
    finish(connection.socket, connection.reserved);
    connection.socket = -1;
    connection.reserved = 0;
}

void LumoServer::finish(int socket, qint64 reserved)
{
    CloseSocket(socket);
    m_bufferedBytes -= reserved;
    --m_openConnections;
}

void LumoServer::workerLoop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> locker(m_queueLock);
            m_queueReady.wait(locker, [this] { return m_readerFinished || !m_queue.empty(); });
            if (m_queue.empty() || m_dropQueued) {
                // Stopping: every request read has been answered, or the time for them is over.
                for (Job &left : m_queue) {
                    refuse(left.socket, ServerStoppedBeforeText());
                    finish(left.socket, left.reserved);
                }
                m_queue.clear();
                ++m_workersEnded;
                m_workerEnded.notify_all();
                return;
            }
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        take(std::move(job));
    }
}

void LumoServer::take(Job job)
{
    if (!job.refusal.isEmpty()) {
        refuse(job.socket, job.refusal);
        finish(job.socket, job.reserved);
        return;
    }
    Decoded decoded{std::move(job), nullptr};
    decoded.request = decode(decoded.job);
    if (!decoded.request) {
        finish(decoded.job.socket, decoded.job.reserved);
        return;
    }
    const int token = decoded.request->Token;
    const int command = decoded.request->Command;
    const std::optional<ServerSession> session =
        NeedsSessionToken(command) ? m_dispatcher.Sessions().Touch(token, decoded.job.peer) : std::nullopt;
    const bool live = !NeedsSessionToken(command) || session;
    // A peer that sends unknown tokens (a guesser) gets only a few of them answered a second;
    // the rest go unanswered.
    if (!live) {
        const WrongTokenLimit::Verdict verdict = m_wrongTokens.Note(decoded.job.peer);
        if (verdict != WrongTokenLimit::Verdict::Answer) {
            if (verdict == WrongTokenLimit::Verdict::FirstCut)
                LogRefusal(QStringLiteral("too many unknown session tokens from %1: cut off").arg(decoded.job.peer));
            finish(decoded.job.socket, decoded.job.reserved);
            return;
        }
    }
    // A request without a live session is refused at once (status 2): the client logs in again
    // and sends it once more, which then takes its turn.
    if (!CountsAgainstShare(command) || !session) {
        serveDecoded(decoded);
        return;
    }
    // Designers run what they must (maintenance, long reports) without the time limit.
    decoded.timeLimited = session->Context.MayDesign == 0;
    // Every login of one user shares one turn.
    const QString user = UserKey(session->Context.UserName);
    switch (m_share.Enter(user, decoded)) {
    case SessionShare<Decoded>::Admission::Waiting:
        return; // the worker that ends one of the user's requests serves it
    case SessionShare<Decoded>::Admission::Refused:
        LogRefusal(QStringLiteral("the user's queue is full"));
        refuse(decoded.job.socket, SessionShareText(m_share.Share(), m_share.QueueBound()));
        finish(decoded.job.socket, decoded.job.reserved);
        return;
    case SessionShare<Decoded>::Admission::Run:
        break;
    }
    serveDecoded(decoded);
    // The user's requests that waited for this one, in the order they came.
    while (std::optional<Decoded> next = m_share.Leave(user))
        serveDecoded(*next);
}

void LumoServer::serveDecoded(Decoded &decoded)
{
    Job &job = decoded.job;
    bool dropped = false;
    {
        std::lock_guard<std::mutex> locker(m_queueLock);
        dropped = m_dropQueued;
    }
    if (dropped) {
        refuse(job.socket, ServerStoppedBeforeText());
    } else if (!clientStillThere(job.socket)) {
        // Its client gave up waiting (cancelled, or its wait ran out): nobody takes the result,
        // and a save the user cancelled must not happen after all.
        LogRefusal(QStringLiteral("client left before its request was started: not run"));
    } else {
        serve(job, *decoded.request, decoded.timeLimited);
    }
    finish(job.socket, job.reserved);
}

std::unique_ptr<CSendData> LumoServer::decode(Job &job)
{
    QByteArray archive;
    if (job.header.IsCompressed()) {
        // A compressed request over the limit is refused by the length it announces, before it is
        // expanded (as a frame over it is).
        constexpr int kExpandedLengthSize = 4;
        const qint64 expanded = job.body.size() >= kExpandedLengthSize
            ? qint64(qFromLittleEndian<quint32>(job.body.constData()))
            : 0;
        if (expanded > m_options.maxRequestBytes && refusedWithTheLimit(expanded, m_options.maxRequestBytes)) {
            LogRefusal(QStringLiteral("expanded request over the limit"));
            refuse(job.socket, RequestOverLimitText(m_options.maxRequestBytes));
            return nullptr;
        }
        CLzariCodec codec;
        codec.SetMaxExpandedLength(m_options.maxRequestBytes);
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

void LumoServer::serve(Job &job, CSendData &request, bool timeLimited)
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
                            cancel, userName, timer);
        if (!frame.isEmpty())
            sentAtOnce = qMax(0L, SendSome(job.socket, frame.constData(), long(frame.size())));
    }
    if (frame.isEmpty()) {
        LogRefusal(QStringLiteral("reply could not be packed"));
        return;
    }
    if (!writeReply(job.socket, frame, sentAtOnce))
        LogRefusal(QStringLiteral("reply not taken in time"));
}

QByteArray LumoServer::packedReply(const Job &job, const CSendData &request, std::unique_ptr<CGetData> reply,
                                   const std::shared_ptr<RequestCancel> &cancel, const QString &userName,
                                   const QElapsedTimer &timer)
{
    bool clientGone = false;
    {
        std::lock_guard<std::mutex> locker(m_servingLock);
        clientGone = m_serving[job.socket].clientGone;
        m_serving.erase(job.socket);
    }
    if (clientGone)
        LogRefusal(QStringLiteral("client left before the reply: its statement was cancelled"));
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

    QByteArray body = ObjectToBytes(*reply);
    reply.reset();
    if (body.size() > m_options.maxReplyBytes) {
        LogRefusal(QStringLiteral("reply over the limit"));
        body = ObjectToBytes(*MakeServerReply(0, ReplyOverLimitText(m_options.maxReplyBytes)));
    }
    return replyFrame(std::move(body), !replyIsCompressedFile(request));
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
