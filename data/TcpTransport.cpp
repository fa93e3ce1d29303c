#include "data/TcpTransport.h"

#include "data/CLzariCodec.h"
#include "data/ObjectArchive.h"
#include "data/ReplyStatus.h"
#include "data/RequestCode.h"
#include "data/SocketIo.h"
#include "platform/InterfaceThread.h"
#include "platform/WorkerThreads.h"
#include "foundation/Session.h"
#include "foundation/StartupText.h"

#include <QElapsedTimer>
#include <QtEndian>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A reply not there after this long has the status text painted while the caller waits on.
constexpr int kPaintAfterMs = 200;

QMutex &serverAddressLock()
{
    static QMutex lock;
    return lock;
}

// The reconnect threads and what ends them early: StopReconnecting, and the end of the process
// (the flag is set before the threads are joined).
struct Reconnecting {
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false; // under lock
    platform::WorkerThreads workers;

    ~Reconnecting() { setStop(true); }
    void setStop(bool value)
    {
        {
            std::lock_guard<std::mutex> locker(lock);
            stop = value;
        }
        wake.notify_all();
    }
    bool stopped()
    {
        std::lock_guard<std::mutex> locker(lock);
        return stop;
    }
    // Sleeps between two attempts; false when the thread is to end.
    bool pauseBeforeNextAttempt()
    {
        std::unique_lock<std::mutex> locker(lock);
        return !wake.wait_for(locker, std::chrono::milliseconds(kReconnectIntervalMs),
                              [this] { return stop; });
    }
};

Reconnecting &reconnecting()
{
    static Reconnecting state;
    return state;
}

void showText(const QString &text)
{
    SendStartupTextEx(0, text);
}

// The reply of an exchange that failed at the step of the code: status 0, the step's text.
std::unique_ptr<CGetData> failedExchange(int code)
{
    auto reply = std::make_unique<CGetData>();
    reply->Status = REPLY_FAILED;
    reply->Message = ExchangeFailureText(code);
    return reply;
}

// A step of sending failed: the socket is closed and the step's text reported.
int sendFailed(int socket, int code, int *failure)
{
    CloseSocket(socket);
    ReportNetStatus(code);
    *failure = code;
    return -1;
}

// A step of receiving failed: the socket is closed and the step's text shown.
std::unique_ptr<CGetData> receiveFailed(int socket, int code, int *failure)
{
    CloseSocket(socket);
    showText(ExchangeFailureText(code));
    *failure = code;
    return nullptr;
}

// The failure of a wait for the socket that did not end ready.
int waitFailure(int socket, SocketWait wait, int timedOut)
{
    switch (wait) {
    case SocketWait::Woken:
        return kExchangeCancelled;
    case SocketWait::TimedOut:
        return timedOut;
    default:
        return ConnectionWasReset(socket) ? kConnectionReset : timedOut;
    }
}

// Waits up to timeoutMs for the reply to begin. A synchronous request that holds the interface
// thread for the wait has the status text painted before it waits on.
SocketWait waitForReply(int socket, int timeoutMs, int wakeFd)
{
    QElapsedTimer waited;
    waited.start();
    const SocketWait first = WaitSocket(socket, POLLIN, qMin(timeoutMs, kPaintAfterMs), wakeFd);
    if (first != SocketWait::TimedOut || timeoutMs <= kPaintAfterMs)
        return first;
    platform::PaintBeforeWaiting();
    return WaitSocket(socket, POLLIN, int(qMax<qint64>(0, timeoutMs - waited.elapsed())), wakeFd);
}

// Whether a failed step left the request short of the server: sending failed once the connection
// was open, before the request's last byte was written. Once it was written whole the server may
// run it, whatever happens to the reply (a reset, a cut, a silence): it is never sent again.
bool neverDelivered(int failure)
{
    return failure == NET_SERVER_TIMEOUT || failure == NET_HEADER_SEND_FAILED || failure == NET_SEND_FAILED;
}

// Requests that change nothing the user keeps: a lost reply of one of them is only a failure.
bool leavesDataAlone(int code)
{
    switch (code) {
    case REQ_LIST_USERS:
    case REQ_GET_CHILD_PANELS:
    case REQ_GET_PANEL:
    case REQ_KEEP_ALIVE:
    case REQ_DOWNLOAD_FILE:
    case REQ_GET_DESIGN_BY_PATH:
    case REQ_LIST_FAILED_SMS:
    case REQ_QUERY_BY_KEYS:
    // A part of an import is only kept for the import's last request, which stores the rows.
    case REQ_IMPORT_PART:
        return true;
    default:
        return false;
    }
}

