#pragma once
// What a user types reaches a statement or an opened window exactly as typed, on the client's
// roads, shared by the stand-alone and the network suite. Seeded: the tables BLog and Orders and
// the window "参数" (node 2, a tab) with the edit Edit0, the grid Grid0 over the orders and five
// buttons: "Run" runs a statement with Edit0's value, "Open" opens "订单明细" (node 3) with the
// focus row's memo and Edit0's value as its parameters, "Copy" and "Lost" log columns of the
// grid's focus row (Lost names one the grid does not have). "Say" sends Edit0's and Kw's values to
// the edit Shown; an operation on Grid0's rows sends the row's memo to Grid1 as a fuzzy query.
// The edit Who looks people of the table Staff up by the typed text; the drop-down list Pick
// lists the codes of the people named as Edit0 says; the edit Bad's lookup names its text where
// no value can stand. "Export" writes all of Grid2 (the codes of Coded equal to the edit Code's
// value) to a workbook. Grid3 lists the rows of Priced whose code is the edit Code's value and
// shows the sum of their QTY in the edit PricedSum.
#include "foundation/SafeLiteral.h"
#include "controls/CEditCh.h"
#include "controls/CEditListCtrl.h"
#include "controls/CListBoxCh.h"
#include "controls/CWBButton.h"
#include "controls/CWordShift.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/KeyValueItems.h"
#include "data/ObjectArchive.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/MessageType.h"
#include "grid/CGridCtrl.h"
#include "grid/GridRowOperation.h"
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "platform/office/XlsxReader.h"
#include "report/COutExcel.h"
#include "report/ExcelText.h"
#include "shell/CTextTipWnd.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

