// The .xlsx reader on packages written as office programs write them, its refusal of hostile
// files, and writer-to-reader round trips.
#include "platform/office/NumberFormatKind.h"
#include "platform/office/XlsxReader.h"
#include "platform/office/XlsxWriter.h"
#include "tests/common/ZipFixture.h"
#include "tests/platform/office/SheetCellText.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <atomic>

using namespace office;

namespace {

// A number's little-endian bytes, as zip records hold them.
template <typename T>
QByteArray le(T value)
{
    QByteArray bytes(sizeof value, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

template <typename T>
T fromLe(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<T>(bytes.constData() + at);
}

// A package as ZipWriter writes it (no comment: the end record is its last 22 bytes).
QByteArray packageBytes(const ZipParts &parts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("package.zip"));
    QFile file(path);
    if (!WriteZip(path, parts) || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The package with a Zip64 end record and its locator before the end record, saying the central
// directory lies at cdOffset and takes cdSize bytes; the locator places the record at recordAt
// (where it is when 0).
QByteArray withZip64End(QByteArray zip, quint64 cdOffset, quint64 cdSize, quint64 recordAt = 0)
{
    const QByteArray end = zip.right(22);
    zip.chop(22);
    const quint64 count = fromLe<quint16>(end, 10);
    const quint64 at = recordAt ? recordAt : quint64(zip.size());
    zip += le<quint32>(0x06064b50) + le<quint64>(44) + le<quint16>(45) + le<quint16>(45) + le<quint32>(0)
        + le<quint32>(0) + le<quint64>(count) + le<quint64>(count) + le<quint64>(cdSize) + le<quint64>(cdOffset);
    zip += le<quint32>(0x07064b50) + le<quint32>(0) + le<quint64>(at) + le<quint32>(1);
    return zip + end;
}

// The package whose first entry gives its offset in a Zip64 extra field.
QByteArray withFirstEntryOffset(QByteArray zip, quint64 offset)
{
    const qsizetype end = zip.size() - 22;
    const qsizetype entry = fromLe<quint32>(zip, end + 16);
    const quint32 cdSize = fromLe<quint32>(zip, end + 12);
    const quint16 nameLength = fromLe<quint16>(zip, entry + 28);
    zip.replace(entry + 42, 4, le<quint32>(0xFFFFFFFF));
    zip.replace(entry + 30, 2, le<quint16>(12));
    zip.insert(entry + 46 + nameLength, le<quint16>(1) + le<quint16>(8) + le<quint64>(offset));
    zip.replace(end + 12 + 12, 4, le<quint32>(cdSize + 12));
    return zip;
}

// The package with the size its first entry says it inflates to changed, in the local and the
// central header.
QByteArray withFirstEntrySize(QByteArray zip, quint32 size)
{
    const qsizetype entry = fromLe<quint32>(zip, zip.size() - 22 + 16);
    zip.replace(22, 4, le<quint32>(size));
    zip.replace(entry + 24, 4, le<quint32>(size));
    return zip;
}

// The package with the check sum of its first entry changed, in the local and the central header.
QByteArray withFirstEntryCrc(QByteArray zip, quint32 crc)
{
    const qsizetype entry = fromLe<quint32>(zip, zip.size() - 22 + 16);
    zip.replace(14, 4, le<quint32>(crc));
    zip.replace(entry + 16, 4, le<quint32>(crc));
    return zip;
}

// The sheet XML as the stream reader takes it: a comment before the root sends a sheet there.
QByteArray ForStreamReader(QByteArray xml)
{
    xml.insert(xml.indexOf("<worksheet"), "<!-- read by the stream reader -->");
    return xml;
}

} // namespace

class TestXlsxReader : public QObject {
    Q_OBJECT
private slots:
    void readsCellForms_data();
    void readsCellForms();
    void dateFormats_data();
    void dateFormats();
    void keepsShownFractions_data();
    void keepsShownFractions();
    void roundsTimesBeforeTheDay_data();
    void roundsTimesBeforeTheDay();
    void readsCellShapesAlike_data();
    void readsCellShapesAlike();
    void readsStringItemShapesAlike_data();
    void readsStringItemShapesAlike();
    void refusesHostileFiles_data();
    void refusesHostileFiles();
    void boundsHostileShapes_data();
    void boundsHostileShapes();
    void refusesHostilePackages_data();
    void refusesHostilePackages();
    void readsPartsOfAnySaidSize_data();
    void readsPartsOfAnySaidSize();
    void readsLargeFirstSheet_data();
    void readsLargeFirstSheet();
    void readsRowPartsAsOneRun_data();
    void readsRowPartsAsOneRun();
    void cellReferences_data();
    void cellReferences();
    void writerRoundTrip();
    void decodesEscapes_data();
    void decodesEscapes();
    void writerKeepsTextsExactly_data();
    void writerKeepsTextsExactly();
    void writerRefusesLongCell();
    void writerRefusesSheetNames_data();
    void writerRefusesSheetNames();

private:
    QTemporaryDir m_dir;
};

// One sheet with every cell form Excel and other programs write: shared strings (one rich),
// an inline string, a formula with its cached number and one with a cached text, a boolean, an
// error, dates by built-in and custom formats, a time, a merged range, an empty row, a row and
// cells without references.
void TestXlsxReader::readsCellForms_data()
{
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("expected");

    for (const bool b1904 : {false, true}) {
        const char *tag = b1904 ? "1904" : "1900";
        QTest::addRow("%s shared", tag) << b1904 << 0 << 0 << "s:客户名称";
        QTest::addRow("%s rich shared", tag) << b1904 << 0 << 1 << "s:O'Brien & Co";
        QTest::addRow("%s inline", tag) << b1904 << 0 << 2 << "s:内联";
        QTest::addRow("%s number", tag) << b1904 << 1 << 0 << "n:12.5";
        QTest::addRow("%s formula number", tag) << b1904 << 1 << 1 << "n:25";
        QTest::addRow("%s formula text", tag) << b1904 << 1 << 2 << "s:ab";
        QTest::addRow("%s bool", tag) << b1904 << 1 << 3 << "b:TRUE";
        QTest::addRow("%s error", tag) << b1904 << 1 << 4 << "e:#DIV/0!";
        QTest::addRow("%s merged top-left", tag) << b1904 << 2 << 0 << "s:合并";
        QTest::addRow("%s merged other", tag) << b1904 << 2 << 1 << "<none>";
        QTest::addRow("%s empty row", tag) << b1904 << 3 << 0 << "<none>";
        QTest::addRow("%s no r row, no r cells", tag) << b1904 << 5 << 1 << "n:7";
        QTest::addRow("%s custom format not a date", tag) << b1904 << 5 << 2 << "n:3";
    }
    // Serial 45296.5 with the built-in date format; 1904 counts from 1904-01-01.
    QTest::addRow("1900 date") << false << 4 << 0 << "d:2024-01-05 12:00:00";
    QTest::addRow("1904 date") << true << 4 << 0 << "d:2028-01-06 12:00:00";
    QTest::addRow("1900 date time") << false << 4 << 1 << "d:2024-01-05 06:00:00";
    QTest::addRow("1900 time") << false << 4 << 2 << "t:1899-12-30 18:00:00";
    QTest::addRow("1900 before the leap day") << false << 4 << 3 << "d:1900-01-01 00:00:00";
}

void TestXlsxReader::readsCellForms()
{
    QFETCH(bool, date1904);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, expected);

    const QByteArray shared =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\">"
        "<si><t>客户名称</t></si>"
        "<si><r><rPr><b/></rPr><t>O'Brien</t></r><r><t xml:space=\"preserve\"> &amp; Co</t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>phonetic</t></rPh></si>"
        "<si><t>合并</t></si></sst>";
    const QByteArray body =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>内联</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>12.5</v></c><c r=\"B2\"><f>A2*2</f><v>25</v></c>"
        "<c r=\"C2\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c><c r=\"D2\" t=\"b\"><v>1</v></c>"
        "<c r=\"E2\" t=\"e\"><v>#DIV/0!</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c><c r=\"B3\" s=\"0\"><v>99</v></c></row>"
        "<row r=\"5\"><c r=\"A5\" s=\"1\"><v>45296.5</v></c><c r=\"B5\" s=\"2\"><v>45296.25</v></c>"
        "<c r=\"C5\" s=\"3\"><v>0.75</v></c><c r=\"D5\" s=\"1\"><v>1</v></c></row>"
        "<row><c><v>6</v></c><c><v>7</v></c><c s=\"4\"><v>3</v></c></row>";
    const QString path = m_dir.filePath(QStringLiteral("forms%1.xlsx").arg(date1904));
    QVERIFY(WriteZip(path, XlsxParts({SheetXml(body, "A1:E6", "<mergeCells count=\"1\"><mergeCell ref=\"A3:B3\"/></mergeCells>")},
                                     shared, date1904)));
    XlsxReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorText()));
    QCOMPARE(reader.sheetNames(), QStringList{QStringLiteral("Sheet1")});
    QCOMPARE(reader.isDate1904(), date1904);
    SheetData sheet;
    QVERIFY2(reader.readSheet(0, &sheet), qPrintable(reader.errorText()));
    QCOMPARE(cellText(sheet, row, col), expected);
    QCOMPARE(sheet.rowCount, 6);
    QCOMPARE(sheet.columnCount, 5);
}

