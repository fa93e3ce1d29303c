#pragma once
// Reads .xlsx workbooks: sheet names, and per sheet the values as Excel stored them (numbers,
// shared and inline strings, formulas by their last result, booleans, errors), dates told by the
// cell's number format and the workbook's 1904 flag, a merged range as its top-left value.
// Parts are read with the fast reader where it can, else with QXmlStreamReader (the same values).
// A hostile file is refused with a clear text: a part past the zip caps, any DOCTYPE, a
// dimension or reference past the sheet limits, malformed XML, a part nested or with attributes
// past the bound of the program's documents (XmlShapeBound), a formula without its result.
#include "platform/office/NumberFormatKind.h"
#include "platform/office/SheetData.h"
#include "platform/office/ZipReader.h"

#include <QList>
#include <QSet>

#include <vector>

class QXmlStreamReader;
class XmlScanner;

namespace office {

class XlsxReader : public WorkbookReader {
public:
    bool open(const QString &path);
    QStringList sheetNames() const override { return m_sheetNames; }
    bool readSheet(int index, SheetData *sheet) override;
    QString errorText() const override { return m_error; }
    bool isDate1904() const { return m_date1904; }

    // "B3" to row 2, column 1 (0-based); false for a malformed reference or one past the limits.
    static bool ParseCellReference(QStringView ref, int *row, int *col);
    static bool ParseCellReference(QByteArrayView ref, int *row, int *col);

private:
    struct Merge { int top, left, bottom, right; };
    // A shared string's bytes: in the part as read (a string written as one plain run) or in
    // m_assembledStrings (one with references or of several runs).
    struct StringSpan {
        quint32 offset;
        quint32 size;
        bool assembled;
    };
    // A sheet part inflated on a second thread while open() read the shared strings and styles:
    // its bytes, or the refusal its read gave (index -1: none).
    struct InflatedPart {
        int index = -1;
        bool ok = false;
        QByteArray data;
        QString error;
    };
    // Where a cell read goes: the sheet, and the refusal's text when it is refused.
    struct CellSink {
        SheetData *sheet;
        QString *error;
        bool refuse(const QString &text) const
        {
            *error = text;
            return false;
        }
    };
    // How a run of the fast reader ends: stopped (read the sheet with QXmlStreamReader), at the
    // document's (or its part's) end, or at the start of sheetData where asked to.
    enum class FastRun { Stopped, Ended, AtSheetData };
    // The row and column of the cell read last, the run's bytes (room for cells is made by them),
    // and whether the run must meet a row's number before a row without one (a part that starts
    // at a later row does not know the rows before it).
    struct RunPlace {
        int row = -1;
        int col = -1;
        qint64 bytes = 0;
        bool rowNumberNeeded = false;
    };
    bool readPart(const QString &name, QByteArray *data);
    // A reference or range ("A1", "A1:C3"); false when it is malformed or past the limits.
    template <typename Text>
    static bool readRange(Text ref, Merge *range, bool *twoCorners);
    // Sets the cell of a value as the sheet types it (t) and styles it (s); the same from the
    // value's bytes as written (no reference in them). False, errorText saying why, for a value
    // the workbook does not say: a shared string outside the table, a date that is no date.
    // (Const: the parts of a sheet are read on several threads at once.)
    bool setCell(const CellSink &out, int row, int col, QStringView type, const QString &value, int style) const;
    bool setCellOfBytes(const CellSink &out, int row, int col, QByteArrayView type, QByteArrayView value,
                        int style) const;
    bool setSharedStringCell(const CellSink &out, int row, int col, QByteArrayView index) const;
    // A number, or a date where the style formats it as one.
    bool setNumberCell(const CellSink &out, int row, int col, double number, int style) const;
    static bool refuseNumber(const CellSink &out, int row, int col, const QString &text);
    // The sheet read with the fast reader (XmlScanner); false, with nothing taken from it, where
    // that stops: the sheet is then read with QXmlStreamReader, which says why it is refused.
    // A large sheet's rows are read in parts side by side.
    bool readSheetFast(const QByteArray &data, SheetData *sheet, QList<Merge> *merges) const;
    // The fast reader's loop from where xml stands, to the end, or (toSheetData) to sheetData's
    // start; *declaredCells is set by a dimension.
    FastRun readFastRun(XmlScanner &xml, const CellSink &out, QList<Merge> *merges, RunPlace *place,
                        qint64 *declaredCells, bool toSheetData) const;
    // Where the rows after sheetData's start (where xml stands) are split into parts: each at a
    // row's start, the first where xml stands; one start for a sheet read in one run.
    static std::vector<qsizetype> rowPartStarts(const QByteArray &data, const XmlScanner &xml);
    // The parts side by side, appended to the sheet in order; false when any stopped (nothing
    // then taken from them) or no thread could be had.
    bool readRowParts(const XmlScanner &xml, const std::vector<qsizetype> &starts, const RunPlace &place,
                      qint64 declaredCells, SheetData *sheet, QList<Merge> *merges) const;
    bool readSheetSlow(const QString &sheetName, const QString &part, const QByteArray &data, SheetData *sheet,
                       QList<Merge> *merges);
    bool readSharedStringsFast();
    void addAssembledString(QByteArrayView utf8);
    bool fail(const QString &text);
    bool checkXml(QXmlStreamReader &xml, const QString &part);
    bool checkShape(const QByteArray &data, const QString &part);
    bool readWorkbook();
    bool readSharedStrings();
    bool readStyles();

    ZipReader m_zip;
    QString m_error;
    QStringList m_sheetNames;
    QStringList m_sheetParts;
    // The shared strings in UTF-8, kept by the sheets read (never changed once read).
    QByteArray m_stringPart;
    QByteArray m_assembledStrings;
    std::vector<StringSpan> m_sharedStrings;
    // Per cell style (xf) index: how it shows a number.
    QList<DateFormat> m_styleDateFormats;
    bool m_date1904 = false;
    // The first sheet, when large, inflated by open() until readSheet takes it.
    InflatedPart m_inflatedSheet;
};

} // namespace office
