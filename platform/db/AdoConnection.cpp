#include "platform/db/AdoConnection.h"

#include "platform/db/ConnectionString.h"
#include "platform/db/PgDriver.h"
#include "platform/db/SqlNormaliser.h"
#include "platform/db/SqlStatements.h"
#include "platform/db/SqliteDriver.h"
#include "platform/SqlLexer.h"
#include "platform/db/DbValue.h"
#include "platform/NumberReading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace adodb {

namespace {

const QString kConnectionSource = QStringLiteral("ADODB.Connection");

std::unique_ptr<DbDriver> makeDriver(Engine engine)
{
    switch (engine) {
    case Engine::Sqlite:
        return std::make_unique<SqliteDriver>();
    case Engine::Postgres:
        return std::make_unique<PgDriver>();
    default:
        return nullptr;
    }
}

} // namespace

AdoConnection::AdoConnection() = default;

AdoConnection::~AdoConnection()
{
    close();
}

DbError AdoConnection::closedError() const
{
    return DbError(kE_FAIL, kConnectionSource,
                   QStringLiteral("Operation is not allowed when the object is closed."));
}

void AdoConnection::open(const QString &connectionString, const QString &baseDir)
{
    close();
    const ConnectionParams params = ParseConnectionString(connectionString);
    std::unique_ptr<DbDriver> driver = makeDriver(params.engine);
    if (!driver)
        throw DbError(kE_FAIL, kConnectionSource,
                      QStringLiteral("Provider cannot be found. It may not be properly installed."));
    driver->open(params, baseDir, m_timeout);
    driver->setAccessPolicy(m_policy);
    driver->setMaxResultBytes(m_maxResultBytes);
    driver->setReadOnly(m_readOnly);
    m_driver = std::move(driver);
    m_connectionString = connectionString;
    m_level = 0;
}

void AdoConnection::close()
{
    if (m_driver) {
        m_driver->close();
        m_driver.reset();
    }
    m_level = 0;
}

int AdoConnection::state() const
{
    return m_driver && m_driver->isOpen() ? adStateOpen : adStateClosed;
}

Engine AdoConnection::engine() const
{
    return m_driver ? m_driver->engine() : Engine::None;
}