// What a number format shows of a number: a date, a time of day alone, the digits of a second.
void TestXlsxReader::dateFormats_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("digits");
    QTest::newRow("number") << "0.00" << int(DateFormat::NoDate) << 0;
    QTest::newRow("date") << "yyyy-mm-dd" << int(DateFormat::DateTime) << 0;
    QTest::newRow("date-time in seconds") << "yyyy-mm-dd hh:mm:ss" << int(DateFormat::DateTime) << 0;
    QTest::newRow("milliseconds") << "yyyy-mm-dd hh:mm:ss.000" << int(DateFormat::DateTime) << 3;
    QTest::newRow("tenths, capitals") << "HH:MM:SS.0" << int(DateFormat::TimeOnly) << 1;
    QTest::newRow("elapsed hours, hundredths") << "[h]:mm:ss.00" << int(DateFormat::TimeOnly) << 2;
    QTest::newRow("elapsed seconds") << "[ss].000" << int(DateFormat::TimeOnly) << 3;
    QTest::newRow("more digits than milliseconds") << "hh:mm:ss.0000" << int(DateFormat::TimeOnly) << 3;
    QTest::newRow("zeros quoted") << "hh:mm:ss\".0\"" << int(DateFormat::TimeOnly) << 0;
    QTest::newRow("zeros after minutes") << "hh:mm.00" << int(DateFormat::TimeOnly) << 0;
    QTest::newRow("first section decides") << "hh:mm;yyyy-mm-dd hh:mm:ss.000" << int(DateFormat::TimeOnly) << 0;
}

void TestXlsxReader::dateFormats()
{
    QFETCH(QString, code);
    QFETCH(int, kind);
    QFETCH(int, digits);
    const DateFormat format = FormatCodeDateFormat(code);
    QCOMPARE(int(format.kind), kind);
    QCOMPARE(int(format.fractionDigits), digits);
    QCOMPARE(int(BuiltInDateFormat(47).fractionDigits), 1); // mm:ss.0
}

// A date-time or time keeps the digits of a second its format shows, rounded to them before the
// day is settled (styles of ZipFixture: 5 milliseconds, 6 tenths, 7 whole seconds).
void TestXlsxReader::keepsShownFractions_data()
{
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("expected");
    const auto at = [](int day, double seconds) { return QByteArray::number(day + seconds / 86400.0, 'g', 17); };
    // 45657 is 2024-12-31, 45356 2024-03-05.
    QTest::newRow("last millisecond of a year") << at(45657, 86399.999) << 5 << "d:2024-12-31 23:59:59.999";
    QTest::newRow("past it, the next year") << at(45657, 86399.9996) << 5 << "d:2025-01-01 00:00:00";
    QTest::newRow("milliseconds") << at(45356, 37230.654) << 5 << "d:2024-03-05 10:20:30.654";
    QTest::newRow("in whole seconds") << at(45356, 37230.654) << 7 << "d:2024-03-05 10:20:31";
    QTest::newRow("tenths of a time") << at(0, 86399.7) << 6 << "t:1899-12-30 23:59:59.700";
    QTest::newRow("a time's last tenth") << at(0, 86399.97) << 6 << "t:1899-12-30 23:59:59.900";
}

void TestXlsxReader::keepsShownFractions()
{
    QFETCH(QByteArray, serial);
    QFETCH(int, style);
    QFETCH(QString, expected);
    const QByteArray body = "<row r=\"1\"><c r=\"A1\" s=\"" + QByteArray::number(style) + "\"><v>" + serial + "</v></c></row>";
    const QString path = m_dir.filePath(QStringLiteral("fractions.xlsx"));
    QVERIFY(WriteZip(path, XlsxParts({SheetXml(body)})));
    XlsxReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorText()));
    SheetData sheet;
    QVERIFY2(reader.readSheet(0, &sheet), qPrintable(reader.errorText()));
    QCOMPARE(cellText(sheet, 0, 0), expected);
}

// Date-times and times in the last second of a day are rounded to whole seconds before the day
// is settled: past the half second a date-time is the next day's midnight, a time of day alone
// keeps its last second.
void TestXlsxReader::roundsTimesBeforeTheDay_data()
{
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("time");

    // 45352 is 2024-03-01; 45350 is 2024-02-28 (the next day is the 29th of a leap year); 59 is
    // 1900-02-28 (the 1900 system's day 60 is the 29th that never was, read as the 1st of March).
    const auto at = [](int day, double seconds) {
        return QByteArray::number(day + seconds / 86400.0, 'g', 17);
    };
    QTest::newRow("23:59:59.4") << at(45352, 86399.4) << "d:2024-03-01 23:59:59" << "t:2024-03-01 23:59:59";
    QTest::newRow("23:59:59.5") << at(45352, 86399.5) << "d:2024-03-02 00:00:00" << "t:2024-03-01 23:59:59";
    QTest::newRow("23:59:59.7") << at(45352, 86399.7) << "d:2024-03-02 00:00:00" << "t:2024-03-01 23:59:59";
    QTest::newRow("23:59:59.999") << at(45352, 86399.999) << "d:2024-03-02 00:00:00" << "t:2024-03-01 23:59:59";
    QTest::newRow("leap day") << at(45350, 86399.7) << "d:2024-02-29 00:00:00" << "t:2024-02-28 23:59:59";
    QTest::newRow("1900-02-28") << at(59, 86399.7) << "d:1900-03-01 00:00:00" << "t:1900-02-28 23:59:59";
    QTest::newRow("time alone") << at(0, 86399.7) << "d:1900-01-01 00:00:00" << "t:1899-12-30 23:59:59";
    QTest::newRow("00:00:00.4") << at(45352, 0.4) << "d:2024-03-01 00:00:00" << "t:2024-03-01 00:00:00";
}

