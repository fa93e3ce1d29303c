#pragma once
// The results a spreadsheet program stored with the formula cells of a BIFF8 workbook stream
// (the "Workbook" stream of an .xls): numbers (dates by the cell's number format), texts,
// booleans and errors, by sheet name. FreeXL skips formula cells; these fill them in.
#include "platform/office/SheetData.h"

#include <QByteArray>
#include <QHash>

namespace office {

struct FormulaCell {
    int row = 0;
    int col = 0;
    SheetCell cell; // Text and Error without their text: the sheet keeps that (text)
    QString text;
};

// Sheet name -> its formula cells in stream order. An encrypted or unreadable stream gives none.
QHash<QString, QList<FormulaCell>> ReadBiffFormulaResults(const QByteArray &workbook);

} // namespace office
