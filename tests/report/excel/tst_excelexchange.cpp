// The spreadsheet import and export of a data grid on a real data service of each engine: both
// import engines, titled and untitled, the mapping list (by name where the sheet has titles), the
// cells stored as the sheet holds them, all-or-nothing storing with the refused rows named as the
// sheet numbers them, and hostile files; the export of every page, of selected rows, and its
// refusals.
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "data/CADORecordset.h"
#include "data/RequestPath.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "grid/CGridCellObject.h"
#include "grid/CGridCtrl.h"
#include "controls/CEditListCtrl.h"
#include "platform/office/XlsxReader.h"
#include "report/CInputExcel.h"
#include "report/COutExcel.h"
#include "report/ExcelText.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/common/ZipFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace {

// One engine's test database, built by open() on first use and kept for the whole run. Members are
// destroyed in reverse order, so the gateway with its connection goes before the engine that
// supplied the connection string.
struct Database {
    std::unique_ptr<DbTestEngine> engine;
    std::unique_ptr<CDataGateway> gateway;
    // Empty while the database is usable. Once set it stays, so every later open() for this engine
    // returns null with the same reason instead of trying again.
    QString failure;
};

// The workbook the import reads: a title row, three used columns, a number, a date, a quote.
QByteArray peopleSheet(const QByteArray &extraRows = QByteArray())
{
    // Callers rely on several details here: the title " QTY " has blanks round it and must still
    // pair with the grid's QTY, row 3 has no C cell and so gives an empty MADE, and the range
    // stays A1:C3 even when extraRows adds a row 4, which has to be read all the same.
    return SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>NAME</t></is></c>"
                    "<c r=\"B1\" t=\"inlineStr\"><is><t> QTY </t></is></c>"
                    "<c r=\"C1\" t=\"inlineStr\"><is><t>MADE</t></is></c></row>"
                    "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>O'Brien</t></is></c>"
                    "<c r=\"B2\"><v>12</v></c><c r=\"C2\" s=\"1\"><v>45296</v></c></row>"
                    "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>乙</t></is></c>"
                    "<c r=\"B3\"><v>3.5</v></c></row>" + extraRows,
                    "A1:C3");
}

// A grid shaped like the panel's: header row with the columns' names and ADO attributes.
std::unique_ptr<CGridCtrl> peopleGrid(QWidget *parent)
{
    // Column 0 carries no name, so the names list starts with an empty string and grid column n
    // matches names.at(n) directly. The grid has no data rows, because the import needs only its
    // header and the table it points to.
    auto grid = std::make_unique<CGridCtrl>(1, 5, 1, 1);
    grid->Create(QRect(0, 0, 600, 400), parent);
    const QStringList names = {QString(), QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("QTY"),
                               QStringLiteral("MADE")};
    for (int col = 1; col < names.size(); ++col) {
        grid->SetItemText(0, col, names.at(col));
        grid->GetCell(0, col)->fieldType = col == 1 ? 3 : 202;
        // 32784 marks the auto-number column and 104 a column that is typed in. The import reads
        // this mark: an auto-number column is paired by name only, never by position.
        grid->GetCell(0, col)->fieldAttributes = col == 1 ? 32784 : 104;
    }
    grid->DataList = QStringLiteral("people");
    // NAME is also the primary key of the people table, so a sheet that repeats a name is refused
    // by the database.
    grid->DataKeyField = QStringLiteral("NAME");
    return grid;
}

// A grid over the table's columns, the first an auto-number one as the panel marks it.
std::unique_ptr<CGridCtrl> gridOver(QWidget *parent, const QString &table, const QStringList &names)
{
    // One column more than there are names, since column 0 stays unnamed: names.at(0) goes to
    // column 1, names.at(1) to column 2. The first name also becomes the key field, so callers put
    // the key first in the list.
    auto grid = std::make_unique<CGridCtrl>(1, int(names.size()) + 1, 1, 1);
    grid->Create(QRect(0, 0, 600, 400), parent);
    for (int col = 1; col <= names.size(); ++col) {
        grid->SetItemText(0, col, names.at(col - 1));
        grid->GetCell(0, col)->fieldType = col == 1 ? 3 : 202;
        // The first column is always marked as auto-number here. A test whose table has a typed
        // key must set the attribute of column 1 back to 104 before it imports.
        grid->GetCell(0, col)->fieldAttributes = col == 1 ? 32784 : 104;
    }
    grid->DataList = table;
    grid->DataKeyField = names.first();
    return grid;
}

// Rows of a sheet: each its row number and a text.
using SheetRows = QList<QPair<int, QString>>;

// An inline text cell.
QByteArray textCell(const QByteArray &ref, const QString &text)
{
    // The text goes into the XML unescaped, so callers must not pass an ampersand or an angle
    // bracket. The reference has to match the row element the cell is put in.
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text.toUtf8() + "</t></is></c>";
}

} // namespace

// Every test function runs once for each engine named in initTestCase_data. Tests that need a
// database start with DB_OR_SKIP, which sets m_engine and installs the gateway; init() resets the
// process-wide settings before each run and cleanup() empties people and takes the gateway away
// afterwards. The tables themselves live on between tests, so a test has to leave amounts as it
// found it and empty cells before it uses it.
class TestExcelExchange : public QObject {
    Q_OBJECT

private:
    // Keyed by engine name. The entries stay in place when others are added, so a reference to one
    // remains valid.
    std::map<QString, Database> m_databases;
    // The engine of the last test that used DB_OR_SKIP. stored() and cleanup() read it, so
    // stored() may be called only after that macro; it is empty until then.
    QString m_engine;
    // Holds the workbooks the tests write and also serves as the program directory, so the
    // export's Temporary folder lands in it and disappears with the test object.
    QTemporaryDir m_dir;

    CDataGateway *open(const QString &engine, QString *reason);
    QStringList stored();
    // Runs the import dialog on a file; returns the import document ("" when none was built).
    QString runImport(CGridCtrl *grid, const QString &path, int engine, bool titled, QStringList *offered,
                      ScriptedPrompt &prompt);

private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void columnLetters_data();
    void columnLetters();
    void cellTexts_data();
    void cellTexts();
    void importBothEngines_data();
    void importBothEngines();
    void importKeepsCells_data();
    void importKeepsCells();
    void importPairsColumnsByName();
    void importLeavesGeneratedColumns();
    void importRefusalNamesSheetRows_data();
    void importRefusalNamesSheetRows();
    void importRefusals();
    void importFromReadOnlyWindow();
    void importStoresRowsHoldingValues_data();
    void importStoresRowsHoldingValues();
    void importRefusesCells_data();
    void importRefusesCells();
    void importNamesFirstRefusedRows();
    void exportAllPages();
    void exportSelectedRows();
    void exportRefusals();
};

// Opens the row's database, or ends the test (RecordDatabaseUnavailable).
#define DB_OR_SKIP()                                                                               \
    QFETCH_GLOBAL(QString, engine);                                                                \
    m_engine = engine;                                                                             \
    QString failure;                                                                               \
    if (!open(engine, &failure))                                                                   \
        END_FOR_DATABASE(m_databases[engine].engine->isMissing(), failure);

void TestExcelExchange::initTestCase_data()
{
    // A global data table: Qt runs each test function, with each of its own data rows, once per
    // engine. Tests that never touch a database therefore simply run twice.
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgres") << QStringLiteral("postgres");
}

