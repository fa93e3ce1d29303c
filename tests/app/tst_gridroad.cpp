// The data grid on the client's own road, on a system database of each engine: the program starts
// and logs in, "人员信息" opens from the menu as a tab (CSheetFormView) with a grid over 100,004
// rows, pages, sorts by a header's menu and filters (fuzzy and advanced) through its buttons, adds,
// edits and deletes through the collection window (CMyLog) with keys holding "'", ";" and a time,
// and a pop-up master/detail window deletes a master with its details, while a master that is no
// longer there deletes nothing.
#include "admin/core/SystemDatabase.h"
#include "app/ClientParts.h"
#include "tests/app/ClientRoad.h"
#include "controls/CEditCh.h"
#include "controls/CStaticCh.h"
#include "controls/CWBButton.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "data/ConnectUdl.h"
#include "grid/CAdvanceFilter.h"
#include "grid/CGridCtrl.h"
#include "shell/CTextTipWnd.h"
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "foundation/MessageType.h"
#include "foundation/Session.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "foundation/ProcessFacts.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <tuple>

namespace {

constexpr int kRows = 100000;
const QString kTime = QStringLiteral("2024-03-05 13:45:10");
const QString kOtherTime = QStringLiteral("2024-03-06 08:00:00");

// A message list item of a button: the command to a control, with its parameter text.
design::ListItem command(const QString &target, int code, const QString &parameter = QString())
{
    return {{{QStringLiteral("ACCEPT"), target}, {QStringLiteral("SENDCON"), QStringLiteral("0")},
             {QStringLiteral("MESSAGETYPE"), QString::number(code)}},
            parameter};
}

std::unique_ptr<CDlgFile1> button(const QString &name, const QString &caption, int x, int y,
                                  const design::ListItem &item)
{
    auto r = design::Control(12, name, QRect(x, y, 70, 24));
    r->Str2 = caption;
    r->Str8 = design::BehaviourList({item});
    r->Int8 = -1;
    return r;
}

std::unique_ptr<CDlgFile1> edit(const QString &name, int y, int x = 80)
{
    auto r = design::Control(3, name, QRect(x, y, 200, 22));
    r->Ext2 = 1; // may stay empty
    return r;
}

// A grid record with the slots the designer writes.
std::unique_ptr<CDlgFile1> grid(const QString &name, const QRect &rect, const QString &sql,
                                const QString &table, const QString &keys)
{
    auto r = design::Grid(name, 0, rect);
    r->Str2 = sql;
    r->Str3 = table;
    r->Str4 = keys;
    r->Str20 = QStringLiteral("您真的要删除当前记录吗?");
    r->Str22 = QStringLiteral("删除失败");
    r->Str24 = QStringLiteral("新增失败");
    r->Str26 = QStringLiteral("更新失败");
    r->Int5 = 100;
    r->Ext4 = 1;
    return r;
}

// A grid whose statement the database pages in the order of orderField, with its count statement.
std::unique_ptr<CDlgFile1> pagedGrid(const QString &name, const QRect &rect, const QString &table,
                                     const QString &keys, const QString &orderField)
{
    auto g = grid(name, rect,
                  QStringLiteral("select * from %1 WhereFilter() OrderFilter(%2) "
                                 "LIMIT PageSize() OFFSET (PageIndex()-1)*PageSize()")
                      .arg(table, orderField),
                  table, keys);
    g->Str35 = QStringLiteral("select count(*) as Count from %1 WhereFilter()").arg(table);
    return g;
}

// "人员信息": the grid over codes with its page labels, a search box and the command buttons.
std::unique_ptr<CDlgFile1> peopleWindow()
{
    auto root = design::Window(QStringLiteral("人员信息"), 900, 500);
    auto g = pagedGrid(QStringLiteral("Grid0"), QRect(10, 44, 870, 380), QStringLiteral("codes"),
                       QStringLiteral("CODE;DAY"), QStringLiteral("SEQ"));
    g->Str10 = QStringLiteral("编辑-3");
    g->Str28 = QStringLiteral("编辑-3");
    g->Str12 = QStringLiteral("Count");
    g->Str13 = QStringLiteral("Pages");
    g->Str14 = QStringLiteral("Page");
    // Column widths as the designer's column page writes them; the amount with one decimal.
    g->Str27 = QStringLiteral(
        "<ITEM><ITEM WIDTH=\"110\">CODE</ITEM><ITEM WIDTH=\"110\">DAY</ITEM><ITEM WIDTH=\"80\">SEQ</ITEM>"
        "<ITEM WIDTH=\"120\">TITLE</ITEM><ITEM WIDTH=\"100\" PRECISION=\"1\">AMOUNT</ITEM>"
        "<ITEM WIDTH=\"160\">NOTE</ITEM></ITEM>");
    root->Children.push_back(std::move(g));
    int x = 10;
    for (const auto &[name, caption] : {std::pair{"Count", "记录数:"}, std::pair{"Pages", "总页数:"},
                                        std::pair{"Page", "当前页:"}}) {
        root->Children.push_back(design::Label(QString(), QRect(x, 436, 60, 20), QString::fromUtf8(caption)));
        root->Children.push_back(design::Label(QString::fromLatin1(name), QRect(x + 60, 436, 70, 20)));
        x += 150;
    }
    root->Children.push_back(edit(QStringLiteral("kw"), 10, 10));
    x = 220;
    for (const auto &[name, caption, item] :
         {std::tuple{"Find", "查找", command("Grid0", MT_FUZZY_FILTER, "CODE like '%?kw%'")},
          std::tuple{"Advanced", "高级筛选", command("Grid0", MT_ADVANCED_FILTER)},
          std::tuple{"Prev", "上一页", command("Grid0", MT_PAGE_UP)},
          std::tuple{"Next", "下一页", command("Grid0", MT_PAGE_DOWN)},
          std::tuple{"Last", "尾页", command("Grid0", MT_LAST_PAGE)},
          std::tuple{"Add", "新增", command("Grid0", MT_ADD)},
          std::tuple{"Edit", "编辑", command("Grid0", MT_EDIT)},
          std::tuple{"Delete", "删除", command("Grid0", MT_DELETE)}}) {
        root->Children.push_back(
            button(QString::fromLatin1(name), QString::fromUtf8(caption), x, 10, item));
        x += 80;
    }
    return root;
}

// "编辑": the collection window that adds and edits a codes row.
std::unique_ptr<CDlgFile1> editWindow()
{
    auto root = design::Window(QStringLiteral("编辑"), 320, 220, 3);
    int y = 10;
    for (const char *field : {"CODE", "DAY", "TITLE", "AMOUNT", "NOTE"}) {
        root->Children.push_back(edit(QString::fromLatin1(field), y));
        y += 30;
    }
    return root;
}

// "Lines": the detail grid of the master grid Orders (主从关联 OID=OID) over that statement.
std::unique_ptr<CDlgFile1> linesGrid(const QString &sql)
{
    auto detail = grid(QStringLiteral("Lines"), QRect(10, 240, 680, 180), sql, QStringLiteral("lines"),
                       QStringLiteral("LID"));
    detail->Int8 = 1;
    detail->Str9 = QStringLiteral("OID=OID");
    detail->Str15 = QStringLiteral("Orders");
    return detail;
}

// "订单": orders over their lines, the pop-up master/detail window.
std::unique_ptr<CDlgFile1> ordersWindow()
{
    auto root = design::Window(QStringLiteral("订单"), 700, 480);
    auto master = grid(QStringLiteral("Orders"), QRect(10, 40, 680, 180),
                       QStringLiteral("select * from orders WhereFilter() order by OID"),
                       QStringLiteral("orders"), QStringLiteral("OID"));
    master->Str9 = QStringLiteral("Lines");
    // The row change shows the focus row's title through "?Orders:TITLE".
    master->Str33 = design::BehaviourList(
        {{{{QStringLiteral("ACCEPT"), QStringLiteral("Picked")}, {QStringLiteral("SENDCON"), QStringLiteral("0")},
           {QStringLiteral("MESSAGETYPE"), QString::number(MT_SET_VALUE)},
           {QStringLiteral("MESSAGEPAR"), QStringLiteral("?Orders:TITLE")}},
          QString()}});
    root->Children.push_back(std::move(master));
    root->Children.push_back(linesGrid(QStringLiteral("select * from lines WhereFilter() order by LID")));
    root->Children.push_back(design::Label(QStringLiteral("Picked"), QRect(10, 10, 200, 20)));
    root->Children.push_back(
        button(QStringLiteral("DelOrder"), QStringLiteral("删除订单"), 300, 10, command("Orders", MT_DELETE)));
    return root;
}

// "缺参订单": orders two to a page over lines whose statement asks for a parameter ?ID that no
// master field gives (the relation gives OID).
std::unique_ptr<CDlgFile1> missingParameterWindow()
{
    auto root = design::Window(QStringLiteral("缺参订单"), 700, 480);
    auto master = pagedGrid(QStringLiteral("Orders"), QRect(10, 40, 680, 180), QStringLiteral("orders"),
                            QStringLiteral("OID"), QStringLiteral("OID"));
    master->Int5 = 2;
    master->Str9 = QStringLiteral("Lines");
    root->Children.push_back(std::move(master));
    root->Children.push_back(linesGrid(QStringLiteral("select * from lines where OID=?ID order by LID")));
    root->Children.push_back(
        button(QStringLiteral("Next"), QStringLiteral("下一页"), 10, 10, command("Orders", MT_PAGE_DOWN)));
    return root;
}

// "按编号查": a grid whose statement names the window's edit, its 参数来源 left at 参数窗口 with no
// parameter window chosen, and a button that refreshes it.
std::unique_ptr<CDlgFile1> codeLookupWindow()
{
    auto root = design::Window(QStringLiteral("按编号查"), 700, 300);
    root->Children.push_back(edit(QStringLiteral("Edit0"), 10, 10));
    root->Children.push_back(
        button(QStringLiteral("Find"), QStringLiteral("查找"), 220, 10, command("Grid0", MT_REFRESH)));
    root->Children.push_back(grid(QStringLiteral("Grid0"), QRect(10, 44, 680, 200),
                                  QStringLiteral("select * from codes where CODE = ?Edit0"),
                                  QStringLiteral("codes"), QStringLiteral("CODE;DAY")));
    return root;
}

template <typename T>
T *control(PanelEngine &panel, const QString &name)
{
    for (const CtrlEntry &entry : panel.AllControls)
        if (entry.name == name)
            return qobject_cast<T *>(entry.control.data());
    return nullptr;
}

QPoint cellCentre(CGridCtrl *grid, int row, int col)
{
    grid->EnsureVisible(row, col);
    QRect rect;
    grid->GetCellRect(row, col, &rect);
    return rect.center();
}

void clickCell(CGridCtrl *grid, int row, int col)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row, col));
}

