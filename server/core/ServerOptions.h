#pragma once
// Command line of lumo-server:
//   lumo-server --listen ADDRESS:PORT --connect "CONNECTION STRING" --home DIR [limits]
//   lumo-server --init --connect "CONNECTION STRING" [--home DIR]
// Port 0 takes any free port; the server prints the one it listens on.
#include "data/PendingUploads.h"
#include "foundation/Session.h"

#include <QString>
#include <QStringList>

struct ServerOptions {
    QString listenAddress = QStringLiteral("127.0.0.1");
    quint16 listenPort = 3588;
    QString connectionString;
    QString home;
    // Create a new system database at the connection string and exit.
    bool init = false;
    // Print the usage and exit (--help, -h).
    bool help = false;
    // Request-serving threads.
    int threads = 8;
    // Largest request body (and expanded request, and downloaded file) in bytes.
    int maxRequestBytes = 16 * 1024 * 1024;
    // Time a client has from connecting until its whole request has arrived, and to take the reply.
    int readTimeoutMs = 10000;
    int writeTimeoutMs = 10000;
    // Connections open at once; further ones are closed at once.
    int maxConnections = 128;
    // Bytes of request bodies held at once over all connections.
    qint64 maxBufferedBytes = qint64(256) * 1024 * 1024;
    // Largest reply body in bytes (--max-reply-mb, as the client's MaxReplyMB); also the largest
    // result one statement may fetch. A request whose reply would be larger is answered Status 0.
    qint64 maxReplyBytes = qint64(kDefaultMaxReplyMB) * 1024 * 1024;
    // The most a spreadsheet import sent in parts may expand to, and what one user may keep
    // waiting of such parts at once, over all its logins (--max-import); no larger than the largest
    // reply by default.
    qint64 maxImportBytes = kDefaultImportLimitBytes;
    // A session unused for longer than this expires.
    int sessionIdleSeconds = 1800;
    // Requests of one session that wait while it runs its share of the threads; further ones are
    // refused.
    int sessionQueue = 16;
    // Time the requests under way get to end after SIGTERM or SIGINT.
    int stopWaitSeconds = 10;
    // Live logins (sessions) of one user; a further login ends the one least recently used.
    int maxLoginsPerUser = 32;
    // Time a request of a session without the design right may run; its statements and scripts
    // are then cancelled (0: no limit). SQLite writers wait this long (and 5 s more) for the lock.
    int timeLimitSeconds = 120;
    // Time a new connection has to send its request's header; it is closed after it.
    int connectWaitMs = 3000;
    // Connections of one peer address (an IPv6 /64) whose request has not been read yet.
    int maxUnreadPerPeer = 16;
    // The longest wait of a login from an address, or of a user name, that failed many times
    // (LoginGuessLimit); the first wait is a sixteenth of it.
    int loginDelayMs = 4000;
    static constexpr int kShortestLoginDelayMs = 100;
    // What one user's uploads and import parts waiting in Temporary may hold together.
    qint64 uploadQuotaBytes = qint64(512) * 1024 * 1024;
    // Free space the server's home keeps: no upload or import part is taken below it.
    qint64 diskReserveBytes = qint64(512) * 1024 * 1024;
};

// Parses the arguments (without the program name). On failure returns false and sets *error.
bool ParseServerOptions(const QStringList &arguments, ServerOptions *options, QString *error);

// The usage text: the forms of the command line, then one line per option.
QString ServerUsage();