CDataGateway *TestExcelExchange::open(const QString &engine, QString *reason)
{
    // The first call for an engine creates its tables and rows; later calls only install the
    // existing gateway again. A failure at any stage is kept in the entry, and the engine object
    // is created in every case, which lets DB_OR_SKIP ask it isMissing() after a null return.
    Database &db = m_databases[engine];
    if (!db.engine) {
        db.engine = std::make_unique<DbTestEngine>(engine);
        if (!db.engine->isValid()) {
            db.failure = db.engine->reason();
        } else {
            db.gateway = std::make_unique<CDataGateway>();
            CDbConnection &c = db.gateway->DataService().Connection();
            const bool pg = db.engine->isPostgres();
            // The types are chosen for what the tests check. MADE is text, so the different date
            // forms of the two import engines stay visible; NAME is a primary key, so a duplicate
            // breaks it. PRICE is a real number, but SQLite would keep the text 'abc' in such a
            // column, so there the refusal of a bad price has to come from the code above the
            // database.
            const QStringList statements = {
                pg ? QStringLiteral("create table people (ID serial, NAME varchar(40) primary key, QTY varchar(20), MADE varchar(30))")
                   : QStringLiteral("create table people (ID integer, NAME varchar(40) primary key, QTY varchar(20), MADE varchar(30))"),
                QStringLiteral("create table amounts (SEQ integer primary key, TITLE varchar(20), PRICE %1)")
                    .arg(pg ? QStringLiteral("double precision") : QStringLiteral("double")),
                QStringLiteral("create table cells (ID %1, TXT varchar(20), SHORT varchar(10), NUM %2, FLAG boolean, "
                               "T time, DT %3, NOTE varchar(20), BIN %4, BIG numeric, WHOLE int)")
                    .arg(pg ? QStringLiteral("serial primary key") : QStringLiteral("integer primary key"),
                         pg ? QStringLiteral("double precision") : QStringLiteral("double"),
                         pg ? QStringLiteral("timestamp") : QStringLiteral("datetime"),
                         pg ? QStringLiteral("bytea") : QStringLiteral("blob")),
            };
            if (!c.Open(db.engine->connectionString())) {
                db.failure = c.GetLastError();
            } else {
                // Stops at the first statement that fails and records it with the engine's
                // message, so the test ends with the real cause and not with a later missing
                // table.
                for (const QString &s : statements)
                    if (!c.Execute(s)) {
                        db.failure = s + QStringLiteral(": ") + c.GetLastError();
                        break;
                    }
                // arg() replaces every %1, so i = 3 inserts (3, 'T3', 3.25). The 25 rows make
                // three pages of ten for exportAllPages, and import tests on this table use SEQ
                // values above 100 so they never collide with them. The loop does not start when a
                // create statement failed.
                for (int i = 1; i <= 25 && db.failure.isEmpty(); ++i)
                    c.Execute(QStringLiteral("insert into amounts values (%1, 'T%1', %1.25)").arg(i));
            }
        }
    }
    if (!db.failure.isEmpty()) {
        *reason = db.failure;
        return nullptr;
    }
    // Set on every call, not only the first, because both are process-wide: the previous test may
    // have used the other engine, and cleanup() has removed the gateway.
    g_process.DbKind = db.engine->isPostgres() ? 1 : 0;
    SetRequestGateway(db.gateway.get());
    return db.gateway.get();
}

void TestExcelExchange::init()
{
    // Runs before each test and each data row, so a value changed by one test, such as the three
    // decimals of exportAllPages, does not reach the next.
    g_nNetSign = 0;
    g_process.SoftPrecision = 2;
    g_process.ProgramDir = m_dir.path();
}

void TestExcelExchange::cleanup()
{
    // count() comes first because indexing the map would add an empty entry for an engine never
    // opened. The gateway is null when opening failed, and cleanup() also runs after a skipped or
    // failed test. Only people is emptied: amounts must keep its 25 rows, and the tests on cells
    // empty it themselves.
    if (m_databases.count(m_engine) && m_databases[m_engine].gateway)
        m_databases[m_engine].gateway->UseConnection()->Execute(QStringLiteral("delete from people"));
    // A test that opens no database, such as exportSelectedRows, thus runs without a request
    // gateway and cannot use the one left by its predecessor.
    SetRequestGateway(nullptr);
}

QStringList TestExcelExchange::stored()
{
    // Gives each row as NAME|QTY|MADE, a NULL showing as nothing, as in "乙|3.5|". Rows come in
    // name order and not in sheet order, so expected lists must be in that order too. A failed
    // query returns a marker row, which keeps it from passing as an empty table.
    CADORecordset rs(&m_databases[m_engine].gateway->DataService().Connection());
    QStringList rows;
    if (!rs.OpenQuery(QStringLiteral("select NAME, QTY, MADE from people order by NAME")))
        return {QStringLiteral("<query failed>")};
    for (; !rs.IsEOF(); rs.MoveNext())
        rows.append(rs.GetFieldText(QStringLiteral("NAME"), 2, 0) + u'|' + rs.GetFieldText(QStringLiteral("QTY"), 2, 0) + u'|'
                    + rs.GetFieldText(QStringLiteral("MADE"), 2, 0));
    return rows;
}

void TestExcelExchange::columnLetters_data()
{
    // The column is counted from 0 and the number text from 1, so column 25 is Z and "26", and
    // column 701 is ZZ and "702" (26 x 26 + 26). A column of -1 marks letters that are tested in
    // one direction only.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("number");
    QTest::newRow("0") << 0 << "A" << "1";
    QTest::newRow("25") << 25 << "Z" << "26";
    QTest::newRow("26") << 26 << "AA" << "27";
    QTest::newRow("701") << 701 << "ZZ" << "702";
    // Letters that are not accepted give an empty number: three letters (AAA would be 703), lower
    // case and an empty text.
    QTest::newRow("three letters") << -1 << "AAA" << "";
    QTest::newRow("lower case") << -1 << "a" << "";
    QTest::newRow("empty") << -1 << "" << "";
}

void TestExcelExchange::columnLetters()
{
    QFETCH(int, column);
    QFETCH(QString, letters);
    QFETCH(QString, number);
    // Only rows with a real column are converted to letters; the refused letters have no column to
    // start from.
    if (column >= 0)
        QCOMPARE(ColumnLetters(column), letters);
    QCOMPARE(ColumnNumberOfLetters(letters), number);
}

