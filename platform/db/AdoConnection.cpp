#include "platform/db/AdoConnection.h"

#include "platform/db/ConnectionString.h"
#include "platform/DesignedValue.h"
#include "platform/db/PgDriver.h"
#include "platform/db/PgParameterTypes.h"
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

namespace {

// After a savepoint's statement failed: where the engine ended the whole transaction itself
// (SQLite rolls back the transaction of an interrupted insert), no level is left, so that no
// later savepoint opens a transaction of its own and commits what follows.
void forgetEndedTransaction(DbDriver &driver, int *level)
{
    const TransactionState state = driver.transactionState();
    if (state == TransactionState::Idle || state == TransactionState::Broken)
        *level = 0;
}

} // namespace

int AdoConnection::beginTrans()
{
    if (!isOpen())
        throw closedError();
    if (m_level == 0)
        m_schemaChangesAtBegin = SchemaChanges();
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
            // PostgreSQL lets a read-only transaction write through some functions (lo_create,
            // lo_from_bytea): one that was given a transaction id wrote, and is not committed.
            if (m_readOnly && m_driver->engine() == Engine::Postgres
                && m_driver->execOne(QStringLiteral("select case when pg_current_xact_id_if_assigned() is null "
                                                 "then 0 else 1 end"))
                       .rows.value(0).value(0).toInt() == 1) {
                DbError refused(kDbProviderError, kConnectionSource, ReadOnlyRefusalText());
                refused.setState(QStringLiteral("25006"));
                throw refused;
            }
            if (m_beforeSchemaCommit && SchemaChanges() != m_schemaChangesAtBegin)
                m_beforeSchemaCommit(*this);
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
    } else {
        try {
            m_driver->exec(QStringLiteral("RELEASE SAVEPOINT lumo_level_%1").arg(m_level));
        } catch (const DbError &) {
            forgetEndedTransaction(*m_driver, &m_level);
            throw;
        }
    }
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
        try {
            m_driver->exec(QStringLiteral("ROLLBACK TO SAVEPOINT lumo_level_%1").arg(m_level));
            m_driver->exec(QStringLiteral("RELEASE SAVEPOINT lumo_level_%1").arg(m_level));
        } catch (const DbError &) {
            forgetEndedTransaction(*m_driver, &m_level);
            throw;
        }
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

// What work gives, run under a savepoint of its own when inside is set (a PostgreSQL transaction
// is open): a failure of the work is rolled back to it, so the transaction stays usable.
template <typename Work>
auto underSavepoint(DbDriver &driver, bool inside, Work work) -> decltype(work())
{
    if (!inside)
        return work();
    driver.exec(QStringLiteral("SAVEPOINT lumo_statement"));
    try {
        auto result = work();
        driver.exec(QStringLiteral("RELEASE SAVEPOINT lumo_statement"));
        return result;
    } catch (const DbError &) {
        try {
            driver.exec(QStringLiteral("ROLLBACK TO SAVEPOINT lumo_statement"));
            driver.exec(QStringLiteral("RELEASE SAVEPOINT lumo_statement"));
        } catch (const DbError &) {
        }
        throw;
    }
}

// A designer's value: a text (or NULL) untyped, any other value with its type.
QVariant designedParam(const QVariant &value)
{
    if (IsDbEmptyOrNull(value) || value.typeId() == QMetaType::QString || value.typeId() == qMetaTypeId<TypedParam>()
        || IsDesignedText(value))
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
    case QMetaType::Int:
        type = QStringLiteral("int4");
        text = QString::number(value.toInt());
        break;
    case QMetaType::UInt: case QMetaType::LongLong:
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
            // An empty one is NULL typed as numeric.
            if (text.isEmpty()) {
                out.insert(QStringLiteral("t"), type);
                return out;
            }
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
// the type a sibling gave it or out of its range.
bool refusedForTypes(const DbError &error)
{
    static const QStringList states = {
        QStringLiteral("42883"), // undefined_function
        QStringLiteral("42725"), // ambiguous_function
        QStringLiteral("42P18"), // indeterminate_datatype
        QStringLiteral("42P08"), // ambiguous_parameter
        QStringLiteral("42804"), // datatype_mismatch
        QStringLiteral("22P02"), // invalid_text_representation
        QStringLiteral("22003"), // numeric_value_out_of_range
        QStringLiteral("22007"), // invalid_datetime_format
    };
    return states.contains(error.state());
}

// A text or NULL typed as text (a NULL as a null pointer, which the driver sends so).
QVariant textTyped(const QVariant &value)
{
    return QVariant::fromValue(TypedParam{value.isValid() ? value : QVariant::fromValue(nullptr)});
}

// The other readings of one value, as the literal a designer tests with is read, for a place where
// PostgreSQL cannot resolve the statement with the value as bound: a record's date or yes/no field
// as its text ("substr(?D, 1, 4)"), an untyped text or NULL typed as text ("?kw is null"), then
// an untyped text as the number it reads as, an empty one as NULL ("N < (select ?n)", where the
// engine leaves the value a text that no number compares with). None for a value that has no
// other reading.
QList<QVariant> otherReadings(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return {value.toBool() ? QStringLiteral("1") : QStringLiteral("0")};
    case QMetaType::QDate: return {value.toDate().toString(Qt::ISODate)};
    case QMetaType::QDateTime: return {DbDateTimeText(value.toDateTime())};
    case QMetaType::QString: {
        QList<QVariant> readings{textTyped(value)};
        const QString text = value.toString();
        const platform::NumberReading number = platform::ReadTypedNumber(text);
        if (text.trimmed().isEmpty())
            readings.append(QVariant::fromValue(DecimalText{}));
        else if (number.verdict == platform::NumberReading::Number)
            readings.append(NumberParameter(number.ascii));
        return readings;
    }
    default:
        if (IsDbEmptyOrNull(value) && value.typeId() != qMetaTypeId<TypedParam>())
            return {textTyped(value)};
        return {};
    }
}

