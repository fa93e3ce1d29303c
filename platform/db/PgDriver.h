#pragma once
// The "SQL Server" engine: a PostgreSQL server through libpq.
#include "platform/db/DbDriver.h"
#include "platform/db/DeclaredType.h"

#include <QHash>

#include <atomic>
#include <chrono>
#include <mutex>

#include <utility>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;
typedef struct pg_cancel PGcancel;

namespace adodb {

// The settings every session of the program runs with, whatever the database, the role or a
// statement sets: strings read as the standard writes them (a backslash is a character), dates
// as ISO year-month-day, money as plain numbers, floating-point numbers in their shortest exact
// form. They go with the connection's start, which makes them the session's own defaults: no
// setting of the database or the role replaces them, and every reset of the session (RESET,
// DISCARD ALL, resetSession) brings them back.
const QList<std::pair<QByteArray, QByteArray>> &PgSessionSettings();

class PgDriver : public DbDriver {
public:
    PgDriver() = default;
    ~PgDriver() override;
    Engine engine() const override { return Engine::Postgres; }
    QString sourceName() const override { return QStringLiteral("Lumo PostgreSQL provider"); }
    void open(const ConnectionParams &params, const QString &baseDir, int timeoutSeconds) override;
    void close() override;
    bool isOpen() const override { return m_conn != nullptr; }
    void interrupt() override;
    TransactionState transactionState() const override;
    void restoreIdle() override;
    // DISCARD ALL: settings back to the connection's start (PgSessionSettings among them),
    // prepared statements, temporary tables, session locks, held cursors, listen channels and
    // sequences' last values gone. After any statement since the last reset, whoever sent it and
    // whatever it was: no statement tells the engine's session unchanged (a query may run code
    // that changes it, under any spelling). Sent without waiting; its answer is read before the
    // connection's next statement.
    void resetSession() override;
    // A policy with a trusted function: the connection logs in as a role of sessions without
    // the design right, whose own stored settings a new session must not start with.
    void setAccessPolicy(std::shared_ptr<const AccessPolicy> policy) override;
    QueryResult exec(const QString &sql, const QList<QVariant> &params = {}) override;
    QueryResult execOne(const QString &sql, const QList<QVariant> &params = {}) override;
    // The types the engine gives the statement's parameters, each value sent as exec sends it (an
    // untyped text left for the engine to type by its place): the statement is prepared and
    // described, never run. Throws DbError where the engine cannot resolve the statement so.
    QList<unsigned> parameterTypes(const QString &sql, const QList<QVariant> &params);
    // For a type parameterTypes gives: the bits of a whole-number type (16, 32, 64), 0 for
    // another number type (numeric, real, double precision), -1 for any other type.
    static int NumberTypeBits(unsigned type);
    bool lostConnection() override;
    void execAsync(const QString &sql) override;
    std::unique_ptr<DbStatement> prepare(const QString &sql) override;
    // COPY ... FROM STDIN in text form, into a plain table without rules.
    std::unique_ptr<DbRowStream> streamRows(const QString &table, const QStringList &columns) override;
    QString placeholder(int index) const override { return QStringLiteral("$%1").arg(index); }
    QString changeStamp() override;
    // The process's count of schema changes (SchemaChanges) and this connection's own count of
    // schema changes, rollbacks and new sessions. A schema change made outside this process is not
    // seen: what was kept from the catalogue then holds until the connection opens again.
    QString schemaStamp() override;
    void useStandardStrings() override;
    // The password in the form the server keeps (its password_encryption), so that a statement
    // that sets a role's password never holds the password itself.
    QString encryptedPassword(const QString &role, const QString &password);

private:
    friend class PgStatement;
    friend class PgRowStream;
    struct ColumnInfo {
        QString name;
        QString typeName; // domain names kept (yesno)
        int typmod = -1;
        bool notNull = false;
        bool identity = false;     // numbered by the engine when a new row leaves it empty
        bool numberedOnly = false; // GENERATED ALWAYS: refuses a value given by a new row
        bool generated = false; // GENERATED ALWAYS AS (expr) STORED: computed, refuses any value
        bool key = false;
    };
    struct TableInfo {
        QString name;
        QString schema;
        QHash<int, ColumnInfo> columns; // by attnum
        QStringList key;
    };
    // The statement's rows as they are read: the columns as the first row describes them, the
    // rows so far and the bytes they count against the result limit.
    struct RowsRead {
        QString sql;
        QueryResult result;
        QList<unsigned> oids;
        QList<DeclaredType> types;
        QList<std::pair<unsigned, int>> tables; // table oid and column number, per column
        qint64 bytes = 0;
    };
    const TableInfo &tableInfo(unsigned oid);
    // Reads what the connection still owes of a statement sent and not waited for (execAsync,
    // the session's reset) before anything else is sent; a reset that failed opens a new session.
    void drainAsync();
    void finishReset();
    [[noreturn]] void fail(PGresult *result);
    // Reads the results of the text just sent, row by row, and returns the last one.
    QueryResult readResults(const QString &sql);
    void describe(PGresult *result, RowsRead &read);
    void appendRow(PGresult *result, RowsRead &read);
    void completeColumns(RowsRead &read);
    QueryResult commandResult(PGresult *result);
    // Ends a copy from or to the client that a statement began.
    void endCopy(int status);
    // The next result of the text sent (PQgetResult), waited for by AwaitPgResult: a row on its
    // way past what the result limit leaves, or a cancel the backend does not answer, ends the
    // connection and fails the statement.
    PGresult *nextResult(const RowsRead &read);
    // Ends the connection under a statement that cannot be stopped otherwise.
    void abandonConnection();
    // Stops the statement under way and drops the rest of its results.
    void abandonResults();
    // Reads the rest of the results of what was sent and returns the first that failed (the
    // caller's to clear), or null when none did.
    PGresult *takeFailure();
    // Opens the session again, without the login role's stored settings when m_ownLoginRole;
    // false when the server cannot be reached.
    bool reconnect();

    PGconn *m_conn = nullptr;
    // Made at open: asking the server to cancel needs no use of the connection itself.
    PGcancel *m_cancel = nullptr;
    // Guards m_cancel: interrupt() comes from other threads, and a reconnect replaces it.
    std::mutex m_cancelLock;
    // Moved by every interrupt(): a wait for a result sees that a cancel was asked for.
    std::atomic<unsigned> m_interrupts{0};
    bool m_asyncPending = false;
    // A statement was sent since the session was last reset (or opened): resetSession has
    // something to undo.
    bool m_sessionUsed = true;
    bool m_resetPending = false; // DISCARD ALL sent, its answer not read yet
    void noteStatement() { m_sessionUsed = true; }
    QHash<unsigned, TableInfo> m_tables;
    // Drops the table cache and moves the schema stamp; a transaction that changed the schema
    // tells the process when it ends.
    void forgetTables();
    quint64 m_schemaEpoch = 0;          // see schemaStamp
    bool m_schemaChangedInTransaction = false;
    quint64 m_prepared = 0; // statements prepared so far, for their names
    bool m_ownLoginRole = false; // see setAccessPolicy
    std::shared_ptr<const AccessPolicy> m_policy;
};

} // namespace adodb