void TestXlsxReader::roundsTimesBeforeTheDay()
{
    QFETCH(QByteArray, serial);
    QFETCH(QString, dateTime);
    QFETCH(QString, time);

    // Style 2 is a date-time format, style 3 a time format.
    const QByteArray body = "<row r=\"1\"><c r=\"A1\" s=\"2\"><v>" + serial + "</v></c><c r=\"B1\" s=\"3\"><v>"
        + serial + "</v></c></row>";
    const QString path = m_dir.filePath(QStringLiteral("dayends.xlsx"));
    QVERIFY(WriteZip(path, XlsxParts({SheetXml(body, "A1:B1")})));
    XlsxReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorText()));
    SheetData sheet;
    QVERIFY2(reader.readSheet(0, &sheet), qPrintable(reader.errorText()));
    QCOMPARE(cellText(sheet, 0, 0), dateTime);
    QCOMPARE(cellText(sheet, 0, 1), time);
}

// Cells written in shapes other than the usual '<c r="A1" t="s"><v>0</v></c>' read as the
// stream reader reads them (a comment before the root sends the sheet to it) and as expected.
void TestXlsxReader::readsCellShapesAlike_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");

    const auto row = [](const QByteArray &cells) { return "<row r=\"1\">" + cells + "</row>"; };
    QTest::newRow("usual shapes")
        << row("<c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\"><v>2.5</v></c><c r=\"C1\" s=\"1\"><v>45296</v></c>"
               "<c r=\"D1\" t=\"b\"><v>0</v></c><c r=\"E1\" t=\"e\"><v>#N/A</v></c><c r=\"F1\" t=\"str\"><v>x y</v></c>"
               "<c r=\"G1\" t=\"n\"><v>-1E3</v></c>")
        << QStringList{"A1 s:乙", "B1 n:2.5", "C1 d:2024-01-05 00:00:00", "D1 b:FALSE", "E1 e:#N/A", "F1 s:x y", "G1 n:-1000"};
    QTest::newRow("attributes in another order")
        << row("<c s=\"1\" t=\"n\" r=\"B1\"><v>45296</v></c><c t=\"s\" r=\"C1\"><v>0</v></c>")
        << QStringList{"B1 d:2024-01-05 00:00:00", "C1 s:甲"};
    QTest::newRow("other attributes")
        << row("<c r=\"A1\" cm=\"1\" t=\"s\"><v>0</v></c><c r=\"B1\" xml:space=\"preserve\"><v>3</v></c>")
        << QStringList{"A1 s:甲", "B1 n:3"};
    QTest::newRow("blanks inside tags")
        << row("<c  r=\"A1\"\tt=\"s\" ><v >1</v ></c ><c r = \"B1\" s='1'><v>45296</v></c>")
        << QStringList{"A1 s:乙", "B1 d:2024-01-05 00:00:00"};
    QTest::newRow("blanks between elements") << row("<c r=\"A1\">\n <v>4</v>\n</c>\n<c r=\"B1\"><v>5</v></c>")
                                             << QStringList{"A1 n:4", "B1 n:5"};
    // (An empty shared-string index is refused: refusesHostileFiles.)
    QTest::newRow("empty values") << row("<c r=\"A1\"><v/></c><c r=\"B1\" t=\"str\"><v></v></c><c r=\"C1\"></c>")
                                  << QStringList{"A1 s:", "B1 s:"};
    QTest::newRow("cells without value or reference")
        << row("<c r=\"B1\" s=\"1\"/><c/><c t=\"s\"><v>1</v></c><c><v>6</v></c>") << QStringList{"D1 s:乙", "E1 n:6"};
    QTest::newRow("self-closing rows") << QByteArray("<row r=\"1\"/><row><c><v>5</v></c></row><row r=\"4\" />")
                                       << QStringList{"A2 n:5"};
    QTest::newRow("references in values")
        << row("<c r=\"A1\" t=\"str\"><v>a&amp;b</v></c><c r=\"B1\"><v>&#49;2</v></c>") << QStringList{"A1 s:a&b", "B1 n:12"};
    QTest::newRow("formula cells")
        << row("<c r=\"A1\"><f>B1*2</f><v>4</v></c><c r=\"B1\" t=\"str\"><f>\"a\"</f><v>a</v></c>"
               "<c r=\"C1\" t=\"str\"><f>\"\"</f><v></v></c>")
        << QStringList{"A1 n:4", "B1 s:a", "C1 s:"};
    QTest::newRow("inline strings")
        << row("<c r=\"A1\" t=\"inlineStr\"><is><t>内联</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is></c>")
        << QStringList{"A1 s:内联", "B1 s:ab"};
    QTest::newRow("values not plain ASCII")
        << row("<c r=\"A1\" t=\"str\"><v>甲乙</v></c><c r=\"B1\"><v> 7 </v></c><c r=\"C1\"><v>8\n</v></c><c r=\"D1\" t=\"str\"><v>a]b</v></c>")
        << QStringList{"A1 s:甲乙", "B1 n:7", "C1 n:8", "D1 s:a]b"};
    QTest::newRow("odd references and styles")
        << row("<c r=\"b1\"><v>1</v></c><c r=\"C1\" s=\"x\"><v>45296</v></c><c r=\"A1\"><v>2</v></c>")
        << QStringList{"A1 n:2", "B1 n:1", "C1 n:45296"};
    QTest::newRow("a cell set twice") << row("<c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>2</v></c>") << QStringList{"A1 n:2"};
}

void TestXlsxReader::readsCellShapesAlike()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    const QByteArray shared = "<sst><si><t>甲</t></si><si><t>乙</t></si></sst>";
    QList<QStringList> reads;
    for (const bool streamed : {false, true}) {
        QByteArray xml = SheetXml(body, "A1:G4");
        if (streamed)
            xml = ForStreamReader(xml);
        const QString path = m_dir.filePath(QStringLiteral("shapes-%1-%2.xlsx").arg(QTest::currentDataTag()).arg(streamed));
        QVERIFY(WriteZip(path, XlsxParts({xml}, shared)));
        XlsxReader reader;
        QVERIFY2(reader.open(path), qPrintable(reader.errorText()));
        SheetData sheet;
        QVERIFY2(reader.readSheet(0, &sheet), qPrintable(reader.errorText()));
        QStringList cells;
        for (int r = 0; r < sheet.rowCount; ++r)
            for (int c = 0; c < sheet.columnCount; ++c)
                if (sheet.cell(r, c))
                    cells << QStringLiteral("%1%2 %3").arg(QChar(u'A' + c)).arg(r + 1).arg(cellText(sheet, r, c));
        QCOMPARE(cells.size(), sheet.cellCount());
        reads << cells;
    }
    QCOMPARE(reads.at(0), reads.at(1));
    QCOMPARE(reads.at(0), expected);
}

