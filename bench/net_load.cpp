// Load benchmark of lumo-server: N concurrent clients (1, 8, 50 by default) each log in and then
// send small queries for a fixed time; prints requests per second and p50/p99 latency per N.
// Then record saves: N clients each update one row of their own, or add new rows, through the
// server, and N connections of the engine run the same statement directly (one UPDATE or INSERT
// with values, autocommit); the two sides alternate per row, and the table prints each side's p50
// and req/s and their ratios (server p50 / direct p50, server req/s / direct req/s).
//
//   bench_net_load [--seconds S] [--clients 1,8,50] [--server PATH] [--connect "CONNECTION"] [--raw]
//                  [--init] [--no-saves] [--no-queries] [--no-cpu]
//   bench_net_load --mixed [--seconds 60] [--clients 50] [--workers 8] [--slow-seconds 2] ...
//
// Without --connect the server runs on a new SQLite system database in a temporary folder;
// --init makes the system tables in the database --connect names first (an empty database).
// --raw exchanges frames directly instead of through the client transport (which pauses 10 ms
// before each send, as the client does), to measure the server alone.
// --mixed: the clients send small queries while one more client runs a query of about
// --slow-seconds in a loop; the same load runs against a server with one worker, then one with
// --workers workers, and the small queries' req/s and p50/p99 latency are printed for both
// (target: no failed request, p99 under 100 ms with several workers while the slow query runs).
// Then the server's CPU per request (from /proc, over alternated rounds of one client sending
// raw frames, medians) for the 65-row query of the clients (a reply of 9 KB, compressed) and a
// 1-row one (a reply under the compression threshold), and their ratio.
// Exit code 1 when any request failed.
#include "admin/digest/CMd5Digest.h"
#include "data/CLzariCodec.h"
#include "data/ObjectArchive.h"
#include "data/PacketHeader.h"
#include "data/RequestCode.h"
#include "data/SocketIo.h"
#include "data/TcpTransport.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "platform/db/AdoConnection.h"
#include "tests/common/ProcessCpu.h"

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
    return g_raw ? rawExchange(request) : RequestRoundTrip(request, kDefaultReplyWaitSeconds * 1000);
}

struct Result {
    std::vector<double> latenciesMs;
    long failures = 0;
};

std::unique_ptr<CGetData> loginAdmin()
{
    CSendData login;
    login.Command = REQ_LOGIN;
    login.CtrlName = QStringLiteral("管理员");
    login.KeyValue = CMd5Digest().HexDigest(QStringLiteral("619"));
    return exchange(login);
}

// The users of the clients, bench1 to benchN: designers of one department, password "bench". One
// user runs at most half of the server's threads at once, so that each client logs in as its own.
constexpr int kBenchUsers = 64;

std::unique_ptr<CGetData> loginClient(int client)
{
    CSendData login;
    login.Command = REQ_LOGIN;
    login.CtrlName = QStringLiteral("bench%1").arg(client);
    login.KeyValue = CMd5Digest().HexDigest(QStringLiteral("bench"));
    return exchange(login);
}

bool makeBenchUsers()
{
    const std::unique_ptr<CGetData> session = loginAdmin();
    if (!session || session->Status != 1)
        return false;
    CSendData request;
    request.Command = REQ_EXECUTE_SQL;
    request.Token = session->Token;
    request.Sql = QStringLiteral("delete from UserList where GroupLevel = '0B1'");
    exchange(request);
    request.Sql = QStringLiteral("delete from UserOption where GroupLevel = '0B1'");
    exchange(request);
    request.Sql = QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('bench','0B1','00',1)");
    std::unique_ptr<CGetData> done = exchange(request);
    if (!done || done->Status != 1)
        return false;
    QStringList users;
    for (int i = 1; i <= kBenchUsers; ++i)
        users << QStringLiteral("('bench%1','0B1','%2')").arg(i).arg(CMd5Digest().HexDigest(QStringLiteral("bench")));
    request.Sql = QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values ") + users.join(u',');
    done = exchange(request);
    return done && done->Status == 1;
}