namespace paramroad {

constexpr int kParamWindow = 2;
constexpr int kDetailWindow = 3;

inline std::unique_ptr<CDlgFile1> Edit(const QString &name, const QRect &rect)
{
    auto r = design::Control(3, name, rect);
    r->Ext2 = 1;
    return r;
}

// A button with a statement (Str3) and a message list of one command to the window.
inline std::unique_ptr<CDlgFile1> Button(const QString &name, const QRect &rect, const QString &sql,
                                         int code = -1, const QString &parameter = QString())
{
    auto r = design::Control(12, name, rect);
    r->Str2 = name;
    r->Str3 = sql;
    r->Int8 = -1;
    if (code >= 0)
        r->Str8 = design::BehaviourList(
            {{{{"ACCEPT", "Params"}, {"SENDCON", "0"}, {"MESSAGETYPE", QString::number(code)}}, parameter}});
    return r;
}

// A grid of 20 rows a page over the table's rows that the statement selects, keyed by the key.
inline std::unique_ptr<CDlgFile1> TableGrid(const QString &name, const QRect &rect, const QString &sql,
                                            const QString &table, const QString &key)
{
    auto grid = design::Grid(name, 0, rect);
    grid->Str2 = sql;
    grid->Str3 = table;
    grid->Str4 = key;
    grid->Int5 = 20;
    return grid;
}

inline std::unique_ptr<CDlgFile1> ParamWindow(const QString &extraLabel = QString())
{
    auto root = design::Window(QStringLiteral("Params"), 920, 520, 2);
    root->Children.push_back(Edit(QStringLiteral("Edit0"), QRect(10, 10, 200, 22)));
    root->Children.push_back(Button(QStringLiteral("Run"), QRect(220, 8, 80, 26),
                                    QStringLiteral("insert into BLog(V,W) values(?Edit0,'?Edit0')")));
    root->Children.push_back(Button(QStringLiteral("Open"), QRect(310, 8, 80, 26), QString(), MT_OPEN_WINDOW,
                                    QStringLiteral("3@Memo=?Grid0:MEMO;Cust=?Edit0")));
    // The grid's columns and the grid itself named in another case than they are written.
    root->Children.push_back(Button(QStringLiteral("Copy"), QRect(400, 8, 80, 26),
                                    QStringLiteral("insert into BLog(V,W) values(?Grid0:Memo, ?grid0:Id)")));
    root->Children.push_back(Button(QStringLiteral("Lost"), QRect(490, 8, 80, 26),
                                    QStringLiteral("insert into BLog(V,W) values(?Grid0:NoSuch, ?Grid0:ID)")));
    auto grid = TableGrid(QStringLiteral("Grid0"), QRect(10, 44, 600, 300),
                          QStringLiteral("select * from Orders order by ID"), QStringLiteral("Orders"),
                          QStringLiteral("ID"));
    // One row operation: the row's memo to Grid1 as a fuzzy query.
    GridRowOperation find;
    find.IMAGENUM = QStringLiteral("1");
    find.IMAGETIP = QStringLiteral("查找");
    find.MESSAGE = design::BehaviourList(
        {{{{"ACCEPT", "Grid1"}, {"SENDCON", "0"}, {"MESSAGETYPE", QString::number(MT_FUZZY_FILTER)}},
          QStringLiteral("Memo like '%?MEMO%'")}});
    // Three more, each logging its own name, with the icons 2, 3 and 0 beside the first.
    QList<GridRowOperation> operations{find};
    for (const int image : {2, 3, 0}) {
        GridRowOperation logged;
        logged.IMAGENUM = QString::number(image);
        logged.IMAGETIP = QStringLiteral("记%1").arg(operations.size());
        logged.SQL = QStringLiteral("insert into BLog(V,W) values('op%1','')").arg(operations.size());
        operations.append(logged);
    }
    grid->Str32 = RowOperationsText(operations);
    root->Children.push_back(std::move(grid));
    root->Children.push_back(TableGrid(QStringLiteral("Grid1"), QRect(10, 350, 600, 120),
                                       QStringLiteral("select * from Orders order by ID"), QStringLiteral("Orders"),
                                       QStringLiteral("ID")));
    // "Say": the designer's parameter names Edit0 and Kw; what Edit0 holds is never read again.
    root->Children.push_back(Edit(QStringLiteral("Kw"), QRect(10, 480, 100, 22)));
    root->Children.push_back(Edit(QStringLiteral("Shown"), QRect(120, 480, 200, 22)));
    auto say = Button(QStringLiteral("Say"), QRect(330, 478, 80, 26), QString());
    say->Str8 = design::BehaviourList(
        {{{{"ACCEPT", "Shown"}, {"SENDCON", "0"}, {"MESSAGETYPE", QString::number(MT_SET_TEXT)}},
          QStringLiteral("?Edit0/?Kw")}});
    root->Children.push_back(std::move(say));
    auto who = design::Control(3, QStringLiteral("Who"), QRect(420, 480, 80, 22));
    who->Str6 = QStringLiteral("select CODE,NAME from Staff where NAME like '%?Who%' order by CODE");
    who->Str7 = QStringLiteral("CODE;NAME");
    root->Children.push_back(std::move(who));
    auto bad = design::Control(3, QStringLiteral("Bad"), QRect(510, 480, 60, 22));
    bad->Str6 = QStringLiteral("select CODE as \"?Bad\" from Staff");
    bad->Str7 = QStringLiteral("CODE");
    root->Children.push_back(std::move(bad));
    root->Children.push_back(design::DropDown(QStringLiteral("Pick"),
                                              QStringLiteral("select CODE from Staff where NAME=?Edit0 order by CODE"),
                                              1, QString(), QRect(580, 480, 100, 22)));
    // "Export" writes all of Grid2, whose statement takes the edit Code's value, to a workbook.
    root->Children.push_back(Edit(QStringLiteral("Code"), QRect(580, 10, 100, 22)));
    root->Children.push_back(TableGrid(QStringLiteral("Grid2"), QRect(620, 44, 70, 300),
                                       QStringLiteral("select CODE, NAME from Coded where CODE = ?Code order by NAME"),
                                       QStringLiteral("Coded"), QStringLiteral("CODE")));
    auto exportAll = design::Control(12, QStringLiteral("Export"), QRect(580, 36, 80, 26));
    exportAll->Str2 = QStringLiteral("Export");
    exportAll->Str8 = design::BehaviourList(
        {{{{"ACCEPT", "Grid2"}, {"SENDCON", "0"}, {"MESSAGETYPE", QString::number(MT_EXPORT_EXCEL)}}, QString()}});
    root->Children.push_back(std::move(exportAll));
    auto priced = TableGrid(QStringLiteral("Grid3"), QRect(700, 44, 200, 200),
                            QStringLiteral("select * from Priced where CODE = ?Code order by ID"), QStringLiteral("Priced"),
                            QStringLiteral("ID"));
    priced->Str7 = QStringLiteral("PricedSum-QTY");
    root->Children.push_back(std::move(priced));
    root->Children.push_back(Edit(QStringLiteral("PricedSum"), QRect(700, 250, 100, 22)));
    if (!extraLabel.isEmpty())
        root->Children.push_back(design::Label(QStringLiteral("Saved"), QRect(500, 10, 150, 22), extraLabel));
    return root;
}

// The people of Staff: each built-in's text is a name, and 管理员 (the administrator's user name).
inline void AddBuiltInRows_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code");
    QTest::newRow("CurUser()") << QStringLiteral("CurUser()") << QStringLiteral("S1");
    QTest::newRow("GroupName()") << QStringLiteral("GroupName()") << QStringLiteral("S3");
    QTest::newRow("MayDesign()") << QStringLiteral("MayDesign()") << QStringLiteral("S4");
    QTest::newRow("CurLevel()") << QStringLiteral("CurLevel()") << QStringLiteral("S5");
    QTest::newRow("PageIndex()") << QStringLiteral("PageIndex()") << QStringLiteral("S6");
    QTest::newRow("UserName()") << QStringLiteral("UserName()") << QStringLiteral("S7");
    QTest::newRow("administrator") << QStringLiteral("管理员") << QStringLiteral("S2");
}

