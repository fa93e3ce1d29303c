/*
 * Parses the cell's text as a date and writes it in the form the column's format asks for.
 */
#include "data/ColumnDateText.h"

#include "platform/db/AdoTypes.h"
#include "platform/db/DbValue.h"

QString FormatDateByColumn(const QString &text, int adoType, const QString &dateFormat)
{
    const QDateTime value = adodb::ParseDbDateTime(text);
    if (!value.isValid())
        return text;
    const bool dateAndTime = dateFormat == u"日期时间";
    // The column type decides only without a known format: an adDBTime column with "日期" shows its
    // date.
    const bool time = dateFormat == u"时间" || (!dateAndTime && dateFormat != u"日期" && adoType == adodb::adDBTime);
    if (!dateAndTime && !time)
        return value.toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString(dateAndTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("HH:mm:ss"))
        + adodb::FractionText(value);
}
