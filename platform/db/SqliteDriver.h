#pragma once
// The "Access" engine: a SQLite file through libsqlite3.
#include "platform/db/DbDriver.h"
#include "platform/db/SqliteKeptStatements.h"
#include "platform/db/SqliteParameterPlaces.h"

#include <QHash>
#include <QSet>

#include <utility>
#include <atomic>

struct sqlite3;
struct sqlite3_stmt;

namespace adodb {

class SqliteDriver : public DbDriver {
public:
    SqliteDriver() = default;
    ~SqliteDriver() override;
    Engine engine() const override { return Engine::Sqlite; }
    QString sourceName() const override { return QStringLiteral("Lumo SQLite provider"); }
    // The least a statement may make in the engine when its result is bounded (sorts, temporary
    // tables), whatever the result's bound (SqliteMemoryScope).
    static constexpr qint64 kLeastStatementMemory = 32 * 1024 * 1024;
    void open(const ConnectionParams &params, const QString &baseDir, int timeoutSeconds) override;
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }
    void interrupt() override;
    TransactionState transactionState() const override;
    void restoreIdle() override;
    // Gives back the pragmas of the connection as open() left them, detaches attached files and
    // drops temporary objects; only when a statement may have changed one of them since.
    void resetSession() override;
    QueryResult exec(const QString &sql, const QList<QVariant> &params = {}) override;
    QueryResult execOne(const QString &sql, const QList<QVariant> &params = {}) override;
    void execAsync(const QString &sql) override;
    std::unique_ptr<DbStatement> prepare(const QString &sql) override;
    // The statements the engine prepares from the text, one after another, each described as the
    // engine reports it (describePrepared); none of them runs, and the policy refuses none here.
    // They stay prepared for a run of the same text (exec), which runs them as they were read.
    StatementReading readStatements(const QString &sql) override;
    // The statements the engine prepared from texts read or run on this connection since it was
    // made (the engine's own preparations again of statements a schema change made stale
    // included), for tests that each statement is prepared once.
    quint64 preparations() const { return m_preparations; }
    QString placeholder(int) const override { return QStringLiteral("?"); }
    void createDatabaseFile(const QString &path) override;
    void setAccessPolicy(std::shared_ptr<const AccessPolicy> policy) override;
    void setElevated(bool elevated) override { m_elevated = elevated; }
    QString changeStamp() override;
    void beginSharedRead() override;
    void endSharedRead() override;
    // The file's schema version (every connection's schema change moves it) and this
    // connection's own count of schema changes, rollbacks and files attached or detached.
    QString schemaStamp() override;

    // SQLITE_LIMIT_LENGTH of every connection: 64 MiB, four times the largest request the server
    // takes by default, far above any design, value or row the program stores (attached files
    // are files of their own).
    static constexpr int kMaxValueBytes = 64 << 20;