int AdoConnection::beginTrans()
{
    if (!isOpen())
        throw closedError();
    if (m_level == 0 && m_driver->engine() == Engine::Sqlite)
        m_driver->exec(m_readOnly ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    else if (m_level == 0)
        m_driver->exec(m_readOnly ? QStringLiteral("BEGIN READ ONLY") : QStringLiteral("BEGIN"));
    else
        m_driver->exec(QStringLiteral("SAVEPOINT lumo_level_%1").arg(m_level + 1));
    return ++m_level;
}

void AdoConnection::commitTrans()
{
    if (!isOpen())
        throw closedError();
    if (m_level == 0)
        throw DbError(kE_FAIL, kConnectionSource, QStringLiteral("No transaction is active."));
    if (m_level == 1) {
        try {
            m_driver->exec(QStringLiteral("COMMIT"));
        } catch (const DbError &) {
            // A refused commit ends the transaction as rolled back on both engines.
            try {
                m_driver->exec(QStringLiteral("ROLLBACK"));
            } catch (const DbError &) {
            }
            m_level = 0;
            throw;
        }
    } else
        m_driver->exec(QStringLiteral("RELEASE SAVEPOINT lumo_level_%1").arg(m_level));
    --m_level;
}

void AdoConnection::rollbackTrans()
{
    if (!isOpen())
        throw closedError();
    if (m_level == 0)
        throw DbError(kE_FAIL, kConnectionSource, QStringLiteral("No transaction is active."));
    if (m_level == 1) {
        m_level = 0;
        m_driver->exec(QStringLiteral("ROLLBACK"));
        return;
    } else {
        m_driver->exec(QStringLiteral("ROLLBACK TO SAVEPOINT lumo_level_%1").arg(m_level));
        m_driver->exec(QStringLiteral("RELEASE SAVEPOINT lumo_level_%1").arg(m_level));
    }
    --m_level;
}

TransactionState AdoConnection::transactionState() const
{
    return isOpen() ? m_driver->transactionState() : TransactionState::Idle;
}

void AdoConnection::restoreIdle()
{
    if (!isOpen())
        return;
    m_level = 0;
    m_driver->restoreIdle();
}

void AdoConnection::resetSession()
{
    if (isOpen() && m_level == 0)
        m_driver->resetSession();
}

QueryResult AdoConnection::execute(const QString &sql)
{
    if (!isOpen())
        throw closedError();
    // A designer's string literal (and a value put inside one) reads the same whatever the
    // session set.
    m_driver->useStandardStrings();
    const QString statement = NormaliseSql(sql, m_driver->engine());
    if (m_elevated && m_policy && !m_policy->trustedFunction.isEmpty())
        return run(QStringLiteral("select %1(%2,%3)")
                       .arg(m_policy->trustedFunction, m_driver->placeholder(1), m_driver->placeholder(2)),
                   {statement, m_policy->trustedTicket});
    return runJudged(statement, {});
}

StatementReading AdoConnection::readStatements(const QString &statement)
{
    if (!isOpen())
        throw closedError();
    return m_driver->readStatements(statement);
}

StatementRules AdoConnection::statementRules() const
{
    StatementRules rules;
    rules.restricted = m_policy && !m_elevated;
    rules.readOnly = m_readOnly;
    rules.inTransaction = m_level > 0;
    // The engine itself refuses such a connection maintenance it may not do (SQLite's authorizer,
    // PostgreSQL's grants), and lets it describe the schema (pragma table_info).
    rules.judgeMaintenance = false;
    return rules;
}

QueryResult AdoConnection::runJudged(const QString &statement, const QList<QVariant> &params)
{
    const StatementRules rules = statementRules();
    if (!rules.restricted && !rules.readOnly && !rules.inTransaction)
        return run(statement, params);
    // SQLite ends and describes each statement itself as it prepares it: the driver judges each
    // one so, those it can prepare up front before any of them runs, and every one before it runs.
    if (m_driver->engine() != Engine::Postgres) {
        const StatementRules *outer = m_driver->judging();
        m_driver->judgeStatements(&rules);
        struct Restore {
            DbDriver &driver;
            const StatementRules *rules;
            ~Restore() { driver.judgeStatements(rules); }
        } restore{*m_driver, outer};
        return run(statement, params);
    }
    // The text as PostgreSQL receives it, statement by statement: one that the connection's state
    // does not allow fails before any of them runs.
    const QList<SqlStatement> statements = ReadPostgresStatements(statement);
    for (const SqlStatement &one : statements) {
        const QString refusal = StatementRefusal(one, rules);
        if (!refusal.isEmpty())
            throw DbError(kDbProviderError, kConnectionSource, refusal);
    }
    // Values go to PostgreSQL in the form that takes one statement. PostgreSQL runs a text without
    // values as several statements: each statement read above goes on its own in that form, so
    // that nothing runs unread.
    if (!params.isEmpty())
        return run(statement, params);
    if (statements.size() < 2)
        return run(statement, {}, true);
    QueryResult result;
    bool first = true;
    for (const SqlStatement &one : statements) {
        QueryResult next = run(one.text, {}, true);
        // As a batch answers: the last statement with rows, else the last one.
        if (first || next.hasRows || !result.hasRows)
            result = std::move(next);
        first = false;
    }
    return result;
}

namespace {

// A designer's value: a text (or NULL) untyped, any other value with its type.
QVariant designedParam(const QVariant &value)
{
    if (IsDbEmptyOrNull(value) || value.typeId() == QMetaType::QString || value.typeId() == qMetaTypeId<TypedParam>())
        return value;
    return QVariant::fromValue(TypedParam{value});
}

// The type name and text a value of a stored script is put in with by the trusted function.
QJsonObject storedValue(const QVariant &value)
{
    QJsonObject out;
    if (IsDbEmptyOrNull(value))
        return out;
    if (value.typeId() == qMetaTypeId<TypedParam>()) {
        const QVariant typed = value.value<TypedParam>().value;
        if (IsDbEmptyOrNull(typed) || typed.typeId() == QMetaType::Nullptr)
            return out;
        // A text where any type goes: as a literal, which the engine reads as text there.
        out.insert(QStringLiteral("v"), value.value<TypedParam>().value.toString());
        out.insert(QStringLiteral("t"), QString());
        return out;
    }
    QString type;
    QString text;
    switch (value.metaType().id()) {
    case QMetaType::Bool: type = QStringLiteral("bool"); text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false"); break;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::Long:
        type = QStringLiteral("int8");
        text = QString::number(value.toLongLong());
        break;
    case QMetaType::Double: case QMetaType::Float:
        type = QStringLiteral("float8");
        text = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        break;
    case QMetaType::QDateTime:
        type = QStringLiteral("timestamp");
        text = DbDateTimeText(value.toDateTime());
        break;
    default:
        if (value.typeId() == qMetaTypeId<DecimalText>()) {
            type = QStringLiteral("numeric");
            text = value.value<DecimalText>().text;
        } else {
            text = value.toString();
        }
    }
    out.insert(QStringLiteral("v"), text);
    out.insert(QStringLiteral("t"), type);
    return out;
}

// A PostgreSQL statement cut at its placeholders $1..$count in code: the pieces of code and,
// between them, the values of those placeholders.
QJsonArray storedParts(const QString &statement, const QList<QVariant> &values)
{
    const QList<platform::SqlPlace> places = platform::SqlPlaces(statement, platform::SqlDialect::Postgres);
    QJsonArray parts;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        if (statement.at(i) != u'$' || places.at(i) != platform::SqlPlace::Code
            || (i > 0 && platform::IsSqlWordChar(statement.at(i - 1))))
            continue;
        qsizetype e = i + 1;
        while (e < statement.size() && statement.at(e).isDigit())
            ++e;
        const int number = statement.mid(i + 1, e - i - 1).toInt();
        if (number < 1 || number > values.size())
            continue;
        parts.append(statement.mid(copied, i - copied));
        parts.append(storedValue(values.at(number - 1)));
        copied = e;
        i = e - 1;
    }
    parts.append(statement.mid(copied));
    return parts;
}

// Whether PostgreSQL refused a statement for the types its parameters were given or took from
// their places: no function or operator for them, one not settled, a text that is no value of
// the type a sibling gave it.
bool refusedForTypes(const DbError &error)
{
    static const QStringList states = {
        QStringLiteral("42883"), // undefined_function
        QStringLiteral("42725"), // ambiguous_function
        QStringLiteral("42P18"), // indeterminate_datatype
        QStringLiteral("42P08"), // ambiguous_parameter
        QStringLiteral("42804"), // datatype_mismatch
        QStringLiteral("22P02"), // invalid_text_representation
        QStringLiteral("22007"), // invalid_datetime_format
    };
    return states.contains(error.state());
}

// The readings of a statement's values tried, in order, after PostgreSQL refused the values as
// bound: each reads them as the literal a designer tests with would be read.
enum ValueReading : unsigned {
    RecordTexts = 1,  // a record's date or yes/no field as its text, read by its place
    Numbers = 2,      // a text that is a plain number as that number
    TypedTexts = 4,   // any other text (NULL too) typed as text
};

// A text or NULL typed as text (a NULL as a null pointer, which the driver sends so).
QVariant textTyped(const QVariant &value)
{
    return QVariant::fromValue(TypedParam{value.isValid() ? value : QVariant::fromValue(nullptr)});
}

// values read so; *changed whether any value reads otherwise than bound.
QList<QVariant> readValues(const QList<QVariant> &values, unsigned reading, bool *changed)
{
    QList<QVariant> out;
    out.reserve(values.size());
    *changed = false;
    for (const QVariant &value : values) {
        QVariant read = value;
        const int type = value.typeId();
        if ((reading & RecordTexts) && type == QMetaType::Bool) {
            read = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        } else if ((reading & RecordTexts) && (type == QMetaType::QDateTime || type == QMetaType::QDate)) {
            read = type == QMetaType::QDate ? value.toDate().toString(Qt::ISODate) : DbDateTimeText(value.toDateTime());
        } else if ((reading & Numbers) && type == QMetaType::QString && !value.isNull()) {
            const platform::NumberReading number = platform::ReadPlainNumber(value.toString());
            if (number.verdict == platform::NumberReading::Number && !number.ascii.startsWith(u'+')) {
                bool whole = false;
                const qlonglong n = number.whole.toLongLong(&whole);
                read = whole && !number.whole.isEmpty() ? QVariant(n) : QVariant::fromValue(DecimalText{number.ascii});
            }
        }
        if ((reading & TypedTexts) && (read.typeId() == QMetaType::QString || !read.isValid()))
            read = textTyped(read);
        *changed = *changed || read.typeId() != type;
        out.append(read);
    }
    return out;
}

} // namespace

