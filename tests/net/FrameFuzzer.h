#pragma once
// A seeded mutation fuzzer of request frames for a running lumo-server: every request code with
// extreme numbers in the integer fields and long, empty or odd texts, sent plain or LZARI-packed,
// with honest or lying lengths and flags, and sometimes with bytes of the archive overwritten.
// Frame i depends only on the seed and i, so one frame of a failed run is made again from the
// two numbers that the report prints. Used by the ctest suite and the longer bench run.
#include "admin/digest/CMd5Digest.h"
#include "data/CGetData.h"
#include "data/CLzariCodec.h"
#include "data/CSendData.h"
#include "data/ObjectArchive.h"
#include "data/PacketHeader.h"
#include "data/ReplyStatus.h"
#include "data/RequestCode.h"
#include "data/SocketIo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator64>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace fuzz {

// A memory figure of the process's /proc status ("VmRSS", "VmHWM") in kB; -1 when it cannot be read.
inline long StatusKilobytes(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLong();
    return -1;
}

// Resident memory of the process in kB; -1 when it cannot be read.
inline long ResidentKilobytes(qint64 pid)
{
    return StatusKilobytes(pid, "VmRSS");
}

// The most resident memory the process had since it started or since ResetPeakResident, in kB.
inline long PeakResidentKilobytes(qint64 pid)
{
    return StatusKilobytes(pid, "VmHWM");
}

// Starts the process's peak of resident memory anew from what it has now; false when the system
// does not allow it.
inline bool ResetPeakResident(qint64 pid)
{
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1 && clear.flush();
}

// Ends the modem services that the frames' text messages started for the server's home (they
// serve until stopped); found by their command line, ended by their process ids.
inline void StopModemServices(const QString &home)
{
    const QByteArray homeArgument = QDir(home).absolutePath().toUtf8();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!isPid || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        if (!arguments.isEmpty() && arguments.first().endsWith("/lumo-sms") && arguments.contains(homeArgument))
            ::kill(pid_t(pid), SIGKILL);
    }
}

struct Exchange {
    QByteArray reply; // the bytes the server sent
    bool closed = false; // the server closed the connection
    bool connected = false;
    qint64 elapsedMs = 0;
};

