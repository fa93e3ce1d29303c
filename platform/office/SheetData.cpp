#include "platform/office/SheetData.h"

#include <cmath>

namespace office {

void SheetData::set(int row, int col, const SheetCell &cell)
{
    m_cells.insert(key(row, col), cell);
    rowCount = std::max(rowCount, row + 1);
    columnCount = std::max(columnCount, col + 1);
}

const SheetCell *SheetData::cell(int row, int col) const
{
    const auto it = m_cells.constFind(key(row, col));
    return it == m_cells.cend() ? nullptr : &it.value();
}

void SheetData::keepTopLeftOnly(int top, int left, int bottom, int right)
{
    // Walks the cells present, never the range's area: a hostile range may span the whole sheet.
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        const int row = int(it.key() >> 32), col = int(it.key() & 0xffffffffu);
        const bool inside = row >= top && row <= bottom && col >= left && col <= right;
        if (inside && (row != top || col != left))
            it = m_cells.erase(it);
        else
            ++it;
    }
}

void SheetData::clear()
{
    m_cells.clear();
    rowCount = columnCount = 0;
}

QDateTime DateOfSerial(double serial, bool date1904)
{
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // Serial 60 is the 29th of February 1900, which never was; days before it sit one later.
    if (!date1904 && serial < 61)
        base = QDate(1899, 12, 31);
    double days = std::floor(serial);
    qint64 ms = std::llround((serial - days) * 86400000.0);
    if (ms >= 86400000) {
        days += 1;
        ms -= 86400000;
    }
    // Whole seconds, as the cell shows them.
    ms = (ms + 500) / 1000 * 1000;
    const QDate date = base.addDays(qint64(days));
    return QDateTime(date, QTime(0, 0).addMSecs(int(ms % 86400000)));
}

} // namespace office
