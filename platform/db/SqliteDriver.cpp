#include "platform/db/SqliteDriver.h"

#include "platform/db/AdoTypes.h"
#include "platform/db/DeclaredType.h"
#include "platform/db/LockWaitText.h"
#include "platform/db/DbStatement.h"
#include "platform/db/DbValue.h"
#include "platform/db/SqliteMemoryBound.h"
#include "platform/db/SqliteParameterPlaces.h"
#include "platform/NumberReading.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <charconv>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <utility>

namespace adodb {

namespace {

// Binds a decimal number's text (placeholder from 1): the whole number exactly, else the real
// the text stands for; SQLite keeps either in any number column. The number is read without a
// copy; SQLITE_MISMATCH for a text that is none.
int bindDecimal(sqlite3_stmt *stmt, int index, QByteArrayView number)
{
    const QByteArrayView digits = number.startsWith('+') ? number.sliced(1) : number;
    const bool plain = !digits.isEmpty()
        && (digits.front() == '.' || (digits.front() >= '0' && digits.front() <= '9')
            || (digits.front() == '-' && digits.data() == number.data()));
    const char *end = digits.data() + digits.size();
    if (plain) {
        qint64 whole = 0;
        if (const auto read = std::from_chars(digits.data(), end, whole); read.ec == std::errc() && read.ptr == end)
            return sqlite3_bind_int64(stmt, index, whole);
        double real = 0;
        if (const auto read = std::from_chars(digits.data(), end, real); read.ec == std::errc() && read.ptr == end)
            return sqlite3_bind_double(stmt, index, real);
    }
    // A text that is no number a double holds (NumberForColumn refuses those before they come
    // here) is refused rather than bound as 0.
    return SQLITE_MISMATCH;
}

// Binds one value to the placeholder (from 1); the engine's code.
int bindParamAt(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    if (v.typeId() == qMetaTypeId<TypedParam>())
        return bindParamAt(stmt, index, v.value<TypedParam>().value);
    int rc;
    if (IsDbEmptyOrNull(v)) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (v.metaType().id()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::Long:
            rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime: {
            const QByteArray t = DbDateTimeText(v.toDateTime()).toUtf8();
            rc = sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            if (v.typeId() == qMetaTypeId<DecimalText>()) {
                // An empty one is a number that is no value: NULL.
                const QString number = v.value<DecimalText>().text;
                rc = number.isEmpty() ? sqlite3_bind_null(stmt, index) : bindDecimal(stmt, index, number.toUtf8());
                break;
            }
            const QString t = v.toString();
            rc = sqlite3_bind_text16(stmt, index, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    return rc;
}

// Binds the values to the statement's placeholders in turn; the engine's code of the first
// that fails, else SQLITE_OK.
int bindParams(sqlite3_stmt *stmt, const QList<QVariant> &params)
{
    for (int i = 0; i < params.size(); ++i)
        if (const int rc = bindParamAt(stmt, i + 1, params.at(i)); rc != SQLITE_OK)
            return rc;
    return SQLITE_OK;
}

// getdate(): the local date and time, as SQL Server's GETDATE gives it.
void sqlGetDate(sqlite3_context *context, int, sqlite3_value **)
{
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const QByteArray text = DbDateTimeText(now).toUtf8();
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// len(s): characters without trailing blanks, as SQL Server's LEN counts them.
void sqlLen(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(argv[0]));
    const int bytes = sqlite3_value_bytes16(argv[0]);
    QString s = QString::fromUtf16(text, bytes / 2);
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    sqlite3_result_int64(context, n);
}

// The type of a column without a declared type: that of its first value that is not NULL.
DeclaredType typeOfFirstValue(const QList<Row> &rows, int column)
{
    for (const Row &row : rows) {
        const QVariant &v = row.at(column);
        if (IsDbNull(v))
            continue;
        switch (v.metaType().id()) {
        case QMetaType::LongLong:
            return {adInteger, 4};
        case QMetaType::Double:
            return {adDouble, 8};
        case QMetaType::QByteArray:
            return {adLongVarBinary, 2147483647};
        default:
            return {adVarWChar, 255};
        }
    }
    return {adVarWChar, 255};
}

// An integer column's type, widened to hold every value read: a real (a fraction that SQLite
// keeps in a column declared integer) makes it double, a whole number past 32 bits bigint.
DeclaredType integerTypeHolding(const QList<Row> &rows, int column, DeclaredType type)
{
    bool wide = false;
    for (const Row &row : rows) {
        const QVariant &v = row.at(column);
        if (v.metaType().id() == QMetaType::Double)
            return {adDouble, FixedSizeOf(adDouble)};
        if (v.metaType().id() == QMetaType::LongLong)
            wide = wide || v.toLongLong() != qlonglong(int(v.toLongLong()));
    }
    if (wide && type.type != adUnsignedBigInt)
        return {adBigInt, FixedSizeOf(adBigInt)};
    return type;
}

bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

// The pragmas that change how this connection's later statements run, as a statement may set
// them. Those the file keeps (journal_mode, page_size, user_version, ...) are the database's, as
// a setting of the database is on PostgreSQL; the heap limits are the process's (C interface).
const char *const kSessionPragmas[] = {
    "query_only", "foreign_keys", "defer_foreign_keys", "recursive_triggers",
    "reverse_unordered_selects", "ignore_check_constraints", "automatic_index", "busy_timeout",
    "cache_size", "cache_spill", "cell_size_check", "checkpoint_fullfsync", "fullfsync",
    "legacy_alter_table", "locking_mode", "mmap_size", "read_uncommitted", "secure_delete",
    "synchronous", "temp_store", "trusted_schema", "wal_autocheckpoint", "journal_size_limit",
    "analysis_limit", "max_page_count", "threads", "writable_schema", "short_column_names",
    "full_column_names", "count_changes", "empty_result_callbacks",
};
// Set only, never read back: off, as every connection opens.
const char kCaseSensitiveLike[] = "case_sensitive_like";

bool isSessionPragma(const char *name)
{
    if (!name)
        return false;
    if (sqlite3_stricmp(name, kCaseSensitiveLike) == 0
        || sqlite3_stricmp(name, "soft_heap_limit") == 0 || sqlite3_stricmp(name, "hard_heap_limit") == 0)
        return true;
    for (const char *pragma : kSessionPragmas)
        if (sqlite3_stricmp(name, pragma) == 0)
            return true;
    return false;
}

// What the authorizer names while a statement is prepared, as far as judging it needs.
enum PreparedAction : unsigned {
    TransactionAction = 1, // SQLITE_TRANSACTION, SQLITE_SAVEPOINT
    MaintenanceAction = 2, // SQLITE_ATTACH, SQLITE_DETACH, SQLITE_PRAGMA
    StatisticsAction = 4,  // SQLITE_ANALYZE
    PragmaTableAction = 8, // SQLITE_READ of a pragma's table that may do more than describe (below)
};

// Whether a table a statement reads is a pragma's (a table-valued pragma: "pragma_optimize") that
// may do more than describe: it runs its pragma as it is stepped, where the authorizer and
// sqlite3_stmt_readonly see only a read (pragma_optimize writes sqlite_stat1).
bool maintenancePragmaTable(const char *table)
{
    if (!table || sqlite3_strnicmp(table, "pragma_", 7) != 0)
        return false;
    static const char *const describing[] = {
        "table_info", "table_xinfo", "table_list", "index_list", "index_info", "index_xinfo", "foreign_key_list",
        "database_list", "collation_list", "function_list", "module_list", "pragma_list", "compile_options",
    };
    for (const char *name : describing)
        if (sqlite3_stricmp(table + 7, name) == 0)
            return false;
    return true;
}

unsigned preparedAction(int action, const char *first)
{
    if (action == SQLITE_READ)
        return maintenancePragmaTable(first) ? unsigned(PragmaTableAction) : 0u;
    switch (action) {
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return TransactionAction;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA:
        return MaintenanceAction;
    case SQLITE_ANALYZE:
        return StatisticsAction;
    default:
        return 0;
    }
}

} // namespace

SqliteDriver::~SqliteDriver()
{
    close();
}

QString SqliteDriver::resolvePath(const QString &dataSource, const QString &baseDir)
{
    QString path = dataSource.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return path;
    if (QFileInfo(path).isRelative() && !baseDir.isEmpty())
        path = QDir(baseDir).filePath(path);
    return QDir::cleanPath(path);
}

void SqliteDriver::fail(const QString &what)
{
    // A statement the authorizer denied anything fails for that reason, whatever code the
    // engine ends with (a schema change, e.g. ANALYZE's first statistics table, reports
    // SQLITE_ERROR).
    if (m_db && !m_denied.isEmpty() && m_policy) {
        m_refusal = m_denied;
        throw DbError(kDbProviderError, sourceName(), RefusalText(*m_policy, m_denied));
    }
    QString text = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : what;
    // Another connection's write held the lock for the whole wait.
    if (m_db && (sqlite3_extended_errcode(m_db) & 0xff) == SQLITE_BUSY)
        text = DatabaseBusyText(m_busyMs / 1000);
    if (!what.isEmpty() && m_db)
        text = what + QStringLiteral(": ") + text;
    throw DbError(kDbProviderError, sourceName(), text);
}

void SqliteDriver::open(const ConnectionParams &params, const QString &baseDir, int timeoutSeconds)
{
    close();
    const QString path = resolvePath(params.file, baseDir);
    if (path.isEmpty() || !QFileInfo::exists(path))
        throw DbError(kDbProviderError, sourceName(),
                      QStringLiteral("Could not find file '%1'.").arg(path));
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw DbError(kDbProviderError, sourceName(), text + QStringLiteral(": ") + path);
    }
    m_db = db;
    static std::atomic<quint64> openings{0};
    m_openNumber = ++openings;
    // Waits for a lock held by another connection, as Jet did, instead of failing at once.
    m_busyMs = qMax(timeoutSeconds, 30) * 1000;
    sqlite3_busy_handler(m_db, &SqliteDriver::waitForLock, this);
    // The longest string or blob a statement may make or store, and the longest row: a statement
    // like "select randomblob(900000000)" is refused by the engine before it takes the memory.
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_create_function_v2(m_db, "getdate", 0, SQLITE_UTF8, nullptr, sqlGetDate, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(m_db, "len", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlLen,
                               nullptr, nullptr, nullptr);
    // Declared foreign keys hold on every connection, as PostgreSQL holds them: a row that names
    // no parent is refused rather than kept.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_FKEY, 1, nullptr);
    // A file that is not a database fails here rather than at the first statement.
    try {
        exec(QStringLiteral("select count(*) from sqlite_master"));
    } catch (...) {
        close();
        throw;
    }
    // What resetSession gives back; the authorizer notes every statement that changes it.
    m_openPragmas.clear();
    for (const char *pragma : kSessionPragmas) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray read = QByteArray("pragma ") + pragma;
        if (sqlite3_prepare_v2(m_db, read.constData(), -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            m_openPragmas.append(std::make_pair(QByteArray(pragma),
                                                QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)))));
        sqlite3_finalize(stmt);
    }
    m_softHeapLimit = sqlite3_soft_heap_limit64(-1);
    m_hardHeapLimit = sqlite3_hard_heap_limit64(-1);
    m_sessionChanged = false;
    sqlite3_set_authorizer(m_db, &SqliteDriver::authorize, this);
}

QString SqliteDriver::refusalOf(int action, const QString &first, const QString &second) const
{
    // The engine's own tables (sqlite_sequence, sqlite_stat*) are protected like the system
    // tables: a sequence set to its end makes every later insert fail. The schema table is
    // written only by schema changes, each refused below by its own action (which the engine asks
    // after the write it brings), and the engine itself refuses any other write to it without
    // writable_schema, a pragma refused below.
    const auto isProtected = [this](const QString &table) {
        return table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
            || m_policy->protectedTables.contains(table.toLower());
    };
    const auto isSchemaTable = [](const QString &table) {
        static const QStringList names = {QStringLiteral("sqlite_master"), QStringLiteral("sqlite_schema"),
                                          QStringLiteral("sqlite_temp_master"),
                                          QStringLiteral("sqlite_temp_schema")};
        return names.contains(table.toLower());
    };
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        return isProtected(first) && !isSchemaTable(first) ? first : QString();
    // The schema is the designers': no table, view, index or trigger is made, changed or
    // dropped, and no statistics are gathered (as for a PostgreSQL role that owns nothing and
    // may not create in the schema).
    case SQLITE_CREATE_TABLE:
        return QStringLiteral("CREATE TABLE ") + first;
    case SQLITE_CREATE_VIEW:
        return QStringLiteral("CREATE VIEW ") + first;
    case SQLITE_CREATE_INDEX:
        return QStringLiteral("CREATE INDEX ") + first;
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
        return QStringLiteral("DROP TABLE ") + first;
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
        return QStringLiteral("DROP VIEW ") + first;
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
        return QStringLiteral("DROP INDEX ") + first;
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
        return QStringLiteral("DROP TRIGGER ") + first;
    case SQLITE_ALTER_TABLE:
        return QStringLiteral("ALTER TABLE ") + second;
    case SQLITE_ANALYZE:
        return QStringLiteral("ANALYZE");
    case SQLITE_REINDEX:
        return QStringLiteral("REINDEX");
    case SQLITE_READ:
        return m_policy->hiddenColumns.contains({first.toLower(), second.toLower()})
            ? first + u'.' + second
            : QString();
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
        return QStringLiteral("CREATE TEMP ") + first;
    case SQLITE_CREATE_TRIGGER:
        return QStringLiteral("CREATE TRIGGER ") + first;
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return QStringLiteral("VIRTUAL TABLE ") + first;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return QStringLiteral("ATTACH");
    case SQLITE_PRAGMA: {
        static const QStringList describing = {
            QStringLiteral("table_info"),   QStringLiteral("table_xinfo"),
            QStringLiteral("index_list"),   QStringLiteral("index_info"),
            QStringLiteral("index_xinfo"),  QStringLiteral("foreign_key_list"),
            QStringLiteral("data_version"), QStringLiteral("database_list")};
        // The schema version may be read (the driver reads it), never set.
        if (first.compare(QLatin1String("schema_version"), Qt::CaseInsensitive) == 0 && second.isEmpty())
            return {};
        return describing.contains(first.toLower()) ? QString()
                                                    : QStringLiteral("PRAGMA ") + first;
    }
    case SQLITE_FUNCTION: {
        const QString name = second.toLower();
        return name == QLatin1String("load_extension") || name == QLatin1String("fts3_tokenizer")
            ? second
            : QString();
    }
    default:
        return {};
    }
}

int SqliteDriver::authorize(void *data, int action, const char *first, const char *second,
                            const char *, const char *)
{
    auto *driver = static_cast<SqliteDriver *>(data);
    if (driver->m_resetting)
        return SQLITE_OK;
    driver->m_preparedActions |= preparedAction(action, first);
    if (driver->m_readingOnly) {
        // What the statement's preparation does when it runs, for running it as read.
        if (KeptStatement *kept = driver->m_keeping) {
            kept->preparedToNothing = kept->preparedToNothing || action == SQLITE_PRAGMA;
            kept->changesSession = kept->changesSession || changesSession(action, first, second);
            if (kept->refusal.isEmpty())
                kept->refusal = driver->policyRefusal(action, first, second);
        }
        // A pragma that sets a flag (writable_schema, foreign_keys, ...) takes effect while it is
        // prepared: read so, it prepares to nothing.
        return action == SQLITE_PRAGMA ? SQLITE_IGNORE : SQLITE_OK;
    }
    if (changesSession(action, first, second))
        driver->m_sessionChanged = true;
    const QString reason = driver->policyRefusal(action, first, second);
    if (reason.isEmpty())
        return SQLITE_OK;
    driver->m_denied = reason;
    return SQLITE_DENY;
}

QString SqliteDriver::policyRefusal(int action, const char *first, const char *second) const
{
    if (!m_policy || m_elevated)
        return {};
    return refusalOf(action, QString::fromUtf8(first ? first : ""), QString::fromUtf8(second ? second : ""));
}

bool SqliteDriver::changesSession(int action, const char *first, const char *second)
{
    switch (action) {
    case SQLITE_PRAGMA:
        // A pragma with a value sets it; without one it reads it.
        return second && isSessionPragma(first);
    case SQLITE_ATTACH:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
        return true;
    default:
        return false;
    }
}

void SqliteDriver::setAccessPolicy(std::shared_ptr<const AccessPolicy> policy)
{
    // The authorizer, installed at open, reads the policy at each statement.
    m_policy = std::move(policy);
    ++m_policySets;
}

void SqliteDriver::resetSession()
{
    if (!m_db || !m_sessionChanged || !sqlite3_get_autocommit(m_db))
        return;
    m_kept.clear(); // statements prepared while a file was attached or a pragma set
    stopSharedRead();
    struct Resetting {
        bool &flag;
        explicit Resetting(bool &f) : flag(f) { flag = true; }
        ~Resetting() { flag = false; }
    } resetting(m_resetting);
    // Writes are allowed again first: the drops below write the temporary schema.
    QByteArray script = QByteArray("pragma ") + kCaseSensitiveLike + "=0;";
    for (const auto &[name, value] : std::as_const(m_openPragmas))
        script += "pragma " + name + '=' + value + ';';
    const auto names = [this](const char *sql) {
        QList<QByteArray> found;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                found.append(DbDriver::quoteIdentifier(QString::fromUtf8(
                                                           reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))))
                                 .toUtf8());
        sqlite3_finalize(stmt);
        return found;
    };
    if (sqlite3_exec(m_db, script.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("session reset"));
    script.clear();
    // Triggers and views before the tables they may name; a table's indexes go with it.
    for (const char *type : {"trigger", "view", "table"}) {
        const QByteArray list = QByteArray("select name from temp.sqlite_master where type = '") + type
            + "' and name not like 'sqlite\\_%' escape '\\'";
        for (const QByteArray &name : names(list.constData()))
            script += "drop " + QByteArray(type) + " if exists temp." + name + ';';
    }
    for (const QByteArray &name : names("select name from pragma_database_list where name not in ('main', 'temp')"))
        script += "detach database " + name + ';';
    if (!script.isEmpty() && sqlite3_exec(m_db, script.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("session reset"));
    sqlite3_soft_heap_limit64(m_softHeapLimit);
    sqlite3_hard_heap_limit64(m_hardHeapLimit);
    forgetTables();
    m_sessionChanged = false;
}

QString SqliteDriver::schemaStamp()
{
    if (!m_db)
        return {};
    const qint64 version = schemaVersion();
    if (version < 0)
        return {};
    return QStringLiteral("%1/%2").arg(version).arg(m_schemaEpoch);
}

QString SqliteDriver::changeStamp()
{
    // Inside a transaction a change of its own may yet be rolled back, which no counter shows:
    // no stamp there.
    if (!m_db || !sqlite3_get_autocommit(m_db))
        return {};
    // data_version sees the commits of every other connection, total_changes this one's rows and
    // the schema version its schema changes; all start again when the connection opens again
    // (another file, a restored one), which the number of the opening tells apart.
    // The first statement, not yet reset, holds the read transaction the second reads in: the
    // file is locked and its header read once for both.
    const qint64 version = stepKeptPragma(m_dataVersionStmt, "pragma data_version");
    const qint64 schema = version < 0 ? -1 : schemaVersion();
    sqlite3_reset(m_dataVersionStmt);
    if (version < 0 || schema < 0)
        return {};
    return QStringLiteral("%1/%2/%3/%4").arg(m_openNumber).arg(version).arg(sqlite3_total_changes64(m_db)).arg(schema);
}

void SqliteDriver::beginSharedRead()
{
    if (m_sharedReads++ > 0 || !m_db || !sqlite3_get_autocommit(m_db))
        return;
    // A statement stepped to its row and not reset keeps the read transaction it began open for
    // every statement after it, until it is reset.
    if (stepKeptPragma(m_sharedReadStmt, "pragma data_version") < 0)
        stopSharedRead();
}

void SqliteDriver::endSharedRead()
{
    if (m_sharedReads > 0 && --m_sharedReads == 0)
        stopSharedRead();
}

void SqliteDriver::stopSharedRead()
{
    if (m_sharedReadStmt)
        sqlite3_reset(m_sharedReadStmt);
}

void SqliteDriver::close()
{
    m_kept.clear();
    sqlite3_finalize(m_schemaVersionStmt);
    m_schemaVersionStmt = nullptr;
    sqlite3_finalize(m_dataVersionStmt);
    m_dataVersionStmt = nullptr;
    sqlite3_finalize(m_sharedReadStmt);
    m_sharedReadStmt = nullptr;
    m_sharedReads = 0;
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    forgetTables();
    m_schemaVersion = -1;
}

void SqliteDriver::interrupt()
{
    if (!m_db)
        return;
    m_interrupted = true;
    sqlite3_interrupt(m_db);
}

int SqliteDriver::waitForLock(void *driver, int attempts)
{
    constexpr int kStepMs = 20;
    auto *self = static_cast<SqliteDriver *>(driver);
    // An interrupt before this wait began was meant for an earlier statement (a cancel repeats
    // while its request runs).
    if (attempts == 0)
        self->m_interrupted = false;
    if (self->m_interrupted || qint64(attempts) * kStepMs >= self->m_busyMs)
        return 0;
    sqlite3_sleep(kStepMs);
    return 1;
}

TransactionState SqliteDriver::transactionState() const
{
    return m_db && !sqlite3_get_autocommit(m_db) ? TransactionState::Open : TransactionState::Idle;
}

void SqliteDriver::restoreIdle()
{
    if (transactionState() == TransactionState::Idle)
        return;
    if (sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("ROLLBACK"));
    forgetTables();
}

void SqliteDriver::createDatabaseFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int reason = errno;
        throw DbError(kDbProviderError, sourceName(),
                      reason == EEXIST
                          ? QStringLiteral("Database already exists: %1").arg(path)
                          : QStringLiteral("Database cannot be created: %1: %2")
                                .arg(path, QString::fromLocal8Bit(strerror(reason))));
    }
    ::close(fd);
}