// "订单明细": the order whose memo the opener names; the opener's customer is a parameter too.
inline std::unique_ptr<CDlgFile1> DetailWindow()
{
    auto root = design::Window(QStringLiteral("Detail"), 400, 200, 2);
    root->Str3 = QStringLiteral("select * from Orders where Memo=?Memo and ?Cust=?Cust");
    root->Str4 = QStringLiteral("Orders");
    root->Str5 = QStringLiteral("ID");
    root->Children.push_back(Edit(QStringLiteral("OrderNo"), QRect(10, 10, 150, 22)));
    return root;
}

inline clientroad::Seed ParamSeed()
{
    clientroad::Seed seed;
    seed.statements = {
        QStringLiteral("create table BLog(V varchar(200), W varchar(200))"),
        QStringLiteral("create table Orders(ID int primary key, OrderNo varchar(20), Memo varchar(100))"),
        QStringLiteral("insert into Orders(ID,OrderNo,Memo) values(4,'A-004','x;y')"),
        QStringLiteral("insert into Orders(ID,OrderNo,Memo) values(5,'A-005','x')"),
        QStringLiteral("insert into Orders(ID,OrderNo,Memo) values(6,'A-006','O''Brien')"),
        QStringLiteral("create table Staff(CODE varchar(10), NAME varchar(40))"),
        QStringLiteral("insert into Staff(CODE,NAME) values('S1','CurUser()'),('S2','管理员'),('S3','GroupName()'),"
                       "('S4','MayDesign()'),('S5','CurLevel()'),('S6','PageIndex()'),('S7','UserName()')"),
        // Codes a filler would read as a number or as SQL.
        QStringLiteral("create table Coded(CODE varchar(40), NAME varchar(20))"),
        QStringLiteral("insert into Coded(CODE,NAME) values('00012','零零十二'),('12','十二'),('it''s','引号'),"
                       "('x''); delete from Coded; --','语句'),('\\''); delete from Coded; --','反斜杠')"),
        // Quantities a code's row adds to the sum of the rows of that code, and rows a value read as
        // a number or a built-in would take instead.
        QStringLiteral("create table Priced(ID int primary key, CODE varchar(40), QTY int)"),
        QStringLiteral("insert into Priced(ID,CODE,QTY) values(1,'00012',1),(2,'12',2),(3,'CurUser()',4),"
                       "(4,'管理员',8),(5,'it''s',16),(6,'\\''); delete from Priced; --',32)"),
        QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'销售',0,0)"),
        QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'参数',2,0)"),
        QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,1,'订单明细',2,1)"),
    };
    seed.granted = {1, kParamWindow, kDetailWindow};
    seed.designs = {{kParamWindow, std::shared_ptr<CDlgFile1>(ParamWindow())},
                    {kDetailWindow, std::shared_ptr<CDlgFile1>(DetailWindow())}};
    return seed;
}

// The rows of a query on the road's database as "a|b" texts.
inline QStringList Rows(const QString &connection, const QString &sql)
{
    CDbConnection db;
    QStringList out;
    if (!db.Open(connection))
        return {QStringLiteral("<no connection>")};
    CADORecordset rs(&db);
    if (!rs.OpenQuery(sql))
        return {QStringLiteral("<query failed>")};
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.GetFieldCount(); ++i)
            cells << rs.GetFieldTextAt(i, 0, 1);
        out << cells.join(u'|');
    }
    return out;
}

// Codes of Priced and what the sum of their rows shows with a row of QTY 1000 added and after
// its delete through Grid3, for Road::DeletePricedRow.
inline void AddPricedRows_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("sums");
    QTest::newRow("leading zeros") << QStringLiteral("00012") << 101 << QStringLiteral("1001 → 1");
    QTest::newRow("a built-in") << QStringLiteral("CurUser()") << 102 << QStringLiteral("1004 → 4");
    QTest::newRow("a quote") << QStringLiteral("it's") << 103 << QStringLiteral("1016 → 16");
    QTest::newRow("a backslash before a quote") << QStringLiteral("\\'); delete from Priced; --") << 104
                                                << QStringLiteral("1032 → 32");
}

// The running client's sheet and a control of its panel by name.
class Road {
public:
    Road(CMainFrame *frame, ScriptedPrompt &prompt, QString connection)
        : m_frame(frame), m_prompt(prompt), m_connection(std::move(connection))
    {
    }

