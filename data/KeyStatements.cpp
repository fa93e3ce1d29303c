/*
 * Turns a ";"-list of key fields and a matching list of key values into a where condition with
 * placeholders, and puts a select or delete in front of it. BuildKeyCondition does the checking:
 * it looks up the table and each field in the catalogue and collects columns and values side by
 * side. keyStatement then joins the start of the statement, the table name and the condition, and
 * returns the values apart from the text for binding. GetKeyValues goes the other way, from the
 * current record to a key-value list.
 */
#include "data/KeyStatements.h"

#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/CLocalDataService.h"
#include "data/ReplyValueForm.h"
#include "data/RequestNames.h"
#include "foundation/SafeLiteral.h"
#include "platform/db/AdoConnection.h"
#include "foundation/WholeWords.h"

QString KeyCondition::Text(const adodb::DbDriver &driver, int first) const
{
    QString text;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i > 0)
            text += QStringLiteral(" and ");
        // Placeholders are numbered in column order, so values must be bound in that order too.
        // With first = 3, two columns take numbers 3 and 4.
        text += columns.at(i) + u'=' + driver.placeholder(first + int(i));
    }
    return text;
}

KeyCondition BuildKeyCondition(CLocalDataService &service, const QString &table, const QString &keyFields,
                               const QString &keyValues)
{
    return BuildKeyCondition(service.Connection(), table, keyFields, keyValues);
}

KeyCondition BuildKeyCondition(CDbConnection &db, const QString &table, const QString &keyFields,
                               const QString &keyValues, KeyGaps gaps)
{
    CADORecordset columns(&db);
    KeyCondition key;
    if (!OpenCatalogTable(db, columns, table, &key.table))
        return {};
    QString fields = keyFields;
    const QList<KeyListValue> values = ReadKeyValueList(keyValues);
    qsizetype index = 0;
    while (!fields.isEmpty()) {
        const QString field = PopToken(fields, QStringLiteral(";"));
        // The index moves on for each field popped, also one that is skipped below, so fields and
        // values stay paired by position: if the second of three fields is left out, the third
        // still takes the third value. Past the end of the list, value() gives a default
        // KeyListValue instead of failing.
        const KeyListValue value = values.value(index++);
        if (field.isEmpty() || (gaps == KeyGaps::LeftOut && value.text.isEmpty() && !value.quoted))
            continue;
        QString refusal;
        const QString column = CatalogColumn(columns, field, table, &refusal);
        // One refused field drops the whole key. A condition without that column could match more
        // rows than the record meant, which matters most for a delete.
        if (column.isEmpty()) {
            db.SetLastError(refusal);
            return {};
        }
        key.columns.append(column);
        key.values.append(KeyValueParameter(columns.GetFieldType(field), value));
    }
    // A key list that names no field would select or delete every row.
    if (key.IsEmpty()) {
        db.SetLastError(QStringLiteral("没有指定数据表%1的主键字段,没有执行任何语句").arg(table));
        return {};
    }
    return key;
}

namespace {

BoundText keyStatement(CDbConnection &db, const QString &start, const QString &table,
                       const QString &keyFields, const QString &keyValues, KeyGaps gaps = KeyGaps::Kept)
{
    const KeyCondition key = BuildKeyCondition(db, table, keyFields, keyValues, gaps);
    const auto connection = db.GetConnection();
    if (key.IsEmpty() || !connection || !connection->driver())
        return {};
    // Only the start goes through arg(); the condition is appended afterwards, so a "%1" inside a
    // column name is not replaced.
    return {start.arg(key.table) + key.Text(*connection->driver()), key.values};
}

} // namespace

BoundText BuildKeySelect(CLocalDataService &service, const QString &table, const QString &keyFields,
                         const QString &keyValues)
{
    return keyStatement(service.Connection(), QStringLiteral("select * from %1 where "), table, keyFields,
                        keyValues);
}

BoundText BuildKeySelect(CDbConnection &db, const QString &table, const QString &keyFields,
                         const QString &keyValues, KeyGaps gaps)
{
    return keyStatement(db, QStringLiteral("select * from %1 where "), table, keyFields, keyValues, gaps);
}

BoundText BuildKeyDelete(CLocalDataService &service, const QString &table, const QString &keyFields,
                         const QString &keyValues)
{
    return keyStatement(service.Connection(), QStringLiteral("delete from %1 where "), table, keyFields,
                        keyValues);
}

QString GetKeyValues(CADORecordset &recordset, const QString &keyFields)
{
    KeyValueListWriter list;
    QString fields = keyFields;
    while (!fields.isEmpty()) {
        const QString field = PopToken(fields, QStringLiteral(";"));
        const int type = recordset.GetFieldType(field);
        // The text is fetched only for number and quoted types. An empty keyFields adds nothing to
        // the writer.
        if (IsNumberKeyType(type) || IsQuotedKeyType(type))
            list.Add(type, recordset.GetFieldKeyText(field, kDecimals, kDateAndTime));
    }
    return list.Text();
}