Result runClient(int client, Clock::time_point deadline, const std::atomic<bool> *stop = nullptr)
{
    Result result;
    std::unique_ptr<CGetData> session = loginClient(client);
    if (!session || session->Status != 1) {
        ++result.failures;
        return result;
    }
    while (Clock::now() < deadline && !(stop && *stop)) {
        CSendData query;
        query.Command = REQ_QUERY;
        query.Token = session->Token;
        query.Sql = QStringLiteral("select UserName, GroupLevel from UserList");
        const auto start = Clock::now();
        std::unique_ptr<CGetData> reply = exchange(query);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!reply || reply->Status != 1) {
            if (result.failures++ == 0)
                std::fprintf(stderr, "client %d: %s\n", client, reply ? qPrintable(reply->Message) : "no reply");
        } else {
            result.latenciesMs.push_back(ms);
        }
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

// A lumo-server process on a free loopback port; the clients' settings point at it.
struct Server {
    QProcess process;
    bool start(const QString &program, const QString &connection, const QString &home, int threads)
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setStandardErrorFile(QProcess::nullDevice());
        QStringList arguments{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                              QStringLiteral("--connect"), connection, QStringLiteral("--home"), home,
                              QStringLiteral("--max-connections"), QStringLiteral("512"),
                              // Every client comes from the loopback address.
                              QStringLiteral("--peer-connections"), QStringLiteral("512")};
        if (threads > 0)
            arguments << QStringLiteral("--threads") << QString::number(threads);
        process.start(program, arguments);
        static const QRegularExpression listening(QStringLiteral("listening on .*:(\\d+)"));
        QByteArray out;
        g_port = 0;
        while (g_port == 0 && process.waitForReadyRead(10000)) {
            out += process.readAllStandardOutput();
            const auto match = listening.match(QString::fromUtf8(out));
            if (match.hasMatch())
                g_port = match.captured(1).toUShort();
        }
        g_nNetSign = 1;
        g_strServer = QStringLiteral("127.0.0.1");
        g_nPort = g_port;
        SetServerAddress(QString());
        return g_port != 0;
    }
    ~Server()
    {
        process.terminate();
        process.waitForFinished(60000);
    }
};

struct Summary {
    size_t requests = 0;
    long failures = 0;
    double perSecond = 0;
    double p50 = 0;
    double p99 = 0;
};

Summary summarize(std::vector<Result> &results, double seconds)
{
    std::vector<double> all;
    Summary summary;
    for (Result &result : results) {
        all.insert(all.end(), result.latenciesMs.begin(), result.latenciesMs.end());
        summary.failures += result.failures;
    }
    std::sort(all.begin(), all.end());
    summary.requests = all.size();
    summary.perSecond = double(all.size()) / seconds;
    summary.p50 = percentile(all, 0.50);
    summary.p99 = percentile(all, 0.99);
    return summary;
}

// The slow query's text: on PostgreSQL a sleep, on SQLite a count whose length is measured once
// through the server and scaled to the wanted time.
QString slowQuery(bool postgres, double seconds, int token)
{
    if (postgres)
        return QStringLiteral("select pg_sleep(%1)").arg(seconds);
    const auto count = [](qint64 rows) {
        return QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c where x < %1) "
                              "select count(*) from c").arg(rows);
    };
    constexpr qint64 kProbeRows = 1000000;
    CSendData probe;
    probe.Command = REQ_QUERY;
    probe.Token = token;
    probe.Sql = count(kProbeRows);
    const auto start = Clock::now();
    rawExchange(probe);
    const double probeSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return count(qint64(double(kProbeRows) * seconds / std::max(probeSeconds, 0.001)));
}

