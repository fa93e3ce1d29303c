#pragma once
// Whether a cell's number format shows a date, a time of day or a plain number, shared by the
// workbook readers: 0 number, 1 date (with or without time), 2 time only.
#include <QString>

namespace office {

// The built-in format ids (the same in .xls and .xlsx).
int BuiltInDateKind(int id);
// A format code.
int FormatCodeDateKind(const QString &code);

} // namespace office