// The first data row whose field holds the value (stored value), or -1.
int rowOf(CGridCtrl *grid, const QString &field, const QString &value)
{
    for (int row = 1; row < grid->GetRowCount(); ++row)
        if (grid->GetFieldValue(field, row) == value)
            return row;
    return -1;
}

QStringList column(CGridCtrl *grid, const QString &field)
{
    QStringList values;
    for (int row = 1; row < grid->GetRowCount(); ++row)
        values.append(grid->GetFieldText(field, row));
    return values;
}

void press(PanelEngine &panel, const QString &name)
{
    CWBButton *b = control<CWBButton>(panel, name);
    QVERIFY2(b, qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class TestGridRoad : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    std::unique_ptr<ScriptedPrompt> prompt;
    std::unique_ptr<CClientApp> app;
    CMainFrame *frame = nullptr;
    QString pgDatabase;
    bool postgres = false;

    QStringList rows(const QString &sql)
    {
        CADORecordset rs(&frame->DataGateway().DataService().Connection());
        QStringList out;
        if (!rs.OpenQuery(sql))
            return {QStringLiteral("<failed: %1>").arg(rs.GetLastError())};
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.GetFieldCount(); ++i)
                cells.append(rs.IsFieldNullAt(i) ? QStringLiteral("<null>")
                                                 : rs.GetFieldTextAt(i, 2, 1));
            out.append(cells.join(u'|'));
        }
        return out;
    }

    void createDatabase(const QString &engine, QString *connection);
    void seed(const QString &connection);
    void startClient();
    void pageOne(CGridCtrl *grid, PanelEngine &panel);
    void clickUnderTheTip(CGridCtrl *grid, PanelEngine &panel);
    void pagingAndSorting(CGridCtrl *grid, PanelEngine &panel);
    void editThroughTheWindow(CGridCtrl *grid, PanelEngine &panel);
    void addAndDelete(CGridCtrl *grid, PanelEngine &panel);
    void masterAndDetails();
    void detailWithoutItsParameter();
    void parameterFromTheWindow();
    bool inPopup(int node, const std::function<bool(PanelEngine &)> &steps);

