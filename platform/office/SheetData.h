#pragma once
// The cells of one worksheet as a reader gives them: only the cells present are kept, so memory
// follows the file's contents, not its declared size.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

namespace office {

// The largest sheet the formats allow.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;

struct SheetCell {
    enum Kind { Number, Date, Text, Bool, Error };
    Kind kind = Text;
    double number = 0; // Number, Date (the serial), Bool (0 or 1)
    QString text;      // Text and Error; "TRUE"/"FALSE" for Bool
    QDateTime date;    // Date
    bool timeOnly = false; // a Date whose format shows only the time
};

class SheetData {
public:
    // Rows and columns in use: one past the last row and column that hold a cell (0-based).
    int rowCount = 0;
    int columnCount = 0;

    void set(int row, int col, const SheetCell &cell);
    // Empties every cell of the range but its top-left one (a merged range).
    void keepTopLeftOnly(int top, int left, int bottom, int right);
    const SheetCell *cell(int row, int col) const;
    int cellCount() const { return int(m_cells.size()); }
    void clear();

private:
    static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
    QHash<quint64, SheetCell> m_cells;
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

// A date serial of the workbook's date system as a date and time (1900: serials below 61 keep
// the system's leap day of 1900; 1904: day 0 is 1904-01-01).
QDateTime DateOfSerial(double serial, bool date1904);

} // namespace office