// The mixed load against a server with the given workers: the clients' small queries, and one
// client that runs the slow query in a loop. Returns the small queries' figures.
Summary runMixed(int clients, int seconds, const QString &slow, long *slowRuns, long *slowFailures)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    std::atomic<bool> stop{false};
    std::vector<Result> results(size_t(std::max(clients, 1)));
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] { results[size_t(i)] = runClient(i + 1, deadline, &stop); });
    *slowRuns = 0;
    *slowFailures = 0;
    std::thread slowClient([&] {
        const std::unique_ptr<CGetData> session = loginAdmin();
        while (session && session->Status == 1 && Clock::now() < deadline) {
            CSendData query;
            query.Command = REQ_QUERY;
            query.Token = session->Token;
            query.Sql = slow;
            const std::unique_ptr<CGetData> reply = rawExchange(query);
            ++*slowRuns;
            if (!reply || reply->Status != 1)
                ++*slowFailures;
        }
    });
    slowClient.join();
    stop = true;
    for (std::thread &thread : threads)
        thread.join();
    return summarize(results, seconds);
}

// The table of the save rows, made by 管理员 through the server: one row per client to update.
constexpr int kSaveRows = 64;
const QString kSaveTable = QStringLiteral("BenchSaves");

std::unique_ptr<CGetData> sendAs(int token, int command, const QString &sql)
{
    CSendData request;
    request.Command = command;
    request.Token = token;
    request.Sql = sql;
    return exchange(request);
}

bool makeSaveTable()
{
    const std::unique_ptr<CGetData> session = loginAdmin();
    if (!session || session->Status != 1)
        return false;
    sendAs(session->Token, REQ_EXECUTE_SQL, QStringLiteral("drop table if exists ") + kSaveTable);
    const auto made = sendAs(session->Token, REQ_EXECUTE_SQL,
                             QStringLiteral("create table %1(ID int primary key, NAME varchar(40), QTY int)").arg(kSaveTable));
    if (!made || made->Status != 1)
        return false;
    QStringList values;
    for (int i = 1; i <= kSaveRows; ++i)
        values << QStringLiteral("(%1, 'row', 0)").arg(i);
    const auto filled = sendAs(session->Token, REQ_EXECUTE_SQL,
                               QStringLiteral("insert into %1 values ").arg(kSaveTable) + values.join(u','));
    return filled && filled->Status == 1;
}

// New keys for adds, shared by both sides and every client.
std::atomic<int> g_nextKey{1000000};

QString saveContents(int key, int qty)
{
    QString contents = QStringLiteral("<Contents>");
    if (key > 0)
        contents += QStringLiteral("<ITEM KEY=\"ID\">%1</ITEM>").arg(key);
    return contents + QStringLiteral("<ITEM KEY=\"NAME\">n%1</ITEM><ITEM KEY=\"QTY\">%1</ITEM></Contents>").arg(qty);
}

// One client's saves through the server: client is its row to update (from 1).
Result runSaveClient(bool add, int client, Clock::time_point deadline)
{
    Result result;
    const std::unique_ptr<CGetData> session = loginClient(client);
    if (!session || session->Status != 1) {
        ++result.failures;
        return result;
    }
    for (int n = 0; Clock::now() < deadline; ++n) {
        CSendData save;
        save.Command = add ? REQ_ADD_RECORD : REQ_UPDATE_RECORD;
        save.Token = session->Token;
        save.TableName = kSaveTable;
        save.KeyField = QStringLiteral("ID");
        save.KeyValue = add ? QString() : QString::number(client);
        save.Contents = saveContents(add ? g_nextKey++ : 0, n);
        const auto start = Clock::now();
        const std::unique_ptr<CGetData> reply = exchange(save);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!reply || reply->Status != 1)
            ++result.failures;
        else
            result.latenciesMs.push_back(ms);
    }
    return result;
}