private slots:
    void initTestCase()
    {
        InstallClientParts();
        g_nNetSign = 0;
    }

    void cleanup()
    {
        if (app)
            app->ExitInstance();
        app.reset();
        frame = nullptr;
        prompt.reset();
        home.reset();
        if (!pgDatabase.isEmpty())
            DbTestEngine::dropDatabase(pgDatabase);
        pgDatabase.clear();
    }

    void gridRoad_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

    void gridRoad()
    {
        QFETCH(QString, engine);
        postgres = engine == QLatin1String("postgres");
        home = std::make_unique<TempHome>();
        g_process.ProgramDir = home->path();
        const QString resources = qEnvironmentVariable("LUMO_SOURCE_DIR") + QStringLiteral("/res/files");
        QDir(home->path()).mkpath(QStringLiteral("Res"));
        for (const QString &name : {QStringLiteral("background.jpg"), QStringLiteral("MainIcon.ico")})
            QVERIFY(QFile::copy(resources + u'/' + name, home->file(QStringLiteral("Res/") + name)));
        QString connection;
        createDatabase(engine, &connection);
        if (QTest::currentTestFailed() || connection.isEmpty())
            return;
        seed(connection);
        if (QTest::currentTestFailed())
            return;
        startClient();
        if (QTest::currentTestFailed())
            return;

        // "人员信息" opens from the menu as a tab, scaled to the frame's size.
        frame->showNormal();
        frame->resize(1100, 640);
        QTest::qWait(20);
        frame->OnCommand(2);
        QCoreApplication::processEvents();
        auto *sheet = qobject_cast<CSheetFormView *>(frame->TabbedClient()->SheetView());
        QVERIFY(sheet);
        PanelEngine &panel = sheet->Panel();
        CGridCtrl *grid = control<CGridCtrl>(panel, QStringLiteral("Grid0"));
        QVERIFY(grid);

        pageOne(grid, panel);
        if (QTest::currentTestFailed())
            return;
        clickUnderTheTip(grid, panel);
        if (QTest::currentTestFailed())
            return;
        pagingAndSorting(grid, panel);
        if (QTest::currentTestFailed())
            return;
        editThroughTheWindow(grid, panel);
        if (QTest::currentTestFailed())
            return;
        addAndDelete(grid, panel);
        if (QTest::currentTestFailed())
            return;
        detailWithoutItsParameter();
        if (QTest::currentTestFailed())
            return;
        parameterFromTheWindow();
        if (QTest::currentTestFailed())
            return;
        masterAndDetails();
    }
};