void SqliteDriver::forgetChangedTables()
{
    // The schema version of the file changes with every change of its schema, by any connection.
    const qint64 version = schemaVersion();
    if (version != m_schemaVersion || version < 0)
        m_tables.clear();
    m_schemaVersion = version;
}

void SqliteDriver::forgetTables()
{
    m_tables.clear();
    ++m_schemaEpoch;
}

qint64 SqliteDriver::stepKeptPragma(sqlite3_stmt *&statement, const char *sql)
{
    if (!statement && sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        statement = nullptr;
        return -1;
    }
    return sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
}

qint64 SqliteDriver::schemaVersion()
{
    // Prepared once: it is read before most statements' columns are described.
    const qint64 version = stepKeptPragma(m_schemaVersionStmt, "pragma schema_version");
    sqlite3_reset(m_schemaVersionStmt);
    return version;
}

const SqliteDriver::TableInfo &SqliteDriver::tableInfo(const QString &table)
{
    auto it = m_tables.find(table.toLower());
    if (it != m_tables.end())
        return *it;
    TableInfo info;
    sqlite3_stmt *stmt = nullptr;
    // table_xinfo lists the generated columns too (hidden 2 virtual, 3 stored); table_info omits them.
    const QByteArray sql = "pragma table_xinfo(" + DbDriver::quoteIdentifier(table).toUtf8() + ")";
    QList<QPair<int, QString>> key;
    QString integerKey;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)));
            const int notNull = sqlite3_column_int(stmt, 3);
            const int pk = sqlite3_column_int(stmt, 5);
            const int hidden = sqlite3_column_int(stmt, 6);
            info.notNull.insert(name.toLower(), notNull != 0);
            if (hidden == 2 || hidden == 3)
                info.generated.insert(name.toLower());
            if (pk > 0) {
                key.append({pk, name});
                if (type.compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0)
                    integerKey = name;
            }
        }
    }
    sqlite3_finalize(stmt);
    std::sort(key.begin(), key.end());
    for (const auto &k : key)
        info.key.append(k.second);
    // Only a single "INTEGER PRIMARY KEY" column is numbered by the engine (the rowid).
    if (key.size() == 1 && !integerKey.isEmpty())
        info.identity.insert(integerKey.toLower(), true);
    return *m_tables.insert(table.toLower(), info);
}

