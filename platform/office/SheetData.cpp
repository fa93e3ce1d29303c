/*
 * Keeps a sheet's cells in one flat vector of keyed entries, with the bytes of their texts in a
 * list beside it. Writers append through set() and its text variants in whatever order they like;
 * the first read that needs it calls order(), which sorts the entries and drops overwritten ones,
 * and lookups then use binary search. A text cell is a bare pointer and length into m_texts, so
 * cells must not outlive the bytes kept there. Because order() and cell() change members although
 * const, threads may not share an unordered sheet through them.
 */
#include "platform/office/SheetData.h"

#include "platform/HugePages.h"


#include <algorithm>
#include <cmath>

namespace office {

// A number, a 64-bit pointer and a size do not fit side by side in 16 bytes, so values share
// storage and m_kind tells which one may be read.
static_assert(sizeof(SheetCell) == 16, "a sheet holds hundreds of thousands of cells");

SheetCell SheetCell::ofNumber(double number)
{
    SheetCell cell;
    cell.m_kind = Number;
    cell.m_number = number;
    return cell;
}

SheetCell SheetCell::ofBool(bool value)
{
    SheetCell cell;
    cell.m_kind = Bool;
    cell.m_number = value ? 1 : 0;
    return cell;
}

bool SheetCell::IsDateSerial(double serial)
{
    // 2958466 is the day after 9999-12-31 in the 1900 system (the 1904 system's last day is
    // earlier still); NaN fails both comparisons.
    return serial >= 0 && serial < 2958466;
}

SheetCell SheetCell::ofSerial(double serial, bool date1904, bool timeOnly, int fractionDigits)
{
    // Still a Date cell, but with a null day. Leaving here also keeps NaN and huge values from the
    // integer conversions below.
    if (!IsDateSerial(serial))
        return ofDate(QDate(), 0, timeOnly);
    double days = std::floor(serial);
    // The time of day in the units the cell shows (whole seconds to milliseconds), rounded before
    // the day is settled: 23:59:59.7 shown in whole seconds is the next day's 00:00:00. A time of
    // day alone has no next day to go to and keeps its last unit.
    static constexpr qint64 kUnitMsecs[] = {1000, 100, 10, 1};
    const qint64 unit = kUnitMsecs[std::clamp(fractionDigits, 0, 3)];
    constexpr qint64 kDayMsecs = 86400000;
    // Serial 45000.75 in whole seconds: 0.75 * 86400 = 64800 units of 1000 ms, which is 18:00:00.
    qint64 msecs = std::llround((serial - days) * double(kDayMsecs / unit)) * unit;
    if (msecs >= kDayMsecs) {
        if (timeOnly) {
            // 0.999999 rounds to 86400 seconds and is brought back to 23:59:59.
            msecs = kDayMsecs - unit;
        } else {
            days += 1;
            msecs -= kDayMsecs;
        }
    }
    // Counting from 1899-12-30 makes serial 61 the 1st of March 1900. From 1899-12-31, serial 59
    // is the 28th of February, and 60 falls on the 1st of March as well.
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // Serial 60 is the 29th of February 1900, which never was; days before it sit one later. A
    // time of day alone (day 0) stays on the zero date the program uses for times, 1899-12-30.
    if (!date1904 && days >= 1 && days < 61)
        base = QDate(1899, 12, 31);
    return ofDate(base.addDays(qint64(days)), int(msecs), timeOnly);
}

SheetCell SheetCell::ofDate(const QDate &day, int msecsOfDay, bool timeOnly)
{
    SheetCell cell;
    cell.m_kind = Date;
    cell.m_timeOnly = timeOnly;
    cell.m_julianDay = day.toJulianDay();
    // A date has no text, so m_size holds its milliseconds of the day.
    cell.m_size = quint32(std::clamp(msecsOfDay, 0, 86399999));
    return cell;
}

// Stores the pointer without copying: the bytes must be held by the sheet, through setOwnText() or
// keep().
SheetCell SheetCell::ofKeptText(QByteArrayView utf8, Kind kind)
{
    SheetCell cell;
    cell.m_kind = kind;
    cell.m_size = quint32(utf8.size());
    cell.m_utf8 = utf8.data();
    return cell;
}

QDateTime SheetCell::date() const
{
    if (m_kind != Date)
        return QDateTime();
    // UTC has no daylight saving gaps, so each time of day exists on each day.
    return QDateTime(day(), QTime::fromMSecsSinceStartOfDay(int(m_size)), Qt::UTC);
}

QByteArrayView SheetCell::utf8() const
{
    switch (m_kind) {
    case Text:
    case Error:
        return m_size ? QByteArrayView(m_utf8, m_size) : QByteArrayView();
    case Bool:
        return m_number ? QByteArrayView("TRUE") : QByteArrayView("FALSE");
    default:
        return {};
    }
}

void SheetData::reserve(qsizetype cells)
{
    const std::size_t room = std::size_t(std::max<qsizetype>(cells, 0));
    if (room <= m_cells.capacity())
        return;
    m_cells.reserve(room);
    // Covers just this allocation; growing past the reserved room moves the cells to memory
    // without the advice.
    platform::AdviseHugePages(m_cells.data(), room * sizeof(Entry));
}

void SheetData::set(int row, int col, SheetCell cell)
{
    const quint64 k = key(row, col);
    // An equal key clears the flag too, since order() is what drops the earlier cell. Cells set
    // row by row from left to right never need sorting.
    if (!m_cells.empty() && k <= m_cells.back().key)
        m_ordered = false;
    m_cells.push_back({k, cell});
    rowCount = std::max(rowCount, row + 1);
    columnCount = std::max(columnCount, col + 1);
}

void SheetData::setOwnText(int row, int col, QByteArray utf8, SheetCell::Kind kind)
{
    // An empty text is still a cell and replaces an earlier one at its place.
    if (utf8.isEmpty()) {
        set(row, col, SheetCell::ofKeptText({}, kind));
        return;
    }
    // The view is taken from the stored array, as utf8 is empty after the move. Growth of the list
    // moves the array objects, not their bytes.
    m_texts.append(std::move(utf8));
    set(row, col, SheetCell::ofKeptText(m_texts.constLast(), kind));
}

void SheetData::setText(int row, int col, QByteArrayView utf8, SheetCell::Kind kind)
{
    setOwnText(row, col, utf8.toByteArray(), kind);
}

void SheetData::setText(int row, int col, const QString &text, SheetCell::Kind kind)
{
    setOwnText(row, col, text.toUtf8(), kind);
}

// Shares the bytes rather than copying them, so views into them stay valid while the sheet holds
// them.
void SheetData::keep(const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        m_texts.append(bytes);
}

void SheetData::append(SheetData &&other)
{
    if (!other.m_cells.empty()) {
        // On an equal key the appended sheet's cell comes later and wins in order().
        if (!m_cells.empty() && other.m_cells.front().key <= m_cells.back().key)
            m_ordered = false;
        m_ordered = m_ordered && other.m_ordered;
        m_cells.insert(m_cells.end(), other.m_cells.cbegin(), other.m_cells.cend());
        rowCount = std::max(rowCount, other.rowCount);
        columnCount = std::max(columnCount, other.columnCount);
    }
    // Done even without cells, and before other is reset, which could otherwise free bytes that
    // the copied cells point to.
    m_texts.append(other.m_texts);
    other = SheetData(); // its room given back at once
}

void SheetData::order() const
{
    if (m_ordered)
        return;
    // Stable, so equal keys stay in the order they were set: A1=1, B1=2, A1=3 sorts to A1=1, A1=3,
    // B1=2, and A1=3, B1=2 remain.
    std::stable_sort(m_cells.begin(), m_cells.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });
    // Of a cell set more than once the last stays.
    std::vector<Entry> kept;
    kept.reserve(m_cells.size());
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        if (i + 1 == m_cells.size() || m_cells[i + 1].key != m_cells[i].key)
            kept.push_back(m_cells[i]);
    m_cells.swap(kept);
    m_ordered = true;
    m_hint = 0;
}

