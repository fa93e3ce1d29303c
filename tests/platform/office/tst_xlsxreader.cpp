// The .xlsx reader on packages written as office programs write them, its refusal of hostile
// files, and writer-to-reader round trips.
#include "platform/office/XlsxReader.h"
#include "platform/office/XlsxWriter.h"
#include "tests/common/ZipFixture.h"
#include "tests/platform/office/SheetCellText.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace office;

class TestXlsxReader : public QObject {
    Q_OBJECT
private slots:
    void readsCellForms_data();
    void readsCellForms();
    void readsCellShapesAlike_data();
    void readsCellShapesAlike();
    void refusesHostileFiles_data();
    void refusesHostileFiles();
    void readsLargeFirstSheet_data();
    void readsLargeFirstSheet();
    void cellReferences_data();
    void cellReferences();
    void writerRoundTrip();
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
    QTest::newRow("empty values") << row("<c r=\"A1\"><v/></c><c r=\"B1\" t=\"s\"><v></v></c><c r=\"C1\"></c>")
                                  << QStringList{"A1 s:", "B1 s:甲"};
    QTest::newRow("cells without value or reference")
        << row("<c r=\"B1\" s=\"1\"/><c/><c t=\"s\"><v>1</v></c><c><v>6</v></c>") << QStringList{"D1 s:乙", "E1 n:6"};
    QTest::newRow("self-closing rows") << QByteArray("<row r=\"1\"/><row><c><v>5</v></c></row><row r=\"4\" />")
                                       << QStringList{"A2 n:5"};
    QTest::newRow("references in values")
        << row("<c r=\"A1\" t=\"str\"><v>a&amp;b</v></c><c r=\"B1\"><v>&#49;2</v></c>") << QStringList{"A1 s:a&b", "B1 n:12"};
    QTest::newRow("formula cells")
        << row("<c r=\"A1\"><f>B1*2</f><v>4</v></c><c r=\"B1\" t=\"str\"><f>\"a\"</f><v>a</v></c>")
        << QStringList{"A1 n:4", "B1 s:a"};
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
            xml.insert(xml.indexOf("<worksheet"), "<!-- read by the stream reader -->");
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
    QVERIFY(WriteZip(path, XlsxParts({sheet})));
    XlsxReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorText()));
    SheetData data;
    QVERIFY(!reader.readSheet(0, &data));
    QVERIFY2(reader.errorText().contains(error), qPrintable(reader.errorText()));
    QCOMPARE(data.cellCount(), 0);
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
    // Every cell, written or empty, has the text format "@".
    ZipReader zip;
    QByteArray sheetXml, styles;
    QVERIFY(zip.open(path) && zip.read(QStringLiteral("xl/worksheets/sheet1.xml"), &sheetXml)
            && zip.read(QStringLiteral("xl/styles.xml"), &styles));
    QVERIFY2(sheetXml.contains("<col min=\"1\" max=\"16384\"") && sheetXml.contains("style=\"1\""), sheetXml.left(600).constData());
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