// The same save run directly on the engine, on a connection of its own: one statement with values.
Result runDirectClient(const QString &connection, const QString &home, bool add, int client,
                       Clock::time_point start, Clock::time_point deadline)
{
    Result result;
    adodb::AdoConnection db;
    try {
        db.open(connection, home);
    } catch (const adodb::DbError &) {
        ++result.failures;
        return result;
    }
    const adodb::DbDriver &driver = *db.driver();
    const QString sql = add ? QStringLiteral("insert into %1(ID, NAME, QTY) values(%2, %3, %4)")
                                  .arg(kSaveTable, driver.placeholder(1), driver.placeholder(2), driver.placeholder(3))
                            : QStringLiteral("update %1 set NAME = %2, QTY = %3 where ID = %4")
                                  .arg(kSaveTable, driver.placeholder(1), driver.placeholder(2), driver.placeholder(3));
    std::this_thread::sleep_until(start); // every connection open before the clock starts
    for (int n = 0; Clock::now() < deadline; ++n) {
        const QList<QVariant> values = add ? QList<QVariant>{g_nextKey++, QStringLiteral("n%1").arg(n), n}
                                           : QList<QVariant>{QStringLiteral("n%1").arg(n), n, client};
        const auto begin = Clock::now();
        try {
            db.executeBound(sql, values);
            result.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        } catch (const adodb::DbError &) {
            ++result.failures;
        }
    }
    return result;
}

// One side's run of N clients for the given seconds.
template <typename Client>
Summary runSide(int clients, int seconds, Client client)
{
    const auto start = Clock::now() + std::chrono::milliseconds(300);
    const auto deadline = start + std::chrono::seconds(seconds);
    std::vector<Result> results(size_t(std::max(clients, 1)));
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] { results[size_t(i)] = client(i + 1, start, deadline); });
    for (std::thread &thread : threads)
        thread.join();
    return summarize(results, seconds);
}

// The saves table: per kind and client count, the server first in odd rounds and the engine first
// in even ones. Returns the failed requests.
long runSaves(const QList<int> &clientCounts, int seconds, int rounds, const QString &connection,
              const QString &home)
{
    if (!makeSaveTable()) {
        std::fprintf(stderr, "cannot make the table of the saves\n");
        return 1;
    }
    std::printf("\nsaves (%d s per side, %d round(s), medians): server through lumo-server, direct on the engine\n",
                seconds, rounds);
    std::printf("%-7s %-8s %-12s %-12s %-10s %-12s %-12s %-10s %-7s\n", "save", "clients", "server p50", "direct p50",
                "p50 x", "server r/s", "direct r/s", "r/s x", "failed");
    long failures = 0;
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    for (const bool add : {false, true}) {
        for (int clients : clientCounts) {
            clients = std::min(clients, kSaveRows);
            std::vector<double> serverP50, directP50, serverRate, directRate;
            long rowFailures = 0;
            for (int round = 0; round < rounds; ++round) {
                for (int side = 0; side < 2; ++side) {
                    const bool server = (side == 0) == (round % 2 == 0);
                    const Summary summary = server
                        ? runSide(clients, seconds, [&](int client, Clock::time_point start, Clock::time_point deadline) {
                              std::this_thread::sleep_until(start);
                              return runSaveClient(add, client, deadline);
                          })
                        : runSide(clients, seconds, [&](int client, Clock::time_point start, Clock::time_point deadline) {
                              return runDirectClient(connection, home, add, client, start, deadline);
                          });
                    rowFailures += summary.failures;
                    (server ? serverP50 : directP50).push_back(summary.p50);
                    (server ? serverRate : directRate).push_back(summary.perSecond);
                }
            }
            const double sp = median(serverP50), dp = median(directP50);
            const double sr = median(serverRate), dr = median(directRate);
            std::printf("%-7s %-8d %-12.3f %-12.3f %-10.2f %-12.1f %-12.1f %-10.3f %-7ld\n", add ? "add" : "update",
                        clients, sp, dp, dp > 0 ? sp / dp : 0.0, sr, dr, dr > 0 ? sr / dr : 0.0, rowFailures);
            failures += rowFailures;
            std::fflush(stdout);
        }
    }
    return failures;
}

