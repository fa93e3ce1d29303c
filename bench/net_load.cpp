// Load benchmark of lumo-server: N concurrent clients (1, 10, 50 by default) each log in and then
// send small queries for a fixed time; prints requests per second and p50/p99 latency per N.
//
//   bench_net_load [--seconds S] [--clients 1,10,50] [--server PATH] [--connect "CONNECTION"] [--raw]
//
// Without --connect the server runs on a new SQLite system database in a temporary folder.
// --raw exchanges frames directly instead of through the client transport (which pauses 10 ms
// before each send, as the client does), to measure the server alone. Exit code 1 when any
// request failed.
#include "admin/digest/CMd5Digest.h"
#include "data/CLzariCodec.h"
#include "data/ObjectArchive.h"
#include "data/PacketHeader.h"
#include "data/RequestCode.h"
#include "data/SocketIo.h"
#include "data/TcpTransport.h"
#include "shell/core/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

quint16 g_port = 0;
bool g_raw = false;

// One request/reply exchange on a new connection, without the client's pauses and status texts.
std::unique_ptr<CGetData> rawExchange(const CSendData &request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(g_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        CloseSocket(fd);
        return nullptr;
    }
    SetSocketTimeouts(fd, 10000);
    const QByteArray body = ObjectToBytes(request);
    const QByteArray frame = PacketHeader{int(body.size()), 0}.ToBytes() + body;
    if (SendSome(fd, frame.constData(), long(frame.size())) != frame.size()) {
        CloseSocket(fd);
        return nullptr;
    }
    QByteArray reply;
    char buffer[16384];
    long n;
    while ((n = ReceiveSome(fd, buffer, sizeof buffer)) > 0)
        reply.append(buffer, n);
    CloseSocket(fd);
    PacketHeader header;
    if (!PacketHeader::FromBytes(reply, &header) || reply.size() != kPacketHeaderSize + header.Length)
        return nullptr;
    QByteArray archive = reply.mid(kPacketHeaderSize);
    if (header.IsCompressed() && !CLzariCodec::ExpandBytes(QByteArray(archive), &archive))
        return nullptr;
    return ObjectAs<CGetData>(ReadArchiveImage(archive));
}

std::unique_ptr<CGetData> exchange(CSendData &request)
{
    return g_raw ? rawExchange(request) : RequestRoundTrip(request);
}

struct Result {
    std::vector<double> latenciesMs;
    long failures = 0;
};

Result runClient(Clock::time_point deadline)
{
    Result result;
    CSendData login;
    login.Command = REQ_LOGIN;
    login.CtrlName = QStringLiteral("管理员");
    login.KeyValue = CMd5Digest().HexDigest(QStringLiteral("619"));
    std::unique_ptr<CGetData> session = exchange(login);
    if (!session || session->Status != 1) {
        ++result.failures;
        return result;
    }
    while (Clock::now() < deadline) {
        CSendData query;
        query.Command = REQ_QUERY;
        query.Token = session->Token;
        query.Sql = QStringLiteral("select UserName, GroupLevel from UserList");
        const auto start = Clock::now();
        std::unique_ptr<CGetData> reply = exchange(query);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!reply || reply->Status != 1)
            ++result.failures;
        else
            result.latenciesMs.push_back(ms);
    }
    return result;
}

double percentile(std::vector<double> &sorted, double p)
{
    if (sorted.empty())
        return 0;
    const size_t index = std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5));
    return sorted[index];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int seconds = 10;
    QList<int> clientCounts = {1, 10, 50};
    QString server = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/lumo-server");
    QString connection;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--seconds") && hasValue) {
            seconds = args[++i].toInt();
        } else if (args[i] == QLatin1String("--clients") && hasValue) {
            clientCounts.clear();
            for (const QString &n : args[++i].split(QLatin1Char(',')))
                clientCounts << n.toInt();
        } else if (args[i] == QLatin1String("--server") && hasValue) {
            server = args[++i];
        } else if (args[i] == QLatin1String("--connect") && hasValue) {
            connection = args[++i];
        } else if (args[i] == QLatin1String("--raw")) {
            g_raw = true;
        } else {
            std::fprintf(stderr, "usage: bench_net_load [--seconds S] [--clients 1,10,50] [--server PATH] "
                                 "[--connect \"CONNECTION\"] [--raw]\n");
            return 2;
        }
    }

    QTemporaryDir home;
    if (connection.isEmpty()) {
        connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=bench.dvi");
        QProcess init;
        init.start(server, {QStringLiteral("--init"), QStringLiteral("--connect"), connection,
                            QStringLiteral("--home"), home.path()});
        if (!init.waitForFinished(60000) || init.exitCode() != 0) {
            std::fprintf(stderr, "cannot create the database with %s\n", qPrintable(server));
            return 2;
        }
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(server, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--connect"),
                           connection, QStringLiteral("--home"), home.path(),
                           QStringLiteral("--max-connections"), QStringLiteral("512")});
    static const QRegularExpression listening(QStringLiteral("listening on .*:(\\d+)"));
    QByteArray out;
    while (g_port == 0 && process.waitForReadyRead(10000)) {
        out += process.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(out));
        if (match.hasMatch())
            g_port = match.captured(1).toUShort();
    }
    if (g_port == 0) {
        std::fprintf(stderr, "lumo-server did not start\n");
        return 2;
    }
    g_nNetSign = 1;
    g_strServer = QStringLiteral("127.0.0.1");
    g_nPort = g_port;

    std::printf("%-8s %-10s %-10s %-10s %-10s %-10s\n", "clients", "requests", "failed", "req/s", "p50 ms", "p99 ms");
    long totalFailures = 0;
    for (int clients : clientCounts) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        std::vector<Result> results(size_t(std::max(clients, 1)));
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i)
            threads.emplace_back([&, i] { results[size_t(i)] = runClient(deadline); });
        for (std::thread &thread : threads)
            thread.join();
        std::vector<double> all;
        long failures = 0;
        for (Result &result : results) {
            all.insert(all.end(), result.latenciesMs.begin(), result.latenciesMs.end());
            failures += result.failures;
        }
        std::sort(all.begin(), all.end());
        totalFailures += failures;
        std::printf("%-8d %-10zu %-10ld %-10.1f %-10.2f %-10.2f\n", clients, all.size(), failures,
                    double(all.size()) / seconds, percentile(all, 0.50), percentile(all, 0.99));
        std::fflush(stdout);
    }
    StopReconnecting();
    process.terminate();
    process.waitForFinished(15000);
    return totalFailures ? 1 : 0;
}