void TestGridRoad::createDatabase(const QString &engine, QString *connection)
{
    if (engine == QLatin1String("sqlite")) {
        QVERIFY(CreateAccessDatabase(home->file(QStringLiteral("sys.dvi"))));
        *connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");
        return;
    }
    POSTGRES_SERVER_OR_END(server);
    pgDatabase = DbTestEngine::uniqueName(QStringLiteral("lumo_road"));
    QVERIFY(CreateSqlServerDatabase(pgDatabase, server));
    *connection = DbTestEngine::withCatalog(server, pgDatabase);
}

void TestGridRoad::seed(const QString &connection)
{
    WriteConnectUdl(connection);
    const QString date = postgres ? QStringLiteral("timestamp") : QStringLiteral("datetime");
    const QString real = postgres ? QStringLiteral("double precision") : QStringLiteral("double");
    QStringList statements = {
        QStringLiteral("create table codes (CODE varchar(40), DAY %1, SEQ integer, TITLE varchar(40), "
                       "AMOUNT %2, NOTE varchar(40), primary key (CODE, DAY))")
            .arg(date, real),
        postgres ? QStringLiteral("insert into codes select 'C' || lpad(i::text, 6, '0'), "
                                  "timestamp '2024-01-01 08:30:00' + i * interval '1 second', i, "
                                  "'T' || lpad(((i * 7919) % %1)::text, 6, '0'), i * 0.25, null "
                                  "from generate_series(1, %1) as s(i)")
                       .arg(kRows)
                 : QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                  "insert into codes select printf('C%06d', i), "
                                  "datetime('2024-01-01 08:30:00', '+' || i || ' seconds'), i, "
                                  "printf('T%06d', (i * 7919) % %1), i * 0.25, null from n")
                       .arg(kRows),
        QStringLiteral("create index codes_seq on codes (SEQ)"),
        // Keys with an apostrophe, on two days; and the two halves of "a;b".
        QStringLiteral("insert into codes values ('O''Brien', '%1', %2, 'obrien', 12.75, null)").arg(kTime).arg(kRows + 1),
        QStringLiteral("insert into codes values ('O''Brien', '%1', %2, 'obrien2', 1, 'kept')").arg(kOtherTime).arg(kRows + 2),
        QStringLiteral("insert into codes values ('a', '%1', %2, 'half a', 1, null)").arg(kTime).arg(kRows + 3),
        QStringLiteral("insert into codes values ('b', '%1', %2, 'half b', 1, null)").arg(kTime).arg(kRows + 4),
        QStringLiteral("create table orders (OID integer primary key, TITLE varchar(20))"),
        QStringLiteral("create table lines (LID integer primary key, OID integer, ITEM varchar(20))"),
        QStringLiteral("insert into orders values (1, 'first'), (2, 'second'), (3, 'third')"),
        QStringLiteral("insert into lines values (1, 1, 'a'), (2, 1, 'b'), (3, 1, 'c'), (4, 2, 'd'), "
                       "(5, 2, 'e'), (6, 3, 'f')"),
        QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'人事',0,0)"),
        QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'人员信息',2,0)"),
        QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,2,'编辑',3,1)"),
        QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(4,1,'订单',2,1)"),
        QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(5,1,'缺参订单',2,1)"),
        QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(6,1,'按编号查',2,1)"),
    };
    const QString seeded = clientroad::SeedDatabase(connection, {
        .statements = statements,
        .granted = {1, 2, 4, 5, 6},
        .designs = {{2, peopleWindow()}, {3, editWindow()}, {4, ordersWindow()}, {5, missingParameterWindow()},
                    {6, codeLookupWindow()}},
    });
    QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
}

void TestGridRoad::startClient()
{
    prompt = std::make_unique<ScriptedPrompt>();
    clientroad::QueueAdministratorLogin(*prompt);
    app = std::make_unique<CClientApp>();
    QVERIFY(app->InitInstance());
    frame = app->MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QCOMPARE(g_process.DbKind, postgres ? 1 : 0);
}