// An untyped text for a parameter PostgreSQL typed as a number (bits: PgDriver::NumberTypeBits)
// that the engine would refuse although it is a number by the one number reading ("2.5" or a
// 20-digit number for an integer, "１２", "+6" beyond the engine's own forms): the number, as its
// literal would be read (a whole number within the type as its ASCII text, else as numeric); an
// empty one NULL. None for a text the engine takes as it is, or that is no number.
std::optional<QVariant> numberForType(const QString &text, int bits)
{
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    static const QRegularExpression decimal(
        QStringLiteral("^\\s*[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?\\s*$"));
    const platform::NumberReading number = platform::ReadTypedNumber(text);
    if (number.verdict != platform::NumberReading::Number)
        return std::nullopt;
    bool fits = false;
    const qlonglong n = number.whole.toLongLong(&fits);
    // bits 0: no integer type, no range to fit.
    fits = fits && !number.whole.isEmpty()
        && (bits >= 64 || (bits > 0 && n >= -(1LL << (bits - 1)) && n < (1LL << (bits - 1))));
    if (bits > 0) {
        if (whole.match(text).hasMatch() && fits)
            return std::nullopt;
        if (fits)
            return number.whole;
    } else if (decimal.match(text).hasMatch()) {
        return std::nullopt;
    }
    QString ascii = number.ascii;
    if (ascii.startsWith(u'+'))
        ascii.remove(0, 1);
    return QVariant::fromValue(DecimalText{ascii});
}