int SqliteDriver::prepareNext(const char **at, const char *end, sqlite3_stmt **stmt)
{
    const char *tail = nullptr;
    m_denied.clear();
    m_preparedActions = 0;
    // The length counts the text's terminating NUL (a QByteArray's): SQLite copies a text whose
    // length ends before one, which would copy the rest of the text for every statement.
    const int rc = sqlite3_prepare_v2(m_db, *at, int(end - *at) + 1, stmt, &tail);
    // Past the statement: what follows is the engine's next statement, read without a copy.
    *at = rc == SQLITE_OK && tail && tail > *at ? tail : end;
    if (rc == SQLITE_OK && *stmt)
        ++m_preparations;
    return rc;
}

SqlStatement SqliteDriver::describePrepared(sqlite3_stmt *stmt) const
{
    SqlStatement statement;
    statement.text = QString::fromUtf8(sqlite3_sql(stmt));
    const StatementKind named = SqliteStatementKind(statement.text, &statement.words);
    if (sqlite3_stmt_isexplain(stmt))
        statement.kind = StatementKind::Read;
    else if (m_preparedActions & TransactionAction)
        statement.kind = StatementKind::TransactionControl;
    else if (m_preparedActions & (MaintenanceAction | PragmaTableAction))
        statement.kind = StatementKind::RunsAlone;
    else if (m_preparedActions & StatisticsAction)
        statement.kind = StatementKind::Statistics;
    else if (named == StatementKind::TransactionControl || named == StatementKind::RunsAlone
             || named == StatementKind::Statistics)
        // The authorizer names no action for VACUUM or a REINDEX of everything, and names
        // SQLITE_REINDEX for a CREATE INDEX too.
        statement.kind = named;
    else
        statement.kind = sqlite3_stmt_readonly(stmt) ? StatementKind::Read : StatementKind::Other;
    return statement;
}

