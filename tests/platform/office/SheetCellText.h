#pragma once
// Cells of the workbook readers as texts, for comparing.
#include "platform/office/SheetData.h"

namespace office {

// A cell as one text naming its kind: n:7, d:2024-01-31 00:00:00 (with ".zzz" where it has
// milliseconds), t:..., b:TRUE, e:#N/A, s:text, <none> for no cell.
inline QString cellText(const SheetData &sheet, int row, int col)
{
    const SheetCell *cell = sheet.cell(row, col);
    if (!cell)
        return QStringLiteral("<none>");
    switch (cell->kind()) {
    case SheetCell::Number:
        return QStringLiteral("n:") + QString::number(cell->number(), 'g', 15);
    case SheetCell::Date:
        return (cell->timeOnly() ? QStringLiteral("t:") : QStringLiteral("d:"))
            + cell->date().toString(cell->msecsOfDay() % 1000 ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                                              : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case SheetCell::Bool:
        return QStringLiteral("b:") + cell->text();
    case SheetCell::Error:
        return QStringLiteral("e:") + cell->text();
    case SheetCell::Text:
        break;
    }
    return QStringLiteral("s:") + cell->text();
}

} // namespace office
