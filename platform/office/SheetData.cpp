#include "platform/office/SheetData.h"


#include <algorithm>
#include <cmath>

namespace office {

void SheetData::set(int row, int col, SheetCell cell)
{
    const quint64 k = key(row, col);
    if (!m_cells.empty() && k <= m_cells.back().key)
        m_ordered = false;
    m_cells.push_back({k, std::move(cell)});
    rowCount = std::max(rowCount, row + 1);
    columnCount = std::max(columnCount, col + 1);
}

void SheetData::order() const
{
    if (m_ordered)
        return;
    std::stable_sort(m_cells.begin(), m_cells.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });
    // Of a cell set more than once the last stays.
    std::vector<Entry> kept;
    kept.reserve(m_cells.size());
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        if (i + 1 == m_cells.size() || m_cells[i + 1].key != m_cells[i].key)
            kept.push_back(std::move(m_cells[i]));
    m_cells.swap(kept);
    m_ordered = true;
    m_hint = 0;
}

const SheetCell *SheetData::cell(int row, int col) const
{
    order();
    const quint64 k = key(row, col);
    for (std::size_t i = m_hint; i < m_hint + 2 && i < m_cells.size(); ++i)
        if (m_cells[i].key == k) {
            m_hint = i;
            return &m_cells[i].cell;
        }
    const auto it = std::lower_bound(m_cells.cbegin(), m_cells.cend(), k,
                                     [](const Entry &e, quint64 wanted) { return e.key < wanted; });
    if (it == m_cells.cend() || it->key != k)
        return nullptr;
    m_hint = std::size_t(it - m_cells.cbegin());
    return &it->cell;
}

int SheetData::cellCount() const
{
    order();
    return int(m_cells.size());
}

void SheetData::keepTopLeftOnly(int top, int left, int bottom, int right)
{
    // Walks the cells present, never the range's area: a hostile range may span the whole sheet.
    order();
    const auto inside = [&](const Entry &e) {
        const int row = int(e.key >> 32), col = int(e.key & 0xffffffffu);
        return row >= top && row <= bottom && col >= left && col <= right && (row != top || col != left);
    };
    m_cells.erase(std::remove_if(m_cells.begin(), m_cells.end(), inside), m_cells.end());
    m_hint = 0;
}

void SheetData::clear()
{
    m_cells.clear();
    m_ordered = true;
    m_hint = 0;
    rowCount = columnCount = 0;
}

QDateTime DateOfSerial(double serial, bool date1904)
{
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // Serial 60 is the 29th of February 1900, which never was; days before it sit one later. A
    // time of day alone (day 0) stays on the zero date the program uses for times, 1899-12-30.
    if (!date1904 && serial >= 1 && serial < 61)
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
    // A cell's date has no zone: kept as it reads, with no conversion to local time.
    return QDateTime(date, QTime(0, 0).addMSecs(int(ms % 86400000)), Qt::UTC);
}

} // namespace office
