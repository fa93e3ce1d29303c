#pragma once
// The status of a reply (CGetData.Status) with its status-bar text, and the state of the
// network client's connection to the application server.
#include <QString>

#include <atomic>

enum ReplyStatus : int {
    REPLY_FAILED = 0,
    REPLY_OK = 1,
    REPLY_TOKEN_EXPIRED = 2,
    REPLY_SOCKET_FAILED = 3,
    REPLY_CONNECT_FAILED = 4,
    REPLY_WAIT_TIMEOUT = 5,
    REPLY_SEND_FAILED = 6,
    REPLY_RECEIVE_TIMEOUT = 7,
    REPLY_RECEIVE_FAILED = 8,
    REPLY_NO_ADDRESS = 9,
    REPLY_ALREADY_LOGGED_IN = 10,
};

// The status-bar text of a status 0..10; empty for any other value.
QString ReplyStatusText(int status);

// The reason a reply larger than the limit is refused, on either side: the limit in MiB (rounded
// up). The size that counts is the reply's archive before compression.
QString ReplyOverLimitText(qint64 limitBytes);
// The reason the server refuses a request larger than its limit (--max-request): the limit in
// MiB (rounded up).
QString RequestOverLimitText(qint64 limitBytes);
// The reason a request fails whose statement the server's stop cancelled.
QString ServerStoppingText();
// The reason a request that the server's stop left unstarted is not run.
QString ServerStoppedBeforeText();
// What the user is told of a request that reached the server whole but whose reply was lost
// (CGetData::OutcomeUnknown): the server may have run it; reason is the step that failed.
QString OutcomeUnknownText(const QString &reason);
// The heading of that outcome, in the status bar and above the box's text.
QString OutcomeUnknownHeading();
// A login whose reply was lost: it did not log in, whatever the server did.
QString LoginReplyLostText(const QString &reason);

enum ConnectionState : int {
    CONN_LOST = 0,    // no connection could be opened; the reconnect thread runs
    CONN_OK = 1,      // connected
    CONN_EXPIRED = 2, // the server reported an expired session; a re-login is under way or failed
};

// Read and written by the user-interface thread, the request workers and the reconnect thread.
extern std::atomic<int> g_nConnectionState;
