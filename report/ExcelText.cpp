/*
 * Converts between column numbers and letters, turns sheet cells into text, and picks the reader
 * for a workbook file. ExcelCellText and DbCellText share cellText and differ only in whether a
 * date at midnight shows its time. AppendDbCellText repeats the same cases but writes bytes
 * directly, so a change to the database form must be made in both places.
 */
#include "report/ExcelText.h"

#include "foundation/NumberText.h"
#include "platform/office/XlsReader.h"
#include "platform/office/XlsxReader.h"

#include <QFile>

#include <charconv>
#include <cmath>

// Meant for columns 0 to 701: 25 gives "Z", 26 gives "AA" and 701 gives "ZZ".
QString ColumnLetters(int column)
{
    QString name;
    if (column / 26 >= 1 && column / 26 <= 26)
        name += QChar(u'A' + column / 26 - 1);
    name += QChar(u'A' + column % 26);
    return name;
}

QString ColumnNumberOfLetters(const QString &letters)
{
    // Zero stands for "not a capital letter", so lower-case names give the empty result.
    auto number = [](QChar c) { return c >= u'A' && c <= u'Z' ? c.unicode() - u'A' + 1 : 0; };
    if (letters.size() == 1 && number(letters.at(0)))
        return QString::number(number(letters.at(0)));
    // "AB" gives 26 * 1 + 2 = 28, one more than the 0-based 27 that ColumnLetters takes for the
    // same name.
    if (letters.size() == 2 && number(letters.at(0)) && number(letters.at(1)))
        return QString::number(26 * number(letters.at(0)) + number(letters.at(1)));
    return QString();
}

namespace {

// The most characters writeCellDate writes ("yyyy-MM-dd hh:mm:ss.zzz").
constexpr int kCellDateChars = 23;

// A Date cell as "yyyy-MM-dd", "hh:mm:ss" or both, the time with ".zzz" where it has milliseconds
// (the engines' own form), written digit by digit (the locale's formatter is slow for a sheet of
// dates).
template <typename Char>
int writeCellDate(Char *text, const office::SheetCell &cell, bool date, bool time)
{
    int n = 0;
    auto put = [&](int number, int digits) {
        // Filled from the last digit back, which pads with leading zeros: 7 in two digits becomes
        // "07".
        for (int d = digits - 1; d >= 0; --d) {
            text[n + d] = Char('0' + number % 10);
            number /= 10;
        }
        n += digits;
    };
    if (date) {
        int year = 0, month = 0, day = 0;
        cell.day().getDate(&year, &month, &day);
        put(year, 4);
        text[n++] = '-';
        put(month, 2);
        text[n++] = '-';
        put(day, 2);
        if (time)
            text[n++] = ' ';
    }
    if (time) {
        // 45296789 ms is 45296 s and is written as "12:34:56.789".
        const int msecs = cell.msecsOfDay();
        const int seconds = msecs / 1000;
        put(seconds / 3600, 2);
        text[n++] = ':';
        put(seconds / 60 % 60, 2);
        text[n++] = ':';
        put(seconds % 60, 2);
        if (msecs % 1000) {
            text[n++] = '.';
            put(msecs % 1000, 3);
        }
    }
    // No terminator is written, so callers must pass this length along with the buffer.
    return n;
}

// A cell's text; a date with its time always (the database engine) or only where it has one.
QString cellText(const office::SheetCell *cell, bool timeAlways)
{
    if (!cell)
        return QString();
    switch (cell->kind()) {
    case office::SheetCell::Number:
        return ShortestDecimal(cell->number());
    case office::SheetCell::Date: {
        char16_t text[kCellDateChars];
        // A time of day of exactly midnight still prints "00:00:00", because timeOnly() asks for
        // the time as well as dropping the date.
        return QString::fromUtf16(text, writeCellDate(text, *cell, !cell->timeOnly(),
                                                      timeAlways || cell->timeOnly() || cell->msecsOfDay() != 0));
    }
    default:
        return cell->text();
    }
}

} // namespace

QString ExcelCellText(const office::SheetCell *cell)
{
    return cellText(cell, false);
}

QString DbCellText(const office::SheetCell *cell)
{
    return cellText(cell, true);
}

void AppendDbCellText(QByteArray &utf8, const office::SheetCell *cell)
{
    if (!cell)
        return;
    switch (cell->kind()) {
    case office::SheetCell::Number:
        AppendShortestDecimalAscii(utf8, cell->number());
        return;
    case office::SheetCell::Date: {
        char text[kCellDateChars];
        utf8.append(text, writeCellDate(text, *cell, !cell->timeOnly(), true));
        return;
    }
    default:
        utf8 += cell->utf8();
    }
}

std::unique_ptr<office::WorkbookReader> OpenWorkbookFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件: %1").arg(path);
        return nullptr;
    }
    // Four bytes are enough for both signatures. A shorter file yields fewer bytes and ends at the
    // last error unless it starts with "PK".
    const QByteArray magic = file.read(4);
    // The readers open the path themselves, so this handle is released first.
    file.close();
    if (magic.startsWith("PK")) {
        auto reader = std::make_unique<office::XlsxReader>();
        if (!reader->open(path)) {
            *error = reader->errorText();
            return nullptr;
        }
        return reader;
    }
    // An OLE compound file: a BIFF workbook.
    if (magic == QByteArray::fromHex("d0cf11e0")) {
        auto reader = std::make_unique<office::XlsReader>();
        if (!reader->open(path)) {
            *error = reader->errorText();
            return nullptr;
        }
        return reader;
    }
    *error = QStringLiteral("不是可读取的Excel文件: %1").arg(path);
    return nullptr;
}
