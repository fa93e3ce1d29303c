// What each attack on lumo-server by peers without a login costs the peer against what it costs
// the server, and what it leaves of the service: per attack the bytes the peer sent and the
// connections it opened, the server's CPU seconds and the growth of its peak memory, how many of
// the peer's requests were answered (password guesses, compressed logins), and 管理员's logins
// from the users' address meanwhile (answered of tried, and the longest one).
//
//   bench_peer_floods [--server PATH] [--connect "CONNECTION"] [--seconds N] [--case TEXT]
//
// Without --connect the server runs on a new SQLite system database in a temporary folder; with it,
// --init first creates the system database the string names (a new Initial Catalog on PostgreSQL).
// Each attack runs N seconds (20) on a server of its own with the default bounds.
#include "tests/net/FrameFuzzer.h"
#include "tests/net/PeerFloods.h"
#include "tests/net/ServerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

using flood::PeerFlood;

struct Attack {
    const char *name;
    std::function<PeerFlood::Plan()> plan;
};

QList<quint32> addresses(int first, int count)
{
    QList<quint32> list;
    for (int n = first; n < first + count; ++n)
        list << flood::Loopback(n);
    return list;
}

QList<Attack> attacks()
{
    return {
        {"16 connections announcing 16 MiB, a byte a second (users' address)",
         [] { return PeerFlood::Plan::Of(PeerFlood::Kind::Announce, addresses(1, 1), 16); }},
        {"8 addresses x 16 connections trickling a 4 KB body",
         [] { return PeerFlood::Plan::Of(PeerFlood::Kind::Trickle, addresses(2, 8), 16, 4096); }},
        {"140 silent connections (users' address)",
         [] { return PeerFlood::Plan::Of(PeerFlood::Kind::Silent, addresses(1, 1), 140); }},
        {"16 peers x 4 logins compressed 50-fold to 15 MiB",
         [] {
             return PeerFlood::Plan::Of(PeerFlood::Kind::Frames, addresses(2, 16), 4, 0,
                                        flood::CompressedLoginFrame(15 << 20));
         }},
        {"wrong passwords of 管理员, 16 connections of one address",
         [] {
             return PeerFlood::Plan::Of(PeerFlood::Kind::Frames, addresses(2, 1), 16, 0,
                                        flood::LoginFrame(QStringLiteral("管理员"), QStringLiteral("guess")));
         }},
    };
}

// The process's CPU time (user and system) in seconds; -1 when it cannot be read.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString server = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/lumo-server");
    QString connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=floods.dvi");
    QString only;
    int seconds = 20;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--server") && hasValue) {
            server = args[++i];
        } else if (args[i] == QLatin1String("--connect") && hasValue) {
            connection = args[++i];
        } else if (args[i] == QLatin1String("--seconds") && hasValue) {
            seconds = args[++i].toInt();
        } else if (args[i] == QLatin1String("--case") && hasValue) {
            only = args[++i];
        } else {
            std::fprintf(stderr, "usage: bench_peer_floods [--server PATH] [--connect \"CONNECTION\"] [--seconds N] "
                                 "[--case TEXT]\n");
            return 2;
        }
    }
    qputenv("LUMO_BIN_DIR", QFileInfo(server).absolutePath().toUtf8());
    std::printf("%-66s %10s %8s %8s %8s %9s %9s %11s\n", "attack", "peer MB", "conns", "srv CPU", "srv MB",
                "answered", "logins", "longest");
    for (const Attack &attack : attacks()) {
        if (!QString::fromUtf8(attack.name).contains(only))
            continue;
        QTemporaryDir home;
        QString output;
        if (!ServerProcess::init(connection, home.path(), &output)) {
            std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(output));
            return 2;
        }
        ServerProcess process;
        process.setLogFile(home.filePath(QStringLiteral("server.log")));
        if (!process.start(connection, home.path())) {
            std::fprintf(stderr, "lumo-server did not start: %s\n", qPrintable(process.failure()));
            return 2;
        }
        const quint16 port = process.port();
        const PeerFlood::Plan plan = attack.plan();
        fuzz::ResetPeakResident(process.pid());
        const long memoryBefore = fuzz::ResidentKilobytes(process.pid());
        const double cpuBefore = cpuSeconds(process.pid());
        PeerFlood peer(port, plan);
        int logins = 0, tried = 0;
        qint64 longest = 0;
        QElapsedTimer running;
        running.start();
        while (running.elapsed() < seconds * 1000) {
            QThread::msleep(500);
            const fuzz::Exchange login = fuzz::ExchangeBytes(
                port, flood::LoginFrame(QStringLiteral("管理员"), QStringLiteral("619")), 60000, false);
            const auto reply = fuzz::ReplyOf(login.reply);
            ++tried;
            if (reply && reply->Status == 1)
                ++logins;
            longest = qMax(longest, login.elapsedMs);
        }
        peer.Stop();
        const double cpu = cpuSeconds(process.pid()) - cpuBefore;
        const long memory = fuzz::PeakResidentKilobytes(process.pid()) - memoryBefore;
        std::printf("%-66s %10.2f %8lld %8.1f %8.1f %9lld %6d/%-2d %8lld ms\n", attack.name,
                    double(peer.BytesSent()) / 1e6, peer.ConnectionsOpened(), cpu, double(memory) / 1024.0,
                    peer.Replies(), logins, tried, longest);
        std::fflush(stdout);
        process.stop();
    }
    return 0;
}
