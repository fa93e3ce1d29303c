#include "grid/GridDataText.h"

#include "shell/core/SafeLiteral.h"

#include <QXmlStreamWriter>

bool IsQuotedAdoType(int type)
{
    return type == 7 || type == 129 || type == 130 || type == 133 || type == 134 || type == 135
        || (type >= 200 && type <= 203);
}

bool IsDecimalAdoType(int type)
{
    return type == 4 || type == 5 || type == 6 || type == 131;
}

bool IsDateAdoType(int type)
{
    return type == 7 || type == 133 || type == 134 || type == 135;
}

QString SqlValueLiteral(int adoType, const QString &value)
{
    QString doubled = value;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    if (IsQuotedAdoType(adoType) || !IsPlainNumber(value))
        return QLatin1Char('\'') + doubled + QLatin1Char('\'');
    return value;
}

QStringList BuildPageList(int page, int pageCount)
{
    QStringList pages;
    const int first = page - 50 > 1 ? page - 50 : 1;
    const int last = std::min(first + 100, pageCount);
    if (first > 1)
        pages.append(QStringLiteral("..."));
    for (int p = first; p <= last; ++p)
        pages.append(QString::number(p));
    if (last < pageCount)
        pages.append(QStringLiteral("...."));
    return pages;
}

QString PageListDocument(const QStringList &pages)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    for (const QString &page : pages)
        writer.writeTextElement(QStringLiteral("ITEM"), page);
    writer.writeEndElement();
    return text;
}

QString BuildKeySelectSql(const QString &table, const QString &keyFields, const QString &keyValues)
{
    QString sql = QStringLiteral("select * from %1 where ").arg(table);
    const QStringList fields = keyFields.split(QLatin1Char(';'));
    const QStringList values = keyValues.split(QLatin1Char(';'));
    bool first = true;
    for (int i = 0; i < fields.size() && i < values.size(); ++i) {
        if (values.at(i).isEmpty())
            continue;
        if (!first)
            sql += QStringLiteral(" and ");
        sql += fields.at(i) + QLatin1Char('=') + values.at(i);
        first = false;
    }
    return sql;
}

void SplitRelation(const QString &relation, QStringList *masters, QStringList *details)
{
    for (const QString &pair : relation.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        masters->append(pair.section(QLatin1Char('='), 0, 0));
        details->append(pair.section(QLatin1Char('='), 1));
    }
}