QueryResult AdoConnection::executeDesigned(const QString &sql, const QList<QVariant> &values)
{
    if (!isOpen())
        throw closedError();
    if (values.isEmpty())
        return execute(sql);
    m_driver->useStandardStrings();
    const QString statement = NormaliseSql(sql, m_driver->engine());
    const auto runWith = [&](const QList<QVariant> &bound) {
        if (m_elevated && m_policy && !m_policy->trustedBoundFunction.isEmpty()) {
            const QJsonArray parts = storedParts(statement, bound);
            return run(QStringLiteral("select %1(%2::jsonb,%3)")
                           .arg(m_policy->trustedBoundFunction, m_driver->placeholder(1), m_driver->placeholder(2)),
                       {QString::fromUtf8(QJsonDocument(parts).toJson(QJsonDocument::Compact)),
                        m_policy->trustedTicket});
        }
        QList<QVariant> params;
        params.reserve(bound.size());
        for (const QVariant &value : bound)
            params.append(designedParam(value));
        return runJudged(statement, params);
    };
    if (m_driver->engine() != Engine::Postgres)
        return runWith(values);
    // PostgreSQL gives an untyped value the type of its place, which may differ from the type
    // of the literal a designer tested with ("coalesce(?p, 0)" with 2.5), cannot settle one for
    // some places where a literal is read as text ("?kw is null"), and has no text function for a
    // typed date ("substr(?D, 1, 4)"). Where it refuses the values for their types, they are read
    // as those literals would be: a value whose type it could not settle as text, then the
    // readings below in turn. A refused statement changed nothing (each runs under its own
    // savepoint inside a transaction), so it may run again.
    try {
        return runWith(values);
    } catch (const DbError &refused) {
        if (!refusedForTypes(refused) || (m_level == 0 && m_driver->transactionState() != TransactionState::Idle))
            throw;
        static const QRegularExpression parameter(QStringLiteral("\\$(\\d+)"));
        const QList<unsigned> readings = {0u, unsigned(RecordTexts), unsigned(RecordTexts | Numbers),
                                          unsigned(RecordTexts | TypedTexts),
                                          unsigned(RecordTexts | Numbers | TypedTexts)};
        QList<QList<int>> tried;
        const auto typesOf = [](const QList<QVariant> &read) {
            QList<int> types;
            for (const QVariant &value : read)
                types.append(value.typeId() == qMetaTypeId<TypedParam>() ? -value.value<TypedParam>().value.typeId()
                                                                        : value.typeId());
            return types;
        };
        tried.append(typesOf(values));
        QSet<qsizetype> asText; // the values whose type the engine could not settle
        DbError last = refused;
        qsizetype reading = 0;
        while (reading < readings.size()) {
            const QRegularExpressionMatch named = parameter.match(last.description());
            const qsizetype unsettled = named.hasMatch() ? named.captured(1).toLongLong() - 1 : -1;
            if (last.state() == QStringLiteral("42P18") && unsettled >= 0 && unsettled < values.size()
                && !asText.contains(unsettled)) {
                asText.insert(unsettled);
            } else {
                ++reading;
            }
            if (reading >= readings.size())
                break;
            bool changed = false;
            QList<QVariant> read = readValues(values, readings.at(reading), &changed);
            for (const qsizetype index : std::as_const(asText)) {
                const QVariant value = read.at(index);
                if (value.typeId() == QMetaType::QString || !value.isValid())
                    read[index] = textTyped(value);
            }
            if (tried.contains(typesOf(read)))
                continue;
            tried.append(typesOf(read));
            try {
                return runWith(read);
            } catch (const DbError &again) {
                // Read so the statement was refused for another reason: that reason is the answer.
                if (!refusedForTypes(again))
                    throw;
                last = again;
            }
        }
        throw refused;
    }
}

