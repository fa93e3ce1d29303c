// lumo-server: the application server of the network setting.
#include "data/PendingUploads.h"
#include "server/core/LumoServer.h"
#include "server/core/ServerInit.h"
#include "server/core/ServerLog.h"
#include "server/core/ServerOptions.h"
#include "platform/ErrorSink.h"
#include "platform/db/SqliteMemoryBound.h"
#include "platform/ProgramDir.h"
#include "foundation/Session.h"
#include "foundation/ProcessFacts.h"

#include <QCoreApplication>
#include <QDir>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <pthread.h>

namespace {

// Exit statuses of a stop that did not answer every request (0: it did; 1: no start; 2: usage).
constexpr int kExitCancelled = 3;
constexpr int kExitAbandoned = 4;
// Stopped as 0 or 3 say (the log tells which), but the SQLite file stays in WAL mode.
constexpr int kExitWalKept = 5;

} // namespace

int main(int argc, char *argv[])
{
    // SIGTERM and SIGINT are taken by sigwait below; every thread started later inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // A request's statement is held to its memory bound inside SQLite too: counted per worker
    // thread from before SQLite's first use.
    const bool sqliteMemoryCounted = adodb::CountSqliteMemoryPerThread();

    QCoreApplication app(argc, argv);
    // Error texts of the data service (a damaged design or attachment) go to the log.
    SetErrorSink([](const QString &text) { LogServerText(QStringLiteral("error: ") + text); });
    ServerOptions options;
    QString error;
    if (!ParseServerOptions(app.arguments().mid(1), &options, &error)) {
        std::fprintf(stderr, "lumo-server: %s\n%s", qPrintable(error), qPrintable(ServerUsage()));
        return 2;
    }
    if (options.help) {
        std::printf("%s", qPrintable(ServerUsage()));
        return 0;
    }
    if (options.home.isEmpty())
        options.home = GetProgramDir();
    options.home = QDir(options.home).absolutePath();
    // The server's program folder: relative database files, Temporary/ and UserData/.
    g_process.ProgramDir = options.home;

    if (options.init) {
        if (!InitSystemDatabase(options.connectionString, &error) || !CreateServerOutbox(&error)) {
            std::fprintf(stderr, "lumo-server: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("lumo-server: new system database created\n");
        return 0;
    }

    for (const char *folder : {"Temporary", "UserData"})
        QDir(options.home).mkpath(QString::fromLatin1(folder));
    // Uploads of an earlier run wait for sessions that are gone: the server's folder is its own.
    RemoveLeftoverUploads(QDir(options.home).filePath(QStringLiteral("Temporary")), std::chrono::seconds(0));
    if (!CreateServerOutbox(&error))
        LogServerText(QStringLiteral("no text-message outbox: ") + error);

    if (!sqliteMemoryCounted)
        LogServerText(QStringLiteral("SQLite's memory is not counted per request: its statements are bounded by their results only"));
    LumoServer server(options);
    if (!server.Start(&error)) {
        std::fprintf(stderr, "lumo-server: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("lumo-server listening on %s:%u\n", qPrintable(options.listenAddress), unsigned(server.Port()));
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    LogServerText(QStringLiteral("stopping on signal %1").arg(signal));
    const LumoServer::StopResult stop = server.Stop(std::chrono::seconds(options.stopWaitSeconds));
    if (stop != LumoServer::StopResult::Abandoned && server.Dispatcher().DatabaseLeftInWal())
        LogServerText(QStringLiteral("the database file stays in WAL mode: another program holds it open"));
    switch (stop) {
    case LumoServer::StopResult::Clean:
        LogServerText(QStringLiteral("stopped"));
        return server.Dispatcher().DatabaseLeftInWal() ? kExitWalKept : 0;
    case LumoServer::StopResult::Cancelled:
        LogServerText(QStringLiteral("stopped; the requests still running were cancelled"));
        return server.Dispatcher().DatabaseLeftInWal() ? kExitWalKept : kExitCancelled;
    case LumoServer::StopResult::Abandoned:
        break;
    }
    // A request that no cancel ends (work outside the database) is left behind: the process ends
    // without it, and the engines roll back whatever it left open.
    LogServerText(QStringLiteral("stopped with requests still running"));
    std::fflush(nullptr);
    std::_Exit(kExitAbandoned);
}