// Sends the bytes on a new loopback connection, ends the sending side (unless endSending is
// false: the server takes a client that ends its sending side for one that left, and cancels
// its statement) and reads until the server closes or timeoutMs passes. from: the loopback
// address the connection comes from (127.0.0.1 unless given, as a number in host order).
inline Exchange ExchangeBytes(quint16 port, const QByteArray &bytes, int timeoutMs, bool endSending = true,
                              quint32 from = INADDR_LOOPBACK)
{
    Exchange result;
    QElapsedTimer timer;
    timer.start();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(from);
    if (fd >= 0 && from != INADDR_LOOPBACK && ::bind(fd, reinterpret_cast<sockaddr *>(&source), sizeof source) != 0) {
        CloseSocket(fd);
        return result;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        CloseSocket(fd);
        return result;
    }
    result.connected = true;
    qsizetype sent = 0;
    while (sent < bytes.size() && timer.elapsed() < timeoutMs) {
        const long done = SendSome(fd, bytes.constData() + sent, long(bytes.size() - sent));
        if (done > 0)
            sent += done;
        else if (done < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            break; // closed by the server before the whole frame went
        else
            WaitSocketReady(fd, POLLOUT, 50);
    }
    if (endSending)
        ::shutdown(fd, SHUT_WR);
    while (timer.elapsed() < timeoutMs) {
        if (!WaitSocketReady(fd, POLLIN, int(timeoutMs - timer.elapsed()))) {
            // A reset (the server closed with bytes of the frame unread) counts as closed.
            pollfd state{fd, POLLIN, 0};
            result.closed = ::poll(&state, 1, 0) > 0 && (state.revents & (POLLERR | POLLHUP));
            break;
        }
        char buffer[65536];
        const long received = ReceiveSome(fd, buffer, sizeof buffer);
        if (received <= 0) {
            result.closed = true;
            break;
        }
        result.reply.append(buffer, received);
    }
    CloseSocket(fd);
    result.elapsedMs = timer.elapsed();
    return result;
}

// The reply record of a whole reply frame; null when the bytes are none.
inline std::unique_ptr<CGetData> ReplyOf(const QByteArray &bytes)
{
    PacketHeader header;
    if (!PacketHeader::FromBytes(bytes, &header) || bytes.size() != kPacketHeaderSize + header.Length)
        return nullptr;
    QByteArray body = bytes.mid(kPacketHeaderSize);
    if (header.IsCompressed() && !CLzariCodec::ExpandBytes(QByteArray(body), &body))
        return nullptr;
    return ObjectAs<CGetData>(ReadArchiveImage(body));
}

inline QByteArray RequestFrame(const CSendData &request)
{
    const QByteArray body = ObjectToBytes(request);
    return PacketHeader{int(body.size()), 0}.ToBytes() + body;
}

// Logs the administrator in with the default password; the session token, or -1.
inline int AdminToken(quint16 port)
{
    CSendData login;
    login.Command = REQ_LOGIN;
    login.CtrlName = QStringLiteral("管理员");
    login.KeyValue = CMd5Digest().HexDigest(QStringLiteral("619"));
    const std::unique_ptr<CGetData> reply
        = ReplyOf(ExchangeBytes(port, RequestFrame(login), 30000, false).reply);
    return reply && reply->Status == REPLY_OK ? reply->Token : -1;
}

struct Frame {
    QByteArray bytes;
    QString summary; // what was chosen, for the report of a failure
    bool liveToken = false; // carries the live session token
};

class FrameMaker {
public:
    explicit FrameMaker(quint64 seed) : m_seed(seed) {}

    // Frame number index; token: a live session token that most frames carry.
    Frame Make(qint64 index, int token) const
    {
        QRandomGenerator64 random(m_seed ^ (quint64(index) * 0x9E3779B97F4A7C15ull));
        const auto chance = [&random](int percent) { return int(random.bounded(100)) < percent; };
        Frame frame;
        CSendData request;
        static const int codes[] = {
            REQ_RELOGIN, REQ_LIST_USERS, REQ_LOGIN, REQ_QUERY, REQ_ADD_RECORD, REQ_UPDATE_RECORD,
            REQ_DELETE_RECORD, REQ_BUILD_REPORT, REQ_GET_CHILD_PANELS, REQ_GET_PANEL, REQ_LOGOUT,
            REQ_IMPORT_ROWS, REQ_MULTI_QUERY, REQ_SEND_SMS, REQ_SEND_SMS_LIST, REQ_UPLOAD_FILE,
            REQ_DOWNLOAD_FILE, REQ_SAVE_LIST, REQ_WORD_DATA, REQ_KEEP_ALIVE, REQ_DELETE_GROUP,
            REQ_ADD_USER, REQ_RENAME_USER, REQ_DELETE_USER, REQ_SET_GROUP_OPTIONS, REQ_MOVE_USERS,
            REQ_RESET_RIGHTS, REQ_ADD_GROUP, REQ_RENAME_GROUP, REQ_SAVE_GROUP_RIGHTS, REQ_SET_PASSWORD,
            REQ_EDIT_AUTO, REQ_EDIT_MODEL_NODE, REQ_EDIT_MSG, REQ_EDIT_NAVIGATE, REQ_EDIT_SQLCAL,
            REQ_EDIT_TRIGGER, REQ_DELETE_CONTROL_RULES, REQ_SET_NODE_OBJECT, REQ_CLEAR_DATABASE,
            REQ_GET_DESIGN_BY_PATH, REQ_LIST_FAILED_SMS, REQ_DELETE_FAILED_SMS, REQ_RESEND_FAILED_SMS,
            REQ_CLEAR_SMS_OUTBOX, REQ_QUERY_BY_KEYS, REQ_CASCADE_DELETE, REQ_SET_REPORT_HEIGHT,
            REQ_EXECUTE_SQL, REQ_EXECUTE_COUNT, REQ_IMPORT_PART, REQ_IMPORT_STAGED, 9, 88, 1000,
            std::numeric_limits<int>::min(),
            std::numeric_limits<int>::max()};
        const auto number = [&]() -> int {
            static const int extremes[] = {0, 1, -1, 2, -5, -7, 10, 1 << 10, 1 << 22, 1 << 30,
                                           std::numeric_limits<int>::max(),
                                           std::numeric_limits<int>::max() - 1,
                                           std::numeric_limits<int>::min(), 65536, 255};
            return chance(80) ? extremes[random.bounded(int(std::size(extremes)))] : int(random.generate());
        };
        const auto text = [&]() -> QString {
            static const char *const samples[] = {
                "", "select UserName from UserList", "select * from UserList where 1=0",
                "select UserName from UserList order by UserName limit PageSize() offset (PageIndex()-1)*PageSize()",
                "select count(*) as Count from UserList", "update UserList set UserName=UserName where 1=0",
                "<CONTENTS><ITEM LIST='UserList' ID='0' CTRLNAME='g'/></CONTENTS>", "<DATA><ROW/></DATA>",
                "<", "UserList", "UserName", "Name desc", "UserName=''", "../../etc/passwd", "a/../../b",
                "?name", "OrderFilter(UserName) Filter() AndFilter()", "fuzz-user", "部门", "1;2;3", "0",
                "-2147483648", "9999999999999999999", "select PageIndex(), PageSize() from UserList"};
            const int pick = int(random.bounded(100));
            if (pick < 75)
                return QString::fromUtf8(samples[random.bounded(int(std::size(samples)))]);
            if (pick < 85) // long
                return QString(int(random.bounded(1, 60000)), QChar(u'x' + int(random.bounded(3))));
            QString noise; // odd characters, also lone surrogates and NULs
            const int length = int(random.bounded(1, 200));
            for (int i = 0; i < length; ++i)
                noise.append(QChar(char16_t(random.bounded(0x10000))));
            return noise;
        };
        request.Command = chance(95) ? codes[random.bounded(int(std::size(codes)))] : int(random.generate());
        frame.liveToken = chance(75);
        request.Token = frame.liveToken ? token : number();
        request.Route = chance(80) ? 0 : number();
        request.Param = chance(50) ? -1 : number();
        request.Reserved1 = chance(80) ? -1 : number();
        request.PageSize = number();
        request.PageIndex = number();
        request.BinaryAsBuffers = chance(70) ? 0 : number();
        request.StampGroupLevel = chance(70) ? 0 : number();
        request.RunTriggers = chance(70) ? 0 : number();
        request.RunSqlCal = chance(70) ? 0 : number();
        request.Compress = chance(70) ? 1 : number();
        for (QString *field : {&request.CtrlName, &request.Sql, &request.TableName, &request.KeyField,
                               &request.KeyValue, &request.Text5, &request.Text6, &request.Text7,
                               &request.AutoField, &request.AutoRule, &request.SortOrder, &request.Totals,
                               &request.Text12, &request.Text13, &request.Contents, &request.Filter,
                               &request.KeyConditions, &request.Text17, &request.CountSql})
            *field = chance(60) ? QString() : text();
        if (chance(10))
            request.Blob = QByteArray(int(random.bounded(1, 4096)), char(random.bounded(256)));

        QByteArray body = ObjectToBytes(request);
        frame.summary = QStringLiteral("code %1 token %2 PageIndex %3 PageSize %4 Param %5")
                            .arg(request.Command).arg(request.Token).arg(request.PageIndex)
                            .arg(request.PageSize).arg(request.Param);
        // Damaged archives: bytes overwritten, extreme numbers written over lengths, cut short.
        if (chance(25)) {
            const int edits = int(random.bounded(1, 8));
            for (int e = 0; e < edits && !body.isEmpty(); ++e) {
                const qsizetype at = qsizetype(random.bounded(quint64(body.size())));
                if (chance(50)) {
                    body[at] = char(random.bounded(256));
                } else {
                    const int value = number();
                    for (int b = 0; b < 4 && at + b < body.size(); ++b)
                        body[at + b] = char((value >> (8 * b)) & 0xff);
                }
            }
            frame.summary += QStringLiteral(", archive damaged");
        }
        if (chance(5)) {
            body.truncate(qsizetype(random.bounded(quint64(body.size() + 1))));
            frame.summary += QStringLiteral(", archive cut");
        }
        int flag = 0;
        if (chance(35)) {
            body = CLzariCodec::CompressBytes(body);
            flag = 1;
            frame.summary += QStringLiteral(", packed");
            if (chance(15) && !body.isEmpty()) {
                body[qsizetype(random.bounded(quint64(body.size())))] = char(random.bounded(256));
                frame.summary += QStringLiteral(" and damaged");
            }
        }
        if (chance(3)) {
            flag = number();
            frame.summary += QStringLiteral(", flag %1").arg(flag);
        }
        int length = int(body.size());
        if (chance(10)) { // a length that lies
            const int pick = int(random.bounded(4));
            length = pick == 0 ? number() : pick == 1 ? length + int(random.bounded(1, 100))
                : pick == 2 ? qMax(0, length - int(random.bounded(1, 100))) : 0;
            frame.summary += QStringLiteral(", length %1 of %2").arg(length).arg(body.size());
        }
        frame.bytes = PacketHeader{length, flag}.ToBytes() + body;
        return frame;
    }

    quint64 Seed() const { return m_seed; }

private:
    quint64 m_seed;
};

struct Figures {
    qint64 frames = 0;
    qint64 replies = 0;     // a whole reply frame came back
    qint64 closes = 0;      // closed without a reply
    qint64 unanswered = 0;  // neither within the bound
    qint64 longestMs = 0;
    qint64 longestFrame = -1;
    long rssBeforeKb = -1;
    long rssMaxKb = -1;
    long rssAfterKb = -1;
    qint64 elapsedMs = 0;
    QString firstProblem; // seed, frame number, what it was and its first bytes
};

// Sends frames 0 .. count - 1 from the given number of client threads, until the first problem. A frame not
// answered or closed within replyBoundMs is a problem; so is a reply frame that does not read.
// A session ended by a frame (a logout, a change of rights) is replaced by a new login.
inline Figures Run(const FrameMaker &maker, quint16 port, qint64 serverPid, qint64 count, int threads,
                   int replyBoundMs)
{
    Figures figures;
    figures.rssBeforeKb = ResidentKilobytes(serverPid);
    std::atomic<long> rssMax{figures.rssBeforeKb};
    std::atomic<int> token{AdminToken(port)};
    std::atomic<qint64> next{0}, replies{0}, closes{0}, unanswered{0}, longest{0}, longestFrame{-1};
    std::atomic<bool> done{false};
    // After the first problem no new frame goes: a server that hangs shows at once.
    std::atomic<bool> failed{false};
    std::mutex problemLock;
    QElapsedTimer timer;
    timer.start();

    std::thread sampler([&] {
        while (!done) {
            const long rss = ResidentKilobytes(serverPid);
            long seen = rssMax;
            while (rss > seen && !rssMax.compare_exchange_weak(seen, rss)) {}
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const auto problem = [&](qint64 index, const Frame &frame, const QString &what) {
        failed = true;
        std::lock_guard<std::mutex> lock(problemLock);
        if (!figures.firstProblem.isEmpty())
            return;
        figures.firstProblem = QStringLiteral("%1: seed %2 frame %3 (%4), %5 bytes: %6")
                                   .arg(what).arg(maker.Seed()).arg(index).arg(frame.summary)
                                   .arg(frame.bytes.size())
                                   .arg(QString::fromLatin1(frame.bytes.left(96).toHex()));
    };
    std::vector<std::thread> clients;
    for (int t = 0; t < threads; ++t) {
        clients.emplace_back([&] {
            for (qint64 index = next++; index < count && !failed; index = next++) {
                const Frame frame = maker.Make(index, token);
                const Exchange exchange = ExchangeBytes(port, frame.bytes, replyBoundMs);
                for (qint64 seen = longest; exchange.elapsedMs > seen;) {
                    if (longest.compare_exchange_weak(seen, exchange.elapsedMs)) {
                        longestFrame = index;
                        break;
                    }
                }
                if (exchange.elapsedMs > replyBoundMs / 10)
                    qWarning("slow frame %lld: %lld ms (%s)", index, exchange.elapsedMs, qPrintable(frame.summary));
                if (!exchange.connected) {
                    ++unanswered;
                    problem(index, frame, QStringLiteral("connection refused"));
                } else if (!exchange.closed) {
                    ++unanswered;
                    problem(index, frame, QStringLiteral("no answer within %1 ms").arg(replyBoundMs));
                } else if (exchange.reply.isEmpty()) {
                    ++closes;
                } else if (const auto reply = ReplyOf(exchange.reply)) {
                    ++replies;
                    if (frame.liveToken && reply->Status == REPLY_TOKEN_EXPIRED) {
                        const int renewed = AdminToken(port);
                        if (renewed > 0)
                            token = renewed;
                    }
                } else {
                    ++unanswered;
                    problem(index, frame, QStringLiteral("a reply that does not read"));
                }
            }
        });
    }
    for (std::thread &client : clients)
        client.join();
    done = true;
    sampler.join();
    figures.frames = replies + closes + unanswered;
    figures.replies = replies;
    figures.closes = closes;
    figures.unanswered = unanswered;
    figures.longestMs = longest;
    figures.longestFrame = longestFrame;
    figures.rssMaxKb = rssMax;
    figures.rssAfterKb = ResidentKilobytes(serverPid);
    figures.elapsedMs = timer.elapsed();
    return figures;
}

} // namespace fuzz
