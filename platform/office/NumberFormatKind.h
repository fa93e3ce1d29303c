#pragma once
// How a cell's number format shows its number, shared by the workbook readers: as a plain
// number, a date (with or without its time) or a time of day alone, and how many digits of a
// second it shows ("ss.000": 3).
#include <QString>

namespace office {

struct DateFormat {
    enum Kind : quint8 { NoDate, DateTime, TimeOnly };
    Kind kind = NoDate;
    quint8 fractionDigits = 0; // 0 to 3
    bool isDate() const { return kind != NoDate; }
    bool timeOnly() const { return kind == TimeOnly; }
};

// The built-in format ids (the same in .xls and .xlsx).
DateFormat BuiltInDateFormat(int id);
// A format code.
DateFormat FormatCodeDateFormat(const QString &code);

} // namespace office