    CSheetFormView *Sheet() const
    {
        return qobject_cast<CSheetFormView *>(m_frame->TabbedClient()->SheetView());
    }
    template <class Control = QWidget>
    Control *Find(const QString &name) const
    {
        return Sheet() ? clientroad::PanelControl<Control>(Sheet()->Panel(), name) : nullptr;
    }

    // "参数" from the user's menu, as a tab, with its grid loaded.
    bool OpenParamWindow()
    {
        m_frame->OnCommand(kParamWindow);
        if (!QTest::qWaitFor([this] { return Sheet() && Sheet()->Panel().ModelId == kParamWindow
                                                 && Find<CGridCtrl>(QStringLiteral("Grid0")); },
                             30000))
            return false;
        auto *grid = Find<CGridCtrl>(QStringLiteral("Grid0"));
        return QTest::qWaitFor([grid] { return grid->GetRowCount() == 4; }, 30000);
    }

    // Types the value into Edit0 and presses "Run": what BLog then holds.
    QStringList RunStatement(const QString &value)
    {
        CDbConnection db;
        if (!db.Open(m_connection) || !db.Execute(QStringLiteral("delete from BLog")))
            return {QStringLiteral("<BLog not emptied>")};
        Find<CEditCh>(QStringLiteral("Edit0"))->setText(value);
        QTest::mouseClick(Find<CWBButton>(QStringLiteral("Run")), Qt::LeftButton);
        return Rows(m_connection, QStringLiteral("select V, W from BLog"));
    }

    // Puts the grid's focus on the row and presses the button: what BLog then holds.
    QStringList PressOnRow(const QString &button, int row)
    {
        CDbConnection db;
        if (!db.Open(m_connection) || !db.Execute(QStringLiteral("delete from BLog")))
            return {QStringLiteral("<BLog not emptied>")};
        Find<CGridCtrl>(QStringLiteral("Grid0"))->SetFocusCell(row, 1);
        QTest::mouseClick(Find<CWBButton>(button), Qt::LeftButton);
        return Rows(m_connection, QStringLiteral("select V, W from BLog"));
    }

    // "Copy" on the first and the second order, then "Lost" on the first: empty when each "Copy"
    // logged its row's memo and key and "Lost" logged nothing and said why, else what went wrong.
    QString GridColumnsInAnyCase()
    {
        m_prompt.boxes.clear();
        const QStringList first = PressOnRow(QStringLiteral("Copy"), 1);
        const QStringList second = PressOnRow(QStringLiteral("Copy"), 2);
        if (first != QStringList{QStringLiteral("x;y|4")} || second != QStringList{QStringLiteral("x|5")}
            || !m_prompt.boxes.isEmpty())
            return QStringLiteral("Copy logged %1 and %2 (%3)")
                .arg(first.join(u','), second.join(u','), m_prompt.texts().join(u'|'));
        const QStringList lost = PressOnRow(QStringLiteral("Lost"), 1);
        const QStringList said = m_prompt.texts();
        m_prompt.boxes.clear();
        if (!lost.isEmpty() || said != QStringList{QStringLiteral("参数替换不全,命令执行退出")})
            return QStringLiteral("Lost logged %1 and said %2").arg(lost.join(u','), said.join(u'|'));
        return QString();
    }