// Shared-string items of every shape, plain ones read from the bytes, others by the scanner: the
// texts the stream reader reads (a comment before the table sends it there); text "" with error
// for a table refused.
void TestXlsxReader::readsStringItemShapesAlike_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    QTest::newRow("plain") << QByteArray("<si><t>甲 乙</t></si>") << "甲 乙" << QString();
    QTest::newRow("blanks kept") << QByteArray("<si><t xml:space=\"preserve\"> a\tb </t></si>") << " a\tb " << QString();
    QTest::newRow("empty") << QByteArray("<si><t></t></si>") << "" << QString();
    QTest::newRow("empty element") << QByteArray("<si><t/></si>") << "" << QString();
    QTest::newRow("reference") << QByteArray("<si><t>a&amp;b&#x4E2D;</t></si>") << "a&b中" << QString();
    QTest::newRow("bracket") << QByteArray("<si><t>a]b</t></si>") << "a]b" << QString();
    QTest::newRow("line ends") << QByteArray("<si><t>a\r\nb\rc</t></si>") << "a\nb\nc" << QString();
    QTest::newRow("escape") << QByteArray("<si><t>a_x000D_b</t></si>") << "a\rb" << QString();
    QTest::newRow("phonetic run") << QByteArray("<si><t>漢</t><rPh sb=\"0\" eb=\"1\"><t>かん</t></rPh></si>") << "漢"
                                  << QString();
    QTest::newRow("other attribute") << QByteArray("<si><t xml:lang=\"zh\">甲</t></si>") << "甲" << QString();
    QTest::newRow("invalid UTF-8") << QByteArray("<si><t>a\xC3\x28</t></si>") << "" << "sharedStrings.xml 不是有效的XML";
    QTest::newRow("control character") << QByteArray("<si><t>a\x01</t></si>") << "" << "sharedStrings.xml 不是有效的XML";
    QTest::newRow("CDATA end") << QByteArray("<si><t>a]]>b</t></si>") << "" << "sharedStrings.xml 不是有效的XML";
}

void TestXlsxReader::readsStringItemShapesAlike()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, text);
    QFETCH(QString, error);
    for (const bool streamed : {false, true}) {
        const QByteArray shared = QByteArray(streamed ? "<!-- read by the stream reader -->" : "") + "<sst><si><t>前</t></si>"
            + item + "<si><t>后</t></si></sst>";
        const QByteArray sheet = SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                                          "<c r=\"C1\" t=\"s\"><v>2</v></c></row>",
                                          "A1:C1");
        const QString path = m_dir.filePath(QStringLiteral("items-%1-%2.xlsx").arg(QTest::currentDataTag()).arg(streamed));
        QVERIFY(WriteZip(path, XlsxParts({sheet}, shared)));
        XlsxReader reader;
        if (!error.isEmpty()) {
            QVERIFY(!reader.open(path));
            QVERIFY2(reader.errorText().contains(error), qPrintable(reader.errorText()));
            continue;
        }
        QVERIFY2(reader.open(path), qPrintable(reader.errorText()));
        SheetData cells;
        QVERIFY2(reader.readSheet(0, &cells), qPrintable(reader.errorText()));
        QCOMPARE(cellText(cells, 0, 0), QStringLiteral("s:前"));
        QCOMPARE(cellText(cells, 0, 1), QStringLiteral("s:") + text);
        QCOMPARE(cellText(cells, 0, 2), QStringLiteral("s:后"));
    }
}

void TestXlsxReader::refusesHostileFiles_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("error");

    QTest::newRow("doctype")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE lol [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData></worksheet>")
        << "DOCTYPE";
    QTest::newRow("dimension rows") << SheetXml("", "A1:B1048577") << "超出范围";
    QTest::newRow("dimension columns") << SheetXml("", "A1:XFE1") << "超出范围";
    QTest::newRow("cell reference") << SheetXml("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>") << "超出范围";
    QTest::newRow("row number") << SheetXml("<row r=\"1048577\"><c><v>1</v></c></row>") << "超出范围";
    QTest::newRow("malformed reference") << SheetXml("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>") << "超出范围";
    QTest::newRow("malformed xml") << SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</c></row>") << "不是有效的XML";
    QTest::newRow("attribute twice") << SheetXml("<row r=\"1\"><c r=\"A1\" r=\"B1\"><v>1</v></c></row>") << "不是有效的XML";
    QTest::newRow("control character in value") << SheetXml("<row r=\"1\"><c r=\"A1\"><v>1\x01</v></c></row>")
                                                 << "不是有效的XML";
    QTest::newRow("invalid UTF-8 in value") << SheetXml("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>\xC3\x28</v></c></row>")
                                            << "不是有效的XML";
    QTest::newRow("cell left open") << SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></row>") << "不是有效的XML";
    // Values the workbook does not say (its shared-string table holds one string), on the fast
    // road and on the stream reader's (a comment before the root sends a sheet there).
    const auto both = [](const char *name, const QByteArray &cells, const QString &error) {
        const QByteArray xml = SheetXml("<row r=\"2\">" + cells + "</row>", "A1:C2");
        QTest::addRow("%s", name) << xml << error;
        QTest::addRow("%s, stream reader", name) << ForStreamReader(xml) << error;
    };
    both("shared string past the table", "<c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"s\"><v>1</v></c>",
         "B2 引用的共享字符串 1 不存在");
    both("shared string past 32 bits", "<c r=\"C2\" t=\"s\"><v>4294967296</v></c>", "C2 引用的共享字符串 4294967296 不存在");
    both("negative shared string", "<c r=\"A2\" t=\"s\"><v>-1</v></c>", "A2 引用的共享字符串 -1 不存在");
    both("empty shared string index", "<c r=\"A2\" t=\"s\"><v></v></c>", "A2 引用的共享字符串  不存在");
    both("shared string index not a number", "<c r=\"A2\" t=\"s\"><v>x</v></c>", "A2 引用的共享字符串 x 不存在");
    both("date infinite", "<c r=\"A2\" s=\"1\"><v>inf</v></c>", "A2 的日期值 inf 不是有效的日期");
    both("date not a number", "<c r=\"B2\" s=\"2\"><v>nan</v></c>", "B2 的日期值 nan 不是有效的日期");
    both("date past any day", "<c r=\"C2\" s=\"1\"><v>1e308</v></c>", "C2 的日期值 1e+308 不是有效的日期");
    both("time past any day", "<c r=\"A2\" s=\"3\"><v>-1e308</v></c>", "A2 的日期值 -1e+308 不是有效的日期");
    both("date before day 0", "<c r=\"A2\" s=\"1\"><v>-1</v></c>", "A2 的日期值 -1 不是有效的日期");
    // A formula a generator wrote without computing it: no value, or an empty one that is no text.
    both("formula with an empty value", "<c r=\"A2\"><v>1</v></c><c r=\"B2\"><f>SUM(2,3)</f><v></v></c>",
         "工作表 Sheet1 第2行第2列是没有计算结果的公式,请在电子表格程序中打开并保存后再导入");
    both("formula without a value", "<c r=\"C2\" t=\"e\"><f>1/0</f></c>", "第2行第3列是没有计算结果的公式");
    both("shared formula without a value", "<c r=\"A2\"><f t=\"shared\" si=\"0\"/><v/></c>", "第2行第1列是没有计算结果的公式");
    // A number cell holds a value a double holds, as the format writes it; no infinity, NaN or
    // number past a double's range is read as one (nor as 0).
    both("number infinite", "<c r=\"A2\"><v>inf</v></c>", "A2 的数值 inf 不是有效的数值");
    both("number infinite with a sign", "<c r=\"B2\" t=\"n\"><v>-Infinity</v></c>", "B2 的数值 -inf 不是有效的数值");
    both("number not a number", "<c r=\"B2\"><v>NaN</v></c>", "B2 的数值 nan 不是有效的数值");
    both("number past a double", "<c r=\"C2\"><v>1e400</v></c>", "C2 的数值 1e400 不是有效的数值");
    both("number nearer 0 than a double", "<c r=\"A2\"><v>-1e-400</v></c>", "A2 的数值 -1e-400 不是有效的数值");
    // Two megabytes of one byte pack far better than 100 to 1.
    QTest::newRow("inflation ratio")
        << SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(2 * 1024 * 1024, 'x')
                    + "</t></is></c></row>")
        << "过大";
}

