#pragma once
// One cell of the data grid. Header cells (row 0) also carry the column's field description.
#include "grid/GridTypes.h"

#include <QFont>
#include <QString>
#include <cstdint>

class CGridCellObject {
public:
    std::uint32_t state = 0;
    std::uint32_t format = 0;
    QString text;
    // The value the cell was given; the text shows it formatted (decimals, date form). Keys and
    // write-back use the value.
    QString value;
    int image = -1;
    COLORREF bkColour = CLR_DEFAULT;
    COLORREF fgColour = CLR_DEFAULT;
    QFont font;
    int fieldType = -1;
    int fieldAttributes = -1;
    int columnPrecision = 0;
    QString dateFormat;
    QString secondFormat;
    int sortDirection = 0;
    int spareValue = 0;
};
