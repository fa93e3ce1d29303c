#pragma once
// The wait for the next result of a statement sent on a libpq connection, in steps instead of at
// once, for what a blocking wait cannot see: a row that libpq takes in whole before it hands it
// over (a row of hundreds of megabytes is in memory before it could be counted), and a backend that
// does not answer a cancel (one that is sending a row, which no cancel stops, or code that
// catches the cancel).
#include <QtGlobal>

#include <atomic>
#include <chrono>

typedef struct pg_conn PGconn;

namespace adodb {

enum class PgWaitEnd {
    Ready,            // the next result can be taken without waiting
    OverBound,        // more bytes came for it than allowed
    CancelUnanswered, // an interrupt came and the result did not follow within kCancelAnswered
};

// How long a backend has to answer a cancel with the statement's end.
constexpr std::chrono::milliseconds kCancelAnswered{1000};

// Waits until the next result of what was sent can be taken. allowedBytes: what may arrive
// meanwhile (-1: no bound); interrupts: a count the driver's interrupt moves (from another thread).
PgWaitEnd AwaitPgResult(PGconn *conn, qint64 allowedBytes, const std::atomic<unsigned> &interrupts);

} // namespace adodb
