#pragma once
// The statement text of one request (a query typed in 高级查询, a button's statements) is one unit
// of work: when one of its statements fails or is refused, none of them stays. A text of several
// statements runs in one transaction; a text that controls transactions itself (or holds a
// statement the engines refuse inside one) runs as written. A request from a window opened
// read-only runs in a transaction that only reads, one statement or several: the engine refuses
// every statement that would write, and the reply says "您的权限不允许修改"; a text that controls
// transactions itself cannot run so and is refused the same way. A session without the design
// right runs no text that controls transactions itself, runs outside one or gathers statistics:
// it is refused with the reason before any of it runs, and so is a text that alters a role or a
// database (their stored settings reach every later session); another session's such text that fails
// says that what it committed before stays.
#include "platform/db/ConnectionString.h"

#include <QString>

#include <functional>

class CGetData;
class CLocalDataService;
class CSendData;

// Whether a statement text runs all or nothing in one transaction: it holds several statements,
// none of which controls transactions itself or is refused by the engines inside a transaction
// (VACUUM, CREATE DATABASE and the like); such texts run as written. The text is read with the
// engine's lexical rules.
bool RunsAsOneTransaction(const QString &script, adodb::Engine engine);

// The reply's message when a read-only window's statement would write.
QString ReadOnlyRefusalText();

// The reply's message when a session without the design right sends a text that controls its
// own transactions, must run outside one (VACUUM and the like) or gathers statistics: statement
// is the first word of the statement that does, in capitals; tablesRefusal the restriction's
// refusal, which maintenance of the database (the engine's own tables) gets as the engine
// gives it.
QString OwnTransactionRefusalText(const QString &statement, const QString &tablesRefusal);

// The reply's message when a session without the design right sends a text that alters a role
// or a database: statement is its first words, in capitals ("ALTER ROLE").
QString StoredSettingsRefusalText(const QString &statement);

// Added to the reply's message when a text that controls its own transactions fails: what it
// committed before stays.
QString OwnTransactionFailureText();

// Runs the request's statement text as one unit: run executes text (the request's statements
// as they run) and sets reply.Status to 1 when it succeeded, else leaves a failure with its
// message. A failed unit leaves nothing behind.
void RunStatementUnit(CLocalDataService &service, const CSendData &request, const QString &text,
                      CGetData &reply, const std::function<void()> &run);