void TestExcelExchange::cellTexts_data()
{
    // A cell of the kind ("n" number, "s" serial date, "s3" one shown to the millisecond, "t" serial
    // time of day, "s1904", "x" text, "b" bool, "e" error, "" none), its number or its text.
    QTest::addColumn<QString>("kind");
    // For the kinds "x" and "e" the number is ignored and for the others the text is. The "excel"
    // and "db" columns are the texts expected from ExcelCellText and DbCellText for the same cell.
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("excel");
    QTest::addColumn<QString>("db");
    QTest::newRow("whole") << "n" << 42.0 << "" << "42" << "42";
    QTest::newRow("negative") << "n" << -7.0 << "" << "-7" << "-7";
    QTest::newRow("fraction") << "n" << 0.1 << "" << "0.1" << "0.1";
    // Large and small numbers are written out in full: 1e20 gets its twenty zeros and 1.5e-7
    // becomes 0.00000015, never a form with an exponent.
    QTest::newRow("huge") << "n" << 1e20 << "" << "100000000000000000000" << "100000000000000000000";
    QTest::newRow("tiny") << "n" << 1.5e-7 << "" << "0.00000015" << "0.00000015";
    QTest::newRow("zero") << "n" << 0.0 << "" << "0" << "0";
    // The two texts differ only for a date without a time: the Excel form drops midnight, the
    // database form always writes it. Serial 45293 is 2024-01-02, and the .75 of the next case
    // adds 18 hours.
    QTest::newRow("date") << "s" << 45293.0 << "" << "2024-01-02" << "2024-01-02 00:00:00";
    QTest::newRow("date and time") << "s" << 45293.75 << "" << "2024-01-02 18:00:00" << "2024-01-02 18:00:00";
    // 1.4 seconds after midnight shows as 1 second, because a format without milliseconds rounds
    // to whole seconds.
    QTest::newRow("seconds rounded") << "s" << 45293.0 + 1.4 / 86400 << "" << "2024-01-02 00:00:01"
                                     << "2024-01-02 00:00:01";
    // The 1900 date system counts a 29 February 1900 that never existed. Serial 59 is 28 February,
    // 60 is the missing day and is read as 1 March, and 61 is 1 March as well, so two serials
    // share one date.
    QTest::newRow("before the leap day") << "s" << 59.0 << "" << "1900-02-28" << "1900-02-28 00:00:00";
    QTest::newRow("the leap day") << "s" << 60.0 << "" << "1900-03-01" << "1900-03-01 00:00:00";
    QTest::newRow("after the leap day") << "s" << 61.0 << "" << "1900-03-01" << "1900-03-01 00:00:00";
    // In the 1904 system serial 0 is 1904-01-01, so 1.5 is noon of the following day.
    QTest::newRow("1904") << "s1904" << 1.5 << "" << "1904-01-02 12:00:00" << "1904-01-02 12:00:00";
    // A format showing milliseconds ("s3"): the engines' own form of a fraction.
    QTest::newRow("milliseconds") << "s3" << 45657.0 + 86399.999 / 86400 << "" << "2024-12-31 23:59:59.999"
                                  << "2024-12-31 23:59:59.999";
    QTest::newRow("milliseconds of a date") << "s3" << 45293.0 + 0.5 / 86400 << "" << "2024-01-02 00:00:00.500"
                                            << "2024-01-02 00:00:00.500";
    QTest::newRow("time of day") << "t" << 0.5 << "" << "12:00:00" << "12:00:00";
    // A time of day of 0 is still a time and gives 00:00:00, whereas a date serial at midnight
    // loses its time in the Excel form.
    QTest::newRow("midnight") << "t" << 0.0 << "" << "00:00:00" << "00:00:00";
    QTest::newRow("text") << "x" << 0.0 << "Ab 1" << "Ab 1" << "Ab 1";
    QTest::newRow("CJK text") << "x" << 0.0 << "客户的备注'\"" << "客户的备注'\"" << "客户的备注'\"";
    // An empty text cell and a missing cell, the last case of this table, both give an empty text;
    // the two functions have to accept either.
    QTest::newRow("empty text") << "x" << 0.0 << "" << "" << "";
    QTest::newRow("true") << "b" << 1.0 << "" << "TRUE" << "TRUE";
    QTest::newRow("false") << "b" << 0.0 << "" << "FALSE" << "FALSE";
    QTest::newRow("error") << "e" << 0.0 << "#N/A" << "#N/A" << "#N/A";
    QTest::newRow("no cell") << "" << 0.0 << "" << "" << "";
}

void TestExcelExchange::cellTexts()
{
    QFETCH(QString, kind);
    QFETCH(double, number);
    QFETCH(QString, text);
    QFETCH(QString, excel);
    QFETCH(QString, db);
    using office::SheetCell;
    // The sheet gets at most one cell, at row 0 and column 0. For the empty kind nothing is set,
    // so the functions under test receive whatever cell() returns for a place without a cell.
    office::SheetData sheet;
    if (kind == u"n")
        sheet.set(0, 0, SheetCell::ofNumber(number));
    else if (kind.startsWith(u's') || kind == u"t")
        sheet.set(0, 0, SheetCell::ofSerial(number, kind == u"s1904", kind == u"t", kind == u"s3" ? 3 : 0));
    else if (kind == u"x" || kind == u"e")
        sheet.setText(0, 0, text, kind == u"x" ? SheetCell::Text : SheetCell::Error);
    else if (kind == u"b")
        sheet.set(0, 0, SheetCell::ofBool(number != 0));
    const SheetCell *cell = sheet.cell(0, 0);
    QCOMPARE(ExcelCellText(cell), excel);
    QCOMPARE(DbCellText(cell), db);
    // Appended in UTF-8 after what is there, the same text.
    QByteArray utf8("<");
    AppendDbCellText(utf8, cell);
    QCOMPARE(utf8, "<" + DbCellText(cell).toUtf8());
}

QString TestExcelExchange::runImport(CGridCtrl *grid, const QString &path, int engine, bool titled,
                                     QStringList *offered, ScriptedPrompt &prompt)
{
    // Takes the steps of a user in their order: engine, file, sheet, titles, then OK. The order
    // matters because the pairs shown in the list depend on all four choices, and they are read
    // before OK starts the import. Refusals do not come back as a result; callers find them in
    // prompt.
    CInputExcel dialog;
    dialog.SetGrid(grid);
    dialog.OnInitDialog();
    auto *engines = dialog.findChild<QComboBox *>(QStringLiteral("1024"));
    engines->setCurrentIndex(engine);
    // The handler is called directly, since a combo box signals no change when it is set to the
    // index it already has.
    dialog.OnEngineChanged(engine);
    // The file name must be queued before OnBrowse, which takes its answer from the prompt instead
    // of opening a file dialog.
    prompt.fileNames.enqueue(path);
    dialog.OnBrowse();
    auto *sheets = dialog.findChild<QComboBox *>(QStringLiteral("1002"));
    // A file that cannot be read offers no sheet. The empty result tells the caller that no import
    // document was built, as opposed to one that was built and then refused.
    if (sheets->count() < 1)
        return QString();
    sheets->setCurrentIndex(0);
    dialog.findChild<QCheckBox *>(QStringLiteral("1016"))->setChecked(titled);
    dialog.OnHeaderToggled();
    auto *list = dialog.findChild<CEditListCtrl *>(QStringLiteral("1000"));
    if (offered) {
        offered->clear();
        for (int row = 0; row < list->rowCount(); ++row)
            offered->append(list->GetCellText(row, 0) + u'=' + list->GetCellText(row, 1));
    }
    // OnOK only starts the import, so the dialog must stay alive and events must run until
    // IsImporting() turns false. Reading LastDocument() or the table earlier would race with the
    // worker. After 60 seconds a marker text is returned.
    dialog.OnOK();
    // The import runs on the dialog's worker; the window takes events meanwhile.
    if (!QTest::qWaitFor([&] { return !dialog.IsImporting(); }, 60000))
        return QStringLiteral("<still importing>");
    return dialog.LastDocument();
}

void TestExcelExchange::importBothEngines_data()
{
    // The reader is the index in the dialog's engine list, 0 for the database engine and 1 for the
    // Excel engine. They differ in the date they store, "2024-01-05 00:00:00" against
    // "2024-01-05", and in the names of untitled columns, F1 against A.
    QTest::addColumn<int>("reader");
    QTest::addColumn<bool>("titled");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("rows");

    // The auto-number ID is offered, paired by name only (the sheet has none); the other choices
    // pre-filled by name with titles, by position without; numbers as the shortest text of the
    // number.
    QTest::newRow("database engine, titles") << 0 << true
        << QStringList{"ID=", "NAME=NAME", "QTY=QTY", "MADE=MADE"}
        << QStringList{"O'Brien|12|2024-01-05 00:00:00", "乙|3.5|"};
    // Without titles the title row is stored as data, and the positions are counted over the typed
    // columns only: ID is passed over, so NAME and not ID takes the first sheet column. The blanks
    // round QTY are gone in the stored row.
    QTest::newRow("database engine, no titles") << 0 << false
        << QStringList{"ID=", "NAME=F1", "QTY=F2", "MADE=F3"}
        << QStringList{"NAME|QTY|MADE", "O'Brien|12|2024-01-05 00:00:00", "乙|3.5|"};
    QTest::newRow("Excel engine, titles") << 1 << true
        << QStringList{"ID=", "NAME=NAME", "QTY=QTY", "MADE=MADE"}
        << QStringList{"O'Brien|12|2024-01-05", "乙|3.5|"};
    // Three used columns offer A to D.
    QTest::newRow("Excel engine, no titles") << 1 << false
        << QStringList{"ID=", "NAME=A", "QTY=B", "MADE=C"}
        << QStringList{"NAME|QTY|MADE", "O'Brien|12|2024-01-05", "乙|3.5|"};
}

