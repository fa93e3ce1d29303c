/*
 * Brings a database connection back to a clean state around each request. All three steps leave
 * the connection alone while the wrapper's own transaction level is above zero, since that
 * transaction still has an owner. EndTransactionLeftOpen has to come before
 * ResetSessionAfterRequest, which does nothing unless the engine is idle.
 */
#include "data/RequestBoundary.h"

#include "data/ReplyStatus.h"
#include "platform/db/AdoConnection.h"

namespace {

void restore(CDbConnection &db, adodb::AdoConnection &connection)
{
    try {
        connection.restoreIdle();
    } catch (const adodb::DbError &error) {
        // The error is recorded and goes no further, so callers of restore continue as if it had
        // returned normally.
        db.ReportComError(error);
    }
}

} // namespace

QString TransactionLeftOpenText()
{
    return QStringLiteral("语句开启的事务没有结束,已回滚");
}

void RestoreConnectionBeforeRequest(CDbConnection &db)
{
    const auto connection = db.GetConnection();
    // A lost connection is asked for separately, so it is restored even when the transaction state
    // reads as idle.
    if (connection && connection->transactionLevel() == 0
        && (connection->transactionState() != adodb::TransactionState::Idle || connection->lostConnection()))
        restore(db, *connection);
}

void ResetSessionAfterRequest(CDbConnection &db)
{
    const auto connection = db.GetConnection();
    if (!connection || connection->transactionLevel() != 0
        || connection->transactionState() != adodb::TransactionState::Idle)
        return;
    try {
        connection->resetSession();
    } catch (const adodb::DbError &error) {
        db.ReportComError(error);
    }
}

void EndTransactionLeftOpen(CDbConnection &db, CGetData &reply)
{
    const auto connection = db.GetConnection();
    if (!connection || connection->transactionLevel() != 0)
        return;
    // Read before restore, which changes the state that the decision below depends on.
    const adodb::TransactionState state = connection->transactionState();
    if (state == adodb::TransactionState::Idle)
        return;
    restore(db, *connection);
    if (state == adodb::TransactionState::Broken)
        return; // the connection was lost under the request: its own failure tells
    reply.Status = REPLY_FAILED;
    // A message the request already gave is kept and the rollback reason goes on a new line below
    // it.
    reply.Message = reply.Message.isEmpty() ? TransactionLeftOpenText()
                                            : reply.Message + QStringLiteral("\r\n") + TransactionLeftOpenText();
}