void TestGridRoad::pageOne(CGridCtrl *grid, PanelEngine &panel)
{
    // The window posts the grid its refresh; page 1 comes with the header row.
    QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 101, 30000);
    QCOMPARE(grid->FieldNames, (QStringList{"CODE", "DAY", "SEQ", "TITLE", "AMOUNT", "NOTE"}));
    QCOMPARE(grid->GetItemText(0, 1), QStringLiteral("CODE"));
    QCOMPARE(grid->GetItemText(1, 0), QStringLiteral("1"));
    QCOMPARE(grid->GetFieldText(QStringLiteral("CODE"), 1), QStringLiteral("C000001"));
    // Shown in the column's form, kept as stored.
    QCOMPARE(grid->GetFieldText(QStringLiteral("DAY"), 1), QStringLiteral("2024-01-01"));
    QCOMPARE(grid->GetFieldValue(QStringLiteral("DAY"), 1), QStringLiteral("2024-01-01 08:30:01"));
    QCOMPARE(grid->GetFieldText(QStringLiteral("AMOUNT"), 2), QStringLiteral("0.5"));
    QCOMPARE(control<CStaticCh>(panel, QStringLiteral("Count"))->text(), QStringLiteral("100004"));
    QCOMPARE(control<CStaticCh>(panel, QStringLiteral("Pages"))->text(), QStringLiteral("1001"));
    QCOMPARE(control<CStaticCh>(panel, QStringLiteral("Page"))->text(), QStringLiteral("1"));
    QVERIFY(grid->isVisible());
    QVERIFY(grid->verticalScrollBar()->isVisible());
    QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));

    // The picture of the running program for the documentation, when asked for.
    const QString target = qEnvironmentVariable("LUMO_GRID_SCREENSHOT");
    if (!target.isEmpty() && !postgres) {
        QTest::qWait(100);
        QVERIFY(frame->grab().save(target));
    }
}

void TestGridRoad::clickUnderTheTip(CGridCtrl *grid, PanelEngine &panel)
{
    // A tip shows only while a window of the program is active.
    grid->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(grid->window()));
    // A cut-off code: resting on it shows its whole text in the tip over the cell.
    const int code = grid->FindFieldColumn(QStringLiteral("CODE"));
    const int width = grid->GetColumnWidth(code);
    grid->SetColumnWidth(code, 24);
    // (From the cell above: a move to where the pointer already is moves nothing.)
    QTest::mouseMove(grid->viewport(), cellCentre(grid, 1, code));
    QTest::mouseMove(grid->viewport(), cellCentre(grid, 2, code));
    QTRY_VERIFY_WITH_TIMEOUT(grid->TitleTip() && grid->TitleTip()->isVisible(), 30000);
    // A click on the cell (the window system gives it to the window under the tip) takes the
    // cell; the tip goes and holds nothing.
    clickCell(grid, 2, code);
    QCOMPARE(grid->GetFocusCell().row, 2);
    QVERIFY(!grid->TitleTip()->isVisible());
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
    // The next click runs its button: page 2, then back.
    press(panel, QStringLiteral("Next"));
    QTRY_COMPARE_WITH_TIMEOUT(grid->GetFieldText(QStringLiteral("CODE"), 1), QStringLiteral("C000101"), 30000);
    press(panel, QStringLiteral("Prev"));
    QTRY_COMPARE_WITH_TIMEOUT(grid->GetFieldText(QStringLiteral("CODE"), 1), QStringLiteral("C000001"), 30000);
    grid->SetColumnWidth(code, width);
    QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
}

void TestGridRoad::pagingAndSorting(CGridCtrl *grid, PanelEngine &panel)
{
    press(panel, QStringLiteral("Next"));
    QTRY_COMPARE_WITH_TIMEOUT(grid->GetFieldText(QStringLiteral("CODE"), 1), QStringLiteral("C000101"), 30000);
    QCOMPARE(grid->GetItemText(1, 0), QStringLiteral("101"));
    QCOMPARE(control<CStaticCh>(panel, QStringLiteral("Page"))->text(), QStringLiteral("2"));
    press(panel, QStringLiteral("Last"));
    QTRY_COMPARE_WITH_TIMEOUT(grid->CurrentPage, 1001, 30000);
    QCOMPARE(column(grid, QStringLiteral("CODE")), (QStringList{"O'Brien", "O'Brien", "a", "b"}));

    // A left click on a cell, then the menu of the TITLE header: that header sorts.
    clickCell(grid, 1, 1);
    const int title = grid->FindFieldColumn(QStringLiteral("TITLE"));
    prompt->menuChoices.enqueue(QStringLiteral("反向排序"));
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cellCentre(grid, 0, title));
    QCOMPARE(grid->SortText, QStringLiteral("TITLE desc"));
    const QStringList expected =
        rows(QStringLiteral("select TITLE from codes order by TITLE desc LIMIT 100 OFFSET 100000"));
    QTRY_COMPARE_WITH_TIMEOUT(column(grid, QStringLiteral("TITLE")), expected, 30000);
    // Back from the last page, one page at a time: each comes from the rows the service found
    // around the one shown before it, as the engine pages them.
    for (int page = 1000; page >= 997; --page) {
        press(panel, QStringLiteral("Prev"));
        const QStringList shown =
            rows(QStringLiteral("select TITLE from codes order by TITLE desc LIMIT 100 OFFSET %1")
                     .arg((page - 1) * 100));
        QTRY_COMPARE_WITH_TIMEOUT(column(grid, QStringLiteral("TITLE")), shown, 30000);
        QCOMPARE(control<CStaticCh>(panel, QStringLiteral("Page"))->text(), QString::number(page));
    }
}

