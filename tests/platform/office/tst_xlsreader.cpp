// The .xls reader on a workbook saved by another spreadsheet program, whose formula cells hold
// stored results of every kind: each imports as the program shows it, the same as the .xlsx twin
// of the workbook; and the compound-file reader on damaged containers.
#include "platform/office/CompoundFile.h"
#include "platform/office/XlsReader.h"
#include "platform/office/XlsxReader.h"
#include "tests/platform/office/SheetCellText.h"

#include <QFile>
#include <QtTest>

using namespace office;

namespace {

// The tests need LUMO_SOURCE_DIR to point at the source tree. When it is unset the path starts at
// /tests/fixtures/ and opening the fixture fails.
QString fixture(const QString &name)
{
    return qEnvironmentVariable("LUMO_SOURCE_DIR") + QStringLiteral("/tests/fixtures/") + name;
}

// Gives an empty array when the file can't be opened, which the caller catches by checking the
// size.
QByteArray fixtureBytes(const QString &name)
{
    QFile file(fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites four bytes in place, so at + 4 must not exceed the size. The non-const data()
// detaches first, which leaves other copies of the same array unchanged.
void putU32(QByteArray *bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes->data() + at);
}

} // namespace

// The two tests enter at different levels. One opens a workbook by path through XlsReader and
// compares it with its .xlsx twin; the other hands bytes to CompoundFile, takes out the Workbook
// stream and passes that to BiffWorkbook. They share no state, and each row opens its own readers.
class TestXlsReader : public QObject {
    Q_OBJECT
private slots:
    void formulaResults_data();
    void formulaResults();
    void damagedContainers_data();
    void damagedContainers();
};

void TestXlsReader::formulaResults_data()
{
    // Sheet, row and column count from 0, so 0, 1, 3 is D2 on the first sheet. Its =B2*C2 gives 7
    // with C2 at 3.5, checked further down, and B2 at 2.
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("expected");
    QTest::newRow("number =B2*C2") << 0 << 1 << 3 << "n:7";
    QTest::newRow("number over a range") << 0 << 3 << 3 << "n:-11";
    QTest::newRow("boolean =TRUE()") << 0 << 1 << 4 << "b:TRUE";
    QTest::newRow("boolean comparison") << 0 << 2 << 4 << "b:FALSE";
    QTest::newRow("boolean =FALSE()") << 0 << 3 << 4 << "b:FALSE";
    QTest::newRow("text") << 0 << 1 << 5 << "s:甲货物";
    QTest::newRow("empty text") << 0 << 2 << 5 << "s:";
    // 300 characters, half of which don't fit in one byte, so a reader must handle both widths in
    // one text.
    QTest::newRow("long mixed text") << 0 << 3 << 5
                                     << QStringLiteral("s:") + QString(150, QChar(u'长')) + QString(150, u'x');
    QTest::newRow("date by its format") << 0 << 1 << 6 << "d:2024-01-31 00:00:00";
    // A time alone has no day of its own and shows that of serial 0, 1899-12-30; 13:30 is the
    // fraction 0.5625.
    QTest::newRow("time by its format") << 0 << 2 << 6 << "t:1899-12-30 13:30:00";
    QTest::newRow("error #DIV/0!") << 0 << 1 << 7 << "e:#DIV/0!";
    QTest::newRow("error #N/A") << 0 << 2 << 7 << "e:#N/A";
    QTest::newRow("error #VALUE!") << 0 << 3 << 7 << "e:#VALUE!";
    QTest::newRow("plain text beside") << 0 << 1 << 0 << "s:甲";
    QTest::newRow("plain number beside") << 0 << 1 << 2 << "n:3.5";
    QTest::newRow("second sheet formula") << 1 << 0 << 0 << "n:8";
    QTest::newRow("second sheet text") << 1 << 0 << 1 << "s:后";
}

void TestXlsReader::formulaResults()
{
    QFETCH(int, sheet);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, expected);
    XlsReader xls;
    QVERIFY2(xls.open(fixture(QStringLiteral("formulas.xls"))), qPrintable(xls.errorText()));
    QCOMPARE(xls.sheetNames(), (QStringList{QStringLiteral("公式"), QStringLiteral("第二页")}));
    SheetData cells;
    QVERIFY(xls.readSheet(sheet, &cells));
    QCOMPARE(cellText(cells, row, col), expected);
    // The sizes belong to the whole sheet, so they are checked again for every cell row of the
    // same sheet.
    QCOMPARE(cells.rowCount, sheet == 0 ? 4 : 1);
    QCOMPARE(cells.columnCount, sheet == 0 ? 8 : 2);

