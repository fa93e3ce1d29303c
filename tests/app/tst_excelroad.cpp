// The client's road to the office exchange: the program starts on a seeded "Access" system
// database, the administrator logs in and opens the customers window; its "导入EXCEL" button
// opens the import dialog of the window's grid, which reads a workbook and stores its rows (the
// grid shows them after), "导出EXCEL" writes the grid's rows to a workbook the user names, and
// "导出Word" fills a template's bookmark with the focus row of the grid.
#include "app/ClientParts.h"
#include "controls/CEditListCtrl.h"
#include "controls/CWBButton.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "grid/CGridCtrl.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "panel/CMyLog.h"
#include "platform/office/XlsxReader.h"
#include "report/COutExcel.h"
#include "report/CInputExcel.h"
#include "report/ExcelText.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "foundation/MessageType.h"
#include "foundation/NumberText.h"
#include "foundation/WindowMessages.h"
#include "platform/Messages.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ZipFixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

namespace {

// The file name is relative here. The program folder, the seeding and the start of the client all
// work on this one sys.dvi, and the tests later open the same file by its full path through
// home.file() to see what was really stored.
const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// The caption serves as the control's name as well as its Str2, and the tests find a button by
// that name with control(), so captions must stay unique within a window. The one message in the
// behaviour list goes to "Grid0", so the window needs a grid of exactly that name. Buttons are 90
// wide, so lefts of 10, 110 and 210 leave a gap of 10 between them.
std::unique_ptr<CDlgFile1> commandButton(const QString &caption, int command, int left)
{
    auto b = design::Control(12, caption, QRect(left, 10, 90, 26));
    b->Str2 = caption;
    design::ListItem message;
    message.attributes = {{QStringLiteral("ACCEPT"), QStringLiteral("Grid0")},
                          {QStringLiteral("SENDCON"), QStringLiteral("0")},
                          {QStringLiteral("MESSAGETYPE"), QString::number(command)}};
    b->Str8 = design::BehaviourList({message});
    return b;
}

// "客户": a grid over the customers and the three exchange buttons.
std::unique_ptr<CDlgFile1> customersWindow()
{
    auto root = design::Window(QStringLiteral("客户"), 640, 420);
    auto grid = design::Grid(QStringLiteral("Grid0"), 0, QRect(10, 50, 600, 320));
    // The order by Name is relied on further down: after the import the rows come as O'Brien, 乙,
    // 甲, which fixes the expected lists and makes O'Brien the first data row that the Word output
    // takes.
    grid->Str2 = QStringLiteral("select * from Customer order by Name");
    grid->Str3 = QStringLiteral("Customer");
    grid->Str4 = QStringLiteral("NAME");
    grid->Int5 = 100;
    root->Children.push_back(std::move(grid));
    root->Children.push_back(commandButton(QStringLiteral("导入EXCEL"), MT_IMPORT_EXCEL, 10));
    root->Children.push_back(commandButton(QStringLiteral("导出EXCEL"), MT_EXPORT_EXCEL, 110));
    root->Children.push_back(commandButton(QStringLiteral("导出选中行"), MT_EXPORT_SELECTED, 210));
    // The Word output goes to the window with its parameter document.
    auto word = design::Control(12, QStringLiteral("导出Word"), QRect(310, 10, 90, 26));
    word->Str2 = QStringLiteral("导出Word");
    design::ListItem message;
    message.attributes = {{QStringLiteral("ACCEPT"), QStringLiteral("客户")},
                          {QStringLiteral("SENDCON"), QStringLiteral("0")},
                          {QStringLiteral("MESSAGETYPE"), QString::number(MT_EXPORT_WORD)}};
    // FIELD pairs a grid column with a bookmark: NAME fills the bookmark "客户名称", while CITY has no
    // second name and fills the bookmark "CITY". Both bookmarks must exist in the template that
    // initTestCase() writes, and CTRL must name the window's grid.
    message.text = QStringLiteral("<Word><GRID FIELD=\"NAME:客户名称;CITY\" CTRL=\"Grid0\" DOT=\"单据.dot\" "
                                       "Related=\"\" SPLIT=\"0\" Focus=\"1\"/></Word>");
    word->Str8 = design::BehaviourList({message});
    root->Children.push_back(std::move(word));
    return root;
}

// "商品": a grid over the goods and its import button.
std::unique_ptr<CDlgFile1> goodsWindow()
{
    auto root = design::Window(QStringLiteral("商品"), 640, 420);
    auto grid = design::Grid(QStringLiteral("Grid0"), 0, QRect(10, 50, 600, 320));
    // Goods rows come in ID order. The table starts empty, and its TM column has no title of the
    // same name in the sheet, which is what forces the pairing by hand in
    // largeImportShowsProgress().
    grid->Str2 = QStringLiteral("select * from Goods order by ID");
    grid->Str3 = QStringLiteral("Goods");
    grid->Str4 = QStringLiteral("ID");
    grid->Int5 = 100;
    root->Children.push_back(std::move(grid));
    root->Children.push_back(commandButton(QStringLiteral("导入EXCEL"), MT_IMPORT_EXCEL, 10));
    return root;
}

// "编码": an edit "c" and a grid whose statement takes its value, and the export button.
std::unique_ptr<CDlgFile1> codedWindow()
{
    auto root = design::Window(QStringLiteral("编码"), 640, 420);
    // The name "c" is what ties this edit to the grid: the statement below refers to it as ?c.
    // Renaming one without the other would leave the statement without its value.
    root->Children.push_back(design::Control(3, QStringLiteral("c"), QRect(420, 10, 100, 22)));
    auto grid = design::Grid(QStringLiteral("Grid0"), 0, QRect(10, 50, 600, 320));
    // No quotes stand around ?c, so the statement itself does not say how the value is to be
    // delimited. The codes seeded for this window make a wrong filling visible: 00012 read as a
    // number would find the row of 12 instead.
    grid->Str2 = QStringLiteral("select CODE, NAME from Coded where CODE = ?c order by NAME");
    grid->Str3 = QStringLiteral("Coded");
    grid->Str4 = QStringLiteral("CODE");
    grid->Int5 = 100;
    root->Children.push_back(std::move(grid));
    root->Children.push_back(commandButton(QStringLiteral("导出EXCEL"), MT_EXPORT_EXCEL, 110));
    return root;
}

// The expected progress maximum, the last status text and both row counts are derived from this
// constant, so the size of the import can be changed here alone.
constexpr int kGoodsRows = 20000;

// A sheet of goods: titles CODE, 条码 (the table calls it TM), QTY and PAID (yes/no cells); the
// QTY of the sheet rows in badRows is no number.
QByteArray goodsSheet(int rows, const QList<int> &badRows = {})
{
    // Row 1 holds the titles, so the goods stand in sheet rows 2 to rows + 1 and badRows counts in
    // sheet rows too: {5} spoils the fourth article, not the fifth.
    QByteArray body = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>CODE</t></is></c>"
                      "<c r=\"B1\" t=\"inlineStr\"><is><t>条码</t></is></c>"
                      "<c r=\"C1\" t=\"inlineStr\"><is><t>QTY</t></is></c>"
                      "<c r=\"D1\" t=\"inlineStr\"><is><t>PAID</t></is></c></row>";
    // Each value is derived from the sheet row r, so that one SQL condition can check every stored
    // row later. Row 2 gives CODE C2, 条码 692, QTY 2 and PAID 0; row 3 gives C3, 693, 3 and 1.
    for (int r = 2; r <= rows + 1; ++r) {
        const QByteArray n = QByteArray::number(r);
        body += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>C" + n + "</t></is></c>"
                "<c r=\"B" + n + "\"><v>69" + n + "</v></c>"
                + (badRows.contains(r) ? "<c r=\"C" + n + "\" t=\"inlineStr\"><is><t>多</t></is></c>"
                                       : "<c r=\"C" + n + "\"><v>" + n + "</v></c>")
                + "<c r=\"D" + n + "\" t=\"b\"><v>" + QByteArray::number(r % 2) + "</v></c></row>";
    }
    // The range has to include the title row: 20000 goods end at D20001.
    return SheetXml(body, "A1:D" + QByteArray::number(rows + 1));
}

// Chooses the text in the drop-down list of a cell of the mapping list, with the mouse.
bool chooseWithMouse(CEditListCtrl *list, int row, const QString &text)
{
    // Column 1 of the mapping list holds the sheet's title, column 0 the table's column. If the
    // click alone has not brought up a visible drop-down after one round of events, the editor is
    // opened directly, and the choice itself is still made with the mouse.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row, 1)).center());
    QCoreApplication::processEvents();
    if (!list->DropDownEditor() || !list->DropDownEditor()->isVisible())
        list->OpenCellEditor(row, 1);
    CCellComboBox *combo = list->DropDownEditor();
    if (!combo)
        return false;
    combo->showPopup();
    QAbstractItemView *popup = combo->view();
    const int index = combo->findText(text);
    // findText() gives -1 for a text that is not in the list, and this is refused before the index
    // is used to find a place to click. The popup must be visible first, as the click position is
    // taken from its laid-out rows.
    if (!QTest::qWaitFor([popup] { return popup->isVisible(); }) || index < 0)
        return false;
    const QPoint at = popup->visualRect(popup->model()->index(index, 0)).center();
    QTest::mouseMove(popup->viewport(), at);
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, at);
    // The choice counts only once the list's own cell shows the text; until then a reader of the
    // mapping could still see the old pairing.
    return QTest::qWaitFor([list, row, text] { return list->GetCellText(row, 1) == text; });
}