void TestGridRoad::editThroughTheWindow(CGridCtrl *grid, PanelEngine &panel)
{
    // The fuzzy filter of the search box: the two O'Brien rows.
    QLineEdit *search = control<CEditCh>(panel, QStringLiteral("kw"));
    QVERIFY(search);
    QTest::keyClicks(search, QStringLiteral("Brien"));
    press(panel, QStringLiteral("Find"));
    QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 3, 30000);
    QCOMPARE(control<CStaticCh>(panel, QStringLiteral("Count"))->text(), QStringLiteral("2"));

    // The row of the first day: the window shows the stored record and changes its title only.
    const int row = rowOf(grid, QStringLiteral("DAY"), kTime);
    QVERIFY(row > 0);
    QCOMPARE(grid->GetFieldText(QStringLiteral("AMOUNT"), row), QStringLiteral("12.8"));
    clickCell(grid, row, 1);
    QString shownDay, windowClass;
    prompt->dialogs.enqueue([&](QObject *dialog) {
        windowClass = QString::fromLatin1(dialog->metaObject()->className());
        auto *window = qobject_cast<CMyLog *>(dialog);
        if (!window)
            return 0;
        shownDay = control<CEditCh>(window->Panel(), QStringLiteral("DAY"))->text();
        QLineEdit *edit = control<CEditCh>(window->Panel(), QStringLiteral("TITLE"));
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("changed"));
        MessageArgs ok;
        SendMessage(window, WM_DATACHANGE, MT_OK, LPARAM(&ok));
        return window->result();
    });
    press(panel, QStringLiteral("Edit"));
    QCOMPARE(windowClass, QStringLiteral("CMyLog"));
    QCOMPARE(shownDay, kTime);
    QTRY_COMPARE_WITH_TIMEOUT(grid->GetFieldText(QStringLiteral("TITLE"), row), QStringLiteral("changed"), 30000);
    // Only that row; its untouched amount and NULL note stay as they were.
    QCOMPARE(rows(QStringLiteral("select TITLE, AMOUNT, NOTE from codes where CODE='O''Brien' order by DAY")),
             (QStringList{"changed|12.75|<null>", "obrien2|1.00|kept"}));
    QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));

    // The advanced filter replaces the search.
    prompt->dialogs.enqueue([](QObject *dialog) {
        auto *filter = qobject_cast<CAdvanceFilter *>(dialog);
        if (!filter)
            return 0;
        filter->AddConditionRow({"TITLE", "等于", "T000042"});
        filter->accept();
        return filter->result();
    });
    press(panel, QStringLiteral("Advanced"));
    QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 2, 30000);
    const QStringList expected = rows(QStringLiteral("select CODE from codes where TITLE='T000042'"));
    QCOMPARE(column(grid, QStringLiteral("CODE")), expected);
}