    XlsxReader xlsx;
    QVERIFY(xlsx.open(fixture(QStringLiteral("formulas.xlsx"))));
    SheetData twin;
    QVERIFY(xlsx.readSheet(sheet, &twin));
    // Compared with the same expected text, so a difference between the two readers fails here
    // even when the .xls side is right.
    QCOMPARE(cellText(twin, row, col), expected);
}

// A damaged container opens no stream and crashes nothing; the workbook's other cells still read
// when only the formula part is unreadable.
void TestXlsReader::damagedContainers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("opens");
    const QByteArray good = fixtureBytes(QStringLiteral("formulas.xls"));
    // Fails at once when the fixture is missing, and ensures that the header edits below stay in
    // range and that the 512-byte cut really removes something.
    QVERIFY(good.size() > 1024);
    QTest::newRow("intact") << good << true;
    QTest::newRow("no signature") << QByteArray(good).replace(0, 1, "X") << false;
    QTest::newRow("header only") << good.left(512) << false;
    QTest::newRow("cut in half") << good.left(good.size() / 2) << false;
    QByteArray sectorShift = good;
    // The header holds the sector size as a power of two at 0x1E. 20 would mean sectors of 1 MiB,
    // where the format knows 9 (512 bytes) and 12 (4096 bytes).
    sectorShift[0x1E] = 20;
    QTest::newRow("odd sector size") << sectorShift << false;
    QByteArray fatCount = good;
    // The number of allocation table sectors, here over two billion, which the reader has to check
    // against the file's size before relying on it.
    putU32(&fatCount, 0x2C, 0x7FFFFFFF);
    QTest::newRow("table count past the file") << fatCount << false;
    QByteArray dirOutside = good;
    // The first directory sector. The value is an ordinary sector number and not one of the
    // format's reserved marks, but with 512-byte sectors it lies more than 8 GB into the file.
    putU32(&dirOutside, 0x30, 0xFFFFF0);
    QTest::newRow("directory outside the file") << dirOutside << false;
}

void TestXlsReader::damagedContainers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, opens);
    CompoundFile container;
    QByteArray workbook;
    // The stream is asked for only when the container opened, so a damaged file may be refused at
    // either step and both count as not read.
    const bool read = container.open(bytes) && container.readStream(QStringLiteral("Workbook"), &workbook);
    QCOMPARE(read, opens);
    if (opens) {
        QVERIFY(container.streamNames().contains(QStringLiteral("Workbook")));
        // Small streams live in the mini stream; their bytes come back whole.
        QByteArray summary;
        // The name begins with the control character 5; the escape ends there because S is not a
        // hex digit.
        QVERIFY(container.readStream(QStringLiteral("\x05SummaryInformation"), &summary));
        // 4096 bytes is the format's usual limit below which a stream is kept in the mini stream,
        // so the size shows that this path was taken.
        QVERIFY(summary.size() > 0 && summary.size() < 4096);
        // A property set starts with the byte order mark 0xFFFE, stored low byte first.
        QCOMPARE(quint8(summary.at(0)), quint8(0xFE));
        BiffWorkbook biff;
        QVERIFY2(biff.open(workbook), qPrintable(biff.errorText()));
        SheetData cells;
        QVERIFY2(biff.readSheet(0, &cells), qPrintable(biff.errorText()));
        // All 4 rows by 8 columns of the first sheet are filled.
        QCOMPARE(cells.cellCount(), 32);
    }
    // Also runs for containers that failed to open, where asking for a stream must return false
    // and not crash.
    QVERIFY(!container.readStream(QStringLiteral("NoSuchStream"), &workbook));
}

QTEST_MAIN(TestXlsReader)
#include "tst_xlsreader.moc"
