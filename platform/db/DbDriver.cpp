/*
 * Supplies the behaviour an engine gets when it overrides nothing, the process-wide count of
 * schema changes, and the store of catalogue lookups. A lookup goes first through keptTableKey or
 * keptCatalogName, which adopt the caller's schema stamp. After a miss the caller reads the
 * catalogue and hands the result to the matching keep method with the same stamp. A result whose
 * stamp was not adopted, or has been replaced since, is not stored.
 */
#include "platform/db/DbDriver.h"

#include "platform/db/AdoTypes.h"
#include "platform/db/DbStatement.h"

#include <atomic>
#include <utility>

namespace adodb {

namespace {

// A statement of an engine that prepares nothing ahead: each run executes its text.
class ExecutedStatement : public DbStatement {
public:
    // Keeps a reference to the driver, which must therefore outlive the statement.
    ExecutedStatement(DbDriver &driver, const QString &sql) : m_driver(driver), m_sql(sql) {}
    void run(const QList<QVariant> &params) override { m_driver.exec(m_sql, params); }

private:
    DbDriver &m_driver;
    QString m_sql;
};

// Atomic, so that connections on different threads can count and read without a lock.
std::atomic<quint64> g_schemaChanges{0};

} // namespace

void NoteSchemaChange()
{
    ++g_schemaChanges;
}

quint64 SchemaChanges()
{
    return g_schemaChanges.load();
}

std::unique_ptr<DbRowStream> DbDriver::streamRows(const QString &, const QStringList &)
{
    return nullptr;
}

std::unique_ptr<DbStatement> DbDriver::prepare(const QString &sql)
{
    return std::make_unique<ExecutedStatement>(*this, sql);
}

void DbDriver::createDatabaseFile(const QString &)
{
    throw DbError(kE_FAIL, sourceName(), QStringLiteral("Database files are not supported."));
}

void DbDriver::setAccessPolicy(std::shared_ptr<const AccessPolicy>) {}

void DbDriver::setElevated(bool) {}

void DbDriver::interrupt() {}

TransactionState DbDriver::transactionState() const
{
    return TransactionState::Idle;
}

void DbDriver::restoreIdle() {}

void DbDriver::resetSession() {}

void DbDriver::chargeResultRow(qint64 *used, qint64 valueBytes, int columns) const
{
    // The extra unit stands for the row itself: 100 value bytes in 3 columns add 100 + 16 * 4 =
    // 164. The total grows across calls through *used, and a result exactly at the limit still
    // passes.
    constexpr qint64 kValueOverhead = 16;
    *used += valueBytes + kValueOverhead * (columns + 1);
    if (m_maxResultBytes > 0 && *used > m_maxResultBytes)
        failResultLimit();
}

void DbDriver::failResultLimit() const
{
    // Rounds up to whole megabytes, so a limit of 1.5 MB is shown as 2 and a tiny one as 1, not 0.
    throw DbError(kDbProviderError, sourceName(),
                  QStringLiteral("查询结果超过%1MB的上限,请缩小查询范围").arg((m_maxResultBytes + (1 << 20) - 1) >> 20));
}

QString DbDriver::changeStamp()
{
    return {};
}

QString DbDriver::schemaStamp()
{
    return {};
}

bool DbDriver::keptUnder(const QString &stamp)
{
    // An empty stamp proves nothing about the schema, so it counts as a miss but leaves the kept
    // entries alone.
    if (stamp.isEmpty())
        return false;
    if (stamp == m_tableKeysStamp)
        return true;
    // Keys and names share one stamp, so both must go before the new one is adopted. The result is
    // still false, as nothing is left to find.
    m_tableKeys.clear();
    m_catalogNames.clear();
    m_tableKeysStamp = stamp;
    return false;
}

std::optional<DbDriver::TableKey> DbDriver::keptTableKey(const QString &table, const QString &stamp)
{
    if (!keptUnder(stamp))
        return std::nullopt;
    const auto it = m_tableKeys.constFind(table);
    if (it == m_tableKeys.constEnd())
        return std::nullopt;
    return *it;
}

void DbDriver::keepTableKey(const QString &table, const TableKey &key, const QString &stamp)
{
    // Refuses a key read under an older stamp, which would otherwise pass as current.
    if (!stamp.isEmpty() && stamp == m_tableKeysStamp)
        m_tableKeys.insert(table, key);
}

std::optional<DbDriver::CatalogName> DbDriver::keptCatalogName(const QString &name, const QString &stamp)
{
    if (!keptUnder(stamp))
        return std::nullopt;
    const auto it = m_catalogNames.constFind(name);
    if (it == m_catalogNames.constEnd())
        return std::nullopt;
    return *it;
}

void DbDriver::keepCatalogName(const QString &name, const CatalogName &found, const QString &stamp)
{
    if (!stamp.isEmpty() && stamp == m_tableKeysStamp)
        m_catalogNames.insert(name, found);
}

void DbDriver::forgetTableKeys()
{
    m_tableKeys.clear();
    m_catalogNames.clear();
    // With the stamp empty, the keep methods store nothing until a lookup adopts a stamp again.
    m_tableKeysStamp.clear();
}

StatementReading DbDriver::readStatements(const QString &sql)
{
    return {ReadPostgresStatements(sql), true};
}

QueryResult DbDriver::execOne(const QString &sql, const QList<QVariant> &params)
{
    return exec(sql, params);
}

QString DbDriver::takeRefusal()
{
    return std::exchange(m_refusal, QString());
}

QString DbDriver::quoteIdentifier(const QString &name)
{
    // Inner quotes are doubled so that they cannot end the identifier: a"b becomes "a""b". The
    // copy is needed because replace changes its string in place.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""))
        + QLatin1Char('"');
}

} // namespace adodb