// The program's refusal of a designer's text that PostgreSQL refused for the type of its place
// (types: the types the engine gave every parameter): a text that is no value of its type. Empty
// when no designer's text is such a value.
QString designedRefusal(const QList<QVariant> &read, const QStringList &references, const QList<unsigned> &types)
{
    for (qsizetype i = 0; i < read.size() && i < types.size(); ++i) {
        if (references.value(i).isEmpty() || read.at(i).typeId() != QMetaType::QString)
            continue;
        const ValueKind kind = PgValueKind(types.at(i));
        if (kind == ValueKind::Text || kind == ValueKind::Free)
            continue;
        const PlacedText placed = PlaceDesignedText({read.at(i).toString(), references.at(i)}, kind, PgTypeName(types.at(i)));
        if (!placed.refusal.isEmpty())
            return placed.refusal;
    }
    return {};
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
    // A window's text goes untyped; the reference it fills names it where it is refused.
    QList<QVariant> plain = values;
    QStringList references;
    for (qsizetype i = 0; i < values.size(); ++i) {
        references.append(QString());
        if (IsDesignedText(values.at(i))) {
            const DesignedText designed = values.at(i).value<DesignedText>();
            plain[i] = designed.text;
            references[i] = designed.reference;
        }
    }
    // Values go with the types of the literals a designer meant (BindReferences), and an untyped
    // text takes the type of its place. Where PostgreSQL still refuses the values for their types,
    // it is asked how it reads the statement (prepared and described, never run): a value whose
    // type it cannot settle ("?kw is null"), whose type has no function there ("substr(?D, 1,
    // 4)" of a date) or that it leaves a text no number compares with ("N < (select ?n)") is read
    // as its literal would be, one value at a time; a number it would refuse for the type it gave
    // ("ID = ?n" with 2.5 or 20 digits) goes as the number, an empty text where no text goes as
    // NULL. Every other value stays as bound. The statement then runs once more, only when the
    // refusal was for such a value: a refused run that ran work (an error inside a function) is
    // the answer. A window's text that is no value of its place is refused with the program's
    // reason, naming it.
    try {
        return runWith(plain);
    } catch (const DbError &refused) {
        auto *postgres = dynamic_cast<PgDriver *>(m_driver.get());
        if (!postgres || !refusedForTypes(refused)
            || (m_level == 0 && m_driver->transactionState() != TransactionState::Idle))
            throw;
        static const QRegularExpression parameter(QStringLiteral("\\$(\\d+)"));
        // Inside a transaction a statement the engine cannot resolve would abort it: each
        // description goes under a savepoint, as each statement runs (run).
        const auto describe = [&](const QList<QVariant> &read) {
            QList<QVariant> params;
            for (const QVariant &value : read)
                params.append(designedParam(value));
            return underSavepoint(*m_driver, m_level > 0, [&] { return postgres->parameterTypes(statement, params); });
        };
        // The refusal the program gives: a window's text the place cannot take, else the engine's.
        const auto refuse = [&](const QString &reason) -> QueryResult {
            if (reason.isEmpty())
                throw refused;
            throw DbError(kDbProviderError, kConnectionSource, reason);
        };
        // Whether the statement resolves with a number in place of a window's text at i that is
        // none ("N < (select ?n)" with "abc"): the text is refused for it, with the type.
        const auto numberRefused = [&](const QList<QVariant> &read) {
            for (qsizetype i = 0; i < read.size(); ++i) {
                if (references.at(i).isEmpty() || read.at(i).typeId() != QMetaType::QString)
                    continue;
                QList<QVariant> trial = read;
                trial[i] = 0;
                try {
                    const QList<unsigned> types = describe(trial);
                    return PlaceDesignedText({read.at(i).toString(), references.at(i)}, ValueKind::Number,
                                             PgTypeName(types.value(i)))
                        .refusal;
                } catch (const DbError &again) {
                    if (!refusedForTypes(again))
                        break;
                }
            }
            return QString();
        };
        QList<QVariant> read = plain;
        bool changed = false;
        QList<unsigned> types;
        for (qsizetype step = 0; step <= 2 * values.size() && types.isEmpty(); ++step) {
            try {
                types = describe(read);
                break;
            } catch (const DbError &unresolved) {
                if (!refusedForTypes(unresolved))
                    throw refused;
                const QRegularExpressionMatch named = parameter.match(unresolved.description());
                const qsizetype index = unresolved.state() == QStringLiteral("42P18") && named.hasMatch()
                    ? named.captured(1).toLongLong() - 1 : -1;
                if (index >= 0 && index < read.size()) {
                    const QList<QVariant> others = otherReadings(read.at(index));
                    if (others.isEmpty())
                        throw refused;
                    read[index] = others.first();
                    changed = true;
                    continue;
                }
                // The engine does not name the value: the first whose other reading resolves it.
                bool resolved = false;
                for (qsizetype i = 0; i < read.size() && !resolved; ++i) {
                    for (const QVariant &other : otherReadings(read.at(i))) {
                        QList<QVariant> trial = read;
                        trial[i] = other;
                        try {
                            types = describe(trial);
                            read = trial;
                            resolved = changed = true;
                            break;
                        } catch (const DbError &again) {
                            if (!refusedForTypes(again))
                                throw refused;
                        }
                    }
                }
                if (!resolved)
                    refuse(numberRefused(read));
            }
        }
        if (types.size() != read.size())
            throw refused;
        for (qsizetype i = 0; i < read.size(); ++i) {
            if (read.at(i).typeId() != QMetaType::QString || read.at(i).isNull())
                continue;
            const QString text = read.at(i).toString();
            const ValueKind kind = PgValueKind(types.at(i));
            if (text.trimmed().isEmpty() && kind != ValueKind::Text && kind != ValueKind::Free) {
                // An empty text where no text goes is no value: NULL, for the engine to type.
                read[i] = QVariant();
                changed = true;
                continue;
            }
            const int bits = PgDriver::NumberTypeBits(types.at(i));
            if (bits < 0)
                continue;
            if (const std::optional<QVariant> number = numberForType(text, bits)) {
                read[i] = *number;
                changed = true;
            }
        }
        if (!changed)
            refuse(designedRefusal(read, references, types));
        try {
            return runWith(read);
        } catch (const DbError &again) {
            if (!refusedForTypes(again))
                throw;
            const QString reason = designedRefusal(read, references, types);
            if (reason.isEmpty())
                throw;
            throw DbError(kDbProviderError, kConnectionSource, reason);
        }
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
    if (detail.isEmpty() || !m_policy)
        return detail;
    for (const QString *text : {&m_policy->refusal, &m_policy->otherRefusal, &m_policy->maintenanceRefusal,
                                &m_policy->tableRefusal})
        if (!text->isEmpty() && detail.startsWith(*text))
            return detail;
    return RefusalText(*m_policy, detail);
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
    return underSavepoint(*m_driver, m_level > 0 && m_driver->engine() == Engine::Postgres, exec);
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
        params.append(m_driver->engine() == Engine::Postgres && IsDesignedText(value) ? QVariant(value.toString())
                                                                                     : designedParam(value));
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
