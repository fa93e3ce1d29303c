#pragma once
// The ADO Connection of the stand-in: opens one of the two engines from an OLE DB connection
// string, runs statements after the normaliser, and keeps nested transactions. Not bound to a
// thread: it may be opened on one thread and used on another, but never by two at once.
#include "platform/db/AdoTypes.h"
#include "platform/db/DbDriver.h"
#include "platform/db/SqlStatements.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace adodb {

class AdoConnection {
public:
    AdoConnection();
    ~AdoConnection();
    AdoConnection(const AdoConnection &) = delete;
    AdoConnection &operator=(const AdoConnection &) = delete;

    // ADO ConnectionTimeout, in seconds; used by the next open.
    void setConnectionTimeout(int seconds) { m_timeout = seconds; }
    int connectionTimeout() const { return m_timeout; }

    // Opens the connection string; relative SQLite files are taken from baseDir. Throws DbError.
    void open(const QString &connectionString, const QString &baseDir = {});
    void close();
    int state() const;
    bool isOpen() const { return state() == adStateOpen; }
    Engine engine() const;
    QString connectionString() const { return m_connectionString; }

    // Starts a transaction (a savepoint inside another) and returns the nesting level. A SQLite
    // transaction takes the write lock at once (BEGIN IMMEDIATE): a writer that finds another
    // one busy waits for it then, rather than failing when its first write comes. While the
    // connection is read-only the transaction only reads (PostgreSQL: BEGIN READ ONLY).
    int beginTrans();
    void commitTrans();
    void rollbackTrans();
    int transactionLevel() const { return m_level; }
    // Runs just before the commit of an outermost transaction during which the schema changed
    // (SchemaChanges moved, by this connection or another), inside it: what it does commits with
    // the change, and its failure (thrown) rolls the change back. The server brings its
    // restricted role's grants up to the new schema so.
    void setBeforeSchemaCommit(std::function<void(AdoConnection &)> check) { m_beforeSchemaCommit = std::move(check); }
    // The engine's own word on the connection (DbDriver::transactionState); Idle when closed. A
    // transaction that a statement text began shows here though transactionLevel() is 0.
    TransactionState transactionState() const;
    // See DbDriver::lostConnection; false when closed.
    bool lostConnection() { return isOpen() && m_driver->lostConnection(); }
    // Rolls back whatever transaction the engine holds and opens a broken connection again
    // (DbDriver::restoreIdle); the nesting is 0 afterwards. Throws DbError.
    void restoreIdle();
    // Undoes what statements changed on the session (DbDriver::resetSession). Throws DbError.
    void resetSession();

    // Runs one statement (the normaliser first); throws DbError.
    QueryResult execute(const QString &sql);
    // Runs a designer's statement (the normaliser first) with its values bound to its
    // placeholders (BindReferences): a QString untyped, any other value typed (TypedParam).
    // Strings are read as standard strings, whatever the session set. Throws DbError.
    QueryResult executeDesigned(const QString &sql, const QList<QVariant> &values);
    // The statements of a normalised text as the engine will run them (DbDriver::readStatements):
    // SQLite prepares them, one after another; none runs. Throws DbError when closed.
    StatementReading readStatements(const QString &statement);
    // Runs a statement of the system's own code as written, with bound parameters. Never a
    // designer's or a user's text.
    QueryResult executeBound(const QString &sql, const QList<QVariant> &params);
    void executeAsync(const QString &sql);
    // Runs one statement that the system's own code built from catalogue names and values (the
    // normaliser first): sent as exactly one statement with the session's own rights, so that a
    // text holding a second statement fails before any of it runs (DbDriver::execOne). params
    // are bound to its placeholders as the driver takes them. Throws DbError.
    QueryResult executeOne(const QString &sql, const QList<QVariant> &params = {});
    // Runs one statement of a designer's that may only read (a numbering rule), its values bound
    // as executeDesigned binds them: exactly one statement, and it changes nothing whatever it
    // calls (PostgreSQL runs it in a read-only subtransaction that is then rolled back, SQLite
    // refuses it when the engine says it writes). Throws DbError.
    QueryResult readOne(const QString &sql, const QList<QVariant> &values);

