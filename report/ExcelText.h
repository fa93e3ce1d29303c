#pragma once
// Spreadsheet column names and cell texts shared by the Excel import and export, and the opening
// of a workbook file by its kind.
#include "platform/office/SheetData.h"

#include <QByteArray>
#include <QString>

#include <memory>

// "A".."Z", "AA".."ZZ" of a 0-based column (two letters at most).
QString ColumnLetters(int column);
// The 1-based number of a one- or two-letter name as text; any other text gives "".
QString ColumnNumberOfLetters(const QString &letters);

// A cell as the Excel engine reads it: numbers as the shortest text that reads back as the same
// number (a whole number without a fraction), dates as "yyyy-MM-dd" (with " hh:mm:ss" when the
// value has a time), times of day as "hh:mm:ss", yes/no as "TRUE"/"FALSE".
QString ExcelCellText(const office::SheetCell *cell);
// A cell as the database engine reads it: numbers and times of day as the Excel engine reads
// them, dates "yyyy-MM-dd hh:mm:ss".
QString DbCellText(const office::SheetCell *cell);
// DbCellText's text of the cell in UTF-8, appended (the import's rows are kept so).
void AppendDbCellText(QByteArray &utf8, const office::SheetCell *cell);

// Opens an .xlsx or .xls workbook (told by its first bytes); null, with *error, when it cannot.
std::unique_ptr<office::WorkbookReader> OpenWorkbookFile(const QString &path, QString *error);