void AdoConnection::setAccessPolicy(std::shared_ptr<const AccessPolicy> policy)
{
    m_policy = std::move(policy);
    if (m_driver)
        m_driver->setAccessPolicy(m_policy);
}

void AdoConnection::setElevated(bool elevated)
{
    m_elevated = elevated;
    if (m_driver)
        m_driver->setElevated(elevated);
}

void AdoConnection::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_driver)
        m_driver->setReadOnly(readOnly);
}

void AdoConnection::setMaxResultBytes(qint64 bytes)
{
    m_maxResultBytes = bytes;
    if (m_driver)
        m_driver->setMaxResultBytes(bytes);
}

QString AdoConnection::takeRefusal()
{
    const QString detail = m_driver ? m_driver->takeRefusal() : QString();
    if (detail.isEmpty() || !m_policy || detail.startsWith(m_policy->refusal))
        return detail;
    return QStringLiteral("%1 (%2)").arg(m_policy->refusal, detail);
}

void AdoConnection::interrupt()
{
    if (DbDriver *driver = m_driver.get())
        driver->interrupt();
}

QString AdoConnection::changeStamp()
{
    return isOpen() ? m_driver->changeStamp() : QString();
}

void AdoConnection::beginSharedRead()
{
    if (isOpen())
        m_driver->beginSharedRead();
}

