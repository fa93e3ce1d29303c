#pragma once
// The seam between the ADO stand-in and an engine: one abstract driver, one implementation per
// engine on its C library. Drivers throw DbError for every engine failure.
#include "platform/db/AccessPolicy.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/SqlStatements.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace adodb {

class DbStatement;
class DbRowStream;

// Counts the changes of a schema that any connection of this process made (a table created,
// altered or dropped, or a transaction that did so ended): a connection keeps what it read of
// the catalogue only while the count stays.
void NoteSchemaChange();
quint64 SchemaChanges();

// NULL as the client cursor keeps it (VT_NULL); an invalid QVariant stands for VT_EMPTY.
inline QVariant DbNull()
{
    return QVariant::fromValue(nullptr);
}
inline bool IsDbNull(const QVariant &v)
{
    return v.isValid() && v.isNull();
}
inline bool IsDbEmptyOrNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// One column of a result, with what ADO tells about it.
struct ColumnDesc {
    QString name;      // empty for an unnamed expression
    int type = 0;      // ADO DataType
    int definedSize = 0;
    int attributes = 0;
    QString baseTable; // the table the column comes from; empty for an expression
    QString baseSchema; // the schema of baseTable where the engine has schemas (PostgreSQL)
    QString baseColumn;
    bool isIdentity = false;
    QStringList tableKey; // primary-key columns of baseTable
};

using Row = QList<QVariant>;

struct QueryResult {
    bool hasRows = false; // the statement returns a result set (possibly empty)
    QList<ColumnDesc> columns;
    QList<Row> rows;
    qint64 affected = -1;
};

// What the engine says of the connection between two statements.
enum class TransactionState {
    Idle,   // no transaction open
    Open,   // inside a transaction
    Failed, // inside a transaction that failed: only a rollback ends it (PostgreSQL)
    Broken, // the connection to the engine is lost or in an unknown state
};

class DbDriver {
public:
    virtual ~DbDriver() = default;
    virtual Engine engine() const = 0;
    // The "Source" of error texts.
    virtual QString sourceName() const = 0;
    // baseDir: the folder that relative SQLite file names are taken from.
    virtual void open(const ConnectionParams &params, const QString &baseDir, int timeoutSeconds)
        = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // One statement; params are bound to the placeholders (placeholder(i), i from 1).
    virtual QueryResult exec(const QString &sql, const QList<QVariant> &params = {}) = 0;
    // Exactly one statement, as the system's own code built it: a text that holds a second
    // statement fails before any of it runs (PostgreSQL's parameterised protocol, also without
    // values; SQLite refuses what follows the first statement).
    virtual QueryResult execOne(const QString &sql, const QList<QVariant> &params = {});
    // The statements of a text as the engine will run them, each with what it does: by default
    // PostgreSQL's statement ends as psql reads them (ReadPostgresStatements); SQLite prepares
    // them one after another. Runs none of them.
    virtual StatementReading readStatements(const QString &sql);
    // While set, every statement of a text that exec runs is judged under the rules before it
    // runs (StatementRefusal), where the engine itself ends and describes its statements; the
    // first refused one fails the text. Null: nothing is judged here (the caller judged).
    void judgeStatements(const StatementRules *rules) { m_judging = rules; }
    const StatementRules *judging() const { return m_judging; }
    // Starts one statement and returns before it ends, where the engine allows it.
    virtual void execAsync(const QString &sql) = 0;
    // One statement without rows, prepared once to run many times; it lives no longer than the
    // connection stays open and runs nothing else meanwhile. The default runs exec each time.
    virtual std::unique_ptr<DbStatement> prepare(const QString &sql);
    // New rows of the table for the columns (both as quoted identifiers) streamed to the engine
    // in its bulk load, inside the transaction open on the connection; null where the engine has
    // none or the table takes rows otherwise than plainly stored (a view, rules): the caller then
    // inserts them. Throws DbError when the engine refuses to begin (rights, a read-only
    // transaction).
    virtual std::unique_ptr<DbRowStream> streamRows(const QString &table, const QStringList &columns);
    virtual QString placeholder(int index) const = 0;
    // Creates an empty database file; fails when the file exists (SQLite only).
    virtual void createDatabaseFile(const QString &path);

