#pragma once
// A request is one unit of work on its connection: it leaves the connection as it found it. A
// transaction that the request's statements began and did not end is rolled back when the request
// ends, and its reply fails with the reason; a connection that earlier work left inside a
// transaction, in a failed transaction or broken is rolled back or opened again before the next
// request. The engine itself says which (DbDriver::transactionState), so that a transaction a
// statement text began is seen as well as the wrapper's own.
#include "data/CDbConnection.h"
#include "data/CGetData.h"

// The reason a request's reply fails when it left a transaction open.
QString TransactionLeftOpenText();

// Before a request: rolls back what the connection holds open and reconnects a broken one. A
// failure to do so is kept as the connection's last error.
void RestoreConnectionBeforeRequest(CDbConnection &db);

// After a request, once its transaction ended: undoes what its statements changed on the
// connection's session (settings, prepared statements, temporary objects, session locks, listen
// channels, attached files, pragmas), so that the next request, of any user, starts from the
// session the connection opened with. A failure to do so is kept as the connection's last error.
void ResetSessionAfterRequest(CDbConnection &db);

// After a request: when the engine holds a transaction that the request's statements began (the
// wrapper began none), rolls it back and makes the reply a failed one that says so.
void EndTransactionLeftOpen(CDbConnection &db, CGetData &reply);
