#pragma once
// The cells of one worksheet as a reader gives them: only the cells present are kept, in row and
// column order, so memory follows the file's contents, not its declared size.
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace office {

// The largest sheet the formats allow.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;

// One cell's value in 16 bytes (a sheet holds hundreds of thousands). A text is UTF-8 bytes the
// cell points at and never owns: the sheet the cell is in keeps them (SheetData::setText,
// SheetData::keep), or they are static.
class SheetCell {
public:
    enum Kind : quint8 { Number, Date, Text, Bool, Error };

    SheetCell() : m_number(0) {}
    static SheetCell ofNumber(double number);
    static SheetCell ofBool(bool value);
    // A date serial of the workbook's date system (1900: serial 60, the system's 29th of February
    // 1900 that never was, is the 1st of March, a time of day alone falls on 1899-12-30; 1904:
    // day 0 is 1904-01-01), to the digits of a second its format shows (0 to 3), rounded as the
    // cell shows it before the day is settled. A serial that is no date (IsDateSerial) gives a
    // Date cell without a day.
    static SheetCell ofSerial(double serial, bool date1904, bool timeOnly, int fractionDigits = 0);
    // Whether a number can stand for a date: finite, from day 0 to the 1900 system's 9999-12-31.
    static bool IsDateSerial(double serial);
    // A day and a time of day (milliseconds, 0 to 86,399,999).
    static SheetCell ofDate(const QDate &day, int msecsOfDay, bool timeOnly);
    // A Text or Error cell over bytes that outlive it (kept by its sheet, or static).
    static SheetCell ofKeptText(QByteArrayView utf8, Kind kind = Text);

    Kind kind() const { return m_kind; }
    // Number, Bool (0 or 1); 0 for the others.
    double number() const { return m_kind == Number || m_kind == Bool ? m_number : 0; }
    // A Date whose format shows only the time.
    bool timeOnly() const { return m_kind == Date && m_timeOnly; }
    // A Date's day and time of day; its date and time without a zone (UTC: read as it stands,
    // never converted).
    QDate day() const { return m_kind == Date ? QDate::fromJulianDay(m_julianDay) : QDate(); }
    int msecsOfDay() const { return m_kind == Date ? int(m_size) : 0; }
    QDateTime date() const;
    // Text and Error as written; "TRUE"/"FALSE" for Bool; empty for the others.
    QByteArrayView utf8() const;
    QString text() const { return QString::fromUtf8(utf8()); }

private:
    Kind m_kind = Text;
    bool m_timeOnly = false;
    quint32 m_size = 0; // Text, Error: the bytes at m_utf8; Date: milliseconds of the day
    union {
        double m_number;     // Number, Bool
        qint64 m_julianDay;  // Date
        const char *m_utf8;  // Text, Error
    };
};

class SheetData {
public:
    // Rows and columns in use: one past the last row and column that hold a cell (0-based).
    int rowCount = 0;
    int columnCount = 0;

    // A cell set again replaces the one set before. A text cell's bytes must be kept by this
    // sheet (keep) or be static.
    void set(int row, int col, SheetCell cell);
    // A Text or Error cell of a text the sheet keeps a copy of.
    void setText(int row, int col, QByteArrayView utf8, SheetCell::Kind kind = SheetCell::Text);
    void setText(int row, int col, const QString &text, SheetCell::Kind kind = SheetCell::Text);
    // Bytes the texts of cells set later point into, kept unchanged while the sheet (or a copy of
    // it) lives.
    void keep(const QByteArray &bytes);
    // The cells of another sheet (read from later rows of the same part) after this one's, as if
    // set here after them; its kept bytes kept here. The other sheet is left empty, its room freed.
    void append(SheetData &&other);
    // Room for that many cells, made at once.
    void reserve(qsizetype cells);
    // Empties every cell of the range but its top-left one (a merged range).
    void keepTopLeftOnly(int top, int left, int bottom, int right);
    const SheetCell *cell(int row, int col) const;
    // cell() for readers on several threads at once, each with a hint of its own: the sheet is in
    // order once prepareLookups() (or any cell() or cellCount()) ran.
    const SheetCell *cellAt(int row, int col, std::size_t *hint) const;
    void prepareLookups() const { order(); }
    int cellCount() const;
    // The rows from fromRow on (0-based, in order) holding a cell with a value: a cell of an empty
    // text holds none.
    std::vector<int> rowsHoldingValues(int fromRow) const;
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
    void setOwnText(int row, int col, QByteArray utf8, SheetCell::Kind kind);
    mutable std::vector<Entry> m_cells;
    mutable bool m_ordered = true;
    mutable std::size_t m_hint = 0; // where the last cell was found: the next is often after it
    // The bytes the cells' texts point into; a QByteArray shared with a copy of the sheet is never
    // changed (a change would detach it), so the texts stay where they are.
    QList<QByteArray> m_texts;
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

// "B3" for row 2, column 1 (0-based), as a refusal names a cell.
QString CellReferenceText(int row, int col);
// The readers' refusals of a cell: a shared string outside the workbook's table, a number whose
// format shows a date that is no date (SheetCell::IsDateSerial), a number no double holds.
QString MissingSharedStringRefusal(int row, int col, const QString &index);
QString NoDateRefusal(int row, int col, double serial);
QString NoNumberRefusal(int row, int col, const QString &text);

// A date serial of the workbook's date system as a date and time (see SheetCell::ofSerial).
QDateTime DateOfSerial(double serial, bool date1904);

} // namespace office