void TestXlsxReader::refusesHostileFiles()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QString, error);
    const QString path = m_dir.filePath(QStringLiteral("hostile-%1.xlsx").arg(QTest::currentDataTag()));
    QVERIFY(WriteZip(path, XlsxParts({sheet}, "<sst><si><t>hello</t></si></sst>")));
    XlsxReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorText()));
    SheetData data;
    QVERIFY(!reader.readSheet(0, &data));
    QVERIFY2(reader.errorText().contains(error), qPrintable(reader.errorText()));
    QCOMPARE(data.cellCount(), 0);
}

// Sheets shaped to cost time squared or a thread's stack: 100,000 attributes or namespace
// declarations on one element, 10,000 and 100,000 nested elements. Each is refused by its shape on
// both roads, well within the bound (a second under the sanitizers).
void TestXlsxReader::boundsHostileShapes_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("error");
    const auto attributes = [](const char *name, int count) {
        QByteArray list;
        for (int i = 0; i < count; ++i)
            list += ' ' + QByteArray(name) + QByteArray::number(i) + "=\"1\"";
        return list;
    };
    const auto nested = [](int levels) {
        return QByteArray("<x>").repeated(levels) + QByteArray("</x>").repeated(levels);
    };
    for (const bool streamed : {false, true}) {
        const auto row = [&](const char *name, const QByteArray &body, const char *error) {
            const QByteArray xml = SheetXml(body);
            QTest::addRow("%s%s", name, streamed ? ", stream reader" : "") << (streamed ? ForStreamReader(xml) : xml)
                                                                          << QString::fromUtf8(error);
        };
        row("100,000 attributes", "<row r=\"1\"" + attributes("a", 100000) + "/>", "属性超过256个");
        row("100,000 namespace declarations", "<row r=\"1\"" + attributes("xmlns:p", 100000) + "/>", "属性超过256个");
        row("10,000 levels", nested(10000), "嵌套超过256层");
        row("100,000 levels", nested(100000), "嵌套超过256层");
    }
}

void TestXlsxReader::boundsHostileShapes()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QString, error);
    const QString path = m_dir.filePath(QStringLiteral("shape-%1.xlsx").arg(QTest::currentDataTag()));
    QVERIFY(WriteZip(path, XlsxParts({sheet})));
    QElapsedTimer timer;
    timer.start();
    XlsxReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorText()));
    SheetData data;
    QVERIFY(!reader.readSheet(0, &data));
    QVERIFY2(reader.errorText().contains(error), qPrintable(reader.errorText()));
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
}

// Packages whose records say what does not fit the file: refused with the reason at open() or at
// the sheet's read, never a crash and never an allocation of what a record claims. cut: the bytes
// the file keeps once opened (another program shortening it), -1 to keep it whole.
void TestXlsxReader::refusesHostilePackages_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("whileRead"); // cut once the sheet's first piece is read, not after open()
    QTest::addColumn<QString>("error");

    const QByteArray book = packageBytes(XlsxParts({SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}));
    QVERIFY(!book.isEmpty());
    const QString broken = QStringLiteral("不是有效的压缩包");
    QTest::newRow("zip64 directory near 2^62") << withZip64End(book, quint64(1) << 62, quint64(1) << 62) << -1 << false << broken;
    QTest::newRow("zip64 directory at the end of 64 bits")
        << withZip64End(book, (quint64(1) << 63) - 16, 4096) << -1 << false << broken;
    QTest::newRow("zip64 directory offset past 2^63") << withZip64End(book, ~quint64(0) - 8, 64) << -1 << false << broken;
    QTest::newRow("zip64 directory past the file") << withZip64End(book, 10, quint64(book.size())) << -1 << false << broken;
    QTest::newRow("zip64 record past the file") << withZip64End(book, 0, 46, quint64(1) << 62) << -1 << false << broken;
    QTest::newRow("entry offset near 2^63") << withFirstEntryOffset(book, (quint64(1) << 63) - 8) << -1 << false << broken;
    QTest::newRow("entry offset past 2^63") << withFirstEntryOffset(book, ~quint64(0) - 100) << -1 << false << broken;
    QTest::newRow("entry offset past the file") << withFirstEntryOffset(book, quint64(book.size())) << -1 << false << broken;
    QTest::newRow("file cut in the central directory") << book.left(book.size() - 30) << -1 << false << broken;
    QTest::newRow("file cut in the sheet once opened") << book << 40 << false << QStringLiteral("文件部件已损坏");
    QTest::newRow("file cut after the sheet's header once opened") << book << 20 << false << QStringLiteral("文件部件已损坏");
    // A sheet of over a megabyte packed is read from the file a piece at a time: the file cut by
    // another program after its first piece reads short and is refused. Its size said as 1 byte,
    // it is read by readSheet; said as it is, beside open().
    QByteArray body;
    QRandomGenerator random(86);
    const QByteArray letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int r = 1; r <= 40000; ++r) {
        QByteArray text(48, Qt::Uninitialized);
        for (char &c : text)
            c = letters.at(int(random.bounded(letters.size())));
        const QByteArray n = QByteArray::number(r);
        body += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
    }
    const QByteArray large = packageBytes(XlsxParts({SheetXml(body, "A1:A40000")}));
    QVERIFY(fromLe<quint32>(large, 18) > 1024 * 1024 + 1024);
    QTest::newRow("file cut while its sheet is read") << withFirstEntrySize(large, 1) << int(large.size() / 2) << true
                                                      << QStringLiteral("文件部件已损坏");
    QTest::newRow("file cut while its sheet is read beside open()") << large << int(large.size() / 2) << true
                                                                    << QStringLiteral("文件部件已损坏");
    // The check sum is taken as the part inflates: a sheet whose bytes do not give it is refused,
    // small or inflated in many steps beside open().
    // (The file kept whole: its sheet is read, and refused, by readSheet.)
    const QByteArray badSum = withFirstEntryCrc(book, fromLe<quint32>(book, 14) ^ 1);
    const QByteArray largeBadSum = withFirstEntryCrc(large, fromLe<quint32>(large, 14) ^ 0x80000000);
    QTest::newRow("check sum wrong") << badSum << int(badSum.size()) << false << QStringLiteral("文件部件已损坏");
    QTest::newRow("check sum wrong beside open()") << largeBadSum << int(largeBadSum.size()) << false
                                                   << QStringLiteral("文件部件已损坏");
}

