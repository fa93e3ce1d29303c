#pragma once
// The cells of one worksheet as a reader gives them: only the cells present are kept, in row and
// column order, so memory follows the file's contents, not its declared size.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace office {

// The largest sheet the formats allow.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;

struct SheetCell {
    enum Kind { Number, Date, Text, Bool, Error };
    Kind kind = Text;
    double number = 0; // Number, Date (the serial), Bool (0 or 1)
    QString text;      // Text and Error; "TRUE"/"FALSE" for Bool
    QDateTime date;    // Date, without a zone (UTC: read as it stands, never converted)
    bool timeOnly = false; // a Date whose format shows only the time
};

class SheetData {
public:
    // Rows and columns in use: one past the last row and column that hold a cell (0-based).
    int rowCount = 0;
    int columnCount = 0;

    // A cell set again replaces the one set before.
    void set(int row, int col, SheetCell cell);
    // Room for that many cells, made at once.
    void reserve(qsizetype cells) { m_cells.reserve(std::size_t(std::max<qsizetype>(cells, 0))); }
    // Empties every cell of the range but its top-left one (a merged range).
    void keepTopLeftOnly(int top, int left, int bottom, int right);
    const SheetCell *cell(int row, int col) const;
    int cellCount() const;
    void clear();

private:
    static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
    struct Entry {
        quint64 key;
        SheetCell cell;
    };
    // Puts the cells in row and column order, a cell set twice once (the last); readers write
    // them in that order already, so that this seldom has anything to do.
    void order() const;
    mutable std::vector<Entry> m_cells;
    mutable bool m_ordered = true;
    mutable std::size_t m_hint = 0; // where the last cell was found: the next is often after it
};

// A workbook opened for reading: its sheet names in order and each sheet's cells.
class WorkbookReader {
public:
    virtual ~WorkbookReader() = default;
    virtual QStringList sheetNames() const = 0;
    // false, errorText saying why, on a damaged or hostile sheet.
    virtual bool readSheet(int index, SheetData *sheet) = 0;
    virtual QString errorText() const = 0;
};

// A date serial of the workbook's date system as a date and time (1900: serials from 1 to 60 keep
// the system's leap day of 1900, a time of day alone falls on 1899-12-30; 1904: day 0 is
// 1904-01-01).
QDateTime DateOfSerial(double serial, bool date1904);

} // namespace office