    // The file a "Data Source" names: relative names are taken from baseDir, "\" becomes "/".
    static QString resolvePath(const QString &dataSource, const QString &baseDir);

private:
    friend class SqliteStatement;
    struct TableInfo {
        QStringList key;
        QHash<QString, bool> identity; // lower-case column name -> identity
        QHash<QString, bool> notNull;
        QSet<QString> generated; // lower-case names of GENERATED ALWAYS AS (expr) columns
    };
    const TableInfo &tableInfo(const QString &table);
    // Empties the table cache when the file's schema changed since the cache was filled.
    void forgetChangedTables();
    // Drops the table cache and moves the schema stamp (this connection's own change).
    void forgetTables();
    // The file's schema version (pragma schema_version); -1 when it cannot be read.
    qint64 schemaVersion();
    // Ends the shared read transaction before a statement that writes (or a session reset) runs;
    // the reads after it until endSharedRead run as they would without it.
    void stopSharedRead();
    // Steps the pragma's statement, prepared at its first use and kept in `statement`, and gives
    // its first value; -1 when it gives none. The statement is left as stepped: the caller resets it.
    qint64 stepKeptPragma(sqlite3_stmt *&statement, const char *sql);
    [[noreturn]] void fail(const QString &what = {});
    // Prepares the statement at the start of [*at, end) (*end is the text's terminating NUL) and
    // moves *at past it; null when only
    // blanks, semicolons and comments are left. The authorizer notes what the statement does
    // (m_preparedActions). Returns the engine's code.
    int prepareNext(const char **at, const char *end, sqlite3_stmt **stmt);
    // What a statement just prepared does, as the engine reports it: transaction control,
    // savepoints, attach, pragma, statistics as the authorizer named them while it was prepared;
    // whether it only reads (sqlite3_stmt_readonly); the first word only where the engine names
    // nothing (VACUUM).
    SqlStatement describePrepared(sqlite3_stmt *stmt) const;
    // The values as the statement binds them (PlaceParameters), read from where the engine's
    // program puts each (ProgramParameterKinds): a designer's text as its place takes it, an
    // empty text or "１２" of the program's own beside a number column as NULL or its number;
    // throws DbError with the refusal of a designer's text that is no value of its place.
    QList<QVariant> numberPlaced(sqlite3_stmt *stmt, const QList<QVariant> &params);
    // The statements the engine prepares from the text (readStatements), kept prepared with what
    // their preparation would have done had they run.
    KeptText readText(const QByteArray &utf8, StatementReading *reading);
    // A statement of a text read, to run as it was prepared then: the policy's refusal of it
    // thrown and its change of the session noted now, as its preparation would have; prepared
    // again where it could not run as read (a pragma, another policy). Null when the engine finds
    // no statement there; *description is the statement as it runs.
    sqlite3_stmt *takeKept(KeptStatement &kept, const char *begin, const char *end, SqlStatement *description);
    // Runs one prepared statement to its end and gives its result.
    QueryResult runPrepared(sqlite3_stmt *stmt, const QList<QVariant> &params);
    static int authorize(void *driver, int action, const char *first, const char *second,
                         const char *database, const char *trigger);
    // Waits in short steps for a lock another connection holds, up to the busy time; an interrupt
    // (a cancel, the server's stop) ends the wait, as it ends a running statement.
    static int waitForLock(void *driver, int attempts);
    // The reason a statement of the policy is refused; empty when it is allowed.
    QString refusalOf(int action, const QString &first, const QString &second) const;
    // Whether the authorizer's action changes the session (a connection pragma set, a file
    // attached, a temporary object made), which resetSession then gives back.
    static bool changesSession(int action, const char *first, const char *second);
    // What the access policy refuses of the action; empty when it is allowed or no policy holds.
    QString policyRefusal(int action, const char *first, const char *second) const;

    sqlite3 *m_db = nullptr;
    int m_busyMs = 0;
    // Set by interrupt (from another thread); a new wait for a lock begins without it.
    std::atomic<bool> m_interrupted{false};
    QHash<QString, TableInfo> m_tables;
    qint64 m_schemaVersion = -1; // of the file when m_tables was last checked
    quint64 m_schemaEpoch = 0;   // see schemaStamp
    sqlite3_stmt *m_schemaVersionStmt = nullptr; // "pragma schema_version", for schemaStamp
    sqlite3_stmt *m_dataVersionStmt = nullptr;   // "pragma data_version", for changeStamp
    // The same pragma, stepped and not reset while a shared read lasts: it holds the transaction.
    sqlite3_stmt *m_sharedReadStmt = nullptr;
    int m_sharedReads = 0; // the nesting of beginSharedRead
    quint64 m_openNumber = 0; // of this connection's opening among the process's, for changeStamp
    std::shared_ptr<const AccessPolicy> m_policy;
    quint64 m_policySets = 0; // policies set since the driver was made
    bool m_elevated = false;
    QString m_denied; // what the authorizer refused while the current statement was prepared
    // What the authorizer was asked while the current statement was prepared (PreparedAction bits).
    unsigned m_preparedActions = 0;
    // readStatements: the authorizer notes what each statement does and refuses nothing; a pragma
    // prepares to nothing (a flag pragma would take effect while prepared).
    bool m_readingOnly = false;
    // While readStatements prepares a statement: what its preparation would do had it run.
    KeptStatement *m_keeping = nullptr;
    SqliteKeptStatements m_kept;
    quint64 m_preparations = 0;
    // Whether text up to end (what follows a prepared statement, NUL at end) holds another statement.
    bool holdsStatement(const char *text, const char *end);
    bool m_oneStatement = false; // execOne: a second statement in the text is refused
    // The connection's pragmas as open() left them (name, value), and the process's heap limits.
    QList<std::pair<QByteArray, QByteArray>> m_openPragmas;
    qint64 m_softHeapLimit = 0;
    qint64 m_hardHeapLimit = 0;
    bool m_sessionChanged = false; // since open() or the last resetSession
    bool m_resetting = false;      // resetSession's own statements run unrestricted
    SqliteCursorSources m_cursorSources; // the declared types numberPlaced reads
};

} // namespace adodb