// The server's CPU per request of two queries, in alternated rounds of one client sending each
// in turn, raw. Returns the failed requests.
long runCpuPerRequest(qint64 serverPid, int rounds)
{
    const std::unique_ptr<CGetData> session = loginAdmin();
    if (!session || session->Status != 1) {
        std::fprintf(stderr, "cannot log in for the CPU rounds\n");
        return 1;
    }
    struct Query {
        const char *name;
        QString sql;
        std::vector<double> microseconds;
    };
    Query queries[] = {
        {"65 rows", QStringLiteral("select UserName, GroupLevel from UserList"), {}},
        {"1 row", QStringLiteral("select UserName, GroupLevel from UserList where UserName = 'bench1'"), {}},
    };
    constexpr int kRequests = 1000;
    long failures = 0;
    qsizetype replyBytes[2] = {};
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            Query &query = queries[(side + round) % 2];
            CSendData request;
            request.Command = REQ_QUERY;
            request.Token = session->Token;
            request.Sql = query.sql;
            const double before = ProcessCpuSeconds(serverPid);
            for (int i = 0; i < kRequests; ++i) {
                const std::unique_ptr<CGetData> reply = rawExchange(request);
                if (!reply || reply->Status != 1)
                    ++failures;
                else if (i == 0)
                    replyBytes[&query - queries] = ObjectToBytes(*reply).size();
            }
            query.microseconds.push_back((ProcessCpuSeconds(serverPid) - before) * 1e6 / kRequests);
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("\nserver CPU per request (%d rounds of %d requests, one client, medians)\n", rounds, kRequests);
    std::printf("%-8s %-12s %-14s\n", "query", "reply bytes", "CPU us/request");
    for (int i = 0; i < 2; ++i)
        std::printf("%-8s %-12lld %-14.1f\n", queries[i].name, qlonglong(replyBytes[i]), median(queries[i].microseconds));
    std::printf("65-row / 1-row: %.2fx\n", median(queries[0].microseconds) / median(queries[1].microseconds));
    std::fflush(stdout);
    return failures;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int seconds = 10;
    QList<int> clientCounts = {1, 8, 50};
    QString server = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/lumo-server");
    QString connection;
    bool mixed = false;
    bool init = false;
    bool saves = true;
    bool queries = true;
    bool cpu = true;
    int rounds = 3;
    bool secondsGiven = false;
    bool clientsGiven = false;
    int workers = 8;
    double slowSeconds = 2;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--seconds") && hasValue) {
            seconds = args[++i].toInt();
            secondsGiven = true;
        } else if (args[i] == QLatin1String("--clients") && hasValue) {
            clientCounts.clear();
            for (const QString &n : args[++i].split(QLatin1Char(',')))
                clientCounts << std::clamp(n.toInt(), 1, kBenchUsers);
            clientsGiven = true;
        } else if (args[i] == QLatin1String("--server") && hasValue) {
            server = args[++i];
        } else if (args[i] == QLatin1String("--connect") && hasValue) {
            connection = args[++i];
        } else if (args[i] == QLatin1String("--init")) {
            init = true;
        } else if (args[i] == QLatin1String("--no-saves")) {
            saves = false;
        } else if (args[i] == QLatin1String("--no-queries")) {
            queries = false;
        } else if (args[i] == QLatin1String("--no-cpu")) {
            cpu = false;
        } else if (args[i] == QLatin1String("--rounds") && hasValue) {
            rounds = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--raw")) {
            g_raw = true;
        } else if (args[i] == QLatin1String("--mixed")) {
            mixed = true;
        } else if (args[i] == QLatin1String("--workers") && hasValue) {
            workers = args[++i].toInt();
        } else if (args[i] == QLatin1String("--slow-seconds") && hasValue) {
            slowSeconds = args[++i].toDouble();
        } else {
            std::fprintf(stderr, "usage: bench_net_load [--seconds S] [--clients 1,10,50] [--server PATH] "
                                 "[--connect \"CONNECTION\"] [--init] [--raw] [--no-saves] [--no-queries] [--no-cpu] [--rounds R] "
                                 "[--mixed [--workers N] [--slow-seconds S]]\n");
            return 2;
        }
    }

    QTemporaryDir home;
    const bool postgres = connection.contains(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive)
        || connection.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive);
    if (connection.isEmpty()) {
        connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=bench.dvi");
        init = true;
    }
    if (init) {
        QProcess initProcess;
        initProcess.start(server, {QStringLiteral("--init"), QStringLiteral("--connect"), connection,
                            QStringLiteral("--home"), home.path()});
        if (!initProcess.waitForFinished(60000) || initProcess.exitCode() != 0) {
            std::fprintf(stderr, "cannot create the database with %s\n", qPrintable(server));
            return 2;
        }
    }

    long totalFailures = 0;
    if (mixed) {
        const int clients = clientsGiven ? clientCounts.value(0, 50) : 50;
        if (!secondsGiven)
            seconds = 60;
        std::printf("mixed load: %d clients of small queries for %d s, one client running a ~%.1f s query\n",
                    clients, seconds, slowSeconds);
        std::printf("%-8s %-10s %-10s %-10s %-10s %-10s %-10s\n", "workers", "requests", "failed",
                    "req/s", "p50 ms", "p99 ms", "slow runs");
        QString slow;
        for (int threads : {1, workers}) {
            Server lumo;
            if (!lumo.start(server, connection, home.path(), threads) || !makeBenchUsers()) {
                std::fprintf(stderr, "lumo-server did not start\n");
                return 2;
            }
            if (slow.isEmpty()) {
                const std::unique_ptr<CGetData> session = loginAdmin();
                slow = slowQuery(postgres, slowSeconds, session ? session->Token : 0);
            }
            long slowRuns = 0;
            long slowFailures = 0;
            const Summary summary = runMixed(clients, seconds, slow, &slowRuns, &slowFailures);
            totalFailures += summary.failures + slowFailures;
            std::printf("%-8d %-10zu %-10ld %-10.1f %-10.2f %-10.2f %-10ld\n", threads, summary.requests,
                        summary.failures + slowFailures, summary.perSecond, summary.p50, summary.p99,
                        slowRuns);
            std::fflush(stdout);
        }
        StopReconnecting();
        return totalFailures ? 1 : 0;
    }

    Server lumo;
    if (!lumo.start(server, connection, home.path(), 0) || !makeBenchUsers()) {
        std::fprintf(stderr, "lumo-server did not start\n");
        return 2;
    }
    if (queries)
        std::printf("%-8s %-10s %-10s %-10s %-10s %-10s\n", "clients", "requests", "failed", "req/s", "p50 ms", "p99 ms");
    for (int clients : queries ? clientCounts : QList<int>{}) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        std::vector<Result> results(size_t(std::max(clients, 1)));
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i)
            threads.emplace_back([&, i] { results[size_t(i)] = runClient(i + 1, deadline); });
        for (std::thread &thread : threads)
            thread.join();
        const Summary summary = summarize(results, seconds);
        totalFailures += summary.failures;
        std::printf("%-8d %-10zu %-10ld %-10.1f %-10.2f %-10.2f\n", clients, summary.requests,
                    summary.failures, summary.perSecond, summary.p50, summary.p99);
        std::fflush(stdout);
    }
    if (saves)
        totalFailures += runSaves(clientCounts, seconds, rounds, connection, home.path());
    if (cpu)
        totalFailures += runCpuPerRequest(lumo.process.processId(), std::max(rounds, 5));
    StopReconnecting();
    return totalFailures ? 1 : 0;
}