void TestXlsxReader::refusesHostilePackages()
{
    QFETCH(QByteArray, package);
    QFETCH(int, cut);
    QFETCH(bool, whileRead);
    QFETCH(QString, error);
    const QString path = m_dir.filePath(QStringLiteral("package-%1.xlsx").arg(QTest::currentDataTag()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(package) == package.size());
    file.close();
    // The file really shortened, by the test in the reader's place of another program, once the
    // reader has read a piece of the sheet (on whichever thread reads it).
    std::atomic<int> cuts = 0;
    if (whileRead)
        ZipReader::SetPieceRead([&](const QString &read, qint64) {
            if (read == path && cuts++ == 0)
                QFile::resize(path, cut);
        });
    const auto noMoreCuts = qScopeGuard([] { ZipReader::SetPieceRead({}); });
    XlsxReader reader;
    if (reader.open(path)) {
        QVERIFY2(cut >= 0, "opened a package whose records do not fit it");
        if (!whileRead)
            QVERIFY(QFile::resize(path, cut));
        SheetData data;
        QVERIFY(!reader.readSheet(0, &data));
        QCOMPARE(data.cellCount(), 0);
    }
    QVERIFY2(reader.errorText().contains(error), qPrintable(reader.errorText()));
    QCOMPARE(cuts.load() > 0, whileRead);
    QCOMPARE(QFileInfo(path).size(), cut < 0 ? package.size() : qint64(cut));
}

// A part whose header says it inflates to more or fewer bytes than it does reads as what it
// holds; small and large, on the calling thread and (a first sheet past a megabyte) beside it.
void TestXlsxReader::readsPartsOfAnySaidSize_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<quint32>("saidSize");

    for (const int rows : {3, 30000}) {
        QTest::addRow("%d rows, said 0 bytes", rows) << rows << quint32(0);
        QTest::addRow("%d rows, said 1 byte", rows) << rows << quint32(1);
        QTest::addRow("%d rows, said as much as the caps allow", rows) << rows << quint32(0xFFFFFFFE);
        QTest::addRow("%d rows, said as written", rows) << rows << quint32(0xFFFFFFFF);
    }
}

void TestXlsxReader::readsPartsOfAnySaidSize()
{
    QFETCH(int, rows);
    QFETCH(quint32, saidSize);
    QByteArray body;
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        body += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n
            + "\" t=\"inlineStr\"><is><t>行" + n + "</t></is></c></row>";
    }
    QByteArray package = packageBytes(XlsxParts({SheetXml(body, "A1:B" + QByteArray::number(rows))}));
    QVERIFY(!package.isEmpty());
    if (saidSize == 0xFFFFFFFE) {
        const quint32 packed = fromLe<quint32>(package, 18);
        saidSize = quint32(std::min(kMaxPartBytes, std::max(kRatioFloorBytes, packed * kMaxInflateRatio)));
    }
    if (saidSize != 0xFFFFFFFF)
        package = withFirstEntrySize(package, saidSize);
    const QString path = m_dir.filePath(QStringLiteral("said-%1.xlsx").arg(QTest::currentDataTag()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(package) == package.size());
    file.close();
    XlsxReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorText()));
    SheetData sheet;
    QVERIFY2(reader.readSheet(0, &sheet), qPrintable(reader.errorText()));
    QCOMPARE(sheet.cellCount(), 2 * rows);
    QCOMPARE(cellText(sheet, rows - 1, 0), QStringLiteral("n:%1").arg(rows));
    QCOMPARE(cellText(sheet, rows - 1, 1), QStringLiteral("s:行%1").arg(rows));
}

// A first sheet past a megabyte is inflated while open() reads the shared strings and styles; what
// is read, and each refusal and its order, is as for a small sheet, whatever sheets are read when.
void TestXlsxReader::readsLargeFirstSheet_data()
{
    QTest::addColumn<QList<int>>("reads");
    QTest::addColumn<bool>("brokenStrings");
    QTest::addColumn<bool>("bombSheet");
    QTest::addColumn<QString>("error");

    QTest::newRow("first sheet") << QList<int>{0} << false << false << QString();
    QTest::newRow("second sheet, then first") << QList<int>{1, 0} << false << false << QString();
    QTest::newRow("first sheet twice") << QList<int>{0, 0} << false << false << QString();
    QTest::newRow("sheet refused, twice") << QList<int>{0, 0} << false << true << "过大";
    QTest::newRow("strings refused before the sheet") << QList<int>{} << true << true << "sharedStrings.xml 不是有效的XML";
}

void TestXlsxReader::readsLargeFirstSheet()
{
    QFETCH(QList<int>, reads);
    QFETCH(bool, brokenStrings);
    QFETCH(bool, bombSheet);
    QFETCH(QString, error);

    constexpr int kRows = 40000;
    QByteArray body;
    if (bombSheet) {
        body = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(2 * 1024 * 1024, 'x') + "</t></is></c></row>";
    } else {
        for (int r = 1; r <= kRows; ++r) {
            const QByteArray n = QByteArray::number(r);
            body += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(r % 2) + "</v></c><c r=\"B"
                + n + "\"><v>" + n + "</v></c></row>";
        }
    }
    const QByteArray shared = brokenStrings ? "<sst><si><t>甲</si></sst>" : "<sst><si><t>甲</t></si><si><t>乙</t></si></sst>";
    const QString path = m_dir.filePath(QStringLiteral("large-%1.xlsx").arg(QTest::currentDataTag()));
    QVERIFY(WriteZip(path, XlsxParts({SheetXml(body, bombSheet ? "A1" : "A1:B40000"), SheetXml("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>")},
                                     shared)));
    XlsxReader reader;
    if (reads.isEmpty()) {
        QVERIFY(!reader.open(path));
        QVERIFY2(reader.errorText().contains(error), qPrintable(reader.errorText()));
        return;
    }
    QVERIFY2(reader.open(path), qPrintable(reader.errorText()));
    for (const int index : reads) {
        SheetData sheet;
        if (index == 0 && bombSheet) {
            QVERIFY(!reader.readSheet(index, &sheet));
            QVERIFY2(reader.errorText().contains(error), qPrintable(reader.errorText()));
            QCOMPARE(sheet.cellCount(), 0);
            continue;
        }
        QVERIFY2(reader.readSheet(index, &sheet), qPrintable(reader.errorText()));
        if (index == 1) {
            QCOMPARE(cellText(sheet, 0, 0), QStringLiteral("n:7"));
            continue;
        }
        QCOMPARE(sheet.cellCount(), 2 * kRows);
        QCOMPARE(sheet.rowCount, kRows);
        QCOMPARE(cellText(sheet, 0, 0), QStringLiteral("s:乙"));
        QCOMPARE(cellText(sheet, kRows - 1, 0), QStringLiteral("s:甲"));
        QCOMPARE(cellText(sheet, kRows - 1, 1), QStringLiteral("n:%1").arg(kRows));
    }
}