void TestExcelExchange::importBothEngines()
{
    DB_OR_SKIP();
    QFETCH(int, reader);
    QFETCH(bool, titled);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, rows);

    const QString path = m_dir.filePath(QStringLiteral("people.xlsx"));
    QVERIFY(WriteZip(path, XlsxParts({peopleSheet()}, QByteArray(), false, {QStringLiteral("客户")})));
    QWidget host;
    auto grid = peopleGrid(&host);
    ScriptedPrompt prompt;
    // stored() returns the rows by name, so the expected ones are sorted the same way: the title
    // row NAME, then O'Brien, then 乙.
    QStringList expected = rows;
    expected.sort();
    // The .xls twin (written once by another program) imports the same rows.
    const QString twin = qEnvironmentVariable("LUMO_SOURCE_DIR") + QStringLiteral("/tests/fixtures/people.xls");
    for (const QString &file : {path, twin}) {
        QStringList shown;
        // The prompt serves both files, and the check below wants exactly one message, so the box
        // from the first file has to go.
        prompt.boxes.clear();
        const QString document = runImport(grid.get(), file, reader, titled, &shown, prompt);
        QCOMPARE(shown, offered);
        // Each row carries its row number in the sheet.
        QVERIFY2(document.startsWith(QStringLiteral("<Contents><FIELD><COL>NAME</COL><COL>QTY</COL><COL>MADE</COL></FIELD>"
                                                    "<ROW SHEETROW=\"%1\">")
                                         .arg(titled ? 2 : 1)),
                 qPrintable(document));
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("数据导入成功")});
        QCOMPARE(stored(), expected);
        // Both files hold the same names, and NAME is the primary key, so the second import would
        // be refused if the rows of the first stayed.
        QVERIFY(m_databases[m_engine].gateway->UseConnection()->Execute(QStringLiteral("delete from people")));
    }

    // Opens a second dialog just to read the choices for a sheet column, and never presses OK. One
    // combination is enough, because only this one offers letters.
    if (reader == 1 && !titled) {
        CInputExcel dialog;
        dialog.SetGrid(grid.get());
        dialog.OnInitDialog();
        auto *list = dialog.findChild<CEditListCtrl *>(QStringLiteral("1000"));
        dialog.findChild<QComboBox *>(QStringLiteral("1024"))->setCurrentIndex(1);
        dialog.OnEngineChanged(1);
        prompt.fileNames.enqueue(path);
        dialog.OnBrowse();
        dialog.findChild<QComboBox *>(QStringLiteral("1002"))->setCurrentIndex(0);
        dialog.findChild<QCheckBox *>(QStringLiteral("1016"))->setChecked(false);
        dialog.OnHeaderToggled();
        // Row 0 is ID and column 1 the sheet column it takes. The drop-down exists only while the
        // cell is being edited, so the editor is opened first. Its empty first choice leaves a
        // column unpaired.
        list->OpenCellEditor(0, 1);
        QVERIFY(list->DropDownEditor());
        QStringList choices;
        for (int i = 0; i < list->DropDownEditor()->count(); ++i)
            choices.append(list->DropDownEditor()->itemText(i));
        QCOMPARE(choices, (QStringList{QString(), "A", "B", "C", "D"}));
    }
}

// Each cell through the dialog with both of its engines, into a grid whose sheet column is paired
// by its title: the table then holds what the cell held. Columns: the table column (also the
// sheet's title), the cell, and the condition that the stored row meets on both engines.
void TestExcelExchange::importKeepsCells_data()
{
    // A cell is given either as its content, starting with <v>, or as the attributes of the c
    // element followed by its content; an empty one means that the sheet has no such cell. The
    // "holds" text is placed in a where clause as it stands, so it has to be valid SQL on both
    // engines.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QByteArray>("cell");
    QTest::addColumn<QString>("holds");
    // Number cells travel as the shortest text that reads back as the same number.
    QTest::newRow("phone number into text") << "TXT" << QByteArray("<v>13800138000</v>") << "TXT = '13800138000'";
    QTest::newRow("7 into text") << "TXT" << QByteArray("<v>7</v>") << "TXT = '7'";
    QTest::newRow("12345 into varchar(10)") << "SHORT" << QByteArray("<v>12345</v>") << "SHORT = '12345'";
    QTest::newRow("1e-7 into text") << "TXT" << QByteArray("<v>1E-7</v>") << "TXT = '0.0000001'";
    // The sheet writes 17 digits and the condition 16, but both read back as the same double, so
    // the comparison is exact.
    QTest::newRow("1/3 into a real") << "NUM" << QByteArray("<v>0.33333333333333331</v>")
                                     << "NUM = 0.3333333333333333";
    // The shortest text of the number, never the double's binary expansion (1e23 would be
    // 99999999999999991611392 in a numeric column).
    QTest::newRow("1e23 into numeric") << "BIG" << QByteArray("<v>1E+23</v>") << "BIG = 1e23";
    QTest::newRow("1e300 into numeric") << "BIG" << QByteArray("<v>1E+300</v>") << "BIG = 1e300";
    // A number with an exponent into a whole-number column is the whole number it stands for.
    QTest::newRow("1e3 into a whole number") << "WHOLE" << QByteArray("t=\"inlineStr\"><is><t>1e3</t></is>")
                                             << "WHOLE = 1000";
    QTest::newRow("1.5e1 into a whole number") << "WHOLE" << QByteArray("<v>1.5E+1</v>") << "WHOLE = 15";
    // Digits typed in another script are the digits meant, on both engines.
    QTest::newRow("full-width 12 into a real") << "NUM" << QByteArray("t=\"inlineStr\"><is><t>１２</t></is>") << "NUM = 12";
    QTest::newRow("Arabic-Indic 3 into a real") << "NUM" << QByteArray("t=\"inlineStr\"><is><t>٣</t></is>") << "NUM = 3";
    // Yes/no cells, and the words for them.
    QTest::newRow("TRUE") << "FLAG" << QByteArray("t=\"b\"><v>1</v>") << "FLAG = true";
    QTest::newRow("FALSE") << "FLAG" << QByteArray("t=\"b\"><v>0</v>") << "FLAG = false";
    QTest::newRow("是") << "FLAG" << QByteArray("t=\"inlineStr\"><is><t>是</t></is>") << "FLAG = true";
    // With no cell in this column the row is still imported, because its NOTE cell holds a value,
    // and the flag must be NULL rather than false.
    QTest::newRow("empty yes/no") << "FLAG" << QByteArray() << "FLAG is NULL";
    // A time of day: a time column holds the time, a date column the time on 1899-12-30, a text
    // column the time's text.
    QTest::newRow("time into time") << "T" << QByteArray("s=\"3\"><v>0.35416666666666669</v>") << "T = '08:30:00'";
    QTest::newRow("time into date") << "DT" << QByteArray("s=\"3\"><v>0.35416666666666669</v>")
                                    << "DT = '1899-12-30 08:30:00'";
    QTest::newRow("time into text") << "TXT" << QByteArray("s=\"3\"><v>0.35416666666666669</v>") << "TXT = '08:30:00'";
    QTest::newRow("date into date") << "DT" << QByteArray("s=\"1\"><v>45296</v>") << "DT = '2024-01-05 00:00:00'";
    // Bytes as the export writes them (Base64); an empty cell is NULL, as in every other column.
    QTest::newRow("bytes into bytes") << "BIN" << QByteArray("t=\"inlineStr\"><is><t>YWJj</t></is>") << "length(BIN) = 3";
    QTest::newRow("empty into bytes") << "BIN" << QByteArray() << "BIN is NULL";
}