// The failed reply of a request that went whole, whose reply did not arrive (lost, or the user
// ended the wait for it): a request that may change data is marked, so that the user is told its
// outcome is unknown. A reply refused for its size after the server ran it says so itself.
std::unique_ptr<CGetData> lostReply(const CSendData &request, int failure)
{
    std::unique_ptr<CGetData> reply = failedExchange(failure);
    reply->OutcomeUnknown = failure != kReplyOverLimit && !leavesDataAlone(request.Command);
    return reply;
}

// Whether the wait's wake descriptor has been made readable (the wait was ended).
bool waitEnded(int wakeFd)
{
    if (wakeFd < 0)
        return false;
    pollfd woken{wakeFd, POLLIN, 0};
    return ::poll(&woken, 1, 0) > 0 && (woken.revents & POLLIN);
}

// Sends the packed request on a new connection: the connected socket, or -1 with *failure.
int sendPacked(const PacketHeader &header, const QByteArray &body, int *failure, int wakeFd)
{
    const int socket = ConnectToServer(wakeFd);
    // The wait for the connection was ended (the user's 取消): nothing was sent, and the server
    // was not found unreachable, so the connection is not marked lost and nothing reconnects.
    if (socket < 0 && waitEnded(wakeFd)) {
        showText(ExchangeFailureText(kExchangeCancelled));
        *failure = kExchangeCancelled;
        return -1;
    }
    if (socket < 0)
        return sendFailed(-1, NET_CONNECTION_LOST, failure);
    // A server that stops answering mid-transfer must not hold the caller for ever.
    SetSocketTimeouts(socket, kNetWaitMs);
    ReportNetStatus(NET_WAITING_UPLOAD);
    if (!WaitWritable(socket, wakeFd))
        return sendFailed(socket, NET_SERVER_TIMEOUT, failure);
    const QByteArray headerBytes = header.ToBytes();
    if (SendSome(socket, headerBytes.constData(), kPacketHeaderSize) != kPacketHeaderSize)
        return sendFailed(socket, NET_HEADER_SEND_FAILED, failure);
    ReportNetStatus(NET_SENDING);
    if (SendBody(socket, body.constData(), int(body.size()), wakeFd) < body.size())
        return sendFailed(socket, NET_SEND_FAILED, failure);
    return socket;
}

sockaddr_in serverEndpoint(const QString &address, bool *ok)
{
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_port = htons(quint16(g_nPort & 0xFFFF));
    *ok = ::inet_pton(AF_INET, address.toLatin1().constData(), &endpoint.sin_addr) == 1;
    return endpoint;
}

// The host's first IPv4 address in dotted form; empty when it cannot be resolved.
QString resolveHostAddress(const QString &host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
        return QString();
    char text[INET_ADDRSTRLEN] = {};
    const auto *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
    ::freeaddrinfo(found);
    return QString::fromLatin1(text);
}

void startReconnectThread()
{
    reconnecting().workers.Start(ReconnectThread);
}

// RequestRoundTrip: the request is sent a second time only when the first never went whole.
std::unique_ptr<CGetData> exchange(CSendData &request, int replyWaitMs, const RequestAbort &ending, int *failure)
{
    AttachUploadFile(request);
    PacketHeader header;
    const QByteArray body = PackRequest(request, &header);
    if (body.isEmpty()) {
        ReportNetStatus(NET_SEND_FAILED);
        *failure = NET_SEND_FAILED;
        return failedExchange(NET_SEND_FAILED);
    }
    constexpr int kDeliveries = 2;
    for (int delivery = 1; delivery <= kDeliveries; ++delivery) {
        const int socket = sendPacked(header, body, failure, ending.WakeFd());
        if (socket >= 0) {
            ReportNetStatus(NET_SEND_OK);
            std::unique_ptr<CGetData> reply = ReceiveReply(socket, replyWaitMs, failure, ending.WakeFd());
            if (reply) {
                *failure = NET_OK;
                if (!SaveDownloadedFile(reply.get(), request)) {
                    reply->Status = REPLY_FAILED;
                    reply->Message = QStringLiteral("无法保存下载的文件%1").arg(reply->FileName);
                }
                ReportNetStatus(NET_OK);
                return reply;
            }
            // The server was reached, so the connection stays usable; the failure's text stands.
            g_nConnectionState = CONN_OK;
            if (ending.IsAborted())
                *failure = kExchangeCancelled;
            return lostReply(request, *failure);
        }
        if (ending.IsAborted())
            *failure = kExchangeCancelled;
        // No connection opened (again): nothing of the request reached the server.
        if (*failure == NET_CONNECTION_LOST)
            return nullptr;
        if (!neverDelivered(*failure))
            break;
    }
    return failedExchange(*failure);
}

} // namespace

