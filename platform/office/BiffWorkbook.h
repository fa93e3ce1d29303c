#pragma once
// The cells of a BIFF8 workbook stream (the "Workbook" stream of an .xls written by Excel 97 and
// later, and by the programs that write its format): texts (shared strings of any length, over as
// many CONTINUE records as they take), numbers, dates and times from the serial the cell holds by
// its number format and the workbook's date system, booleans, errors, and the results stored with
// formula cells. A stream cut short, an encrypted one or one whose records contradict themselves
// is refused with the reason; nothing is read in part.
#include "platform/office/NumberFormatKind.h"
#include "platform/office/SheetData.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <vector>

namespace office {

class BiffWorkbook {
public:
    // Whether the stream starts as a BIFF8 workbook does (its BOF record of version 8).
    static bool IsBiff8(const QByteArray &stream);
    // Reads the workbook's globals (date system, number formats, shared strings, sheets); false,
    // errorText saying why, for a stream that cannot be read whole.
    bool open(QByteArray stream);
    QStringList sheetNames() const { return m_sheetNames; }
    bool date1904() const { return m_date1904; }
    // The cells of a worksheet; false, errorText saying why, when its records are cut short or
    // one of its cells cannot be read (a shared string outside the table, a date that is none).
    bool readSheet(int index, SheetData *sheet);
    QString errorText() const { return m_error; }

private:
    struct StringSpan {
        qsizetype offset;
        qsizetype size;
    };
    bool fail(const QString &text);
    bool readSharedStrings(const QByteArray &record, qsizetype *at);
    const DateFormat &formatOf(int xf) const;
    bool setNumber(SheetData *sheet, int row, int col, int xf, double number);

    QByteArray m_stream;
    bool m_date1904 = false;
    QList<DateFormat> m_xfFormats; // by XF index
    QStringList m_sheetNames;      // worksheets only
    QList<quint32> m_sheetOffsets; // where each one's BOF record is
    // The shared strings in UTF-8, one after the other; kept by the sheets read.
    QByteArray m_strings;
    std::vector<StringSpan> m_stringSpans;
    QString m_error;
};

} // namespace office