StatementReading SqliteDriver::readStatements(const QString &sql)
{
    StatementReading reading;
    if (!m_db) {
        reading.complete = false;
        return reading;
    }
    m_kept.keep(readText(sql.toUtf8(), &reading));
    return reading;
}

KeptText SqliteDriver::readText(const QByteArray &utf8, StatementReading *reading)
{
    KeptText text;
    text.utf8 = utf8;
    const char *const begin = utf8.constData();
    const char *at = begin;
    const char *const end = at + utf8.size();
    const bool outer = std::exchange(m_readingOnly, true);
    while (at < end) {
        KeptStatement statement;
        statement.start = int(at - begin);
        statement.policy = m_policySets;
        statement.elevated = m_elevated;
        sqlite3_stmt *stmt = nullptr;
        m_keeping = &statement;
        const int rc = prepareNext(&at, end, &stmt);
        m_keeping = nullptr;
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            text.complete = false;
            break;
        }
        if (!stmt)
            break;
        statement.stmt = stmt;
        statement.end = int(at - begin);
        statement.actions = m_preparedActions;
        statement.description = describePrepared(stmt);
        reading->statements.append(statement.description);
        text.statements.push_back(std::move(statement));
    }
    m_readingOnly = outer;
    m_denied.clear();
    reading->complete = text.complete;
    return text;
}