QString NetStatusText(int code)
{
    static const char16_t *const texts[] = {
        u"与服务器通信中断", u"正在等待上传数据", u"服务器响应超时", u"发送报头失败",
        u"正在发送数据",     u"发送数据失败",     u"发送数据成功",   u"正在等待返回数据",
        u"等待返回数据超时", u"接收数据头失败",   u"数据长度为0,无数据可接收",
        u"接收数据失败",     u"数据通信正常",     u"正在准备数据",   u"正在压缩数据",
        u"正在发送报头",     u"接收报头成功",     u"正在请求断点续传", u"断点续传失败",
        u"准备接收报头",     u"接收数据成功",
    };
    if (code < 0 || code >= int(std::size(texts)))
        return QString();
    return QString::fromUtf16(texts[code]);
}

QString ExchangeFailureText(int code)
{
    switch (code) {
    case kReplyOverLimit:
        return ReplyOverLimitText(g_nMaxReplyLength);
    case kExchangeCancelled:
        return QStringLiteral("已取消等待");
    case kConnectionReset:
        return QStringLiteral("服务器断开了连接");
    default:
        return NetStatusText(code);
    }
}

bool IsCompressedFileType(const QString &extension)
{
    static const QStringList types = {
        QStringLiteral("rar"),  QStringLiteral("zip"),  QStringLiteral("7z"),   QStringLiteral("ace"),
        QStringLiteral("arj"),  QStringLiteral("bz2"),  QStringLiteral("cab"),  QStringLiteral("gz"),
        QStringLiteral("iso"),  QStringLiteral("jar"),  QStringLiteral("lz"),   QStringLiteral("lzh"),
        QStringLiteral("tar"),  QStringLiteral("uue"),  QStringLiteral("xz"),   QStringLiteral("z"),
        QStringLiteral("zipx"), QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("jpeg200"),
        QStringLiteral("png"),  QStringLiteral("webp"),
    };
    return types.contains(extension);
}

QString ServerAddress()
{
    QMutexLocker locker(&serverAddressLock());
    return g_strServerAddress;
}

void SetServerAddress(const QString &address)
{
    QMutexLocker locker(&serverAddressLock());
    g_strServerAddress = address;
}

std::unique_ptr<CGetData> RequestRoundTrip(CSendData &request, int replyWaitMs, const RequestAbort *abort,
                                           int *failure)
{
    // Without an abort of its own the exchange still ends with the program.
    RequestAbort ownAbort;
    const RequestAbort &ending = abort ? *abort : ownAbort;
    int failed = NET_OK;
    std::unique_ptr<CGetData> reply = exchange(request, replyWaitMs, ending, &failed);
    if (failure)
        *failure = failed;
    return reply;
}

