#include "data/KeyStatements.h"

#include "data/CADORecordset.h"
#include "data/CLocalDataService.h"
#include "shell/core/SafeLiteral.h"
#include "shell/core/WholeWords.h"

namespace {

constexpr int kDecimals = 6;
constexpr int kDateAndTime = 1;

bool isNumberKeyType(int type)
{
    return (type >= 2 && type <= 6) || type == 11 || (type >= 16 && type <= 21) || type == 131;
}

QString quoted(const QString &value)
{
    return u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\'';
}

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
    QString values = keyValues;
    int count = 0;
    while (!fields.isEmpty()) {
        const QString field = PopToken(fields, QStringLiteral(";"));
        const QString value = PopToken(values, QStringLiteral(";"));
        if (field.isEmpty())
            continue;
        if (count++ > 0)
            statement += QStringLiteral(" and ");
        statement += field + u'=' + KeyValueLiteral(columns.GetFieldType(field), value) + after;
    }
    return statement;
}

} // namespace

bool IsQuotedKeyType(int type)
{
    switch (type) {
    case 7: case 129: case 130: case 133: case 134: case 135:
    case 200: case 201: case 202: case 203:
        return true;
    default:
        return false;
    }
}

int IsEmptyKeyList(const QString &keyValues)
{
    for (const QChar c : keyValues)
        if (c != u'\'' && c != u';')
            return 0;
    return 1;
}

QString KeyValueLiteral(int type, const QString &value)
{
    QString text = value.trimmed();
    if (text.startsWith(u'\'')) {
        text.remove(0, 1);
        if (text.endsWith(u'\''))
            text.chop(1);
    }
    if (IsQuotedKeyType(type))
        return quoted(text);
    return IsPlainNumber(text) ? text : quoted(text);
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

QString GetKeyValues(CADORecordset &recordset, const QString &keyFields, bool quote)
{
    QStringList values;
    QString fields = keyFields;
    while (!fields.isEmpty()) {
        const QString field = PopToken(fields, QStringLiteral(";"));
        const int type = recordset.GetFieldType(field);
        if (isNumberKeyType(type)) {
            values.append(recordset.GetFieldText(field, kDecimals, kDateAndTime));
        } else if (IsQuotedKeyType(type)) {
            const QString text = recordset.GetFieldText(field, kDecimals, kDateAndTime);
            values.append(quote ? u'\'' + text + u'\'' : text);
        }
    }
    return values.join(u';');
}