void TestExcelExchange::importKeepsCells()
{
    DB_OR_SKIP();
    QFETCH(QString, column);
    QFETCH(QByteArray, cell);
    QFETCH(QString, holds);
    // The case's column first, then a note that every row has; the grid lists its columns in
    // another order.
    QByteArray valueCell;
    // Three shapes of cell: plain content needs the c tag closed first, a cell with attributes
    // brings its own closing bracket, and an empty one writes no cell at all.
    if (cell.startsWith("<v>"))
        valueCell = "<c r=\"A2\">" + cell + "</c>";
    else if (!cell.isEmpty())
        valueCell = "<c r=\"A2\" " + cell + "</c>";
    const QString path = m_dir.filePath(QStringLiteral("cells.xlsx"));
    QVERIFY(WriteZip(path, XlsxParts({SheetXml("<row r=\"1\">" + textCell("A1", column) + textCell("B1", "NOTE")
                                                   + "</row><row r=\"2\">" + valueCell + textCell("B2", "n")
                                                   + "</row>",
                                               "A1:B2")})));
    QWidget host;
    // Only ID is marked as auto-number, so the sheet can do without it and the engine fills it in.
    // NOTE stands far from the first column here though it is second in the sheet, so a pairing by
    // position would fail.
    auto grid = gridOver(&host, QStringLiteral("cells"),
                         {"ID", "TXT", "SHORT", "NUM", "FLAG", "T", "DT", "NOTE", "BIN", "BIG", "WHOLE"});
    CDbConnection &db = m_databases[m_engine].gateway->DataService().Connection();
    for (const int reader : {0, 1}) {
        // The row of the previous reader or data row would meet the same condition and make the
        // count 2; cleanup() does not empty this table.
        QVERIFY(db.Execute(QStringLiteral("delete from cells")));
        ScriptedPrompt prompt;
        QStringList offered;
        runImport(grid.get(), path, reader, true, &offered, prompt);
        // Checks the pairing before the result, so a column that was not paired shows up as such
        // and not as a wrong value.
        QVERIFY2(offered.contains(column + u'=' + column) && offered.contains(QStringLiteral("NOTE=NOTE")),
                 qPrintable(offered.join(u',')));
        QVERIFY2(prompt.texts() == QStringList{QStringLiteral("数据导入成功")}, qPrintable(prompt.texts().join(u'|')));
        CADORecordset rs(&db);
        // The comparison is left to the database, which knows the column's type; NOTE = 'n' makes
        // sure the counted row is the imported one.
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) as N from cells where NOTE = 'n' and %1").arg(holds)));
        QVERIFY2(rs.GetFieldTextAt(0, 0, 1) == QLatin1String("1"),
                 qPrintable(QStringLiteral("engine %1: not %2").arg(reader).arg(holds)));
    }
}

// A titled sheet whose columns stand in another order and under other names: each grid column
// takes the sheet column of its own name, one the sheet lacks takes none.
void TestExcelExchange::importPairsColumnsByName()
{
    DB_OR_SKIP();
    const QString path = m_dir.filePath(QStringLiteral("reordered.xlsx"));
    // The title "name" pairs with NAME whatever its case, and the list shows it as the sheet
    // writes it. CODE has no grid column and is dropped; MADE has no sheet column and stays empty.
    // By position QTY would have landed in NAME.
    QVERIFY(WriteZip(path, XlsxParts({SheetXml("<row r=\"1\">" + textCell("A1", "QTY") + textCell("B1", "name")
                                                   + textCell("C1", "CODE") + "</row><row r=\"2\">"
                                                   + textCell("A2", "5") + textCell("B2", "甲") + textCell("C2", "X-1")
                                                   + "</row>",
                                               "A1:C2")})));
    QWidget host;
    auto grid = peopleGrid(&host);
    for (const int reader : {0, 1}) {
        ScriptedPrompt prompt;
        QStringList offered;
        runImport(grid.get(), path, reader, true, &offered, prompt);
        QCOMPARE(offered, (QStringList{"ID=", "NAME=name", "QTY=QTY", "MADE="}));
        QCOMPARE(stored(), QStringList{QStringLiteral("甲|5|")});
        QVERIFY(m_databases[m_engine].gateway->UseConnection()->Execute(QStringLiteral("delete from people")));
    }
}

// A column the engine computes (GENERATED ALWAYS AS) refuses any value: it is not offered for
// pairing, even under a sheet column of its name, and the other columns are imported. The grid's
// header carries the attributes the engine describes, as the panel's does.
void TestExcelExchange::importLeavesGeneratedColumns()
{
    DB_OR_SKIP();
    const bool pg = m_engine == QLatin1String("postgres");
    CDbConnection &db = m_databases[m_engine].gateway->DataService().Connection();
    // A failed check leaves the function before the drop at its end, and the database outlives the
    // test, so a table from an earlier run may still be there.
    QVERIFY(db.Execute(QStringLiteral("drop table if exists computed")));
    // SQLite gets a second computed column, HALF, of the virtual kind, so both kinds are covered
    // there. On PostgreSQL the sheet's HALF column then matches nothing in the grid.
    QVERIFY2(db.Execute(pg ? QStringLiteral("create table computed (ID serial primary key, QTY int, "
                                            "TWICE int generated always as (QTY * 2) stored)")
                           : QStringLiteral("create table computed (ID integer primary key, QTY int, "
                                            "TWICE int generated always as (QTY * 2) stored, "
                                            "HALF int generated always as (QTY / 2) virtual)")),
             qPrintable(db.GetLastError()));
    QStringList names;
    QList<DbFieldInfo> infos;
    {
        // The condition 1=2 returns no rows but still describes the columns. GetFieldInfo returns
        // false past the last one, which ends the loop, and the block closes the recordset before
        // the table is written to and dropped.
        CADORecordset rs(&db);
        QVERIFY(rs.OpenQuery(QStringLiteral("select * from computed where 1=2")));
        DbFieldInfo info;
        for (int c = 0; rs.GetFieldInfo(c, &info); ++c) {
            // PostgreSQL folds unquoted names to lower case; in upper case the header, and with it
            // the offered list, is the same on both engines.
            names.append(QString::fromUtf16(info.m_strName).toUpper());
            infos.append(info);
        }
    }
    QWidget host;
    auto grid = gridOver(&host, QStringLiteral("computed"), names);
    for (int col = 1; col <= infos.size(); ++col) {
        // Replaces the fixed values set by gridOver with what the engine reports, since only the
        // real attributes tell a computed column from an ordinary one.
        grid->GetCell(0, col)->fieldType = int(infos.at(col - 1).m_nType);
        grid->GetCell(0, col)->fieldAttributes = int(infos.at(col - 1).m_lAttributes);
    }
    const QString path = m_dir.filePath(QStringLiteral("computed.xlsx"));
    QVERIFY(WriteZip(path, XlsxParts({SheetXml("<row r=\"1\">" + textCell("A1", "QTY") + textCell("B1", "TWICE")
                                                   + textCell("C1", "HALF") + "</row><row r=\"2\">"
                                                   + textCell("A2", "6") + textCell("B2", "99") + textCell("C2", "98")
                                                   + "</row>",
                                               "A1:C2")})));
    for (const int reader : {0, 1}) {
        QVERIFY(db.Execute(QStringLiteral("delete from computed")));
        ScriptedPrompt prompt;
        QStringList offered;
        runImport(grid.get(), path, reader, true, &offered, prompt);
        // TWICE is missing although the sheet has a column of that name, while the auto-number ID
        // is still offered and merely unpaired.
        QCOMPARE(offered, (QStringList{"ID=", "QTY=QTY"}));
        QVERIFY2(prompt.texts() == QStringList{QStringLiteral("数据导入成功")}, qPrintable(prompt.texts().join(u'|')));
        CADORecordset rs(&db);
        // The sheet says 99 for TWICE, but the stored value must be the engine's own 6 x 2 = 12.
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) as N from computed where QTY = 6 and TWICE = 12")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 1), QStringLiteral("1"));
    }
    QVERIFY(db.Execute(QStringLiteral("drop table computed")));
}

// A refused row is named by its row in the sheet (the title row counts), with either engine.
void TestExcelExchange::importRefusalNamesSheetRows_data()
{
    // The bad row is the second record. With titles it stands in sheet row 3, without them in row
    // 2, so a count of records alone would name the wrong row in the first case.
    QTest::addColumn<bool>("titled");
    QTest::addColumn<QString>("named");
    QTest::newRow("titles") << true << "第3行";
    QTest::newRow("no titles") << false << "第2行";
}