const SheetCell *SheetData::cell(int row, int col) const
{
    order();
    return cellAt(row, col, &m_hint);
}

// Does not sort: order() must have run. Each reader can bring its own hint; a miss leaves it
// unchanged.
const SheetCell *SheetData::cellAt(int row, int col, std::size_t *hint) const
{
    const quint64 k = key(row, col);
    // Reading along a row finds the next cell at the hint or one past it, without a search.
    for (std::size_t i = *hint; i < *hint + 2 && i < m_cells.size(); ++i)
        if (m_cells[i].key == k) {
            *hint = i;
            return &m_cells[i].cell;
        }
    const auto it = std::lower_bound(m_cells.cbegin(), m_cells.cend(), k,
                                     [](const Entry &e, quint64 wanted) { return e.key < wanted; });
    if (it == m_cells.cend() || it->key != k)
        return nullptr;
    *hint = std::size_t(it - m_cells.cbegin());
    return &it->cell;
}

int SheetData::cellCount() const
{
    order();
    return int(m_cells.size());
}

// Sorted entries put a row's cells together, so comparing with the last row added avoids
// duplicates. Empty texts do not count, empty errors do.
std::vector<int> SheetData::rowsHoldingValues(int fromRow) const
{
    order();
    std::vector<int> rows;
    for (const Entry &e : m_cells) {
        const int row = int(e.key >> 32);
        const bool value = e.cell.kind() != SheetCell::Text || !e.cell.utf8().isEmpty();
        if (row >= fromRow && value && (rows.empty() || rows.back() != row))
            rows.push_back(row);
    }
    return rows;
}

