#include "data/KeyStatements.h"

#include "data/CADORecordset.h"
#include "data/CLocalDataService.h"
#include "data/ReplyValueForm.h"
#include "data/RequestNames.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"

namespace {

// The conditions of the key lists, each column=literal with the column's type, the table and
// columns as the catalogue names them (start gets the quoted table for %1). Empty, with the
// reason as the connection's last error, when the table or a key field is not the database's.
QString buildConditions(CLocalDataService &service, const QString &table, const QString &keyFields,
                        const QString &keyValues, const QString &start, const QString &after,
                        QString *quotedTable = nullptr)
{
    CDbConnection &db = service.Connection();
    CADORecordset columns(&db);
    QString quoted;
    if (!OpenCatalogTable(db, columns, table, &quoted))
        return {};
    if (quotedTable)
        *quotedTable = quoted;
    QString statement = start.contains(QLatin1String("%1")) ? start.arg(quoted) : start;
    QString fields = keyFields;
    const QList<KeyListValue> values = ReadKeyValueList(keyValues);
    qsizetype index = 0;
    int count = 0;
    while (!fields.isEmpty()) {
        const QString field = PopToken(fields, QStringLiteral(";"));
        const KeyListValue value = values.value(index++);
        if (field.isEmpty())
            continue;
        QString refusal;
        const QString column = CatalogColumn(columns, field, table, &refusal);
        if (column.isEmpty()) {
            db.SetLastError(refusal);
            return {};
        }
        if (count++ > 0)
            statement += QStringLiteral(" and ");
        statement += column + u'=' + KeyValueLiteral(columns.GetFieldType(field), value) + after;
    }
    // A key list that names no field would select or delete every row.
    if (count == 0) {
        db.SetLastError(QStringLiteral("没有指定数据表%1的主键字段,没有执行任何语句").arg(table));
        return {};
    }
    return statement;
}

} // namespace

QString BuildKeyCondition(CLocalDataService &service, const QString &table,
                          const QString &keyFields, const QString &keyValues, QString *quotedTable)
{
    return buildConditions(service, table, keyFields, keyValues, QString(), QString(), quotedTable);
}

QString BuildKeySelect(CLocalDataService &service, const QString &table, const QString &keyFields,
                       const QString &keyValues)
{
    return buildConditions(service, table, keyFields, keyValues, QStringLiteral("select * from %1 where "),
                           QString());
}

QString BuildKeyDelete(CLocalDataService &service, const QString &table, const QString &keyFields,
                       const QString &keyValues)
{
    return buildConditions(service, table, keyFields, keyValues, QStringLiteral("delete from %1 where "),
                           QStringLiteral(" "));
}

QString GetKeyValues(CADORecordset &recordset, const QString &keyFields)
{
    KeyValueListWriter list;
    QString fields = keyFields;
    while (!fields.isEmpty()) {
        const QString field = PopToken(fields, QStringLiteral(";"));
        const int type = recordset.GetFieldType(field);
        if (IsNumberKeyType(type) || IsQuotedKeyType(type))
            list.Add(type, recordset.GetFieldKeyText(field, kDecimals, kDateAndTime));
    }
    return list.Text();
}