void TestGridRoad::addAndDelete(CGridCtrl *grid, PanelEngine &panel)
{
    const QStringList fill = {QStringLiteral("a;b"), kTime, QStringLiteral("added"),
                              QStringLiteral("2.5"), QString()};
    const auto typeRecord = [this](const QStringList &values) {
        prompt->dialogs.enqueue([values](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            int i = 0;
            for (const char *field : {"CODE", "DAY", "TITLE", "AMOUNT", "NOTE"}) {
                QLineEdit *edit = control<CEditCh>(window->Panel(), QString::fromLatin1(field));
                edit->clear();
                QTest::keyClicks(edit, values.at(i++));
            }
            MessageArgs ok;
            SendMessage(window, WM_DATACHANGE, MT_OK, LPARAM(&ok));
            return window->result();
        });
    };
    const auto status = [this] { return frame->ProgressStatus()->Text(); };
    const auto numbers = [grid] {
        QStringList shown;
        for (int row = 1; row < grid->GetRowCount(); ++row)
            shown << grid->GetItemText(row, 0);
        return shown;
    };
    const auto firstNumbers = [](int count) {
        QStringList expected;
        for (int i = 1; i <= count; ++i)
            expected << QString::number(i);
        return expected;
    };
    // The grid shows the rows of the search: the added record is not among them. The page is
    // the one the engine has (the same rows), and the status bar says it was added.
    const int before = grid->GetRowCount();
    const QStringList shownBefore = column(grid, QStringLiteral("CODE"));
    typeRecord(fill);
    press(panel, QStringLiteral("Add"));
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("已增加1条记录"), 30000);
    QCOMPARE(grid->GetRowCount(), before);
    QCOMPARE(column(grid, QStringLiteral("CODE")), shownBefore);
    QCOMPARE(rows(QStringLiteral("select CODE, TITLE from codes where TITLE like 'added%' or TITLE like 'half%' order by CODE")),
             (QStringList{"a|half a", "a;b|added", "b|half b"}));

    // A whole first page (the codes of "C0", in the order of the header's sort): a delete brings
    // the next record up and numbers the rows again, as the engine pages them; the status bar
    // says what happened.
    QLineEdit *search = control<CEditCh>(panel, QStringLiteral("kw"));
    search->clear();
    QTest::keyClicks(search, QStringLiteral("C0"));
    press(panel, QStringLiteral("Find"));
    QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 101, 30000);
    const QString firstPage =
        QStringLiteral("select CODE from codes where CODE like '%C0%' order by TITLE desc LIMIT 100 OFFSET 0");
    QCOMPARE(grid->SortText, QStringLiteral("TITLE desc"));
    QTRY_COMPARE_WITH_TIMEOUT(column(grid, QStringLiteral("CODE")), rows(firstPage), 30000);
    const QString second = grid->GetFieldText(QStringLiteral("CODE"), 2);
    clickCell(grid, 2, 1);
    prompt->boxes.clear();
    prompt->answers.enqueue(platform::IDYES);
    press(panel, QStringLiteral("Delete"));
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("已删除1条记录"), 30000);
    QCOMPARE(prompt->texts(), QStringList{QStringLiteral("您真的要删除当前记录吗?")});
    QCOMPARE(rows(QStringLiteral("select count(*) from codes where CODE='%1'").arg(second)), QStringList{"0"});
    QCOMPARE(grid->GetRowCount(), 101);
    QCOMPARE(numbers(), firstNumbers(100));
    QCOMPARE(column(grid, QStringLiteral("CODE")), rows(firstPage));
    QCOMPARE(grid->GetFocusCell().row, 2);
    QCOMPARE(control<CStaticCh>(panel, QStringLiteral("Count"))->text(),
             rows(QStringLiteral("select count(*) from codes where CODE like '%C0%'")).value(0));
    if (const QString target = clientroad::ScreenshotPath(QStringLiteral("grid-after-delete.png"));
        !target.isEmpty() && !postgres)
        QVERIFY(frame->grab().save(target));

    // An add through the window: the page again as the engine has it, the new record where it
    // sorts, focused when the page holds it.
    typeRecord({QStringLiteral("C0-NEW"), kOtherTime, QStringLiteral("ZZ-NEW"), QStringLiteral("1"), QString()});
    prompt->boxes.clear();
    press(panel, QStringLiteral("Add"));
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("已增加1条记录"), 30000);
    QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    QCOMPARE(grid->GetRowCount(), 101);
    QCOMPARE(numbers(), firstNumbers(100));
    QCOMPARE(column(grid, QStringLiteral("CODE")), rows(firstPage));
    const int added = rowOf(grid, QStringLiteral("CODE"), QStringLiteral("C0-NEW"));
    QCOMPARE(added > 0, rows(firstPage).contains(QStringLiteral("C0-NEW")));
    if (added > 0)
        QCOMPARE(grid->GetFocusCell().row, added);

    // Through the search: "a;b" alone, deleted; the page is then empty.
    search->clear();
    QTest::keyClicks(search, QStringLiteral("a;b"));
    press(panel, QStringLiteral("Find"));
    QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 2, 30000);
    clickCell(grid, 1, 1);
    prompt->answers.enqueue(platform::IDYES);
    press(panel, QStringLiteral("Delete"));
    QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 1, 30000);
    QCOMPARE(rows(QStringLiteral("select CODE from codes where TITLE like 'added%' or TITLE like 'half%' order by CODE")),
             (QStringList{"a", "b"}));

    // The O'Brien row of the first day goes, the one of the other day stays.
    search->clear();
    QTest::keyClicks(search, QStringLiteral("Brien"));
    press(panel, QStringLiteral("Find"));
    QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 3, 30000);
    clickCell(grid, rowOf(grid, QStringLiteral("DAY"), kTime), 1);
    prompt->answers.enqueue(platform::IDYES);
    press(panel, QStringLiteral("Delete"));
    QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 2, 30000);
    QCOMPARE(rows(QStringLiteral("select TITLE from codes where CODE='O''Brien'")), QStringList{"obrien2"});
    QCOMPARE(rows(QStringLiteral("select count(*) from codes")), QStringList{QString::number(kRows + 3)});
}

