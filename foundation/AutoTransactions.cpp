/*
 * Builds the query for the automatic transactions and reads its reply. AutoTransactionFilter turns
 * the ids of a settings document into a condition, AutoTransactionQuery puts it into the select
 * statement, and ParseAutoTransactionRows later turns the reply's rows into AutoRuntime values.
 * The functions share no state, and sending the query between the two halves is the caller's task.
 */
#include "foundation/AutoTransactions.h"

#include "foundation/SafeLiteral.h"

#include <QLocale>
#include <QXmlStreamReader>

namespace {

QString autoIdCondition(const QString &value)
{
    const QString literal = IsPlainNumber(value) ? value : SqlStringLiteral(value);
    return QStringLiteral("AutoID=") + literal;
}

// An empty text gives an invalid time: the reminder engine takes its own clock's now for it.
QDateTime parseStartTime(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QDateTime();
    // The formats are tried in turn and the first that parses wins: the fixed one, the short
    // format of the default locale, then ISO, which takes "2024-03-05T08:30:00".
    QDateTime value = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!value.isValid())
        value = QLocale().toDateTime(text.trimmed(), QLocale::ShortFormat);
    if (!value.isValid())
        value = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    return value;
}

} // namespace

QString AutoTransactionFilter(const QString &autoSetXml)
{
    QStringList conditions;
    if (!autoSetXml.isEmpty()) {
        QXmlStreamReader reader(autoSetXml);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement
                || reader.name() != QLatin1String("ITEM"))
                continue;
            const QString id = reader.attributes().value(QLatin1String("AUTOID")).toString();
            if (!id.isEmpty())
                conditions.append(autoIdCondition(id));
        }
        // Ids collected before the point of error are dropped too, so a broken document never
        // gives a filter over part of its items.
        if (reader.hasError())
            conditions.clear();
    }
    if (conditions.isEmpty())
        return QStringLiteral("TransactionType=0");
    // The parentheses are needed because "and" binds tighter than "or": without them AutoID=3
    // would match whatever its TransactionType is.
    return QLatin1Char('(') + conditions.join(QLatin1String(" or "))
        + QLatin1String(") and TransactionType=0");
}

QString AutoTransactionQuery(const QString &autoSetXml)
{
    return QStringLiteral("select * from Auto where %1").arg(AutoTransactionFilter(autoSetXml));
}

QList<AutoRuntime> ParseAutoTransactionRows(const QString &dataXml)
{
    QList<AutoRuntime> rows;
    QXmlStreamReader reader(dataXml);
    // Level of the element being read: 1 is the root, 2 a ROW, 3 a field of that row.
    int depth = 0;
    AutoRuntime *row = nullptr;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && reader.name() == QLatin1String("ROW")) {
                rows.append(AutoRuntime());
                // Points into the list, so it holds only until the next append, which sets it
                // anew; the end of the ROW clears it.
                row = &rows.last();
            } else if (depth == 3 && row) {
                // Field names match in any letter case, unlike ROW itself, which must be in
                // capitals.
                const QString name = reader.name().toString().toUpper();
                const QString text = reader.readElementText();
                // readElementText has already consumed the end tag, so the EndElement branch will
                // not see it. Without this step the next field would count as level 4 and be
                // ignored.
                --depth;
                if (name == QLatin1String("AUTOID"))
                    row->AutoID = text.toInt();
                else if (name == QLatin1String("TRANSACTIONNAME"))
                    row->TransactionName = text;
                else if (name == QLatin1String("TRANSACTIONTYPE"))
                    row->TransactionType = text.toInt();
                else if (name == QLatin1String("TRANSACTIONTIP"))
                    row->TransactionTip = text;
                else if (name == QLatin1String("SQLTEXT"))
                    row->SQLText = text;
                else if (name == QLatin1String("PARAMETER"))
                    row->Parameter = text;
                else if (name == QLatin1String("RUNCIRCLE"))
                    row->RunCircle = text.toInt();
                else if (name == QLatin1String("RUNCODE"))
                    row->RunCode = text;
                else if (name == QLatin1String("POSTFILTER"))
                    row->PostFilter = text;
                else if (name == QLatin1String("STARTTIME")) {
                    row->StartTime = parseStartTime(text);
                    // Tells the two causes of an invalid time apart: an empty text leaves the flag
                    // false, a text such as "abc" sets it.
                    row->StartTimeUnreadable = !text.trimmed().isEmpty() && !row->StartTime.isValid();
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 2)
                row = nullptr;
            --depth;
        }
    }
    return rows;
}