    // Restricts the connection as the policy says, now and at every later open; null lifts it.
    void setAccessPolicy(std::shared_ptr<const AccessPolicy> policy);
    bool isRestricted() const { return m_policy != nullptr; }
    std::shared_ptr<const AccessPolicy> accessPolicy() const { return m_policy; }
    // While set, statements run with the owner's full rights: only scripts that designers stored
    // run so (on PostgreSQL through the policy's trusted function).
    void setElevated(bool elevated);
    // The largest result one statement may fetch, now and at every later open (DbDriver).
    void setMaxResultBytes(qint64 bytes);
    qint64 maxResultBytes() const { return m_maxResultBytes; }
    // The refusal of the last statement the engine refused for want of rights, and clears it.
    QString takeRefusal();
    // Whether a refusal waits to be taken.
    bool hasRefusal() const { return m_driver && m_driver->hasRefusal(); }
    // Lets statements only read from now on, or write again (DbDriver::setReadOnly); a statement
    // that would write fails, and readOnlyRefused() then says so. Kept over a new open.
    void setReadOnly(bool readOnly);
    bool readOnly() const { return m_readOnly; }
    bool readOnlyRefused() const { return m_driver && m_driver->readOnlyRefused(); }
    // See DbDriver::changeStamp; empty when closed or when the engine cannot tell.
    QString changeStamp();
    // See DbDriver::beginSharedRead; nothing while closed.
    void beginSharedRead();
    void endSharedRead();
    // See DbDriver::interrupt: the one call that may come from another thread.
    void interrupt();

    // The driver, for the recordset's write-back; null when closed.
    DbDriver *driver() const { return m_driver.get(); }
    // The error for work on a closed connection.
    DbError closedError() const;

    // Creates an empty database file for a connection string of the SQLite form.
    static void createDatabase(const QString &connectionString, const QString &baseDir = {});

private:
    // oneStatement: the engine refuses a text of more than one statement (DbDriver::execOne).
    QueryResult run(const QString &sql, const QList<QVariant> &params, bool oneStatement = false);
    // Runs a designer's or a request's text: while the connection is restricted, read-only or
    // inside the program's transaction, each statement of the text as the engine receives it is
    // judged first (StatementRefusal), and a refused one fails the whole text before any of it runs;
    // on SQLite the driver judges each statement as the engine prepared it, also one it could
    // prepare only after those before it ran (the program's transaction then keeps nothing).
    QueryResult runJudged(const QString &statement, const QList<QVariant> &params);
    StatementRules statementRules() const;

    std::unique_ptr<DbDriver> m_driver;
    std::shared_ptr<const AccessPolicy> m_policy;
    bool m_elevated = false;
    bool m_readOnly = false;
    qint64 m_maxResultBytes = 0;
    QString m_connectionString;
    int m_timeout = 15;
    int m_level = 0;
    std::function<void(AdoConnection &)> m_beforeSchemaCommit;
    quint64 m_schemaChangesAtBegin = 0; // SchemaChanges() when the outermost transaction began
};

// The statements run on the connection while it lives read one state of the database, in one
// read transaction where the engine keeps one (DbDriver::beginSharedRead).
class SharedRead {
public:
    explicit SharedRead(std::shared_ptr<AdoConnection> connection) : m_connection(std::move(connection))
    {
        if (m_connection)
            m_connection->beginSharedRead();
    }
    ~SharedRead()
    {
        if (m_connection)
            m_connection->endSharedRead();
    }
    SharedRead(const SharedRead &) = delete;
    SharedRead &operator=(const SharedRead &) = delete;

private:
    std::shared_ptr<AdoConnection> m_connection;
};

} // namespace adodb
