#include "data/SelfNumbering.h"

#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/ContentsParams.h"
#include "data/StatementLiteral.h"
#include "platform/NumberReading.h"
#include "platform/db/AdoTypes.h"
#include "platform/db/SqlNormaliser.h"

#include <QRegularExpression>

namespace {

// The class of the advisory locks that guard a table's numbering (the first key of the lock).
constexpr int kNumberingLockClass = 0x4C4E; // "LN"

// A table name as PostgreSQL reads it: a name, plain or in double quotes, with or without its
// schema. Only such a name is looked up in the catalogue (which refuses anything else with an
// error that would end the save's transaction).
bool isTableName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*(?:\"(?:[^\"]|\"\")+\"|[A-Za-z_\\x{80}-\\x{FFFF}][A-Za-z0-9_$\\x{80}-\\x{FFFF}]*)"
        "(?:\\s*\\.\\s*(?:\"(?:[^\"]|\"\")+\"|[A-Za-z_\\x{80}-\\x{FFFF}][A-Za-z0-9_$\\x{80}-\\x{FFFF}]*))?\\s*$"));
    return pattern.match(name).hasMatch();
}

// Takes the lock of the table's numbering until the transaction ends, so that the rule of the
// next add of any session reads the table only after this add is committed or rolled back: two
// adds never get one number. The lock is the table's own (its oid), so that "Orders",
// "public.Orders" and "\"orders\"" share it; a name the catalogue cannot place locks by its
// text. A SQLite save holds the database's write lock from its start (BEGIN IMMEDIATE), which
// does the same; PostgreSQL reads at read committed with nothing held.
bool lockNumbering(CDbConnection &connection, const QString &table)
{
    const auto engine = connection.GetConnection();
    if (!engine || engine->engine() != adodb::Engine::Postgres)
        return true;
    const QString statement = isTableName(table)
        ? QStringLiteral("select pg_advisory_xact_lock($1, coalesce(to_regclass($2)::oid::int4, "
                         "hashtext(lower($2))))")
        : QStringLiteral("select pg_advisory_xact_lock($1, hashtext(lower($2)))");
    try {
        engine->executeBound(statement, {kNumberingLockClass, table});
    } catch (const adodb::DbError &error) {
        connection.ReportComError(error);
        return false;
    }
    return true;
}

// Whether a number fits a whole-number field: read as every save reads a typed number (the digits
// of any script; "7.00" is 7), with no fraction and no exponent. A number no field holds is
// refused by the field's write with the reason.
bool fitsWholeNumber(const QString &value)
{
    const platform::NumberReading number = platform::ReadTypedNumber(value);
    return number.verdict == platform::NumberReading::OutOfRange
        || (number.verdict == platform::NumberReading::Number && !number.whole.isEmpty());
}

// Why the rule cannot run as the read of a number: it is not one statement, or its first word
// is not one of a statement that reads. Empty when it can.
QString readingRuleRefusal(const BoundScript &rule, adodb::Engine engine)
{
    if (rule.size() != 1)
        return QStringLiteral("编号规则必须是一条查询语句,没有执行");
    const QString &text = rule.first().text;
    const QList<bool> code = adodb::SqlCodeMask(text, engine);
    qsizetype start = 0;
    while (start < text.size() && (!code.value(start) || text.at(start).isSpace() || text.at(start) == u'('))
        ++start;
    qsizetype end = start;
    while (end < text.size() && code.value(end) && text.at(end).isLetter())
        ++end;
    static const QStringList reading = {QStringLiteral("select"), QStringLiteral("with"), QStringLiteral("values")};
    if (!reading.contains(text.mid(start, end - start).toLower()))
        return QStringLiteral("编号规则必须是一条查询语句,没有执行");
    return {};
}

// The refusal in *reason, or as the connection's last error for a caller that takes no reason
// (the list save's reply shows that).
bool refuse(CDbConnection &connection, QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    else
        connection.SetLastError(text);
    return false;
}

} // namespace

bool ApplySelfNumbering(CLocalDataService &service, CADORecordset &recordset,
                        const CSendData &request, QString *number, QString *reason)
{
    if (request.AutoField.isEmpty() || request.AutoRule.isEmpty())
        return true;
    if (!lockNumbering(service.Connection(), request.TableName))
        return false;
    ReferenceSources sources;
    sources.question = ContentsValues(request.Contents).lookup();
    QString refusal;
    const BoundScript rule = BindScript(request.AutoRule, sources, service.Connection(), nullptr, &refusal);
    if (!refusal.isEmpty()) {
        service.Connection().SetLastError(refusal);
        return false;
    }
    // The rule reads the next number: one statement that reads, run so that it changes nothing
    // and ends no transaction whatever it calls.
    if (const QString refused = readingRuleRefusal(rule, service.Connection().GetEngine()); !refused.isEmpty())
        return refuse(service.Connection(), reason, refused);
    CADORecordset numbering(&service.Connection());
    if (!numbering.OpenReadOnly(rule.first()) || !numbering.IsOpen())
        return refuse(service.Connection(), reason, QStringLiteral("编号规则无法执行:%1").arg(numbering.GetLastError()));
    if (numbering.IsEOF())
        return refuse(service.Connection(), reason, QStringLiteral("编号规则没有得出编号"));
    const QString value = numbering.GetFieldTextAt(0, 6, 1);
    const QString field = request.AutoField;
    if (!recordset.FieldExists(field))
        return refuse(service.Connection(), reason, QStringLiteral("编号字段%1不是数据表%2的字段").arg(field, request.TableName));
    const int type = recordset.GetFieldType(field);
    if (adodb::IsTextType(type)) {
        if (!recordset.SetFieldString(field, value))
            return refuse(service.Connection(), reason, recordset.GetLastError());
        *number = value;
        return true;
    }
    const bool numeric = adodb::IsIntegerType(type) || adodb::IsRealType(type);
    if (!numeric && !adodb::IsDateType(type))
        return refuse(service.Connection(), reason, QStringLiteral("编号字段%1的类型不能存放编号").arg(field));
    if (value.trimmed().isEmpty())
        return refuse(service.Connection(), reason, QStringLiteral("编号规则没有得出编号"));
    if (adodb::IsIntegerType(type) && !fitsWholeNumber(value))
        return refuse(service.Connection(), reason, QStringLiteral("编号规则得出的编号%1不是整数,不能存入编号字段%2").arg(value, field));
    if (!recordset.SetFieldText(value, field))
        return refuse(service.Connection(), reason, QStringLiteral("编号规则得出的编号%1不能存入编号字段%2:%3")
                                  .arg(value, field, recordset.GetLastError()));
    *number = recordset.GetFieldTextAt(recordset.GetFieldIndex(field), 6, 1);
    return true;
}