void AdoConnection::endSharedRead()
{
    // A driver opened again since begins with no shared read: it ignores the end.
    if (isOpen())
        m_driver->endSharedRead();
}

QueryResult AdoConnection::executeBound(const QString &sql, const QList<QVariant> &params)
{
    if (!isOpen())
        throw closedError();
    return run(sql, params);
}

QueryResult AdoConnection::run(const QString &sql, const QList<QVariant> &params, bool oneStatement)
{
    const auto exec = [&] { return oneStatement ? m_driver->execOne(sql, params) : m_driver->exec(sql, params); };
    // A failed statement aborts a whole PostgreSQL transaction; the original engines undo only
    // the statement. A savepoint around each statement inside a transaction keeps that.
    if (m_level == 0 || m_driver->engine() != Engine::Postgres)
        return exec();
    m_driver->exec(QStringLiteral("SAVEPOINT lumo_statement"));
    try {
        QueryResult result = exec();
        m_driver->exec(QStringLiteral("RELEASE SAVEPOINT lumo_statement"));
        return result;
    } catch (const DbError &) {
        try {
            m_driver->exec(QStringLiteral("ROLLBACK TO SAVEPOINT lumo_statement"));
            m_driver->exec(QStringLiteral("RELEASE SAVEPOINT lumo_statement"));
        } catch (const DbError &) {
        }
        throw;
    }
}

QueryResult AdoConnection::executeOne(const QString &sql, const QList<QVariant> &params)
{
    if (!isOpen())
        throw closedError();
    m_driver->useStandardStrings();
    return run(NormaliseSql(sql, m_driver->engine()), params, true);
}

QueryResult AdoConnection::readOne(const QString &sql, const QList<QVariant> &values)
{
    if (!isOpen())
        throw closedError();
    m_driver->useStandardStrings();
    const QString statement = NormaliseSql(sql, m_driver->engine());
    QList<QVariant> params;
    params.reserve(values.size());
    for (const QVariant &value : values)
        params.append(designedParam(value));
    if (m_driver->engine() != Engine::Postgres) {
        // The engine judges each statement as it prepares it.
        const bool readOnly = m_driver->readOnly();
        m_driver->setReadOnly(true);
        struct Restore {
            DbDriver &driver;
            bool readOnly;
            ~Restore()
            {
                if (!readOnly)
                    driver.setReadOnly(false);
            }
        } restore{*m_driver, readOnly};
        return m_driver->execOne(statement, params);
    }
    // A read-only transaction of its own, or a read-only subtransaction of the one open (a
    // transaction may always go from writing to reading); rolled back either way, which ends
    // the read-only mode with it.
    const bool own = m_level == 0 && m_driver->transactionState() == TransactionState::Idle;
    m_driver->exec(own ? QStringLiteral("BEGIN READ ONLY") : QStringLiteral("SAVEPOINT lumo_read"));
    const auto end = [&] {
        m_driver->exec(own ? QStringLiteral("ROLLBACK")
                           : QStringLiteral("ROLLBACK TO SAVEPOINT lumo_read; RELEASE SAVEPOINT lumo_read"));
    };
    try {
        if (!own)
            m_driver->exec(QStringLiteral("SET TRANSACTION READ ONLY"));
        QueryResult result = m_driver->execOne(statement, params);
        end();
        return result;
    } catch (const DbError &) {
        try {
            end();
        } catch (const DbError &) {
        }
        throw;
    }
}

void AdoConnection::executeAsync(const QString &sql)
{
    if (!isOpen())
        throw closedError();
    m_driver->execAsync(NormaliseSql(sql, m_driver->engine()));
}

void AdoConnection::createDatabase(const QString &connectionString, const QString &baseDir)
{
    const ConnectionParams params = ParseConnectionString(connectionString);
    if (params.engine != Engine::Sqlite)
        throw DbError(kE_FAIL, QStringLiteral("ADOX.Catalog"),
                      QStringLiteral("Provider cannot create a database file."));
    SqliteDriver driver;
    driver.createDatabaseFile(SqliteDriver::resolvePath(params.file, baseDir));
}

} // namespace adodb