void TestExcelExchange::importRefusalNamesSheetRows()
{
    DB_OR_SKIP();
    QFETCH(bool, titled);
    QFETCH(QString, named);
    QByteArray rows;
    int r = 1;
    // Adds one row and advances r, so the numbers follow the order of the calls and the title row,
    // when there is one, shifts all the others by one.
    auto row = [&](const QString &seq, const QString &title, const QString &price) {
        const QByteArray n = QByteArray::number(r++);
        rows += "<row r=\"" + n + "\">" + textCell("A" + n, seq) + textCell("B" + n, title)
            + textCell("C" + n, price) + "</row>";
    };
    if (titled)
        row(QStringLiteral("SEQ"), QStringLiteral("TITLE"), QStringLiteral("PRICE"));
    row(QStringLiteral("101"), QStringLiteral("t"), QStringLiteral("1.5"));
    // Only this row is bad. The good rows before and after it show that nothing is stored, neither
    // what came before the refusal nor what follows it.
    row(QStringLiteral("102"), QStringLiteral("t"), QStringLiteral("abc"));
    row(QStringLiteral("103"), QStringLiteral("t"), QStringLiteral("2.5"));
    const QString path = m_dir.filePath(QStringLiteral("refused.xlsx"));
    QVERIFY(WriteZip(path, XlsxParts({SheetXml(rows, "A1:C4")})));
    QWidget host;
    auto grid = gridOver(&host, QStringLiteral("amounts"), {"SEQ", "TITLE", "PRICE"});
    // Left as auto-number, SEQ would be passed over in the untitled sheet and TITLE would take the
    // first column.
    grid->GetCell(0, 1)->fieldAttributes = 104; // SEQ is typed, not numbered
    for (const int reader : {0, 1}) {
        ScriptedPrompt prompt;
        runImport(grid.get(), path, reader, titled, nullptr, prompt);
        const QString texts = prompt.texts().join(u'|');
        QVERIFY2(texts.contains(QStringLiteral("共有1行不能导入")), qPrintable(texts));
        QVERIFY2(texts.contains(named + QStringLiteral(": ")), qPrintable(texts));
        // Each named row adds one "行: " to the text, so a count of 1 means that the good rows are
        // not named.
        QCOMPARE(texts.count(QStringLiteral("行: ")), 1);
        CADORecordset rs(&m_databases[m_engine].gateway->DataService().Connection());
        // The table keeps its own 25 rows, so only the imported numbers, 101 to 103, are counted.
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from amounts where SEQ > 100")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 1), QStringLiteral("0"));
    }
}

// Only the sheet's rows that hold a value become records, wherever they stand; a refused row is
// named by its row in the sheet, with either engine. Rows after the title row: (sheet row, name).
void TestExcelExchange::importStoresRowsHoldingValues_data()
{
    QTest::addColumn<SheetRows>("rows");
    QTest::addColumn<QStringList>("held");
    // An empty refusal means that the import must succeed; otherwise it is the row name that the
    // message must contain.
    QTest::addColumn<QString>("refusal");
    using Rows = SheetRows;
    // The expected names are in the order of stored(), not of the sheet: 乙 (U+4E59) sorts before 甲
    // (U+7532).
    QTest::newRow("rows 3 and 4 absent") << Rows{{2, "甲"}, {5, "乙"}} << QStringList{"乙||", "甲||"} << QString();
    // 1048576 is the last row a sheet can have. The rows between are empty and must not become a
    // million records.
    QTest::newRow("a cell at the last row") << Rows{{2, "甲"}, {1048576, "乙"}} << QStringList{"乙||", "甲||"} << QString();
    QTest::newRow("a row of an empty text") << Rows{{2, "甲"}, {3, ""}, {4, "乙"}} << QStringList{"乙||", "甲||"}
                                            << QString();
    // The name in row 9 repeats the one in row 2 and breaks the key. It is the third record, so
    // the text must say 9 and not 3 or 4, and the two good rows must not be stored either.
    QTest::newRow("refused after a gap") << Rows{{2, "甲"}, {6, "乙"}, {9, "甲"}} << QStringList() << "第9行: ";
}

void TestExcelExchange::importStoresRowsHoldingValues()
{
    DB_OR_SKIP();
    QFETCH(SheetRows, rows);
    QFETCH(QStringList, held);
    QFETCH(QString, refusal);
    QByteArray body = "<row r=\"1\">" + textCell("A1", QStringLiteral("NAME")) + "</row>";
    for (const auto &[row, name] : rows) {
        const QByteArray n = QByteArray::number(row);
        body += "<row r=\"" + n + "\">" + textCell("A" + n, name) + "</row>";
    }
    const QString path = m_dir.filePath(QStringLiteral("gaps.xlsx"));
    // The range ends at the row of the last entry, so the data rows have to be listed in ascending
    // order.
    QVERIFY(WriteZip(path, XlsxParts({SheetXml(body, "A1:A" + QByteArray::number(rows.last().first))})));
    QWidget host;
    auto grid = peopleGrid(&host);
    for (const int reader : {0, 1}) {
        ScriptedPrompt prompt;
        runImport(grid.get(), path, reader, true, nullptr, prompt);
        const QString texts = prompt.texts().join(u'|');
        if (refusal.isEmpty()) {
            QVERIFY2(prompt.texts() == QStringList{QStringLiteral("数据导入成功")}, qPrintable(texts));
        } else {
            QVERIFY2(texts.contains(QStringLiteral("共有1行不能导入")), qPrintable(texts));
            QVERIFY2(texts.contains(refusal), qPrintable(texts));
        }
        // For a refused import the expected list is empty, which checks that the good rows were
        // rolled back.
        QCOMPARE(stored(), held);
        QVERIFY(m_databases[m_engine].gateway->UseConnection()->Execute(QStringLiteral("delete from people")));
    }
}

// A cell the workbook does not say (a shared string outside its table) or a number no double
// holds: the import is refused with the reason and stores nothing, with either engine.
void TestExcelExchange::importRefusesCells_data()
{
    QTest::addColumn<QByteArray>("cell");
    QTest::addColumn<QString>("reason");
    // Shared strings are counted from 0 and the workbook written below has a single one, so index
    // 1 is the first that does not exist.
    QTest::newRow("shared string outside the table") << QByteArray("t=\"s\"><v>1</v>") << "共享字符串 1 不存在";
    // A double ends near 1.8e308, so 1e400 would become infinity. 1e-400 lies below the smallest
    // double and would become 0; it is refused as well, so a value is never changed silently.
    QTest::newRow("1e400") << QByteArray("t=\"inlineStr\"><is><t>1e400</t></is>") << "out of range";
    QTest::newRow("-1e400") << QByteArray("t=\"inlineStr\"><is><t>-1e400</t></is>") << "out of range";
    QTest::newRow("1e-400") << QByteArray("t=\"inlineStr\"><is><t>1e-400</t></is>") << "out of range";
    // Full-width digits are read as the digits they stand for, so such a number has to meet the
    // same range check as a plain one.
    QTest::newRow("full-width 1e400") << QByteArray("t=\"inlineStr\"><is><t>１ｅ４００</t></is>") << "out of range";
}

void TestExcelExchange::importRefusesCells()
{
    DB_OR_SKIP();
    QFETCH(QByteArray, cell);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath(QStringLiteral("refused-cell.xlsx"));
    QVERIFY(WriteZip(path, XlsxParts({SheetXml("<row r=\"1\">" + textCell("A1", QStringLiteral("NUM"))
                                                   + textCell("B1", QStringLiteral("NOTE")) + "</row><row r=\"2\">"
                                                   + "<c r=\"A2\" " + cell + "</c>" + textCell("B2", QStringLiteral("n"))
                                                   + "</row>",
                                               "A1:B2")},
                                     "<sst><si><t>hello</t></si></sst>")));
    QWidget host;
    // NUM is a real-number column, which is why the texts with an exponent are read as numbers at
    // all. The NOTE cell is good and shows that the row is not stored in part.
    auto grid = gridOver(&host, QStringLiteral("cells"), {"ID", "TXT", "SHORT", "NUM", "FLAG", "T", "DT", "NOTE"});
    CDbConnection &db = m_databases[m_engine].gateway->DataService().Connection();
    for (const int reader : {0, 1}) {
        QVERIFY(db.Execute(QStringLiteral("delete from cells")));
        ScriptedPrompt prompt;
        runImport(grid.get(), path, reader, true, nullptr, prompt);
        const QString texts = prompt.texts().join(u'|');
        QVERIFY2(texts.contains(reason), qPrintable(texts));
        QVERIFY2(!texts.contains(QStringLiteral("数据导入成功")), qPrintable(texts));
        CADORecordset rs(&db);
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from cells")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 1), QStringLiteral("0"));
    }
}