// A detail grid whose statement lacks a parameter says so once while the user clicks through the
// master's rows on one page, and once more on the master's next page.
void TestGridRoad::detailWithoutItsParameter()
{
    prompt->boxes.clear();
    QStringList afterClicks, afterNextPage;
    QVERIFY(inPopup(5, [&](PanelEngine &panel) {
        CGridCtrl *orders = control<CGridCtrl>(panel, QStringLiteral("Orders"));
        if (!orders || !QTest::qWaitFor([&] { return orders->GetRowCount() == 3; }, 30000))
            return false;
        for (int row : {2, 1, 2})
            clickCell(orders, row, 1);
        afterClicks = prompt->texts();
        press(panel, QStringLiteral("Next"));
        if (!QTest::qWaitFor([&] {
                return orders->GetRowCount() == 2 && orders->GetFieldValue(QStringLiteral("OID"), 1) == u"3";
            }, 30000))
            return false;
        clickCell(orders, 1, 1);
        afterNextPage = prompt->texts();
        return true;
    }));
    const QString warning = QStringLiteral("SQL语句参数不全,退出访问!");
    QCOMPARE(afterClicks, QStringList{warning});
    QCOMPARE(afterNextPage, (QStringList{warning, warning}));
}

// "?Edit0" in the grid's statement with no parameter window chosen takes the window's edit: the
// window opens with its grid (no other window opens), and a code typed and "查找" show its row.
void TestGridRoad::parameterFromTheWindow()
{
    prompt->boxes.clear();
    QStringList otherWindows, found;
    bool emptyFirst = false;
    QVERIFY(inPopup(6, [&](PanelEngine &panel) {
        prompt->dialogs.enqueue([&](QObject *dialog) {
            otherWindows << QString::fromLatin1(dialog->metaObject()->className());
            return int(QDialog::Rejected);
        });
        CGridCtrl *codes = control<CGridCtrl>(panel, QStringLiteral("Grid0"));
        if (!codes || !QTest::qWaitFor([&] { return codes->GetColumnCount() > 1 || !otherWindows.isEmpty(); }, 30000))
            return false;
        emptyFirst = codes->GetRowCount() == 1;
        control<QLineEdit>(panel, QStringLiteral("Edit0"))->setText(QStringLiteral("C000007"));
        press(panel, QStringLiteral("Find"));
        QTest::qWaitFor([&] { return codes->GetRowCount() == 2; }, 30000);
        found = column(codes, QStringLiteral("TITLE"));
        return true;
    }));
    prompt->dialogs.clear();
    QCOMPARE(otherWindows, QStringList());
    QVERIFY(emptyFirst);
    QCOMPARE(found, QStringList{QStringLiteral("T055433")});
    QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
}

// Opens the node's pop-up window from the menu and runs the steps on its panel while it is up;
// false when no window opened or the steps gave up.
bool TestGridRoad::inPopup(int node, const std::function<bool(PanelEngine &)> &steps)
{
    bool ran = false;
    prompt->dialogs.enqueue([&](QObject *dialog) {
        auto *window = qobject_cast<CMyLog *>(dialog);
        ran = window && steps(window->Panel());
        return int(QDialog::Rejected);
    });
    frame->OnCommand(node);
    return ran;
}

void TestGridRoad::masterAndDetails()
{
    prompt->boxes.clear();
    QVERIFY(inPopup(4, [&](PanelEngine &panel) {
        CGridCtrl *orders = control<CGridCtrl>(panel, QStringLiteral("Orders"));
        CGridCtrl *lines = control<CGridCtrl>(panel, QStringLiteral("Lines"));
        if (!orders || !lines)
            return false;
        if (!QTest::qWaitFor([&] { return orders->GetRowCount() == 4 && lines->GetRowCount() == 4; }, 30000))
            return false;
        // A click on the second order: its lines, and its title through "?Orders:TITLE".
        clickCell(orders, 2, 1);
        if (!QTest::qWaitFor([&] { return lines->GetRowCount() == 3; }, 30000))
            return false;
        if (control<CStaticCh>(panel, QStringLiteral("Picked"))->text() != QLatin1String("second"))
            return false;

        // The first order goes with its lines.
        clickCell(orders, 1, 1);
        if (!QTest::qWaitFor([&] { return lines->GetRowCount() == 4; }, 30000))
            return false;
        prompt->answers.enqueue(platform::IDYES);
        press(panel, QStringLiteral("DelOrder"));
        if (!QTest::qWaitFor([&] { return orders->GetRowCount() == 3; }, 30000))
            return false;

        // The second order was deleted meanwhile by someone else: its delete deletes nothing, and
        // the refusal says why.
        if (!frame->DataGateway().UseConnection()->Execute(QStringLiteral("delete from orders where OID=2")))
            return false;
        clickCell(orders, rowOf(orders, QStringLiteral("OID"), QStringLiteral("2")), 1);
        prompt->answers.enqueue(platform::IDYES);
        press(panel, QStringLiteral("DelOrder"));
        return true;
    }));
    QCOMPARE(rows(QStringLiteral("select OID from orders order by OID")), QStringList{"3"});
    QCOMPARE(rows(QStringLiteral("select LID from lines order by LID")), (QStringList{"4", "5", "6"}));
    QCOMPARE(prompt->texts(), (QStringList{QStringLiteral("您真的要删除当前记录吗?"),
                                           QStringLiteral("您真的要删除当前记录吗?"),
                                           QStringLiteral("删除失败\r\n记录已不存在或已被他人修改")}));
}

QTEST_MAIN(TestGridRoad)
#include "tst_gridroad.moc"