sqlite3_stmt *SqliteDriver::takeKept(KeptStatement &kept, const char *begin, const char *end,
                                     SqlStatement *description)
{
    m_denied.clear();
    if (kept.stmt && !kept.preparedToNothing && kept.policy == m_policySets && kept.elevated == m_elevated) {
        // What its preparation would have done now: refused by the policy, or the session noted.
        if (!kept.refusal.isEmpty()) {
            m_denied = kept.refusal;
            fail();
        }
        if (kept.changesSession)
            m_sessionChanged = true;
        m_preparedActions = kept.actions;
        *description = kept.description;
        return std::exchange(kept.stmt, nullptr);
    }
    const char *at = begin + kept.start;
    sqlite3_stmt *stmt = nullptr;
    if (prepareNext(&at, end, &stmt) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail();
    }
    if (stmt)
        *description = describePrepared(stmt);
    return stmt;
}

QueryResult SqliteDriver::exec(const QString &sql, const QList<QVariant> &params)
{
    if (!m_db)
        throw DbError(kE_FAIL, sourceName(), QStringLiteral("The connection is closed."));
    const QByteArray utf8 = sql.toUtf8();
    // The statements the engine prepared when the text was read are the ones that run, each
    // prepared once (a schema changed since makes the engine prepare it again as it steps).
    std::optional<KeptText> kept = m_kept.take(utf8);
    // Judged: every statement the engine can prepare now is judged before any of them runs.
    if (m_judging) {
        if (!kept) {
            StatementReading reading;
            kept = readText(utf8, &reading);
        }
        for (const KeptStatement &statement : kept->statements)
            if (const QString refusal = StatementRefusal(statement.description, *m_judging); !refusal.isEmpty())
                throw DbError(kDbProviderError, sourceName(), refusal);
    }
    const char *const begin = utf8.constData();
    const char *at = begin;
    const char *const end = at + utf8.size();
    QueryResult result;
    result.affected = 0;
    bool first = true;
    size_t nextKept = 0;
    // The statements of the text run in turn as the engine ends them, as a SQL Server batch
    // does; the result is that of the last statement with rows.
    while (at < end) {
        sqlite3_stmt *stmt = nullptr;
        SqlStatement described;
        if (kept && nextKept < kept->statements.size()) {
            KeptStatement &read = kept->statements[nextKept++];
            stmt = takeKept(read, begin, end, &described);
            at = begin + read.end;
        } else {
            if (prepareNext(&at, end, &stmt) != SQLITE_OK) {
                sqlite3_finalize(stmt);
                fail();
            }
            if (stmt && m_judging)
                described = describePrepared(stmt);
        }
        if (!stmt) // only blanks, semicolons or comments
            break;
        struct Finalizer {
            SqliteDriver &driver;
            sqlite3_stmt *s;
            ~Finalizer()
            {
                driver.m_preparations += quint64(sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0));
                sqlite3_finalize(s);
            }
        } finalizer{*this, stmt};
        if (first && m_oneStatement && holdsStatement(at, end))
            throw DbError(kDbProviderError, sourceName(),
                          QStringLiteral("The text holds more than one statement; none of it ran."));
        // Each statement is judged as the engine prepared it, right before it runs: also one that
        // could be prepared only after those before it ran (a table the text makes first).
        if (m_judging)
            if (const QString refusal = StatementRefusal(described, *m_judging); !refusal.isEmpty())
                throw DbError(kDbProviderError, sourceName(), refusal);
        // The engine says whether the statement writes, whatever its text looks like; a pragma
        // read as a table may write where the engine sees no write.
        if (m_readOnly && (!sqlite3_stmt_readonly(stmt) || (m_preparedActions & PragmaTableAction))) {
            m_readOnlyRefused = true;
            throw DbError(kDbProviderError, sourceName(),
                          QStringLiteral("The statement would change the database, which this request only reads."));
        }
        QueryResult next = runPrepared(stmt, first ? params : QList<QVariant>());
        if (first || next.hasRows || !result.hasRows)
            result = std::move(next);
        first = false;
    }
    return result;
}

