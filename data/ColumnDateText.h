#pragma once
// A date cell of a reply as a grid column shows it (and the export and the lookup write it): by
// the column's date format, "日期时间" the date and time, "时间" the time, any other the date; a
// time column without a format shows its time. Seconds come with the milliseconds the value has.
#include <QString>

// text: the reply's text of the cell; adoType: the column's ADO type. A text that is no date stays
// as it is.
QString FormatDateByColumn(const QString &text, int adoType, const QString &dateFormat);