// A sheet of several megabytes has its rows read in parts side by side: what is read, and each
// refusal, is what the stream reader reads of the same sheet, whatever lies where the parts meet
// or in a later part. middle: put before row 16,000 of 40,000; tail: after the last row; after:
// after the rows (in the worksheet); cell: one cell as it must read ("" to skip).
void TestXlsxReader::readsRowPartsAsOneRun_data()
{
    QTest::addColumn<bool>("numbered");
    QTest::addColumn<QByteArray>("middle");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("error");

    QTest::newRow("rows in parts") << true << QByteArray() << QByteArray() << QByteArray() << "C40000 s:行40000 文本" << QString();
    QTest::newRow("rows without numbers") << false << QByteArray() << QByteArray() << QByteArray() << "B40000 n:40000"
                                          << QString();
    QTest::newRow("a cell set again in a later part")
        << true << QByteArray() << QByteArray("<row r=\"1\"><c r=\"A1\"><v>5</v></c></row>") << QByteArray() << "A1 n:5"
        << QString();
    QTest::newRow("a row of an earlier part in a later one")
        << true << QByteArray() << QByteArray("<row r=\"2\"><c r=\"E2\"><v>7</v></c></row>") << QByteArray() << "E2 n:7"
        << QString();
    QTest::newRow("a merged range over the parts")
        << true << QByteArray() << QByteArray() << QByteArray("<mergeCells count=\"1\"><mergeCell ref=\"B2:C39999\"/></mergeCells>")
        << "B2 n:2" << QString();
    QTest::newRow("a comment holding a row") << true << QByteArray("<!-- <row r=\"5\"><c r=\"B5\"><v>9</v></c></row> -->")
                                             << QByteArray() << QByteArray() << "B5 n:5" << QString();
    QTest::newRow("a row left open in a middle part")
        << true << QByteArray("<row r=\"15999\"><c r=\"E15999\"><v>1</v></c>") << QByteArray() << QByteArray() << QString()
        << "不是有效的XML";
    QTest::newRow("a shared string past the table in the last part")
        << true << QByteArray() << QByteArray("<row r=\"40001\"><c r=\"A40001\" t=\"s\"><v>9</v></c></row>") << QByteArray()
        << QString() << "A40001 引用的共享字符串 9 不存在";
    QTest::newRow("malformed XML in the last part")
        << true << QByteArray() << QByteArray("<row r=\"40001\"><c r=\"A40001\"><v>1</c></row>") << QByteArray() << QString()
        << "不是有效的XML";
}

void TestXlsxReader::readsRowPartsAsOneRun()
{
    QFETCH(bool, numbered);
    QFETCH(QByteArray, middle);
    QFETCH(QByteArray, tail);
    QFETCH(QByteArray, after);
    QFETCH(QString, cell);
    QFETCH(QString, error);

    constexpr int kRows = 40000;
    QByteArray body;
    for (int r = 1; r <= kRows; ++r) {
        const QByteArray n = QByteArray::number(r);
        const auto ref = [&](const char *column) { return numbered ? " r=\"" + QByteArray(column) + n + "\"" : QByteArray(); };
        if (r == 16000)
            body += middle;
        body += "<row" + (numbered ? " r=\"" + n + "\"" : QByteArray(" spans=\"1:4\"")) + "><c" + ref("A") + " t=\"s\"><v>"
            + QByteArray::number(r % 2) + "</v></c><c" + ref("B") + "><v>" + n + "</v></c><c" + ref("C")
            + " t=\"str\"><v>行" + n + " 文本</v></c>";
        if (r % 1000 == 0)
            body += "<c" + ref("D") + " t=\"inlineStr\"><is><t>a&amp;b" + n + "</t></is></c>";
        body += "</row>";
    }
    body += tail;
    const QByteArray shared = "<sst><si><t>甲</t></si><si><t>乙</t></si></sst>";
    QList<QStringList> reads;
    for (const bool streamed : {false, true}) {
        QByteArray xml = SheetXml(body, "A1:E40000", after);
        if (streamed)
            xml = ForStreamReader(xml);
        const QString path = m_dir.filePath(QStringLiteral("parts-%1-%2.xlsx").arg(QTest::currentDataTag()).arg(streamed));
        QVERIFY(WriteZip(path, XlsxParts({xml}, shared)));
        XlsxReader reader;
        QVERIFY2(reader.open(path), qPrintable(reader.errorText()));
        SheetData sheet;
        if (!error.isEmpty()) {
            QVERIFY(!reader.readSheet(0, &sheet));
            QVERIFY2(reader.errorText().contains(error), qPrintable(reader.errorText()));
            QCOMPARE(sheet.cellCount(), 0);
            continue;
        }
        QVERIFY2(reader.readSheet(0, &sheet), qPrintable(reader.errorText()));
        QStringList cells;
        for (int r = 0; r < sheet.rowCount; ++r)
            for (int c = 0; c < sheet.columnCount; ++c)
                if (sheet.cell(r, c))
                    cells << QStringLiteral("%1%2 %3").arg(QChar(u'A' + c)).arg(r + 1).arg(cellText(sheet, r, c));
        QCOMPARE(cells.size(), sheet.cellCount());
        if (!cell.isEmpty())
            QVERIFY2(cells.contains(cell), qPrintable(cell));
        reads << cells;
    }
    if (error.isEmpty())
        QCOMPARE(reads.at(0), reads.at(1));
}

void TestXlsxReader::cellReferences_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::newRow("A1") << "A1" << 0 << 0;
    QTest::newRow("AA10") << "AA10" << 9 << 26;
    QTest::newRow("last cell") << "XFD1048576" << 1048575 << 16383;
    QTest::newRow("row 0") << "A0" << -1 << -1;
    QTest::newRow("no row") << "AB" << -1 << -1;
    QTest::newRow("past rows") << "A1048577" << -1 << -1;
    QTest::newRow("past columns") << "XFE1" << -1 << -1;
}

void TestXlsxReader::cellReferences()
{
    QFETCH(QString, ref);
    QFETCH(int, row);
    QFETCH(int, col);
    int r = -1, c = -1;
    QCOMPARE(XlsxReader::ParseCellReference(ref, &r, &c), row >= 0);
    if (row >= 0) {
        QCOMPARE(r, row);
        QCOMPARE(c, col);
    }
}