// Many refused rows: the box names the first twenty and counts the others, with either engine.
void TestExcelExchange::importNamesFirstRefusedRows()
{
    DB_OR_SKIP();
    // Far more than the twenty rows that are named. The rows are numbered 2 to 3001 in the sheet
    // and their SEQ values run from 1002 to 4001, clear of the 25 rows already in the table.
    constexpr int kRefused = 3000;
    QByteArray rows = "<row r=\"1\">" + textCell("A1", QStringLiteral("SEQ")) + textCell("B1", QStringLiteral("TITLE"))
        + textCell("C1", QStringLiteral("PRICE")) + "</row>";
    for (int r = 2; r <= kRefused + 1; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + QByteArray::number(1000 + r) + "</v></c>"
            + textCell("B" + n, QStringLiteral("t")) + textCell("C" + n, QStringLiteral("abc")) + "</row>";
    }
    const QString path = m_dir.filePath(QStringLiteral("many-refused.xlsx"));
    QVERIFY(WriteZip(path, XlsxParts({SheetXml(rows, "A1:C" + QByteArray::number(kRefused + 1))})));
    QWidget host;
    auto grid = gridOver(&host, QStringLiteral("amounts"), {"SEQ", "TITLE", "PRICE"});
    grid->GetCell(0, 1)->fieldAttributes = 104; // SEQ is typed, not numbered
    for (const int reader : {0, 1}) {
        ScriptedPrompt prompt;
        runImport(grid.get(), path, reader, true, nullptr, prompt);
        const QString texts = prompt.texts().join(u'|');
        QVERIFY2(texts.contains(QStringLiteral("共有%1行不能导入").arg(kRefused)), qPrintable(texts.left(300)));
        // The totals at both ends of the text have no colon after 行, so only the named rows count:
        // 2 to 21, which leaves 3000 - 20 = 2980 for the closing line.
        QCOMPARE(texts.count(QStringLiteral("行: ")), 20);
        QVERIFY2(texts.contains(QStringLiteral("第2行: ")) && texts.contains(QStringLiteral("第21行: "))
                     && !texts.contains(QStringLiteral("第22行: ")),
                 qPrintable(texts.left(300)));
        QVERIFY2(texts.contains(QStringLiteral("另有%1行不能导入").arg(kRefused - 20)), qPrintable(texts.right(300)));
        CADORecordset rs(&m_databases[m_engine].gateway->DataService().Connection());
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from amounts where SEQ > 1000")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 1), QStringLiteral("0"));
    }
}

// A bad row stores nothing; a hostile file sends nothing; nothing chosen sends nothing.
void TestExcelExchange::importRefusals()
{
    DB_OR_SKIP();
    QWidget host;
    auto grid = peopleGrid(&host);
    for (const int reader : {0, 1}) {
        // The checks for one reader share this prompt, so boxes are cleared between files and each
        // file must leave exactly one.
        ScriptedPrompt prompt;
        // The second O'Brien breaks the key: the whole import rolls back.
        const QString duplicate = m_dir.filePath(QStringLiteral("duplicate.xlsx"));
        QVERIFY(WriteZip(duplicate, XlsxParts({peopleSheet("<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>O'Brien</t></is></c></row>")})));
        // A document was built and sent, and it was the database that refused it. The next two
        // files fail before that and return an empty text.
        QVERIFY(!runImport(grid.get(), duplicate, reader, true, nullptr, prompt).isEmpty());
        // One box, with the reason.
        QVERIFY2(prompt.boxes.size() == 1 && prompt.boxes.first().text.startsWith(QStringLiteral("数据导入失败:\r\n")),
                 qPrintable(prompt.texts().join(u'/')));
        QVERIFY(!prompt.texts().contains(QStringLiteral("数据导入成功")));
        QCOMPARE(stored(), QStringList());

        const QString hostile = m_dir.filePath(QStringLiteral("hostile.xlsx"));
        // The range ends one row past the last possible row, 1048576. The sheet has no rows at
        // all, so the range alone must cause the refusal.
        QVERIFY(WriteZip(hostile, XlsxParts({SheetXml("", "A1:C1048577")})));
        prompt.boxes.clear();
        QCOMPARE(runImport(grid.get(), hostile, reader, true, nullptr, prompt), QString());
        QVERIFY2(prompt.boxes.size() == 1, qPrintable(prompt.texts().join(u'/')));
        QVERIFY2(prompt.boxes.first().text.contains(QStringLiteral("超出范围")), qPrintable(prompt.boxes.first().text));
        QCOMPARE(stored(), QStringList());

        // A damaged compound file is no workbook: no sheet is offered, nothing is sent; one box
        // names the file and the reason.
        const QString damaged = m_dir.filePath(QStringLiteral("damaged.xls"));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first eight bytes are those of a compound file and the rest is filler, so a check of
        // the beginning alone would accept it. The file is closed before the import so that its
        // bytes are on disk.
        file.write(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(600, '\x7f'));
        file.close();
        prompt.boxes.clear();
        QCOMPARE(runImport(grid.get(), damaged, reader, true, nullptr, prompt), QString());
        QVERIFY2(prompt.boxes.size() == 1 && prompt.boxes.first().text.startsWith(QStringLiteral("无法读取Excel文件:\r\n"))
                     && prompt.boxes.first().text.contains(QDir::toNativeSeparators(damaged)),
                 qPrintable(prompt.texts().join(u'/')));
        QCOMPARE(stored(), QStringList());
    }
}

// The grid of a window opened read-only: the dialog's rows go with the window's read-only mark and
// the data service refuses them; nothing is stored.
void TestExcelExchange::importFromReadOnlyWindow()
{
    DB_OR_SKIP();
    const QString path = m_dir.filePath(QStringLiteral("people.xlsx"));
    QVERIFY(WriteZip(path, XlsxParts({peopleSheet()})));
    QWidget host;
    auto grid = peopleGrid(&host);
    // Set before the dialog gets the grid, since the mark has to travel with the rows. The
    // document is not empty, so the refusal comes from the data service and not from the dialog.
    grid->ReadOnlyWindow = true;
    ScriptedPrompt prompt;
    QVERIFY(!runImport(grid.get(), path, 0, true, nullptr, prompt).isEmpty());
    QVERIFY2(prompt.boxes.size() == 1 && prompt.boxes.first().text.startsWith(QStringLiteral("数据导入失败:\r\n"))
                 && prompt.boxes.first().text.contains(QStringLiteral("您的权限不允许修改")),
             qPrintable(prompt.texts().join(u'/')));
    QCOMPARE(stored(), QStringList());
}

