#include "data/KeyStatements.h"

#include "data/CADORecordset.h"
#include "data/CLocalDataService.h"
#include "data/ReplyValueForm.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"

namespace {


// The conditions of the key lists, each field=literal, with the column types of the table.
QString buildConditions(CLocalDataService &service, const QString &table, const QString &keyFields,
                        const QString &keyValues, const QString &start, const QString &after,
                        bool *opened)
{
    CADORecordset columns(&service.Connection());
    *opened = columns.OpenQuery(QStringLiteral("select * from %1 where 1=2").arg(table));
    if (!*opened)
        return {};
    QString statement = start;
    QString fields = keyFields;
    const QList<KeyListValue> values = ReadKeyValueList(keyValues);
    qsizetype index = 0;
    int count = 0;
    while (!fields.isEmpty()) {
        const QString field = PopToken(fields, QStringLiteral(";"));
        const KeyListValue value = values.value(index++);
        if (field.isEmpty())
            continue;
        if (count++ > 0)
            statement += QStringLiteral(" and ");
        statement += field + u'=' + KeyValueLiteral(columns.GetFieldType(field), value) + after;
    }
    return statement;
}

} // namespace

QString BuildKeyCondition(CLocalDataService &service, const QString &table,
                          const QString &keyFields, const QString &keyValues)
{
    bool opened = false;
    return buildConditions(service, table, keyFields, keyValues, QString(), QString(), &opened);
}

QString BuildKeySelect(CLocalDataService &service, const QString &table, const QString &keyFields,
                       const QString &keyValues)
{
    bool opened = false;
    const QString statement =
        buildConditions(service, table, keyFields, keyValues,
                        QStringLiteral("select * from %1 where ").arg(table), QString(), &opened);
    return opened ? statement : QString();
}

QString BuildKeyDelete(CLocalDataService &service, const QString &table, const QString &keyFields,
                       const QString &keyValues)
{
    bool opened = false;
    const QString statement = buildConditions(service, table, keyFields, keyValues,
                                              QStringLiteral("delete from %1 where ").arg(table),
                                              QStringLiteral(" "), &opened);
    return opened ? statement : QString();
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