QueryResult SqliteDriver::runPrepared(sqlite3_stmt *stmt, const QList<QVariant> &params)
{
    QueryResult result;
    if (!sqlite3_stmt_readonly(stmt))
        stopSharedRead();
    if (bindParams(stmt, numberPlaced(stmt, params)) != SQLITE_OK)
        fail();
    // The engine builds a row's values whole before any can be counted: what it makes for the
    // statement is bounded as the result is (at least kLeastStatementMemory, for its sorts).
    const SqliteMemoryScope memory(m_maxResultBytes > 0 ? qMax(m_maxResultBytes, kLeastStatementMemory) : 0);
    const auto failStep = [&] {
        if (memory.Exceeded())
            failResultLimit();
        fail();
    };

    // The first step prepares the statement again when another connection (another program
    // too) changed the schema since it was prepared: its columns are described after it.
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        failStep();
    const int columns = sqlite3_column_count(stmt);
    result.hasRows = columns > 0;
    QList<DeclaredType> declared;
    bool tablesChecked = false;
    for (int c = 0; c < columns; ++c) {
        ColumnDesc col;
        const char *name = sqlite3_column_name(stmt, c);
        col.name = QString::fromUtf8(name ? name : "");
        const char *table = sqlite3_column_table_name(stmt, c);
        const char *origin = sqlite3_column_origin_name(stmt, c);
        const char *decl = sqlite3_column_decltype(stmt, c);
        DeclaredType dt = TypeFromDeclaration(QString::fromUtf8(decl ? decl : ""));
        if (table && origin) {
            if (!tablesChecked) {
                forgetChangedTables();
                tablesChecked = true;
            }
            col.baseTable = QString::fromUtf8(table);
            col.baseColumn = QString::fromUtf8(origin);
            const TableInfo &info = tableInfo(col.baseTable);
            col.tableKey = info.key;
            const QString lower = col.baseColumn.toLower();
            col.isIdentity = info.identity.value(lower);
            bool isKey = false;
            for (const QString &k : info.key)
                isKey = isKey || k.compare(col.baseColumn, Qt::CaseInsensitive) == 0;
            if (col.isIdentity) {
                dt = {adInteger, 4};
                col.attributes = adFldFixed;
            } else {
                col.attributes = adFldUpdatable;
                if (!info.notNull.value(lower))
                    col.attributes |= adFldIsNullable | adFldMayBeNull;
            }
            if (info.generated.contains(lower))
                col.attributes |= adFldGenerated;
            if (isKey)
                col.attributes |= adFldKeyColumn;
        } else {
            col.attributes = adFldMayBeNull;
            // An expression without an alias: SQLite names it after its text, ADO leaves it
            // unnamed.
            if (!isPlainName(col.name))
                col.name.clear();
        }
        declared.append(dt);
        result.columns.append(col);
    }

    qint64 resultBytes = 0;
    for (; rc != SQLITE_DONE; rc = sqlite3_step(stmt)) {
        if (rc != SQLITE_ROW)
            failStep();
        Row row;
        row.reserve(columns);
        qint64 rowBytes = 0;
        // Each value's size before it is read: a text becomes two bytes a character.
        for (int c = 0; c < columns; ++c) {
            const int type = sqlite3_column_type(stmt, c);
            if (type == SQLITE_TEXT)
                rowBytes += 2 * qint64(sqlite3_column_bytes(stmt, c));
            else if (type == SQLITE_BLOB)
                rowBytes += sqlite3_column_bytes(stmt, c);
        }
        chargeResultRow(&resultBytes, rowBytes, columns);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                row.append(qlonglong(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_FLOAT:
                row.append(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT: {
                const auto *t = static_cast<const char16_t *>(sqlite3_column_text16(stmt, c));
                row.append(QString::fromUtf16(t, sqlite3_column_bytes16(stmt, c) / 2));
                break;
            }
            case SQLITE_BLOB: {
                const void *b = sqlite3_column_blob(stmt, c);
                row.append(QByteArray(static_cast<const char *>(b), sqlite3_column_bytes(stmt, c)));
                break;
            }
            default:
                row.append(DbNull());
            }
        }
        result.rows.append(row);
    }

    // A column of a table keeps its declared type on every page and in every result, whatever
    // the rows hold: its values that the type cannot show (a fraction or a text that SQLite keeps
    // in an integer column) keep their own form and are written as the engine's text. Columns
    // without a declared type (expressions) take theirs from the first value that is not NULL,
    // widened to what all their whole numbers fit, so that no value is cut.
    for (int c = 0; c < columns; ++c) {
        DeclaredType dt = declared.at(c);
        if (dt.type == 0) {
            dt = typeOfFirstValue(result.rows, c);
            if (IsIntegerType(dt.type))
                dt = integerTypeHolding(result.rows, c, dt);
        }
        ColumnDesc &col = result.columns[c];
        col.type = dt.type;
        col.definedSize = dt.definedSize;
        if (FixedSizeOf(dt.type) && !col.isIdentity)
            col.attributes |= adFldFixed;
        if (dt.type == adLongVarWChar || dt.type == adLongVarBinary)
            col.attributes |= adFldLong;
        for (Row &row : result.rows)
            row[c] = ToFieldValue(row.at(c), dt.type);
    }
    if (!result.hasRows) {
        result.affected = sqlite3_changes64(m_db);
        // Only a change of the schema can change what the table cache holds.
        const QString first = QString::fromUtf8(sqlite3_sql(stmt)).trimmed().section(QLatin1Char(' '), 0, 0).toLower();
        if (first == QLatin1String("create") || first == QLatin1String("alter")
            || first == QLatin1String("drop") || first == QLatin1String("rollback")) {
            forgetTables();
        }
        // Another file's tables are read under the names an attached file takes.
        if (first == QLatin1String("attach") || first == QLatin1String("detach"))
            ++m_schemaEpoch;
    }
    return result;
}

QList<QVariant> SqliteDriver::numberPlaced(sqlite3_stmt *stmt, const QList<QVariant> &params)
{
    // Asked of the engine only when a value needs it.
    if (!ParametersNeedPlaces(params))
        return params;
    // The program is read as readStatements reads (no pragma takes effect, nothing refused), the
    // schema as the driver's own statements read it; what the authorizer noted of the statement
    // itself stays.
    struct Restore {
        SqliteDriver &driver;
        unsigned actions;
        QString denied;
        bool readingOnly;
        bool resetting;
        ~Restore()
        {
            driver.m_preparedActions = actions;
            driver.m_denied = denied;
            driver.m_readingOnly = readingOnly;
            driver.m_resetting = resetting;
        }
    } restore{*this, m_preparedActions, m_denied, m_readingOnly, m_resetting};
    m_readingOnly = true;
    bool complete = true;
    const QList<ProgramOp> program = SqliteProgram(m_db, stmt, &complete);
    m_readingOnly = restore.readingOnly;
    // Never bound by a guess: a program not read to its end (the request was cancelled) runs nothing.
    if (!complete)
        fail();
    m_resetting = true;
    const QString stamp = schemaStamp();
    const std::vector<ParameterKind> kinds
        = ProgramParameterKinds(program, sqlite3_bind_parameter_count(stmt), [&](int database, int root) {
              return m_cursorSources.source(m_db, stamp, database, root);
          }, BoundValueKinds(params));
    QString refusal;
    QList<QVariant> placed = PlaceParameters(kinds, params, &refusal);
    if (!refusal.isEmpty())
        throw DbError(kDbProviderError, sourceName(), refusal);
    return placed;
}

QueryResult SqliteDriver::execOne(const QString &sql, const QList<QVariant> &params)
{
    const bool outer = std::exchange(m_oneStatement, true);
    struct Restore {
        bool &flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_oneStatement, outer};
    return exec(sql, params);
}

bool SqliteDriver::holdsStatement(const char *text, const char *end)
{
    if (!text || text >= end)
        return false;
    // Blanks, semicolons and comments prepare to no statement.
    sqlite3_stmt *next = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, text, int(end - text) + 1, &next, nullptr); // with the NUL
    sqlite3_finalize(next);
    return rc != SQLITE_OK || next != nullptr;
}

