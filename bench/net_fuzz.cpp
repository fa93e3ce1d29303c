// Long frame fuzz run of lumo-server: the seeded mutated frames of the net fuzz suite, many more
// of them, on SQLite or on a PostgreSQL database. Prints frames, replies, closes, the longest
// time to an answer and the server's resident memory before, at most and after; then checks that
// the server still logs in and queries.
//
//   bench_net_fuzz [--frames 100000] [--seed 47] [--clients 8] [--threads 4] [--server PATH]
//                  [--connect "CONNECTION"]
//
// Without --connect the server runs on a new SQLite system database in a temporary folder; with
// it, --init first creates the system database named by the string (a new Initial Catalog on
// PostgreSQL). Exit code 1 when a frame was not answered in time, memory passed 300 MB or the
// server stopped serving.
#include "tests/net/FrameFuzzer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kReplyBoundMs = 20000;
constexpr long kResidentBoundKb = 300 * 1024;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qint64 frames = 100000;
    quint64 seed = 47;
    int clients = 8;
    int threads = 4;
    QString server = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/lumo-server");
    QString connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=fuzz.dvi");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--frames") && hasValue) {
            frames = args[++i].toLongLong();
        } else if (args[i] == QLatin1String("--seed") && hasValue) {
            seed = args[++i].toULongLong();
        } else if (args[i] == QLatin1String("--clients") && hasValue) {
            clients = qMax(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--threads") && hasValue) {
            threads = qMax(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--server") && hasValue) {
            server = args[++i];
        } else if (args[i] == QLatin1String("--connect") && hasValue) {
            connection = args[++i];
        } else {
            std::fprintf(stderr, "usage: bench_net_fuzz [--frames N] [--seed S] [--clients N] [--threads N] "
                                 "[--server PATH] [--connect \"CONNECTION\"]\n");
            return 2;
        }
    }

    QTemporaryDir home;
    QProcess init;
    init.setProcessChannelMode(QProcess::MergedChannels);
    init.start(server, {QStringLiteral("--init"), QStringLiteral("--connect"), connection,
                        QStringLiteral("--home"), home.path()});
    if (!init.waitForFinished(120000) || init.exitCode() != 0) {
        std::fprintf(stderr, "cannot create the database: %s\n", init.readAll().constData());
        return 2;
    }
    QProcess process;
    process.setStandardErrorFile(home.filePath(QStringLiteral("server.log")));
    process.start(server, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--connect"),
                           connection, QStringLiteral("--home"), home.path(), QStringLiteral("--threads"),
                           QString::number(threads), QStringLiteral("--read-timeout"), QStringLiteral("5000"),
                           QStringLiteral("--max-request"), QString::number(1 << 20),
                           QStringLiteral("--max-reply-mb"), QStringLiteral("16"),
                           // Its failed logins are slowed as guesses, the least the setting allows.
                           QStringLiteral("--login-delay"), QStringLiteral("100")});
    static const QRegularExpression listening(QStringLiteral("listening on .*:(\\d+)"));
    QByteArray out;
    quint16 port = 0;
    while (port == 0 && process.waitForReadyRead(30000)) {
        out += process.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(out));
        if (match.hasMatch())
            port = match.captured(1).toUShort();
    }
    if (port == 0) {
        std::fprintf(stderr, "the server did not start\n");
        return 2;
    }

    const fuzz::FrameMaker maker(seed);
    const fuzz::Figures figures = fuzz::Run(maker, port, process.processId(), frames, clients, kReplyBoundMs);
    std::printf("seed %llu, %s: %lld frames in %.1f s (%.0f/s), %lld replies, %lld closes, %lld unanswered\n"
                "longest answer %lld ms (frame %lld); resident %ld kB before, %ld kB at most, %ld kB after\n",
                seed, connection.contains(QLatin1String("SQLOLEDB")) ? "PostgreSQL" : "SQLite", figures.frames,
                figures.elapsedMs / 1000.0, figures.frames * 1000.0 / qMax<qint64>(1, figures.elapsedMs),
                figures.replies, figures.closes, figures.unanswered, figures.longestMs, figures.longestFrame,
                figures.rssBeforeKb, figures.rssMaxKb, figures.rssAfterKb);
    bool ok = figures.firstProblem.isEmpty() && figures.unanswered == 0 && figures.rssMaxKb < kResidentBoundKb;
    if (!figures.firstProblem.isEmpty())
        std::printf("first problem: %s\n", qPrintable(figures.firstProblem));

    const int token = fuzz::AdminToken(port);
    CSendData query;
    query.Command = REQ_QUERY;
    query.Token = token;
    query.Sql = QStringLiteral("select UserName from UserList");
    const auto reply = fuzz::ReplyOf(fuzz::ExchangeBytes(port, fuzz::RequestFrame(query), 30000).reply);
    const bool serving = token > 0 && reply && reply->Status == REPLY_OK;
    std::printf("afterwards: login %s, query %s\n", token > 0 ? "ok" : "FAILED", serving ? "ok" : "FAILED");
    ok = ok && serving;

    process.terminate();
    if (!process.waitForFinished(60000))
        process.kill();
    std::printf("server exit: %s %d\n", process.exitStatus() == QProcess::NormalExit ? "normal" : "crashed",
                process.exitCode());
    fuzz::StopModemServices(home.path());
    return ok ? 0 : 1;
}