    // Types the value into Edit0, puts the focus on the order A-004 and presses "Open": the
    // order number the pop-up shows and the customer it got, joined by "|"; empty when none
    // opened.
    QString OpenDetail(const QString &value)
    {
        Find<CEditCh>(QStringLiteral("Edit0"))->setText(value);
        Find<CGridCtrl>(QStringLiteral("Grid0"))->SetFocusCell(1, 1);
        QString shown;
        m_prompt.dialogs.enqueue([&shown](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return int(QDialog::Rejected);
            auto *order = clientroad::PanelControl<CEditCh>(window->Panel(), QStringLiteral("OrderNo"));
            if (!order)
                return int(QDialog::Rejected);
            QTest::qWaitFor([order] { return !order->text().isEmpty(); }, 10000);
            shown = order->text() + u'|'
                + KeyValueText(ReadKeyValueItems(window->Panel().ParamValues, false), QStringLiteral("Cust"));
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(Find<CWBButton>(QStringLiteral("Open")), Qt::LeftButton);
        m_prompt.dialogs.clear();
        return shown;
    }

    // Saves a new design of "参数" as the window designer does, then opens its tab again from the
    // menu: empty when the tab shows the saved design, else what went wrong.
    QString ReopenAfterSavingTheDesign()
    {
        if (Find(QStringLiteral("Saved")))
            return QStringLiteral("the new label is there before the save");
        CSendData save;
        save.Command = REQ_EDIT_MODEL_NODE;
        save.Param = 2;
        save.KeyValue = QString::number(kParamWindow);
        save.Contents = KeyValueDocument(
            {{QStringLiteral("ShowObject"), ObjectToBase64(*ParamWindow(QStringLiteral("新设计")))}});
        CGetData reply;
        if (SendRequest(reply, save) != 1 || reply.Status != 1)
            return QStringLiteral("the design was not saved: ") + reply.Message;
        m_frame->OnCommand(kParamWindow);
        if (!QTest::qWaitFor([this] { return Find(QStringLiteral("Saved")) != nullptr; }, 30000))
            return QStringLiteral("the tab still shows the old design");
        return QString();
    }

    // Types the value into Code, lets Grid2 ask for its page and presses "Export" (all pages to
    // the path): the workbook's rows as "CODE|NAME", or what went wrong.
    QStringList ExportCoded(const QString &value, const QString &path)
    {
        auto *grid = Find<CGridCtrl>(QStringLiteral("Grid2"));
        auto *code = Find<CEditCh>(QStringLiteral("Code"));
        if (!grid || !code)
            return {QStringLiteral("<no grid or edit>")};
        code->setText(value);
        grid->RequestPending = 1;
        grid->RequestData();
        if (!QTest::qWaitFor([&] { return grid->GetRowCount() == 2 && grid->LastPageRequest()
                                           && grid->LastPageRequest()->Contents.contains(value.toHtmlEscaped()); },
                             30000))
            return {QStringLiteral("<no page for the value>")};
        bool shown = false;
        m_prompt.dialogs.enqueue([&](QObject *dialog) {
            auto *out = qobject_cast<COutExcel *>(dialog);
            if (!out)
                return 0;
            shown = true;
            out->Engine = ENGINE_DATABASE;
            m_prompt.fileNames.enqueue(path);
            QTest::mouseClick(out->findChild<QPushButton *>(QStringLiteral("1")), Qt::LeftButton);
            return out->result();
        });
        QTest::mouseClick(Find<CWBButton>(QStringLiteral("Export")), Qt::LeftButton);
        if (!shown)
            return {QStringLiteral("<no export dialog>")};
        office::XlsxReader reader;
        office::SheetData data;
        if (!reader.open(path + QStringLiteral(".xlsx")) || !reader.readSheet(1, &data))
            return {QStringLiteral("<no workbook: %1>").arg(reader.errorText())};
        QStringList rows;
        for (int row = 0; row < data.rowCount; ++row)
            rows << ExcelCellText(data.cell(row, 0)) + u'|' + ExcelCellText(data.cell(row, 1));
        return rows;
    }

    // Adds a row of the value's code with QTY 1000 to Priced, types the value into Code, lets Grid3
    // ask for its page, then deletes the added row through the grid (its design asks no question):
    // the sums PricedSum showed with the row and after its delete ("1001 → 1"), or what went wrong.
    QString DeletePricedRow(const QString &value, int id)
    {
        CDbConnection db;
        if (!db.Open(m_connection)
            || !db.Execute(QStringLiteral("insert into Priced(ID,CODE,QTY) values(%1,%2,1000)")
                               .arg(id)
                               .arg(SqlStringLiteral(value))))
            return QStringLiteral("<no row added>");
        auto *grid = Find<CGridCtrl>(QStringLiteral("Grid3"));
        auto *sum = Find<CEditCh>(QStringLiteral("PricedSum"));
        if (!grid || !sum)
            return QStringLiteral("<no grid or sum>");
        sum->setText(QString());
        Find<CEditCh>(QStringLiteral("Code"))->setText(value);
        grid->RequestPending = 1;
        grid->RequestData();
        if (!QTest::qWaitFor([&] { return grid->GetRowCount() == 3 && !sum->text().isEmpty(); }, 30000))
            return QStringLiteral("<no page for the value: %1 rows>").arg(grid->GetRowCount());
        const QString withRow = QString::number(sum->text().toDouble());
        grid->SetFocusCell(grid->GetFieldText(QStringLiteral("ID"), 1) == QString::number(id) ? 1 : 2, 1);
        sum->setText(QString());
        MessageArgs args;
        SendMessage(grid, WM_DATACHANGE, MT_DELETE, LPARAM(&args));
        if (!QTest::qWaitFor([&] { return grid->GetRowCount() == 2; }, 30000))
            return QStringLiteral("<row not deleted>");
        if (Rows(m_connection, QStringLiteral("select count(*) from Priced")) != QStringList{QStringLiteral("6")})
            return QStringLiteral("<other rows of Priced changed>");
        const QString after = sum->text().isEmpty() ? QStringLiteral("<none>") : QString::number(sum->text().toDouble());
        return withRow + QStringLiteral(" → ") + after;
    }

    // Types the values into Edit0 and Kw and presses "Say": what Shown then shows.
    QString Say(const QString &typed, const QString &keyword)
    {
        Find<CEditCh>(QStringLiteral("Edit0"))->setText(typed);
        Find<CEditCh>(QStringLiteral("Kw"))->setText(keyword);
        Find<CEditCh>(QStringLiteral("Shown"))->setText(QString());
        QTest::mouseClick(Find<CWBButton>(QStringLiteral("Say")), Qt::LeftButton);
        return Find<CEditCh>(QStringLiteral("Shown"))->text();
    }

    // Clicks the operation icon of Grid0's row: the order numbers Grid1 then shows, or what
    // went wrong.
    // Clicks on the operation cell of Grid0's first row where its icons are drawn (found in the
    // grid's picture), at each logging icon's first and last drawn column and in the gaps between
    // icons; each click is followed by one on the middle of the second icon, whose log marks that
    // the clicks before it have run. Empty when each click ran exactly the icon under it (a gap
    // nothing), else what went wrong.
    QString RowOperationClicks()
    {
        auto *grid = Find<CGridCtrl>(QStringLiteral("Grid0"));
        QRect cell;
        if (!grid || !grid->GetCellRect(1, 0, &cell))
            return QStringLiteral("no operation cell");
        // The icons' columns: runs of columns inside the cell's edge whose pixels differ from the
        // cell's background (its last column but one, right of every icon and of the text).
        const QImage picture = grid->viewport()->grab().toImage();
        const int top = cell.top() + 1;
        const auto painted = [&](int x) {
            for (int y = top; y < std::min(top + 16, cell.bottom()); ++y)
                if (picture.pixel(x, y) != picture.pixel(cell.right() - 1, y))
                    return true;
            return false;
        };
        QList<std::pair<int, int>> icons;
        for (int x = cell.left() + 1; x < cell.right() - 1; ++x) {
            if (!painted(x))
                continue;
            if (!icons.isEmpty() && icons.last().second == x - 1)
                icons.last().second = x;
            else
                icons.append({x, x});
        }
        // The four icons, and after them the cell's own text.
        if (icons.size() < 4)
            return QStringLiteral("%1 icons drawn in a cell %2 wide").arg(icons.size()).arg(cell.width());
        const QPoint marker((icons.at(1).first + icons.at(1).second) / 2, cell.center().y());
        const auto click = [&](const QPoint &point) {
            QMouseEvent move(QEvent::MouseMove, point, grid->viewport()->mapToGlobal(point), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &move);
            QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, point);
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, point);
        };
        // What a click at x ran, before the marker's own log.
        const auto ranAt = [&](int x) -> QString {
            CDbConnection db;
            if (!db.Open(m_connection) || !db.Execute(QStringLiteral("delete from BLog")))
                return QStringLiteral("<BLog not emptied>");
            click(QPoint(x, cell.center().y()));
            click(marker);
            QStringList logged;
            if (!QTest::qWaitFor([&] {
                    logged = Rows(m_connection, QStringLiteral("select V from BLog"));
                    return logged.contains(QStringLiteral("op1")) || !m_prompt.boxes.isEmpty();
                }, 30000))
                return QStringLiteral("<the marker did not run: [%1]>").arg(logged.join(u','));
            if (!m_prompt.boxes.isEmpty())
                return QStringLiteral("<said %1>").arg(m_prompt.texts().join(u'|'));
            logged.removeOne(QStringLiteral("op1"));
            return logged.join(u',');
        };
        QStringList wrong;
        for (int k = 1; k < 4; ++k)
            for (const int x : {icons.at(k).first, icons.at(k).second})
                if (const QString ran = ranAt(x); ran != QStringLiteral("op%1").arg(k))
                    wrong << QStringLiteral("icon %1 at x=%2 ran [%3]").arg(k).arg(x).arg(ran);
        for (int k = 0; k + 1 < 4; ++k) {
            const int x = (icons.at(k).second + icons.at(k + 1).first) / 2;
            if (const QString ran = ranAt(x); !ran.isEmpty())
                wrong << QStringLiteral("gap %1 at x=%2 ran [%3]").arg(k).arg(x).arg(ran);
        }
        return wrong.join(QStringLiteral("; "));
    }