// A statement prepared once: each run binds, steps and resets it.
class SqliteStatement : public DbStatement {
public:
    SqliteStatement(SqliteDriver &driver, sqlite3_stmt *stmt) : m_driver(driver), m_stmt(stmt) {}
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }
    void run(const QList<QVariant> &params) override
    {
        // Every placeholder is bound anew on each run.
        sqlite3_reset(m_stmt);
        endSharedReadToWrite();
        const int bound = bindParams(m_stmt, params);
        if (bound != SQLITE_OK || sqlite3_step(m_stmt) != SQLITE_DONE) {
            sqlite3_reset(m_stmt); // the engine's message of the failed step
            m_driver.fail();
        }
    }
    // The values go to the engine as they are placed; the bytes stay the caller's until step().
    void bindNull(int index) override { check(sqlite3_bind_null(m_stmt, index + 1)); }
    void bindText(int index, QByteArrayView utf8) override
    {
        check(sqlite3_bind_text(m_stmt, index + 1, utf8.data(), int(utf8.size()), SQLITE_STATIC));
    }
    void bindInteger(int index, qint64 value) override { check(sqlite3_bind_int64(m_stmt, index + 1, value)); }
    void bindNumber(int index, QByteArrayView number) override { check(bindDecimal(m_stmt, index + 1, number)); }
    void bindValue(int index, const QVariant &value) override
    {
        // One value bound as run() binds it: the value list's own converter, at this place.
        check(bindParamAt(m_stmt, index + 1, value));
    }
    void step() override
    {
        endSharedReadToWrite();
        const int rc = m_failedBind != SQLITE_OK ? m_failedBind : sqlite3_step(m_stmt);
        m_failedBind = SQLITE_OK;
        if (rc != SQLITE_DONE) {
            sqlite3_reset(m_stmt); // the engine's message of the failed step
            m_driver.fail();
        }
        sqlite3_reset(m_stmt);
    }

private:
    void endSharedReadToWrite()
    {
        if (!sqlite3_stmt_readonly(m_stmt))
            m_driver.stopSharedRead();
    }
    // A value the engine would not bind makes the run fail at step(), with the engine's message.
    void check(int rc)
    {
        if (rc != SQLITE_OK && m_failedBind == SQLITE_OK)
            m_failedBind = rc;
    }

    int m_failedBind = SQLITE_OK;
    SqliteDriver &m_driver;
    sqlite3_stmt *m_stmt;
};

std::unique_ptr<DbStatement> SqliteDriver::prepare(const QString &sql)
{
    if (!m_db)
        throw DbError(kE_FAIL, sourceName(), QStringLiteral("The connection is closed."));
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    m_denied.clear();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        fail();
    if (!stmt)
        throw DbError(kE_FAIL, sourceName(), QStringLiteral("The statement is empty."));
    return std::make_unique<SqliteStatement>(*this, stmt);
}

void SqliteDriver::execAsync(const QString &sql)
{
    // The engine runs inside the process: the statement completes before the call returns.
    exec(sql);
}

} // namespace adodb
