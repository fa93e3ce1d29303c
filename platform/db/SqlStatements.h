#pragma once
// The statements of a text exactly as an engine will run it, and what each one does by its first
// words as the engine reads them. Every check of whether a text may run (one unit, transaction
// control, a read-only window, a session without the design right) reads a text through this one
// reader, and reads the text the engine receives: after the normaliser, after values are bound.
#include "platform/db/ConnectionString.h"

#include <QList>
#include <QString>

namespace adodb {

enum class StatementKind : unsigned char {
    Other,              // anything else: a write, a change of the schema
    Read,               // SELECT, WITH, VALUES, TABLE, SHOW, EXPLAIN
    TransactionControl, // BEGIN, COMMIT, ROLLBACK, END, ABORT, SAVEPOINT, RELEASE, ...
    RunsAlone,          // maintenance the engines run only outside a transaction (VACUUM, PRAGMA, ATTACH, ...)
    SessionReset,       // DISCARD: undoes the session's own state, outside a transaction
    Statistics,         // ANALYZE: maintenance that runs inside a transaction
    Procedure,          // DO, CALL: a body that may control transactions itself
    StoredSettings,     // ALTER ROLE/USER/GROUP/DATABASE: what later sessions start with
};

struct SqlStatement {
    QString text;   // as the engine receives it
    StatementKind kind = StatementKind::Other;
    QString words;  // its first word in capitals ("ALTER ROLE" for StoredSettings)
};

// The statements of a text as an engine receives them: complete is false when the engine could
// not prepare one of them (a table an earlier statement of the text makes, a syntax error), after
// which the rest is judged statement by statement as it runs.
struct StatementReading {
    QList<SqlStatement> statements;
    bool complete = true;
};

// The statements of text where PostgreSQL ends them: at a ";" in code outside parentheses and
// outside the BEGIN ... END body of a CREATE FUNCTION or PROCEDURE, as psql reads it. Pieces of
// blanks and comments alone are left out. The text is read as given: callers pass the normalised
// text that runs. SQLite's statements are the ones the engine itself prepares, one after another
// (DbDriver::readStatements): no reading of ours decides there.
QList<SqlStatement> ReadPostgresStatements(const QString &text);

// The kind of a statement that SQLite prepared and whose authorizer named nothing that tells it
// (VACUUM, REINDEX of everything, ...): its first word; *words gets it in capitals.
StatementKind SqliteStatementKind(const QString &statement, QString *words);

// What the connection's state lets a statement do.
struct StatementRules {
    bool restricted = false;    // a session without the design right
    bool readOnly = false;      // a window opened read-only: nothing may write
    bool inTransaction = false; // inside a transaction the program holds: its end is the program's
    bool judgeMaintenance = true; // false: the engine refuses a restricted session's maintenance itself
};

// Why the statement may not run under the rules; empty when it may.
QString StatementRefusal(const SqlStatement &statement, const StatementRules &rules);

// The reply's message when a read-only window's statement would write.
QString ReadOnlyRefusalText();

} // namespace adodb