void TestExcelExchange::exportAllPages()
{
    DB_OR_SKIP();
    QWidget host;
    // The grid has a header but no data rows, so whatever the workbook contains must come from
    // running the query and not from the grid.
    CGridCtrl grid(1, 4, 1, 1);
    grid.Create(QRect(0, 0, 600, 400), &host);
    grid.SetItemText(0, 1, QStringLiteral("SEQ"));
    grid.SetItemText(0, 2, QStringLiteral("TITLE"));
    grid.SetItemText(0, 3, QStringLiteral("PRICE"));
    grid.GetCell(0, 3)->columnPrecision = 0; // the settings' decimals then
    // PageSize() and PageIndex() are placeholders for the export to fill in for each page. With 10
    // rows a page and 3 pages the offsets are 0, 10 and 20, and the last page has 5 rows.
    grid.WorkingSQL = QStringLiteral("select * from amounts order by SEQ LIMIT PageSize() OFFSET (PageIndex()-1)*PageSize()");
    grid.PageRecordCount = 10;
    grid.TotalPages = 3;
    // Differs from the 2 set in init(), so a price of 1.25 written as 1.250 proves that the
    // setting was used.
    g_process.SoftPrecision = 3;

    ScriptedPrompt prompt;
    COutExcel dialog;
    dialog.SetGrid(&grid);
    dialog.findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("金额"));
    QString opened;
    // Stands in for starting a spreadsheet program: it notes the path and reports success, so no
    // message is expected.
    dialog.OpenFile = [&](const QString &path) {
        opened = path;
        return true;
    };
    dialog.OnOK();
    QCOMPARE(opened, dialog.WrittenPath());
    QVERIFY(opened.startsWith(m_dir.filePath(QStringLiteral("Temporary/金额-"))));

    office::XlsxReader reader;
    QVERIFY2(reader.open(opened), qPrintable(reader.errorText()));
    // The exported sheet comes second, after Sheet1, and so is read at index 1.
    QCOMPARE(reader.sheetNames(), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("金额")}));
    office::SheetData sheet;
    QVERIFY(reader.readSheet(1, &sheet));
    // The title row and the 25 records.
    QCOMPARE(sheet.rowCount, 26);
    // PostgreSQL returns the column name in lower case, so the case is left out of the comparison.
    QCOMPARE(ExcelCellText(sheet.cell(0, 0)).toUpper(), QStringLiteral("SEQ"));
    // Page i from row (i-1) x 10 + 2.
    for (const int seq : {1, 10, 11, 21, 25}) {
        // The sheet is read with rows counted from 0 and the titles at 0, so record n is at row n.
        // The numbers tested lie at page edges: 10 ends the first page, 11 begins the second and
        // 21 the third, where a wrong offset would lose or repeat a row.
        QCOMPARE(ExcelCellText(sheet.cell(seq, 0)), QString::number(seq));
        QCOMPARE(ExcelCellText(sheet.cell(seq, 2)), QStringLiteral("%1.250").arg(seq));
    }

    // Without a program that opens it the user is told where the workbook was written.
    prompt.boxes.clear();
    dialog.OpenFile = [](const QString &) { return false; };
    dialog.OnOK();
    QVERIFY(QFileInfo::exists(dialog.WrittenPath()));
    QCOMPARE(prompt.texts().size(), 1);
    QVERIFY2(prompt.texts().first().startsWith(QStringLiteral("数据已导出到:\r\n")
                                               + QDir::toNativeSeparators(dialog.WrittenPath())),
             qPrintable(prompt.texts().first()));
}

void TestExcelExchange::exportSelectedRows()
{
    QWidget host;
    host.resize(700, 500);
    CGridCtrl grid(9, 3, 1, 1);
    grid.Create(QRect(0, 0, 600, 400), &host);
    // The rows are selected by real mouse clicks, which need a window that is shown and a grid
    // with a layout.
    host.show();
    grid.SetItemText(0, 1, QStringLiteral("Name"));
    grid.SetItemText(0, 2, QStringLiteral("Qty"));
    for (int row = 1; row < 9; ++row) {
        // The apostrophe stands in row 5, inside the selected span but not selected itself, so the
        // name has to come through the export unchanged.
        grid.SetItemText(row, 1, row == 5 ? QStringLiteral("O'Brien") : QStringLiteral("N%1").arg(row));
        grid.SetItemText(row, 2, QString::number(row));
    }
    // Only rows 3 and 7 selected: the rows between are exported too.
    QRect r3, r7;
    grid.GetCellRect(3, 1, &r3);
    grid.GetCellRect(7, 1, &r7);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r3.center());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, r7.center());
    // Makes sure that the second click did not select a range. The selection is two single rows,
    // and the range from 3 to 7 is merely what encloses them.
    QVERIFY(!grid.IsCellSelected(5, 1));
    QCOMPARE(grid.GetSelectedCellRange().minRow, 3);
    QCOMPARE(grid.GetSelectedCellRange().maxRow, 7);

    ScriptedPrompt prompt;
    COutExcel dialog;
    dialog.SetGrid(&grid);
    dialog.ExportSelectedOnly = 1;
    dialog.findChild<QComboBox *>(QStringLiteral("1002"))->setCurrentIndex(0);
    dialog.Engine = ENGINE_DATABASE;
    // The name has no extension, and the export must add .xlsx to it.
    const QString path = m_dir.filePath(QStringLiteral("selected"));
    prompt.fileNames.enqueue(path);
    dialog.OnOK();
    QCOMPARE(dialog.WrittenPath(), path + QStringLiteral(".xlsx"));

    office::XlsxReader reader;
    QVERIFY2(reader.open(dialog.WrittenPath()), qPrintable(reader.errorText()));
    QCOMPARE(reader.sheetNames(), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("新工作表")}));
    office::SheetData sheet;
    QVERIFY(reader.readSheet(1, &sheet));
    // The title row and rows 3 to 7. The titles Name and Qty come out in upper case.
    QCOMPARE(sheet.rowCount, 6);
    QCOMPARE(ExcelCellText(sheet.cell(0, 0)), QStringLiteral("NAME"));
    QCOMPARE(ExcelCellText(sheet.cell(0, 1)), QStringLiteral("QTY"));
    QStringList names;
    for (int row = 1; row < 6; ++row)
        names.append(ExcelCellText(sheet.cell(row, 0)));
    QCOMPARE(names, (QStringList{"N3", "N4", "O'Brien", "N6", "N7"}));

    // A name already ending with .xlsx keeps it.
    prompt.fileNames.enqueue(m_dir.filePath(QStringLiteral("again.xlsx")));
    COutExcel again;
    again.SetGrid(&grid);
    again.ExportSelectedOnly = 1;
    again.Engine = ENGINE_DATABASE;
    again.OnOK();
    QCOMPARE(again.WrittenPath(), m_dir.filePath(QStringLiteral("again.xlsx")));
}

void TestExcelExchange::exportRefusals()
{
    QWidget host;
    CGridCtrl grid(3, 2, 1, 1);
    grid.Create(QRect(0, 0, 300, 200), &host);
    grid.SetItemText(0, 1, QStringLiteral("A"));
    // One character more than the 31 a sheet name may have, then two names with characters that
    // Excel does not allow in it.
    for (const QString &name : {QString(32, u'x'), QStringLiteral("a:b"), QStringLiteral("a[1]")}) {
        ScriptedPrompt prompt;
        COutExcel dialog;
        dialog.SetGrid(&grid);
        dialog.ExportSelectedOnly = 1;
        dialog.Engine = ENGINE_DATABASE;
        dialog.findChild<QLineEdit *>(QStringLiteral("1010"))->setText(name);
        // A file name is queued although none should be needed: if it is still there afterwards,
        // the save dialog was not reached. Nothing is selected in this grid either, so the name is
        // checked before the selection.
        prompt.fileNames.enqueue(m_dir.filePath(QStringLiteral("refused")));
        dialog.OnOK();
        QCOMPARE(prompt.boxes.size(), 1);
        QVERIFY(prompt.boxes.first().text.contains(QStringLiteral("工作表名称")));
        QCOMPARE(prompt.fileNames.size(), 1); // the save dialog never opened
        // The dialog has not been accepted, so the user can correct the name and try again.
        QVERIFY(dialog.result() != QDialog::Accepted);
    }
    // Nothing selected: the text says so and nothing is written.
    ScriptedPrompt prompt;
    COutExcel dialog;
    dialog.SetGrid(&grid);
    dialog.ExportSelectedOnly = 1;
    dialog.OnOK();
    QCOMPARE(prompt.texts(), QStringList{QStringLiteral("请选择要导出的行")});
    QCOMPARE(dialog.WrittenPath(), QString());
}

// Provides main() with an application object, which the widgets used in these tests need.
QTEST_MAIN(TestExcelExchange)
#include "tst_excelexchange.moc"