    // Restricts what statements may do from now on, as AccessPolicy says; null lifts it. Engines
    // whose restriction is the login role keep nothing here.
    virtual void setAccessPolicy(std::shared_ptr<const AccessPolicy> policy);
    // While set, statements run without the restriction (only the system's stored scripts do).
    virtual void setElevated(bool elevated);
    // A text that differs whenever committed data or the schema of the database may have changed
    // since it was last read, through this connection or any other, in this process or another;
    // empty when the engine cannot tell.
    virtual QString changeStamp();
    // Reads the statements run until the matching endSharedRead in one read transaction of the
    // engine, where each would otherwise read in one of its own (SQLite outside a transaction):
    // a page and its count see one state of the database, and the file is locked and its header
    // read once. A statement that writes ends it before it runs. Calls nest; engines without
    // such transactions keep nothing.
    virtual void beginSharedRead() {}
    virtual void endSharedRead() {}
    // Makes the statement running on this connection fail soon; callable from any thread while
    // the connection stays open (not while it opens or closes). Nothing happens when none runs.
    virtual void interrupt();
    // Makes the engine read '...' with a doubled quote as its only escape from now on, whatever
    // the session set before (PostgreSQL's standard_conforming_strings); engines that always do
    // keep nothing.
    virtual void useStandardStrings() {}
    // Asks the engine itself, without a statement; Idle when closed.
    virtual TransactionState transactionState() const;
    // Whether the engine ended the connection since its last statement (a restart of the
    // database server, a backend its administrator terminated): asks without a statement, and
    // only where the engine can end a connection by itself. restoreIdle opens it again.
    virtual bool lostConnection() { return false; }
    // Leaves the connection as a new one is: a transaction open on it is rolled back, a broken
    // connection opened again. Throws DbError when that fails.
    virtual void restoreIdle();
    // Leaves the session as open() made it: what statements changed on it since (settings,
    // prepared statements, temporary objects, session locks, listen channels, attached files;
    // on SQLite the pragmas) is undone. Between transactions only; nothing happens inside one.
    // Throws DbError.
    virtual void resetSession();
    // The description of the last statement the engine refused for want of rights, and clears it.
    QString takeRefusal();
    bool hasRefusal() const { return !m_refusal.isEmpty(); }
    // While set, a statement that would write fails: SQLite looks at each statement it prepares,
    // PostgreSQL refuses it inside a transaction begun READ ONLY. Setting it forgets whether one
    // was refused.
    void setReadOnly(bool readOnly)
    {
        m_readOnly = readOnly;
        m_readOnlyRefused = false;
    }
    bool readOnly() const { return m_readOnly; }
    // Whether a statement failed since setReadOnly because it would have written.
    bool readOnlyRefused() const { return m_readOnlyRefused; }

    static QString quoteIdentifier(const QString &name);

    // The key of a table's rows as the system's code last read it from the catalogue: its
    // column (empty: the table has none) and whether it holds integers.
    struct TableKey {
        QString column;
        bool integer = true;
    };
    // A text that differs whenever a table's columns or keys may have changed since it was last
    // taken (see each engine); empty when the engine cannot tell.
    virtual QString schemaStamp();
    // The key kept for the table (named as the statement wrote it) under this schema stamp; none
    // when the stamp is not the one the kept keys were read under (they are dropped then).
    std::optional<TableKey> keptTableKey(const QString &table, const QString &stamp);
    // Keeps the key read from the catalogue after the stamp was taken; nothing when the schema
    // changed since (the stamp is no longer the one kept keys hold under).
    void keepTableKey(const QString &table, const TableKey &key, const QString &stamp);
    // Drops every kept key and table name: a statement built on one failed.
    void forgetTableKeys();

    // A table name as the catalogue resolved it: quoted for statements, and its own name.
    struct CatalogName {
        QString quoted;
        QString bare;
    };
    // The resolution kept for a name (as the request wrote it) under this schema stamp, as
    // keptTableKey keeps keys; none when the stamp moved since.
    std::optional<CatalogName> keptCatalogName(const QString &name, const QString &stamp);
    void keepCatalogName(const QString &name, const CatalogName &found, const QString &stamp);

    // The largest result one statement may fetch, in bytes of its values (0: no limit); a larger
    // result fails with an error instead of taking the memory.
    void setMaxResultBytes(qint64 bytes) { m_maxResultBytes = bytes; }

protected:
    // Whether what is kept holds under stamp; drops it all and keeps stamp when it moved.
    bool keptUnder(const QString &stamp);
    // Adds one row of the given value bytes to *used; throws DbError when the result passes the
    // limit. Every value counts some bytes of its own as well, so that rows of empty values add up.
    // A text counts the bytes it takes as the program's text (two per character).
    void chargeResultRow(qint64 *used, qint64 valueBytes, int columns) const;
    // The failure of a result past the limit.
    [[noreturn]] void failResultLimit() const;

    QString m_refusal;
    const StatementRules *m_judging = nullptr;
    qint64 m_maxResultBytes = 0;
    QHash<QString, TableKey> m_tableKeys;
    QHash<QString, CatalogName> m_catalogNames;
    QString m_tableKeysStamp; // the schema stamp both m_tableKeys and m_catalogNames hold under
    bool m_readOnly = false;
    bool m_readOnlyRefused = false;
};

} // namespace adodb