void AttachUploadFile(CSendData &request)
{
    if (request.Command != REQ_UPLOAD_FILE)
        return;
    QFile file(request.CtrlName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString name = QFileInfo(request.CtrlName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = (dot < 0 ? name : name.mid(dot + 1)).toLower();
    request.Compress = IsCompressedFileType(extension) ? 0 : 1;
    request.Blob = file.readAll();
}

int ConnectCurrentServer(int *socket, int wakeFd)
{
    const QString address = ServerAddress();
    if (address.isEmpty())
        return 0;
    bool ok = false;
    const sockaddr_in endpoint = serverEndpoint(address, &ok);
    if (!ok)
        return 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (!ConnectWithin(fd, &endpoint, sizeof endpoint, kNetWaitMs, wakeFd)) {
        CloseSocket(fd);
        return 0;
    }
    // Closing resets the connection instead of lingering in TIME_WAIT.
    const linger noLinger{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    *socket = fd;
    return 1;
}

int ConnectToAddress(int *socket, const QString &host, int wakeFd)
{
    const QString address = resolveHostAddress(host);
    SetServerAddress(address);
    bool ok = false;
    const sockaddr_in endpoint = serverEndpoint(address, &ok);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 3;
    if (!ok || !ConnectWithin(fd, &endpoint, sizeof endpoint, kNetWaitMs, wakeFd)) {
        CloseSocket(fd);
        return 4;
    }
    *socket = fd;
    return 1;
}

int ConnectToServer(int wakeFd)
{
    int socket = -1;
    if (ConnectCurrentServer(&socket, wakeFd))
        return socket;
    const QString server = g_strServer;
    const QString second = g_strSecondServer;
    if (!server.isEmpty()) {
        if (ConnectToAddress(&socket, server, wakeFd) == 1)
            return socket;
        if (!second.isEmpty() && ConnectToAddress(&socket, second, wakeFd) == 1)
            return socket;
    } else if (!second.isEmpty() && ConnectToAddress(&socket, second, wakeFd) == 1) {
        return socket;
    }
    return -1;
}

QByteArray PackRequest(const CSendData &request, PacketHeader *header)
{
    showText(NetStatusText(NET_PREPARING));
    QByteArray body = ObjectToBytes(request);
    if (body.isEmpty())
        return QByteArray();
    if (body.size() > kCompressThreshold && request.Compress == 1) {
        body = CLzariCodec::CompressBytes(body);
        if (body.isEmpty())
            return QByteArray();
        *header = PacketHeader{int(body.size()), 1};
    } else {
        *header = PacketHeader{int(body.size()), 0};
    }
    return body;
}

int SendRequestPacket(CSendData &request, int *failure, int wakeFd)
{
    PacketHeader header;
    const QByteArray body = PackRequest(request, &header);
    if (body.isEmpty())
        return sendFailed(-1, NET_SEND_FAILED, failure);
    return sendPacked(header, body, failure, wakeFd);
}

int SendBody(int socket, const char *bytes, int count, int wakeFd)
{
    SendStartupTextEx(100, QStringLiteral("正在上传数据"));
    int sent = 0;
    while (sent < count) {
        if (!WaitSocketReady(socket, POLLOUT, kNetWaitMs, wakeFd))
            return 0;
        const int block = qMin(kNetBlockSize, count - sent);
        const long done = SendSome(socket, bytes + sent, block);
        if (done <= 0)
            return 0;
        sent += int(done);
        const int position = int(qint64(sent) * 100 / count);
        PostProgressText(position, QString::asprintf("已上传%d%%", position));
    }
    return sent;
}

std::unique_ptr<CGetData> ReceiveReply(int socket, int replyWaitMs, int *failure, int wakeFd)
{
    showText(NetStatusText(NET_WAITING_REPLY));
    const SocketWait wait = waitForReply(socket, replyWaitMs, wakeFd);
    if (wait != SocketWait::Ready)
        return receiveFailed(socket, waitFailure(socket, wait, NET_REPLY_TIMEOUT), failure);
    char headerBytes[kPacketHeaderSize];
    PacketHeader header;
    const long headerReceived = ReceiveSome(socket, headerBytes, kPacketHeaderSize);
    if (headerReceived < 0 && ConnectionWasReset(socket))
        return receiveFailed(socket, kConnectionReset, failure);
    if (headerReceived != kPacketHeaderSize
        || !PacketHeader::FromBytes(QByteArrayView(headerBytes, kPacketHeaderSize), &header))
        return receiveFailed(socket, NET_HEADER_RECEIVE_FAILED, failure);
    if (header.Length < 1 || !header.HasValidCompressFlag())
        return receiveFailed(socket, NET_NO_DATA, failure);
    // A reply over the limit is refused before anything is allocated for it: by the frame's
    // length, and for a compressed body by the expanded length that its first bytes announce.
    if (header.Length > g_nMaxReplyLength)
        return receiveFailed(socket, kReplyOverLimit, failure);
    SendStartupTextEx(header.Length, QStringLiteral("正在下载数据"));
    QByteArray body(qsizetype(header.Length) + 1, '\0');
    constexpr int kExpandedLengthSize = 4;
    int received = 0;
    if (header.IsCompressed() && header.Length >= kExpandedLengthSize) {
        if (ReceiveBody(kExpandedLengthSize, socket, body.data(), wakeFd) < kExpandedLengthSize)
            return receiveFailed(socket, NET_RECEIVE_FAILED, failure);
        const quint32 expanded = qFromLittleEndian<quint32>(body.constData());
        if (expanded > quint32(g_nMaxReplyLength))
            return receiveFailed(socket, kReplyOverLimit, failure);
        received = kExpandedLengthSize;
    }
    if (received + ReceiveBody(header.Length - received, socket, body.data() + received, wakeFd) < header.Length)
        return receiveFailed(socket, NET_RECEIVE_FAILED, failure);
    body.truncate(header.Length);
    std::unique_ptr<CGetData> reply;
    if (header.IsCompressed()) {
        QByteArray expanded;
        if (CLzariCodec::ExpandBytes(body, &expanded))
            reply = ObjectAs<CGetData>(BytesToObject(expanded));
    } else {
        reply = ObjectAs<CGetData>(BytesToObject(body));
    }
    if (!reply)
        return receiveFailed(socket, NET_RECEIVE_FAILED, failure);
    showText(NetStatusText(NET_OK));
    g_nConnectionState = CONN_OK;
    CloseSocket(socket);
    return reply;
}

int ReceiveBody(int count, int socket, char *buffer, int wakeFd)
{
    int received = 0;
    while (received < count) {
        if (!WaitSocketReady(socket, POLLIN, kNetWaitMs, wakeFd))
            return 0;
        const long done = ReceiveSome(socket, buffer + received, qMin(kNetBlockSize, count - received));
        if (done <= 0)
            return 0;
        received += int(done);
        PostProgressText(received, QString());
    }
    return received;
}

bool WaitWritable(int socket, int wakeFd)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(kWritablePauseMs));
    return WaitSocketReady(socket, POLLOUT, kNetWaitMs, wakeFd);
}

bool WaitReadable(int socket, int timeoutMs, int wakeFd)
{
    return WaitSocketReady(socket, POLLIN, timeoutMs, wakeFd);
}

bool SaveDownloadedFile(const CGetData *reply, const CSendData &request)
{
    if (!reply || request.Command != REQ_DOWNLOAD_FILE || reply->Buffers.empty()
        || !reply->Buffers.front() || reply->Buffers.front()->Length() <= 0)
        return true;
    // Written only to the file this client asked for (the reply's FileName echoes it; a peer
    // naming another path writes nothing), beside the target and renamed over it only when
    // whole: a full disk or a folder that cannot be written fails the download instead of
    // leaving a cut file.
    if (request.KeyValue.isEmpty() || reply->FileName != request.KeyValue)
        return false;
    QSaveFile file(request.KeyValue);
    return file.open(QIODevice::WriteOnly) && file.write(reply->Buffers.front()->Data)
               == reply->Buffers.front()->Data.size()
        && file.commit();
}

void ReportNetStatus(int code)
{
    if (code < 0 || code > NET_RECEIVE_OK)
        return;
    showText(NetStatusText(code));
    if (code == NET_CONNECTION_LOST) {
        g_nConnectionState = CONN_LOST;
        startReconnectThread();
    } else if (code == NET_OK) {
        g_nConnectionState = CONN_OK;
    }
}

void ReconnectThread()
{
    if (!GetStoredLogin().IsComplete())
        return;
    int socket = -1;
    for (;;) {
        if (reconnecting().stopped())
            return;
        showText(QStringLiteral("正在连接服务器"));
        socket = ConnectToServer();
        if (socket >= 0)
            break;
        showText(QStringLiteral("连接服务器失败"));
        if (!reconnecting().pauseBeforeNextAttempt())
            return;
    }
    g_nConnectionState = CONN_OK;
    CloseSocket(socket);
    showText(QStringLiteral("数据连接正常"));
}

void StopReconnecting()
{
    reconnecting().setStop(true);
    reconnecting().workers.Join();
    reconnecting().setStop(false);
}

int RunningReconnectThreads()
{
    return reconnecting().workers.Running();
}