// Keeps the status texts the main window is sent.
class StatusTexts : public QObject {
public:
    QStringList texts;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // wParam carries a pointer to multi-byte text, not a number. It is turned into a QString
        // right here, while the message is being delivered, and the pointer itself is not kept.
        if (auto *message = platform::asWindowMessage(event); message && message->message() == WM_SETRANGE)
            texts.append(FromMultiByte(reinterpret_cast<const char *>(message->wParam)));
        // False lets the event go on to the main window, so watching the texts does not change how
        // the window handles them.
        return false;
    }
};

// Looks for the first control with exactly this name and casts it to T. A missing name and a
// control of another type both give null, so callers test the result before they use it.
template <typename T>
T *control(PanelEngine &panel, const QString &name)
{
    for (const CtrlEntry &entry : panel.AllControls)
        if (entry.name == name)
            return qobject_cast<T *>(entry.control.data());
    return nullptr;
}

QStringList gridNames(CGridCtrl *grid)
{
    QStringList names;
    // Row 0 is the title row and GetRowCount() counts it: a grid with one customer reports 2 rows.
    // The names are therefore read from row 1, and a grid without data gives an empty list.
    for (int row = 1; row < grid->GetRowCount(); ++row)
        names.append(grid->GetFieldText(QStringLiteral("NAME"), row));
    return names;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and all of them share one running
// client and one database. The imports change Customer and Goods for good, so expected counts
// depend on that order, and exits() must stay last because it closes the main window the others
// use.
class TestExcelRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    // Filled by StartAsAdministrator(). It stands in for the user: handlers in dialogs, paths in
    // fileNames and replies in answers are taken from queues, so each must be enqueued before the
    // click that needs it. The message texts shown gather in boxes until a test clears them.
    std::unique_ptr<ScriptedPrompt> prompt;

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        // SeedDatabase() returns an error text, empty on success. The IDs must agree in three
        // places: the model rows, the granted list and the designs. Node 1 is the folder, and 2, 3
        // and 4 are the windows beneath it. The last code in Coded, once SQL and C++ escaping are
        // undone, is the very text that the "a statement" row of exportTakesWindowValues_data()
        // types in.
        const QString seeded = clientroad::SeedDatabase(kConnection, {
            .statements = {
                "create table Customer(ID integer primary key autoincrement, Name varchar(40) unique, City varchar(20), "
                "Amount integer, Phone integer)",
                "insert into Customer(Name,City) values('甲','北京')",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'客户',0,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'客户',2,1)",
                "create table Goods(ID integer primary key autoincrement, CODE varchar(20), TM varchar(20), "
                "QTY integer, PAID boolean)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,1,'商品',2,1)",
                // Codes a filler would read as numbers or as SQL.
                "create table Coded(CODE varchar(40), NAME varchar(20))",
                "insert into Coded values('00012','零零十二'),('12','十二'),('it''s','引号'),"
                "('\\''); delete from Coded; --','语句')",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(4,1,'编码',2,1)",
            },
            .granted = {1, 2, 3, 4},
            .designs = {{2, customersWindow()}, {3, goodsWindow()}, {4, codedWindow()}},
        });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        // Row 2 has no cell D2 at all, which is how the empty phone reaches the import, while row
        // 3 fills all four columns. The seeded 甲 is not in the sheet, so after the import the
        // table holds three customers.
        const QByteArray sheet = SheetXml(
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>City</t></is></c>"
            "<c r=\"C1\" t=\"inlineStr\"><is><t>Amount</t></is></c><c r=\"D1\" t=\"inlineStr\"><is><t>Phone</t></is></c></row>"
            // A fraction for the column declared integer, and an empty phone.
            "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>O'Brien</t></is></c><c r=\"B2\" t=\"inlineStr\"><is><t>Cork</t></is></c>"
            "<c r=\"C2\"><v>368.5</v></c></row>"
            "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>乙</t></is></c><c r=\"B3\" t=\"inlineStr\"><is><t>上海</t></is></c>"
            "<c r=\"C3\"><v>12</v></c><c r=\"D3\"><v>13800000000</v></c></row>",
            "A1:D3");
        QVERIFY(WriteZip(home.file(QStringLiteral("customers.xlsx")), XlsxParts({sheet}, QByteArray(), false, {QStringLiteral("客户")})));

        // The Word template: a .dot name finds the .dotx beside it.
        QVERIFY(WriteZip(home.file(QStringLiteral("单据.dotx")),
                         {{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                          {QStringLiteral("word/document.xml"),
                           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                           "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"客户名称\"/><w:bookmarkEnd w:id=\"0\"/>"
                           "<w:bookmarkStart w:id=\"1\" w:name=\"CITY\"/><w:bookmarkEnd w:id=\"1\"/></w:p>"
                           "</w:body></w:document>"}}));

        // The client starts only after the database, the workbook and the template are in place.
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    // Import through the window's button, then export the grid to a named workbook.
    void importAndExportThroughTheWindow()
    {
        CLumoView *view = clientroad::OpenFolderNode(frame, 1, 2);
        QVERIFY(view);

        // The handlers below run inside the click on the node and only collect results here. The
        // checks follow after the click, because QCOMPARE and QVERIFY leave their function with a
        // plain return, which a handler that must return an int cannot do.
        QStringList mapping, afterImport, exported, sheets;
        QString exportPath, wordDocument;
        // Handlers nest as the dialogs do: this one serves the customers window, and inside it one
        // more is enqueued before each button that opens a dialog. A handler that meets the wrong
        // dialog returns 0 early; the lists then stay empty and the comparisons after the click
        // fail.
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            window->show();
            auto *grid = control<CGridCtrl>(window->Panel(), QStringLiteral("Grid0"));
            auto *import = control<CWBButton>(window->Panel(), QStringLiteral("导入EXCEL"));
            auto *exportAll = control<CWBButton>(window->Panel(), QStringLiteral("导出EXCEL"));
            // Two rows are the title and the seeded 甲. Waiting for them makes sure the grid's data
            // has arrived before the import and the export work on it.
            if (!grid || !import || !exportAll || !QTest::qWaitFor([grid] { return grid->GetRowCount() == 2; }, 30000))
                return 0;

            prompt->dialogs.enqueue([&](QObject *shown) {
                auto *input = qobject_cast<CInputExcel *>(shown);
                if (!input)
                    return 0;
                input->show();
                // The path is queued first, since the click on button 1001 asks for the workbook.
                prompt->fileNames.enqueue(home.file(QStringLiteral("customers.xlsx")));
                QTest::mouseClick(input->findChild<QPushButton *>(QStringLiteral("1001")), Qt::LeftButton);
                auto *sheetList = input->findChild<QComboBox *>(QStringLiteral("1002"));
                sheetList->setCurrentIndex(0);
                // Called directly because setCurrentIndex(0) emits no change when entry 0 is
                // already the current one, and the mapping list has to be filled for the chosen
                // sheet either way.
                input->OnSheetChanged();
                auto *list = input->findChild<CEditListCtrl *>(QStringLiteral("1000"));
                for (int row = 0; row < list->rowCount(); ++row)
                    mapping << list->GetCellText(row, 0) + u'=' + list->GetCellText(row, 1);
                // The picture is taken only when LUMO_SCREENSHOT_DIR is set. It does not influence
                // the outcome of the test.
                const QString dir = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
                if (!dir.isEmpty() && QTest::qWaitForWindowExposed(input))
                    input->grab().save(dir + QStringLiteral("/excel-import.png"));
                QTest::mouseClick(input->findChild<QPushButton *>(QStringLiteral("1")), Qt::LeftButton);
                // The rows go in on the dialog's worker; the dialog ends with their outcome.
                (void)QTest::qWaitFor([input] { return !input->IsImporting(); }, 60000);
                // Read only after the worker has ended; before that, the result would not yet
                // reflect the import.
                return input->result();
            });
            QTest::mouseClick(import, Qt::LeftButton);
            (void)QTest::qWaitFor([grid] { return grid->GetRowCount() == 4; }, 30000);
            // Taken after the grid has reached four rows: the title, 甲 and the two imported
            // customers. If the wait runs out, the names are read all the same and the comparison
            // after the click reports what is missing.
            afterImport = gridNames(grid);

            // The name is given without an extension, and the workbook is later opened under this
            // name with .xlsx added, so the test also covers that the export completes the name.
            exportPath = home.file(QStringLiteral("导出"));
            prompt->dialogs.enqueue([&](QObject *shown) {
                auto *out = qobject_cast<COutExcel *>(shown);
                if (!out)
                    return 0;
                out->findChild<QComboBox *>(QStringLiteral("1002"))->setCurrentIndex(0);
                out->Engine = ENGINE_DATABASE;
                prompt->fileNames.enqueue(exportPath);
                QTest::mouseClick(out->findChild<QPushButton *>(QStringLiteral("1")), Qt::LeftButton);
                return out->result();
            });
            QTest::mouseClick(exportAll, Qt::LeftButton);

            // The Word output: the focus row's customer fills the template's bookmarks.
            auto *word = control<CWBButton>(window->Panel(), QStringLiteral("导出Word"));
            if (!word)
                return 0;
            // The focus row: O'Brien, first by name.
            QRect first;
            // Cell (1, 1) lies in the first data row. Clicking its centre moves the focus there,
            // and the focus row is the one the Word message of this window asks for.
            grid->GetCellRect(1, 1, &first);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first.center());
            // Replaces the opening of the finished document: the path is recorded and true
            // reported, so no word processor is started on the test machine. It must be set before
            // the button is clicked, and the wait below ends as soon as a path has arrived.
            window->Panel().WordFileOpener = [&](const QString &path) {
                wordDocument = path;
                return true;
            };
            QTest::mouseClick(word, Qt::LeftButton);
            (void)QTest::qWaitFor([&] { return !wordDocument.isEmpty(); }, 30000);
            return int(QDialog::Rejected);
        });
        // This one click carries the whole scenario: the window opens, its handler runs the
        // import, the export and the Word output, and by the time the click returns the collected
        // results are complete.
        QTest::mouseClick(view->FindNodeButton(2), Qt::LeftButton);

        // no row for the auto-number ID
        QCOMPARE(mapping, (QStringList{"ID=", "NAME=Name", "CITY=City", "AMOUNT=Amount", "PHONE=Phone"}));
        QVERIFY2(prompt->texts().contains(QStringLiteral("数据导入成功")), qPrintable(prompt->texts().join(u'/')));
        QCOMPARE(afterImport, (QStringList{"O'Brien", "乙", "甲"}));
        // The database holds what the sheet held: the fraction as it was, the empty cell NULL.
        {
            // A connection of its own reads the file, so the check does not rely on what the grid
            // shows. SQLite keeps 368.5 in an integer column as it is, since converting it would
            // lose the fraction. Only Phone is coalesced, so the NULL Amount of 甲 comes out as an
            // empty text between the two bars.
            CDbConnection db;
            CADORecordset rs(&db);
            QVERIFY(db.Open(clientroad::JetConnection(home.file(QStringLiteral("sys.dvi")))));
            QVERIFY(rs.OpenQuery(QStringLiteral("select Name, cast(Amount as text) as A, "
                                                "coalesce(cast(Phone as text), 'NULL') as P "
                                                "from Customer order by Name")));
            QStringList held;
            for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
                held << rs.GetFieldTextAt(0, 0, 1) + u'|' + rs.GetFieldTextAt(1, 0, 1) + u'|'
                        + rs.GetFieldTextAt(2, 0, 1);
            QCOMPARE(held, (QStringList{"O'Brien|368.5|NULL", "乙|12|13800000000", "甲||NULL"}));
        }

        office::XlsxReader reader;
        QVERIFY2(reader.open(exportPath + QStringLiteral(".xlsx")), qPrintable(reader.errorText()));
        QCOMPARE(reader.sheetNames(), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("新工作表")}));
        office::SheetData data;
        // Index 1 is the second sheet, "新工作表"; the rows of the grid are expected there and not on
        // "Sheet1".
        QVERIFY(reader.readSheet(1, &data));
        QCOMPARE(data.rowCount, 4);
        // Column 0 holds the ID and is left out. Columns 1 and 2 are NAME and CITY, and sheet row
        // 0 carries the titles, which is why three customers make four rows.
        for (int row = 0; row < data.rowCount; ++row)
            exported << ExcelCellText(data.cell(row, 1)) + u'|' + ExcelCellText(data.cell(row, 2));
        QCOMPARE(exported, (QStringList{"NAME|CITY", "O'Brien|Cork", "乙|上海", "甲|北京"}));
        // Numbers as they are held, a NULL one an empty cell.
        exported.clear();
        for (int row = 0; row < data.rowCount; ++row)
            exported << ExcelCellText(data.cell(row, 3)) + u'|' + ExcelCellText(data.cell(row, 4));
        QCOMPARE(exported, (QStringList{"AMOUNT|PHONE", "368.5|", "12|13800000000", "|"}));

        // The document is a new file in the Temporary folder, named after the template, so the
        // template itself is not the output.
        QVERIFY(wordDocument.startsWith(home.file(QStringLiteral("Temporary/单据-"))));
        office::ZipReader word;
        QByteArray document;
        QVERIFY(word.open(wordDocument) && word.read(QStringLiteral("word/document.xml"), &document));
        QVERIFY2(QString::fromUtf8(document).contains(QStringLiteral(">O'Brien</w:t>")), document.constData());
        QVERIFY2(QString::fromUtf8(document).contains(QStringLiteral(">Cork</w:t>")), document.constData());
    }

    // The export of all pages asks for the grid's statement as designed with the window's value
    // beside it: the workbook holds the row the engine answers for the value as typed (no
    // number made of a code, no SQL run from it), and the table keeps its rows.
    void exportTakesWindowValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name");
        // Each value must equal one code in Coded exactly. Were 00012 taken as a number, the
        // export would bring 十二, the name that belongs to 12, instead of 零零十二.
        QTest::newRow("leading zeros") << QStringLiteral("00012") << QStringLiteral("零零十二");
        QTest::newRow("a quote") << QStringLiteral("it's") << QStringLiteral("引号");
        QTest::newRow("a statement") << QStringLiteral("\\'); delete from Coded; --") << QStringLiteral("语句");
    }
    void exportTakesWindowValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, name);
        CLumoView *view = clientroad::OpenFolderNode(frame, 1, 4);
        QVERIFY(view);
        // The tag of the data row goes into the file name, as in "编码-a quote", so that no run can
        // pass by reading the workbook of an earlier one.
        const QString exportPath = home.file(QStringLiteral("编码-%1").arg(QTest::currentDataTag()));
        // Names the stage the handler has not got past yet. It moves on before each stage and is
        // emptied only after the export dialog's OK has been clicked, so an early return leaves a
        // text that the check after the click prints.
        QString step = QStringLiteral("no window");
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            window->show();
            step = QStringLiteral("no grid, edit or button");
            auto *grid = control<CGridCtrl>(window->Panel(), QStringLiteral("Grid0"));
            auto *edit = control<QLineEdit>(window->Panel(), QStringLiteral("c"));
            auto *exportAll = control<CWBButton>(window->Panel(), QStringLiteral("导出EXCEL"));
            if (!grid || !edit || !exportAll)
                return 0;
            step = QStringLiteral("no page asked");
            edit->setText(value);
            grid->RequestPending = 1;
            grid->RequestData();
            // The row count alone would not tell which value the rows were fetched for, so the
            // last request must contain the typed value as well. Its text is compared in escaped
            // form; toHtmlEscaped() changes only <, >, & and double quotes, so the three values
            // used here stay as typed.
            if (!QTest::qWaitFor([&] { return grid->GetRowCount() == 2 && grid->LastPageRequest()
                                               && grid->LastPageRequest()->Contents.contains(value.toHtmlEscaped()); },
                                 30000))
                return 0;
            step = QStringLiteral("no export dialog");
            prompt->dialogs.enqueue([&](QObject *shown) {
                auto *out = qobject_cast<COutExcel *>(shown);
                if (!out)
                    return 0;
                out->Engine = ENGINE_DATABASE;
                prompt->fileNames.enqueue(exportPath);
                QTest::mouseClick(out->findChild<QPushButton *>(QStringLiteral("1")), Qt::LeftButton);
                step = QString();
                return out->result();
            });
            QTest::mouseClick(exportAll, Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(4), Qt::LeftButton);
        QVERIFY2(step.isEmpty(), qPrintable(step));

        office::XlsxReader reader;
        QVERIFY2(reader.open(exportPath + QStringLiteral(".xlsx")), qPrintable(reader.errorText()));
        office::SheetData data;
        QVERIFY(reader.readSheet(1, &data));
        QStringList exported;
        for (int row = 0; row < data.rowCount; ++row)
            exported << ExcelCellText(data.cell(row, 0)) + u'|' + ExcelCellText(data.cell(row, 1));
        QCOMPARE(exported, (QStringList{QStringLiteral("CODE|NAME"), value + u'|' + name}));

        CDbConnection db;
        CADORecordset rs(&db);
        QVERIFY(db.Open(clientroad::JetConnection(home.file(QStringLiteral("sys.dvi")))));
        // Four codes were seeded. Fewer would mean that the delete inside the typed value had been
        // run as SQL.
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from Coded")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 1), QStringLiteral("4"));
    }

    // 20,000 goods through the dialog: the user pairs the table's TM with the sheet's "条码" with
    // the mouse (the other columns pair by name); after OK the dialog takes events while the
    // worker reads and stores, shows a progress bar, and the main window's status counts the rows
    // read and stored; every row then holds what the sheet held. A sheet with a bad row stores
    // nothing and names the row as the sheet numbers it.
    void largeImportShowsProgress()
    {
        QVERIFY(WriteZip(home.file(QStringLiteral("goods.xlsx")), XlsxParts({goodsSheet(kGoodsRows)})));
        // Ten goods fill sheet rows 2 to 11, and row 5 carries a text in the integer QTY. The nine
        // good rows around it show whether a refused sheet is dropped as a whole.
        QVERIFY(WriteZip(home.file(QStringLiteral("goods-bad.xlsx")), XlsxParts({goodsSheet(10, {5})})));
        CLumoView *view = clientroad::OpenFolderNode(frame, 1, 3);
        QVERIFY(view);
        StatusTexts status;
        // Installed before the window opens and removed right after it closes, so the texts cover
        // both imports and nothing from other tests.
        frame->installEventFilter(&status);

        QStringList mapping, refusal;
        bool startedAsync = false, progressShown = false;
        int barMaximum = 0;
        // Plays the user in one import dialog and returns false when the pairing fails or the
        // import has not ended within two minutes. It runs twice, and mapping and startedAsync are
        // overwritten each time, so the checks at the end see the second import's values; only
        // barMaximum keeps the larger one.
        auto runImport = [&](CInputExcel *input, const QString &file, bool pairByMouse) {
            input->show();
            prompt->fileNames.enqueue(home.file(file));
            QTest::mouseClick(input->findChild<QPushButton *>(QStringLiteral("1001")), Qt::LeftButton);
            input->findChild<QComboBox *>(QStringLiteral("1002"))->setCurrentIndex(0);
            input->OnSheetChanged();
            auto *list = input->findChild<CEditListCtrl *>(QStringLiteral("1000"));
            // Row 2 of the list is TM, after ID and CODE.
            if (pairByMouse && !chooseWithMouse(list, 2, QStringLiteral("条码")))
                return false;
            mapping.clear();
            for (int row = 0; row < list->rowCount(); ++row)
                mapping << list->GetCellText(row, 0) + u'=' + list->GetCellText(row, 1);
            auto *bar = input->findChild<QProgressBar *>(QStringLiteral("progress"));
            // The maximum is sampled at every change of value because the bar may be gone or reset
            // once the import has ended. Taking the larger one keeps the 20000 of the first import
            // when the small sheet follows.
            QObject::connect(bar, &QProgressBar::valueChanged, input, [&, bar] {
                barMaximum = std::max(barMaximum, bar->maximum());
            });
            QTest::mouseClick(input->findChild<QPushButton *>(QStringLiteral("1")), Qt::LeftButton);
            // The click has returned while the rows are on their way.
            startedAsync = input->IsImporting() && bar->isVisible()
                && !input->findChild<QPushButton *>(QStringLiteral("1"))->isEnabled();
            // The half-done state is waited for only when a screenshot is wanted. The wait also
            // ends when the bar disappears, so an import that is already over does not hold the
            // test up for the full ten seconds.
            if (pairByMouse && !clientroad::ScreenshotPath(QStringLiteral("excel-import-progress.png")).isEmpty()) {
                (void)QTest::qWaitFor([bar] { return bar->value() > 0 || !bar->isVisible(); }, 10000);
                if (bar->isVisible())
                    progressShown = input->grab().save(clientroad::ScreenshotPath(QStringLiteral("excel-import-progress.png")));
            }
            return QTest::qWaitFor([input] { return !input->IsImporting(); }, 120000);
        };
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            window->show();
            auto *import = control<CWBButton>(window->Panel(), QStringLiteral("导入EXCEL"));
            // The dialog lists the grid's columns: the grid has them once its reply is in.
            auto *grid = control<CGridCtrl>(window->Panel(), QStringLiteral("Grid0"));
            if (!import || !grid || !QTest::qWaitFor([grid] { return grid->GetColumnCount() > 1; }, 30000))
                return 0;
            prompt->dialogs.enqueue([&](QObject *shown) {
                auto *input = qobject_cast<CInputExcel *>(shown);
                // && binds tighter than ?:, so the dialog's result is returned only if the cast
                // and the whole import succeeded, and 0 otherwise.
                return input && runImport(input, QStringLiteral("goods.xlsx"), true) ? input->result() : 0;
            });
            QTest::mouseClick(import, Qt::LeftButton);
            prompt->dialogs.enqueue([&](QObject *shown) {
                auto *input = qobject_cast<CInputExcel *>(shown);
                if (!input || !runImport(input, QStringLiteral("goods-bad.xlsx"), true))
                    return 0;
                // Copied while the second dialog is being handled. It holds every box since the
                // clear before the node was clicked, hence the success of the first import
                // followed by the refusal.
                refusal = prompt->texts();
                return input->result();
            });
            QTest::mouseClick(import, Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        // Without this the boxes of earlier tests would still be in the list, and the check for
        // exactly two texts would fail.
        prompt->boxes.clear();
        QTest::mouseClick(view->FindNodeButton(3), Qt::LeftButton);
        frame->removeEventFilter(&status);

        QCOMPARE(mapping, (QStringList{"ID=", "CODE=CODE", "TM=条码", "QTY=QTY", "PAID=PAID"}));
        QVERIFY2(startedAsync, "the dialog waited for the import");
        QCOMPARE(barMaximum, kGoodsRows);
        // The picture is demanded only if a path for it is configured; otherwise progressShown
        // stays false and the check passes on its second half.
        QVERIFY(progressShown || clientroad::ScreenshotPath(QStringLiteral("excel-import-progress.png")).isEmpty());
        for (const QString &text : {QStringLiteral("正在读取Excel第0行"), QStringLiteral("正在上传数据..."),
                                    QStringLiteral("成功导入第0行"), QStringLiteral("成功导入第%1行").arg(kGoodsRows),
                                    QStringLiteral("导入成功")})
            QVERIFY2(status.texts.contains(text), qPrintable(text + u'/' + status.texts.mid(0, 30).join(u'/')));
        QVERIFY2(refusal.join(u'|').contains(QStringLiteral("共有1行不能导入")), qPrintable(refusal.join(u'|')));
        QVERIFY2(refusal.join(u'|').contains(QStringLiteral("第5行: ")), qPrintable(refusal.join(u'|')));
        // The success of the first import, then one box for the refusal.
        QVERIFY2(refusal.size() == 2 && refusal.last().startsWith(QStringLiteral("数据导入失败:\r\n")),
                 qPrintable(refusal.join(u'|')));

        CDbConnection db;
        CADORecordset rs(&db);
        QVERIFY(db.Open(clientroad::JetConnection(home.file(QStringLiteral("sys.dvi")))));
        // Still exactly the rows of the first import: none of the good rows from the refused sheet
        // were kept.
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from Goods")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 1), QString::number(kGoodsRows));
        // The IDs start at 1 and follow the sheet, whose data starts at row 2, so the article with
        // a given ID came from sheet row ID + 1. ID 1 must hold C2, 692, 2 and 0, and ID 20000
        // must hold C20001. Counting the matches checks every row in one statement.
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from Goods where CODE = 'C' || (ID + 1) and "
                                            "TM = '69' || (ID + 1) and QTY = ID + 1 and PAID = (ID + 1) % 2")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 1), QString::number(kGoodsRows));
    }

    void exits()
    {
        // Closing the main window asks a question, so the reply has to be waiting before close()
        // is called.
        prompt->answers.enqueue(platform::IDYES);
        frame->close();
        app.ExitInstance();
        QVERIFY(!app.MainFrame());
    }
};

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included at
// the end of this same file, after the class.
QTEST_MAIN(TestExcelRoad)
#include "tst_excelroad.moc"