    // Rests the pointer on the second icon of Grid0's first row until its tip shows over it and
    // clicks the tip: empty when the click ran that icon's operation and the tip went, else what
    // went wrong.
    QString ClickOnTheRowOperationTip() { return ClickOnTheRowOperationTip(Find<CGridCtrl>(QStringLiteral("Grid0"))); }

    // The same in "参数" opened from the navigation view, as a pop-up: modal, as its dialog runs.
    QString ClickOnTheRowOperationTipInAPopUp()
    {
        CLumoView *view = clientroad::OpenFolderNode(m_frame, 1, kParamWindow);
        if (!view)
            return QStringLiteral("no node of the window in the navigation view");
        QString failure = QStringLiteral("no pop-up opened");
        m_prompt.dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            auto *grid = window ? clientroad::PanelControl<CGridCtrl>(window->Panel(), QStringLiteral("Grid0")) : nullptr;
            if (!grid)
                return int(QDialog::Rejected);
            // Where the pointer can go: the offscreen screen is narrower than the owner a pop-up
            // is centred on.
            window->move(window->screen()->availableGeometry().topLeft());
            window->setWindowModality(Qt::ApplicationModal);
            window->show();
            if (!QTest::qWaitFor([grid] { return grid->GetRowCount() == 4; }, 30000))
                failure = QStringLiteral("the pop-up's grid shows %1 rows").arg(grid->GetRowCount());
            else
                failure = ClickOnTheRowOperationTip(grid);
            window->hide();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(kParamWindow), Qt::LeftButton);
        m_prompt.dialogs.clear();
        return failure;
    }

    // The pointer rests on the second icon of the grid's first row until its tip shows over it,
    // and the tip's own window gets the click, as a window system that gives the tip a click
    // delivers it (a modal window's blocking applies): empty when the click ran that icon's
    // operation and the tip went, else what went wrong.
    QString ClickOnTheRowOperationTip(CGridCtrl *grid)
    {
        QRect cell;
        if (!grid || !grid->GetCellRect(1, 0, &cell))
            return QStringLiteral("no operation cell");
        CDbConnection db;
        if (!db.Open(m_connection) || !db.Execute(QStringLiteral("delete from BLog")))
            return QStringLiteral("BLog not emptied");
        grid->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(grid->window()))
            return QStringLiteral("the window is not active");
        // The second icon: where the hover finds it, from its left edge on.
        QPoint icon(-1, cell.center().y());
        for (int x = cell.left(); x < cell.right() && icon.x() < 0; ++x) {
            QMouseEvent move(QEvent::MouseMove, QPoint(x, icon.y()), grid->viewport()->mapToGlobal(QPoint(x, icon.y())),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &move);
            if (grid->GetHoverOperation() == 1)
                icon.setX(x + 4);
        }
        if (icon.x() < 0)
            return QStringLiteral("no second icon under the pointer");
        // The tips of the search go first: only the rest on the icon counts.
        QCoreApplication::sendPostedEvents(grid);
        if (grid->TitleTip())
            grid->TitleTip()->Hide();
        // The pointer rests there: the tip goes where the cursor is.
        QCursor::setPos(grid->viewport()->mapToGlobal(icon));
        QMouseEvent move(QEvent::MouseMove, icon, grid->viewport()->mapToGlobal(icon), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &move);
        CTextTipWnd *tip = nullptr;
        if (!QTest::qWaitFor([&] { return (tip = grid->TitleTip()) && tip->isVisible(); }, 30000))
            return QStringLiteral("no tip over the icon");
        if (tip->ShownLines() != QStringList{QStringLiteral("记1")})
            return QStringLiteral("the tip says %1").arg(tip->ShownLines().join(u'|'));
        const QPoint global = grid->viewport()->mapToGlobal(icon);
        if (!tip->geometry().contains(global))
            return QStringLiteral("the tip %1,%2 %3x%4 is not over the icon")
                .arg(tip->x()).arg(tip->y()).arg(tip->width()).arg(tip->height());
        QTest::mouseClick(tip->windowHandle(), Qt::LeftButton, {}, tip->mapFromGlobal(global));
        QStringList logged;
        if (!QTest::qWaitFor([&] {
                logged = Rows(m_connection, QStringLiteral("select V from BLog"));
                return !logged.isEmpty() || !m_prompt.boxes.isEmpty();
            }, 30000))
            return QStringLiteral("the click on the tip ran nothing");
        if (logged != QStringList{QStringLiteral("op1")} || !m_prompt.boxes.isEmpty())
            return QStringLiteral("the click ran [%1] and said [%2]").arg(logged.join(u','), m_prompt.texts().join(u'|'));
        if (tip->isVisible())
            return QStringLiteral("the tip stayed: %1").arg(tip->ShownLines().join(u'|'));
        return {};
    }

    QStringList FindFromRow(int row)
    {
        auto *grid = Find<CGridCtrl>(QStringLiteral("Grid0"));
        auto *found = Find<CGridCtrl>(QStringLiteral("Grid1"));
        QRect rect;
        if (!grid || !found || !grid->GetCellRect(row, 0, &rect))
            return {QStringLiteral("<no grids>")};
        const QPoint icon(12, rect.center().y());
        QMouseEvent move(QEvent::MouseMove, icon, grid->viewport()->mapToGlobal(icon), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &move);
        if (grid->GetHoverOperation() != 0)
            return {QStringLiteral("<no operation under the pointer>")};
        // Grid1 keeps its rows until the filtered page arrives: waits for one order or a box.
        const QString before = found->FilterText;
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, icon);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, icon);
        // The order number's column, in the case the engine names it.
        const auto orderNo = [found](int r) {
            for (int col = 1; col < found->GetColumnCount(); ++col)
                if (found->GetColumnName(col).compare(QLatin1String("OrderNo"), Qt::CaseInsensitive) == 0)
                    return found->GetItemValue(r, col);
            return QString();
        };
        if (!QTest::qWaitFor([&] { return !m_prompt.boxes.isEmpty()
                                          || (found->FilterText != before && found->GetRowCount() == 2
                                              && !orderNo(1).isEmpty()); },
                             30000))
            return {QStringLiteral("<Grid1 shows %1 rows for: %2>").arg(found->GetRowCount() - 1).arg(found->FilterText)};
        if (!m_prompt.boxes.isEmpty())
            return {QStringLiteral("<said ") + m_prompt.texts().join(u'|') + u'>'};
        QStringList orders;
        for (int r = 1; r < found->GetRowCount(); ++r)
            orders << orderNo(r);
        return orders;
    }

    // Types the text into the edit and presses Enter (or, without byEnter, sends the edit the
    // "辅助录入" command): the codes its lookup then lists, or what went wrong. The lookup is
    // closed again.
    QStringList LookUp(const QString &edit, const QString &typed, bool byEnter = true)
    {
        auto *box = Find<CEditCh>(edit);
        if (!box)
            return {QStringLiteral("<no edit>")};
        m_frame->activateWindow();
        if (!QTest::qWaitForWindowActive(m_frame))
            return {QStringLiteral("<frame not active>")};
        box->setFocus();
        box->setText(typed);
        if (byEnter) {
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            MessageArgs command;
            SendMessage(box, WM_DATACHANGE, MT_ASSIST_INPUT, LPARAM(&command));
        }
        // The window answers Enter on its next turn; a refused statement shows no rows.
        CWordShift *lookup = nullptr;
        if (!QTest::qWaitFor([&] {
                lookup = qobject_cast<CWordShift *>(Sheet()->Panel().LookupWindow.data());
                return (lookup && lookup->isVisible()) || !m_prompt.boxes.isEmpty();
            }, 30000))
            return {QStringLiteral("<no lookup>")};
        QStringList codes;
        if (lookup && lookup->isVisible()) {
            for (int r = 0; r < lookup->List()->rowCount(); ++r)
                codes << lookup->List()->item(r, 0)->text();
            lookup->reject();
        }
        return codes;
    }

    // A value holding a lone UTF-16 surrogate, which no engine stores as typed, typed into Who
    // for its lookup (the "辅助录入" command) and into Edit0 for "Run": empty when each road said why in its box and
    // nothing was listed or stored, else what went wrong.
    QString LoneSurrogateRefused()
    {
        const QString value = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
        const QString reason = QStringLiteral("不成对的UTF-16代理字符");
        m_prompt.boxes.clear();
        const QStringList listed = LookUp(QStringLiteral("Who"), value, false);
        QString said = m_prompt.texts().join(u'|');
        m_prompt.boxes.clear();
        if (!listed.isEmpty() || !said.contains(reason))
            return QStringLiteral("the lookup listed %1 and said %2").arg(listed.join(u','), said);
        const QStringList stored = RunStatement(value);
        QTest::qWaitFor([this] { return !m_prompt.boxes.isEmpty(); }, 30000);
        said = m_prompt.texts().join(u'|');
        m_prompt.boxes.clear();
        if (!stored.isEmpty() || !said.contains(reason))
            return QStringLiteral("Run stored %1 and said %2").arg(stored.join(u','), said);
        return QString();
    }

    // Puts the value into Edit0 and has the list Pick list its options again: the options, or
    // what went wrong.
    QStringList PickOptions(const QString &value)
    {
        auto *pick = Find<CListBoxCh>(QStringLiteral("Pick"));
        if (!pick)
            return {QStringLiteral("<no list>")};
        pick->clear();
        Find<CEditCh>(QStringLiteral("Edit0"))->setText(value);
        MessageArgs args;
        SendMessage(pick, WM_DATACHANGE, MT_REFRESH_OPTIONS, LPARAM(&args));
        if (!QTest::qWaitFor([&] { return pick->count() > 0 || !m_prompt.boxes.isEmpty(); }, 30000))
            return {QStringLiteral("<no options>")};
        QStringList options;
        for (int i = 0; i < pick->count(); ++i)
            options << pick->itemText(i);
        return options;
    }

private:
    CMainFrame *m_frame;
    ScriptedPrompt &m_prompt;
    QString m_connection;
};

} // namespace paramroad
