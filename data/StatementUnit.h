#pragma once
// The statement text of one request (a query typed in 高级查询, a button's statements) is one unit
// of work: when one of its statements fails or is refused, none of them stays. A text of several
// statements runs in one transaction; a text that controls transactions itself (or holds a
// statement the engines refuse inside one) runs as written. A request from a window opened
// read-only runs in a transaction that only reads, one statement or several: the engine refuses
// every statement that would write, and the reply says "您的权限不允许修改"; a text that controls
// transactions itself cannot run so and is refused the same way. A session without the design
// right runs no text that controls transactions itself, maintains the database, runs a procedure
// body (DO, CALL) or alters a role or a database (their stored settings reach every later
// session): it is refused with the reason before any of it runs. A designer's text that controls
// its own transactions and fails says that what it committed before stays.
#include "platform/db/ConnectionString.h"
#include "platform/db/SqlStatements.h"

#include <QString>

#include <functional>

namespace adodb {
class AdoConnection;
}

class CGetData;
class CLocalDataService;
class CSendData;

// Whether a statement text runs all or nothing in one transaction: it holds several statements,
// none of which controls transactions itself or is refused by the engines inside a transaction
// (VACUUM, CREATE DATABASE and the like); such texts run as written. The text is read as the
// engine receives it (after the normaliser, each statement as the engine prepares it on the
// connection; PostgreSQL's as psql ends them).
bool RunsAsOneTransaction(adodb::AdoConnection &connection, const QString &script);

// The reply's message when a read-only window's statement would write.
using adodb::ReadOnlyRefusalText;

// Added to the reply's message when a text that controls its own transactions fails: what it
// committed before stays.
QString OwnTransactionFailureText();

// Runs the request's statement text as one unit: run executes text (the request's statements
// as they run) and sets reply.Status to 1 when it succeeded, else leaves a failure with its
// message. A failed unit leaves nothing behind: the text runs in a transaction of the program
// (on SQLite one statement is all or nothing by itself, and so is a single read on PostgreSQL),
// inside which the connection refuses every statement that would end it. The text is judged up
// front as the engine will receive it (adodb::StatementRefusal); only a designer's text that
// controls its own transactions, or holds maintenance that runs outside one, runs as written.
void RunStatementUnit(CLocalDataService &service, const CSendData &request, const QString &text,
                      CGetData &reply, const std::function<void()> &run);

// The same for the statements of a road that only reads (a window's lists, the grid statements of
// 群发短信 and of Word output): as a read-only window's, whatever their texts.
void RunReadingUnit(CLocalDataService &service, const QString &text, CGetData &reply,
                    const std::function<void()> &run);