void TestXlsxReader::writerRoundTrip()
{
    const QString path = m_dir.filePath(QStringLiteral("round.xlsx"));
    const QStringList names = {QStringLiteral("Sheet1"), QStringLiteral("客户 清单-2024")};
    const QList<QStringList> rows = {{QStringLiteral("NAME"), QStringLiteral("AMOUNT")},
                                     {QStringLiteral("O'Brien"), QStringLiteral("0012.50")},
                                     {QStringLiteral("<&\"乙\">"), QStringLiteral("2024-01-05")}};
    {
        XlsxWriter writer(path);
        for (const QString &name : names) {
            QVERIFY2(writer.addSheet(name), qPrintable(writer.errorText()));
            for (int r = 0; r < rows.size(); ++r)
                for (int c = 0; c < rows.at(r).size(); ++c)
                    QVERIFY(writer.writeText(r, c, rows.at(r).at(c) + name.left(1)));
        }
        QVERIFY(!QFile::exists(path)); // written beside, renamed at the end
        QVERIFY2(writer.close(), qPrintable(writer.errorText()));
    }
    XlsxReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorText()));
    QCOMPARE(reader.sheetNames(), names);
    for (int s = 0; s < names.size(); ++s) {
        SheetData sheet;
        QVERIFY(reader.readSheet(s, &sheet));
        QCOMPARE(sheet.rowCount, rows.size());
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c)
                QCOMPARE(cellText(sheet, r, c), QStringLiteral("s:") + rows.at(r).at(c) + names.at(s).left(1));
    }
    // Every cell of the columns written, written or empty, has the text format "@"; the sheet
    // declares the size it holds (a reader that trusts the size pads every row to it).
    ZipReader zip;
    QByteArray sheetXml, styles;
    QVERIFY(zip.open(path) && zip.read(QStringLiteral("xl/worksheets/sheet1.xml"), &sheetXml)
            && zip.read(QStringLiteral("xl/styles.xml"), &styles));
    QVERIFY2(sheetXml.contains("<col min=\"1\" max=\"2\"") && sheetXml.contains("style=\"1\""), sheetXml.left(600).constData());
    QVERIFY2(sheetXml.contains("<dimension ref=\"A1:B3\"/>"), sheetXml.left(600).constData());
    QVERIFY2(styles.contains("formatCode=\"@\"") || styles.contains("numFmtId=\"49\""), styles.constData());

    // An unfinished writer leaves nothing behind.
    const QString dropped = m_dir.filePath(QStringLiteral("dropped.xlsx"));
    {
        XlsxWriter writer(dropped);
        QVERIFY(writer.addSheet(QStringLiteral("A")));
        QVERIFY(writer.writeText(0, 0, QStringLiteral("x")));
    }
    QVERIFY(!QFile::exists(dropped));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".xlsx-part")),
             QStringList());
}

// _xHHHH_ escapes are decoded in shared strings (plain and in rich runs), inline strings and
// formula texts; _x005F_ keeps an escape-like text as written; anything not four hex digits
// stays as it is.
void TestXlsxReader::decodesEscapes_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("expected");
    QTest::newRow("carriage return") << QByteArray("x_x000D_\ny") << "x\r\ny";
    QTest::newRow("control and tab") << QByteArray("a_x0001_b_x0009_") << "a\u0001b\t";
    QTest::newRow("lower case hex") << QByteArray("_x000d_") << "\r";
    QTest::newRow("escaped underscore") << QByteArray("_x005F_x000D_") << "_x000D_";
    QTest::newRow("not an escape") << QByteArray("_x00G1_ _x12_ _X000D_ x_") << "_x00G1_ _x12_ _X000D_ x_";
    QTest::newRow("Chinese around") << QByteArray("甲_x000A_乙") << "甲\n乙";
}

void TestXlsxReader::decodesEscapes()
{
    QFETCH(QByteArray, written);
    QFETCH(QString, expected);

    const QByteArray shared = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                              "<si><t>" + written + "</t></si><si><r><t>&lt;</t></r><r><t>" + written
        + "</t></r></si></sst>";
    const QByteArray cells = "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                             "<c r=\"C1\" t=\"inlineStr\"><is><t>" + written + "</t></is></c>"
                             "<c r=\"D1\" t=\"str\"><f>A1</f><v>" + written + "</v></c>";
    // The fast reader, and the stream reader (a comment before the root sends the sheet to it).
    for (const bool streamed : {false, true}) {
        QByteArray xml = SheetXml("<row r=\"1\">" + cells + "</row>", "A1:D1");
        if (streamed)
            xml = ForStreamReader(xml);
        const QString path = m_dir.filePath(QStringLiteral("escapes.xlsx"));
        QVERIFY(WriteZip(path, XlsxParts({xml}, shared)));
        XlsxReader reader;
        QVERIFY2(reader.open(path), qPrintable(reader.errorText()));
        SheetData sheet;
        QVERIFY2(reader.readSheet(0, &sheet), qPrintable(reader.errorText()));
        QCOMPARE(cellText(sheet, 0, 0), QStringLiteral("s:") + expected);
        QCOMPARE(cellText(sheet, 0, 1), QStringLiteral("s:<") + expected);
        QCOMPARE(cellText(sheet, 0, 2), QStringLiteral("s:") + expected);
        QCOMPARE(cellText(sheet, 0, 3), QStringLiteral("s:") + expected);
    }
}

// What the writer writes reads back as it was given: line ends, control characters, texts that
// look like escapes, a text of the most characters a cell holds.
void TestXlsxReader::writerKeepsTextsExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF") << "x\r\ny";
    QTest::newRow("CR alone") << "x\ry\r";
    QTest::newRow("LF and tab") << "x\n\ty";
    QTest::newRow("control") << "a\u0001\u001Fb";
    QTest::newRow("escape-like") << "_x000D_ and _x005F_x0041_";
    QTest::newRow("32767 characters") << QString(32766, u'甲') + u'\r';
    QTest::newRow("beyond the BMP") << QStringLiteral("𠀀\r\n𠀁");
}

void TestXlsxReader::writerKeepsTextsExactly()
{
    QFETCH(QString, text);
    const QString path = m_dir.filePath(QStringLiteral("exact.xlsx"));
    {
        XlsxWriter writer(path);
        QVERIFY(writer.addSheet(QStringLiteral("Sheet1")));
        QVERIFY2(writer.writeText(0, 0, text), qPrintable(writer.errorText()));
        QVERIFY2(writer.close(), qPrintable(writer.errorText()));
    }
    XlsxReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorText()));
    SheetData sheet;
    QVERIFY2(reader.readSheet(0, &sheet), qPrintable(reader.errorText()));
    QCOMPARE(cellText(sheet, 0, 0), QStringLiteral("s:") + text);
}

// A text over the cell's 32,767 characters is refused naming its row and column; nothing is
// written.
void TestXlsxReader::writerRefusesLongCell()
{
    const QString path = m_dir.filePath(QStringLiteral("long.xlsx"));
    XlsxWriter writer(path);
    QVERIFY(writer.addSheet(QStringLiteral("Sheet1")));
    QVERIFY(writer.writeText(0, 0, QStringLiteral("名称")));
    QVERIFY(!writer.writeText(2, 1, QString(40000, u'x')));
    QVERIFY2(writer.errorText().contains(QStringLiteral("第3行第2列")), qPrintable(writer.errorText()));
    QVERIFY2(writer.errorText().contains(QStringLiteral("40000")), qPrintable(writer.errorText()));
    QVERIFY(!QFile::exists(path));
}

void TestXlsxReader::writerRefusesSheetNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("32 characters") << QString(32, u'a');
    for (const char *c : {"[", "]", ":", "*", "?", "/", "\\"})
        QTest::addRow("%s", c) << QStringLiteral("a%1b").arg(QLatin1String(c));
}

void TestXlsxReader::writerRefusesSheetNames()
{
    QFETCH(QString, name);
    QVERIFY(!SheetNameProblem(name).isEmpty());
    XlsxWriter writer(m_dir.filePath(QStringLiteral("names.xlsx")));
    QVERIFY(!writer.addSheet(name));
    QVERIFY(!writer.errorText().isEmpty());
    QVERIFY(SheetNameProblem(QString(31, u'a')).isEmpty());
}

QTEST_GUILESS_MAIN(TestXlsxReader)
#include "tst_xlsxreader.moc"