void SheetData::keepTopLeftOnly(int top, int left, int bottom, int right)
{
    // Walks the cells present, never the range's area: a hostile range may span the whole sheet.
    order();
    const auto inside = [&](const Entry &e) {
        // The key holds the row in its upper 32 bits and the column in its lower ones.
        const int row = int(e.key >> 32), col = int(e.key & 0xffffffffu);
        return row >= top && row <= bottom && col >= left && col <= right && (row != top || col != left);
    };
    // Removal keeps the remaining order, so m_ordered stays true; rowCount and columnCount are not
    // lowered.
    m_cells.erase(std::remove_if(m_cells.begin(), m_cells.end(), inside), m_cells.end());
    m_hint = 0;
}

void SheetData::clear()
{
    m_cells.clear();
    m_texts.clear();
    m_ordered = true;
    m_hint = 0;
    rowCount = columnCount = 0;
}

QString CellReferenceText(int row, int col)
{
    QString letters;
    // Letters count from 1 without a zero digit: column 27 gives c = 28, "B", then c = 1, "A", so
    // row 4 reads "AB5".
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

QString MissingSharedStringRefusal(int row, int col, const QString &index)
{
    return QStringLiteral("工作表单元格 %1 引用的共享字符串 %2 不存在，拒绝读取").arg(CellReferenceText(row, col), index);
}

QString NoDateRefusal(int row, int col, double serial)
{
    return QStringLiteral("工作表单元格 %1 的日期值 %2 不是有效的日期，拒绝读取")
        .arg(CellReferenceText(row, col), QString::number(serial));
}

QString NoNumberRefusal(int row, int col, const QString &text)
{
    // Both arguments are filled in one pass, so a "%1" within the cell's text stays as it is; the
    // cut keeps the message short.
    return QStringLiteral("工作表单元格 %1 的数值 %2 不是有效的数值，拒绝读取").arg(CellReferenceText(row, col), text.left(40));
}

// Goes through a cell, so it shares the cell's rounding and its handling of early 1900.
QDateTime DateOfSerial(double serial, bool date1904)
{
    return SheetCell::ofSerial(serial, date1904, false).date();
}

} // namespace office
