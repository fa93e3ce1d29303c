#pragma once
// What a department sees and may do on the running client, shared by the stand-alone and the
// network suite: a system whose department 柜台 (no design right, user clerk) was granted some
// modules; the module tree each user sees and what opens from it, a node the administrator makes,
// and what the SQL command window and 系统设置 refuse a user without the design right.
#include "admin/CSqlWindow.h"
#include "admin/LoginReply.h"
#include "admin/digest/CMd5Digest.h"
#include "data/ReadOnlyWindow.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/MessageType.h"
#include "foundation/Settings.h"
#include "grid/CGridCtrl.h"
#include "navigation/CNavigateSet.h"
#include "navigation/CTransFrm.h"
#include "navigation/CTransView.h"
#include "navigation/CTransparentStatic.h"
#include "panel/CMyLog.h"
#include "tests/app/ClientRoad.h"
#include "tests/app/WordRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/DocxTables.h"
#include "tests/common/NoDesignRightCases.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace departmentrights {

inline const QString kClerk = QStringLiteral("clerk");
inline const QString kClerkPassword = QStringLiteral("clerk-pw");
inline const QString kAdministrator = QStringLiteral("管理员");
// The id the next node made in the tree gets: one above the seeded ones.
inline constexpr int kMadeNode = 10;

// What the statement buttons of a window do to the first good's name, and their names.
inline const QString kAppendStatement = QStringLiteral("update Goods set Name=Name || '+' where ID=?Grid0:ID");
inline const QString kSyncButton = QStringLiteral("SetSync");
inline const QString kAsyncButton = QStringLiteral("SetAsync");

// A button that sends the message type to the named control of its window, with the parameter.
inline std::unique_ptr<CDlgFile1> MessageButton(const QString &name, const QRect &rect,
                                                const QList<QPair<QString, int>> &messages,
                                                const QString &parameter = QString())
{
    auto button = design::Control(12, name, rect);
    button->Str2 = name;
    button->Int8 = -1;
    QList<design::ListItem> items;
    for (const auto &[receiver, type] : messages)
        items.append({{{QStringLiteral("ACCEPT"), receiver},
                       {QStringLiteral("SENDCON"), QStringLiteral("0")},
                       {QStringLiteral("MESSAGETYPE"), QString::number(type)}},
                      parameter});
    button->Str8 = design::BehaviourList(items);
    return button;
}

// Two row operations of a grid that send their message type to the receiver (no statement).
inline QString MessageOperations(const QString &receiver, int first, int second)
{
    QString text = QStringLiteral("<Contents>");
    int image = 1;
    for (int type : {first, second})
        text += QStringLiteral("<ITEM><FIELD>f</FIELD><IMAGENUM>%1</IMAGENUM><IMAGETIP>t</IMAGETIP><SQL></SQL>"
                               "<SUCCESSTIP></SUCCESSTIP><FAILEDTIP></FAILEDTIP><VERIFY></VERIFY><MESSAGE>&lt;Contents&gt;"
                               "&lt;ITEM ACCEPT=\"%2\" SENDCON=\"0\" MESSAGETYPE=\"%3\"&gt;&lt;/ITEM&gt;&lt;/Contents&gt;"
                               "</MESSAGE></ITEM>")
                    .arg(image++)
                    .arg(receiver)
                    .arg(type);
    return text + QStringLiteral("</Contents>");
}

// The names of the buttons of a window of AddStatementButtons that import into and export its grid,
// and that send it 增加, 修改 and 删除.
inline const QString kImportButton = QStringLiteral("ImportGrid0");
inline const QString kExportButton = QStringLiteral("ExportGrid0");
inline const QString kAddButton = QStringLiteral("AddGrid0");
inline const QString kEditButton = QStringLiteral("EditGrid0");
inline const QString kDeleteButton = QStringLiteral("DeleteGrid0");
// The buttons that send 增加 and 删除 to the window itself.
inline const QString kWindowAddButton = QStringLiteral("AddWindow");
inline const QString kWindowDeleteButton = QStringLiteral("DeleteWindow");
// The window whose grid Grid1 has a trigger that writes the log; the grid of AddStatementButtons
// adds and edits in it.
inline constexpr int kStockNode = 8;

// A grid over the goods and two buttons that change the focus row's name, one synchronous and
// one asynchronous; two more import a workbook into the grid and export its rows, three send it
// 增加, 修改 and 删除, two more send 增加 and 删除 to the window. The grid's two row operations send
// it 增加 and 删除, and its Delete key deletes.
inline void AddStatementButtons(CDlgFile1 &window)
{
    auto grid = design::Grid(QStringLiteral("Grid0"), 0, QRect(10, 40, 280, 100));
    grid->Str2 = QStringLiteral("select * from Goods order by ID");
    grid->Str3 = QStringLiteral("Goods");
    grid->Str4 = QStringLiteral("ID");
    grid->Str28 = grid->Str10 = QStringLiteral("库存-%1").arg(kStockNode);
    grid->Str32 = MessageOperations(QStringLiteral("Grid0"), MT_ADD, MT_DELETE);
    grid->Int10 = 1;
    window.Children.push_back(std::move(grid));
    int x = 170;
    for (const QString &name : {kSyncButton, kAsyncButton}) {
        auto button = design::Control(12, name, QRect(x, 10, 60, 26));
        button->Str2 = name;
        button->Str3 = kAppendStatement;
        button->Str10 = name == kAsyncButton ? QStringLiteral("是") : QStringLiteral("否");
        button->Int8 = -1;
        window.Children.push_back(std::move(button));
        x += 64;
    }
    window.Children.push_back(MessageButton(kImportButton, QRect(10, 150, 80, 24),
                                            {{QStringLiteral("Grid0"), MT_IMPORT_EXCEL}}));
    window.Children.push_back(MessageButton(kExportButton, QRect(100, 150, 80, 24),
                                            {{QStringLiteral("Grid0"), MT_EXPORT_EXCEL}}));
    x = 10;
    for (const auto &[name, type] : {std::pair{kAddButton, MT_ADD}, std::pair{kEditButton, MT_EDIT},
                                     std::pair{kDeleteButton, MT_DELETE}}) {
        window.Children.push_back(MessageButton(name, QRect(x, 176, 60, 20), {{QStringLiteral("Grid0"), type}}));
        x += 64;
    }
    for (const auto &[name, type] : {std::pair{kWindowAddButton, MT_ADD}, std::pair{kWindowDeleteButton, MT_DELETE}}) {
        window.Children.push_back(MessageButton(name, QRect(x, 176, 40, 20), {{window.Str1, type}}));
        x += 44;
    }
}

// The window of the control rights: node kRightsNode 控件权限 in 销售, granted to 柜台 with a right
// on each of its controls (kRightsCtrlSet). BtnHide (hidden, hot key F2), BtnOff (disabled, F3)
// and BtnFree (no right, F4) write their names into LOGT; PressHide, PressOff and PressFree send
// them 点击; GridFree's two row operations write Op0 and Op1 into LOGT and send 点击 to BtnHide and
// BtnOff; Reveal sends the
// designed show and enable messages to every control a right hid or disabled. The grids GridHide,
// GridOff, GridRO, GridNoAdd and GridNoDel over the parts carry one right each, and for each of
// them a button "<command>:<grid>" sends it 导入EXCEL, 导出EXCEL, 导出选中, 刷新数据, 删除 or 群发短信.
inline constexpr int kRightsNode = 9;
inline const QString kRightsCtrlSet = QStringLiteral(
    "<Data><CTRL Name=\"BtnHide\" Hide=\"1\"/><CTRL Name=\"BtnOff\" Disabled=\"1\"/>"
    "<CTRL Name=\"EditOff\" Disabled=\"1\"/><CTRL Name=\"GridHide\" Hide=\"1\"/>"
    "<CTRL Name=\"GridOff\" Disabled=\"1\"/><CTRL Name=\"GridRO\" ReadOnly=\"1\"/>"
    "<CTRL Name=\"GridNoAdd\" NoAdd=\"1\"/><CTRL Name=\"GridNoDel\" NoDelete=\"1\"/></Data>");
inline const QStringList kRightsGrids = {QStringLiteral("GridHide"), QStringLiteral("GridOff"),
                                         QStringLiteral("GridRO"), QStringLiteral("GridNoAdd"),
                                         QStringLiteral("GridNoDel")};
inline const QList<QPair<QString, int>> kGridCommands = {
    {QStringLiteral("导入EXCEL"), MT_IMPORT_EXCEL}, {QStringLiteral("导出EXCEL"), MT_EXPORT_EXCEL},
    {QStringLiteral("导出选中"), MT_EXPORT_SELECTED}, {QStringLiteral("刷新"), MT_REFRESH},
    {QStringLiteral("删除"), MT_DELETE}, {QStringLiteral("群发短信"), MT_MASS_SMS}};
// The text message 群发短信 sends to each part's phone.
inline const QString kMassMessage = QStringLiteral("Phone@零件到货");

// A grid over the parts (three rows, so that a delete that should not go leaves rows for the next).
inline std::unique_ptr<CDlgFile1> PartsGrid(const QString &name, const QRect &rect)
{
    auto grid = design::Grid(name, 0, rect);
    grid->Str2 = QStringLiteral("select * from Parts order by ID");
    grid->Str3 = QStringLiteral("Parts");
    grid->Str4 = QStringLiteral("ID");
    return grid;
}

inline std::shared_ptr<CDlgFile1> RightsWindow()
{
    std::shared_ptr<CDlgFile1> window(design::Window(QStringLiteral("控件权限"), 760, 590));
    const QList<std::tuple<QString, int, int>> statementButtons = {
        {QStringLiteral("BtnHide"), 0x71, 10}, {QStringLiteral("BtnOff"), 0x72, 100},
        {QStringLiteral("BtnFree"), 0x73, 190}};
    for (const auto &[name, key, x] : statementButtons) {
        auto button = design::Control(12, name, QRect(x, 10, 80, 24));
        button->Str2 = name;
        button->Str3 = QStringLiteral("insert into LOGT(NOTE) values('%1')").arg(name);
        button->Str10 = QStringLiteral("否");
        button->Int8 = key;
        window->Children.push_back(std::move(button));
        const QString press = QStringLiteral("Press") + name.mid(3);
        window->Children.push_back(MessageButton(press, QRect(x, 40, 80, 24), {{name, MT_CLICK}}));
    }
    window->Children.push_back(design::Control(3, QStringLiteral("EditOff"), QRect(280, 10, 80, 22)));
    // A grid's show message answers 0 when the grid was hidden, which ends a message list: last.
    window->Children.push_back(MessageButton(QStringLiteral("Reveal"), QRect(280, 40, 80, 24),
                                             {{QStringLiteral("BtnHide"), MT_SHOW},
                                              {QStringLiteral("BtnOff"), MT_ENABLE},
                                              {QStringLiteral("EditOff"), MT_ENABLE},
                                              {QStringLiteral("GridOff"), MT_ENABLE},
                                              {QStringLiteral("GridHide"), MT_SHOW}}));
    auto free = PartsGrid(QStringLiteral("GridFree"), QRect(370, 10, 380, 90));
    free->Str32 = QStringLiteral(
        "<Contents><ITEM><FIELD>f</FIELD><IMAGENUM>1</IMAGENUM><IMAGETIP>a</IMAGETIP>"
        "<SQL>insert into LOGT(NOTE) values('Op0')</SQL>"
        "<SUCCESSTIP></SUCCESSTIP><FAILEDTIP></FAILEDTIP><VERIFY></VERIFY><MESSAGE>&lt;Contents&gt;"
        "&lt;ITEM ACCEPT=\"BtnHide\" SENDCON=\"0\" MESSAGETYPE=\"42\"&gt;&lt;/ITEM&gt;&lt;/Contents&gt;"
        "</MESSAGE></ITEM><ITEM><FIELD>f</FIELD><IMAGENUM>2</IMAGENUM><IMAGETIP>b</IMAGETIP>"
        "<SQL>insert into LOGT(NOTE) values('Op1')</SQL>"
        "<SUCCESSTIP></SUCCESSTIP><FAILEDTIP></FAILEDTIP><VERIFY></VERIFY><MESSAGE>&lt;Contents&gt;"
        "&lt;ITEM ACCEPT=\"BtnOff\" SENDCON=\"0\" MESSAGETYPE=\"42\"&gt;&lt;/ITEM&gt;&lt;/Contents&gt;"
        "</MESSAGE></ITEM></Contents>");
    window->Children.push_back(std::move(free));
    int y = 110;
    for (const QString &grid : kRightsGrids) {
        window->Children.push_back(PartsGrid(grid, QRect(10, y, 300, 70)));
        int x = 320;
        for (const auto &[command, type] : kGridCommands) {
            window->Children.push_back(MessageButton(command + u':' + grid, QRect(x, y, 70, 24), {{grid, type}},
                                                     type == MT_MASS_SMS ? kMassMessage : QString()));
            x += 72;
        }
        y += 80;
    }
    // What other controls ask of GridHide's and GridOff's focus row: a statement button that
    // writes the row's name into LOGT and changes its phone ("Peek:<grid>"), and a button that
    // shows the name in EditShow ("Show:<grid>").
    auto shown = design::Control(3, QStringLiteral("EditShow"), QRect(10, 520, 80, 22));
    window->Children.push_back(std::move(shown));
    int x = 100;
    for (const QString &grid : {QStringLiteral("GridHide"), QStringLiteral("GridOff")}) {
        const QString name = QStringLiteral("Peek:") + grid;
        auto peek = design::Control(12, name, QRect(x, 520, 80, 24));
        peek->Str2 = name;
        peek->Str3 = QStringLiteral("insert into LOGT(NOTE) select 'peek ' || Name from Parts where Name = ?%1:Name; "
                                    "update Parts set Phone = Phone || '+' where Name = ?%1:Name")
                         .arg(grid);
        peek->Str10 = QStringLiteral("否");
        peek->Int8 = -1;
        window->Children.push_back(std::move(peek));
        window->Children.push_back(MessageButton(QStringLiteral("Show:") + grid, QRect(x + 84, 520, 80, 24),
                                                 {{QStringLiteral("EditShow"), MT_SET_VALUE}},
                                                 QStringLiteral("?%1:Name").arg(grid)));
        x += 168;
    }
    // Filters: "Seek:<grid>" sends GridFree a fuzzy query by GridHide's or GridOff's name, and
    // "Find:<grid>" sends the grid itself one by what EditShow holds (empty: a grid that takes it
    // says "模糊查询不能为空").
    x = 10;
    for (const QString &grid : {QStringLiteral("GridHide"), QStringLiteral("GridOff")}) {
        window->Children.push_back(MessageButton(QStringLiteral("Seek:") + grid, QRect(x, 550, 80, 24),
                                                 {{QStringLiteral("GridFree"), MT_FUZZY_FILTER}},
                                                 QStringLiteral("Name like '%?%1:Name%'").arg(grid)));
        window->Children.push_back(MessageButton(QStringLiteral("Find:") + grid, QRect(x + 84, 550, 80, 24),
                                                 {{grid, MT_FUZZY_FILTER}},
                                                 QStringLiteral("Name like '%?EditShow%'")));
        x += 168;
    }
    return window;
}

// The modules: 1 商品管理 and 2 机密资料 (windows) at the top; 3 仓库 (folder) with the window 4
// 入库单; 5 盘点, a hidden operation window; 6 销售 (folder) with the windows 7 销售单 and 8 库存.
// 柜台 is granted 1 (no adding), 4, 6 and 7 (read-only); the administrators' department only 1.
inline clientroad::Seed Seed()
{
    const auto window = [](const char *name, int type = 2) {
        return std::shared_ptr<CDlgFile1>(design::Window(QString::fromUtf8(name), 300, 200, type));
    };
    const auto stock = window("库存");
    stock->Children.push_back(design::Grid(QStringLiteral("Grid1")));
    stock->Children.push_back(design::Label(QStringLiteral("Label1")));
    const auto rights = [](int id, int readOnly, int noAdd) {
        return QStringLiteral("insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,"
                              "NodeShow,ReadOnly,NoAdd,Nodelete) select '柜台','001',ID,ParentID,NodeName,"
                              "NodeType,1,%2,%3,0 from model where ID=%1")
            .arg(id).arg(readOnly).arg(noAdd);
    };
    // 商品管理 opens another window by the number typed into Target, as a button "打开窗口" does.
    const auto goods = window("商品管理");
    auto target = design::Control(3, QStringLiteral("Target"), QRect(10, 10, 60, 22));
    target->Ext2 = 1;
    goods->Children.push_back(std::move(target));
    auto open = design::Control(12, QStringLiteral("OpenW"), QRect(80, 10, 80, 26));
    open->Str2 = QStringLiteral("打开窗口");
    open->Int8 = -1;
    open->Str8 = design::BehaviourList({{{{QStringLiteral("ACCEPT"), QStringLiteral("商品管理")},
                                          {QStringLiteral("SENDCON"), QStringLiteral("0")},
                                          {QStringLiteral("MESSAGETYPE"), QString::number(MT_OPEN_WINDOW)}},
                                         QStringLiteral("?Target@")}});
    goods->Children.push_back(std::move(open));
    // 商品管理, 机密资料 and 销售单 change a good's name with their buttons.
    AddStatementButtons(*goods);
    const auto secret = window("机密资料");
    AddStatementButtons(*secret);
    const auto sales = window("销售单");
    AddStatementButtons(*sales);
    const auto grantControls = QStringLiteral("update UserFuction set CtrlSet='%1' where GroupLevel='001' and ID=%2")
                                   .arg(kRightsCtrlSet).arg(kRightsNode);
    return {
        .statements = {
            QStringLiteral("create table Goods(ID int primary key, Name varchar(50))"),
            QStringLiteral("insert into Goods(ID,Name) values(1,'螺丝')"),
            QStringLiteral("create table Stock(ID int primary key, Name varchar(50))"),
            QStringLiteral("create table LOGT(NOTE varchar(50))"),
            QStringLiteral("create table Parts(ID int primary key, Name varchar(50), Phone varchar(20))"),
            QStringLiteral("insert into Parts(ID,Name,Phone) values(1,'轴','13800000001'),(2,'齿轮','13800000002'),"
                           "(3,'弹簧','13800000003')"),
            QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values"
                           "(1,0,'商品管理',2,1),(2,0,'机密资料',2,1),(3,0,'仓库',0,0),(4,3,'入库单',2,1),"
                           "(5,0,'盘点',5,1),(6,0,'销售',0,0),(7,6,'销售单',2,1),(8,6,'库存',2,1),"
                           "(9,6,'控件权限',2,1)"),
            QStringLiteral("insert into TheTrigger(ID,CtrlName,STime,Name,SQLText) values(8,'Grid1',5,'log',"
                           "'insert into Log(TheUser,Operate) values(''UserName()'',''add ?Name'')')"),
            QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) "
                           "values('柜台','001','00',0)"),
            QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('%1','001','%2')")
                .arg(kClerk, CMd5Digest().HexDigest(kClerkPassword)),
            rights(1, 0, 1),
            rights(4, 0, 0),
            rights(6, 0, 0),
            rights(7, 1, 0),
            rights(kRightsNode, 0, 0),
            grantControls,
        },
        .granted = {1},
        .designs = {{1, goods}, {2, secret}, {4, window("入库单")},
                    {5, window("盘点", 5)}, {7, sales}, {kStockNode, stock}, {kRightsNode, RightsWindow()}},
    };
}

// The rows of a statement on a system database, cells joined by "|"; "<failed>" when it fails.
inline QStringList TextRows(CDbConnection &db, const QString &sql)
{
    CADORecordset rs(&db);
    if (!rs.OpenQuery(sql))
        return {QStringLiteral("<failed>")};
    QStringList found;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.GetFieldCount(); ++i)
            cells << rs.GetFieldTextAt(i, 0, 0);
        found << cells.join(u'|');
    }
    return found;
}

// The user logs in on the running client as the login window logs him in (the request, then the
// reply's session values and rights tree), and the navigation view loads the module tree again.
inline bool LogInAs(CMainFrame *frame, const QString &user)
{
    return clientroad::LogIn(frame, user, user == kClerk ? kClerkPassword : QStringLiteral("619"));
}

// Logs the user in unless he is the one logged in.
inline bool BeUser(CMainFrame *frame, const QString &user)
{
    return g_strUserName == user || LogInAs(frame, user);
}

// The rights cases: the user, the node, whether the tree shows it (its folders clicked open
// first), the rights its window opens with on a click ("readOnly,noAdd,noDelete", empty for
// none) and the message the click shows. "make" rows first make the node in the tree as the administrator: 插入子项目 under the
// root, then 复制项目 on 商品管理 and 粘贴项目 on the new node, which makes it a window.
inline void AddTreeRows()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("node");
    QTest::addColumn<bool>("make");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("box"); // the message a click shows, or empty
    const QString none;
    QTest::newRow("granted") << kClerk << 1 << false << true << QStringLiteral("0,1,0") << none;
    QTest::newRow("granted in a granted folder") << kClerk << 7 << false << true << QStringLiteral("1,0,0")
                                                 << none;
    QTest::newRow("not granted") << kClerk << 2 << false << false << none << none;
    QTest::newRow("folder on the way") << kClerk << 3 << false << true << none << none;
    // As from the menu: a window opens only when its department also sees every folder above it.
    QTest::newRow("granted in a folder not granted") << kClerk << 4 << false << true << none
                                                     << QStringLiteral("您的权限不允许打开此模块!");
    QTest::newRow("hidden operation window") << kClerk << 5 << false << true << QStringLiteral("0,0,0") << none;
    QTest::newRow("designer, not granted") << kAdministrator << 2 << false << true << QStringLiteral("1,1,1")
                                           << none;
    QTest::newRow("designer, granted") << kAdministrator << 1 << false << true << QStringLiteral("0,0,0") << none;
    QTest::newRow("designer, folder not granted") << kAdministrator << 4 << false << true
                                                  << QStringLiteral("1,1,1") << none;
    QTest::newRow("node the designer just made") << kAdministrator << kMadeNode << true << true
                                                 << QStringLiteral("0,0,0") << none;
    QTest::newRow("node the designer just made, clerk") << kClerk << kMadeNode << false << false << none
                                                        << none;
}

// Picks an item of the next menu of a node button: right click, the item chosen.
inline void NodeMenu(ScriptedPrompt &prompt, CStaticBtn *button, const QString &item)
{
    prompt.menuChoices.enqueue(item);
    QTest::mouseClick(button, Qt::RightButton);
}

// The administrator makes node kMadeNode through the tree's menu, a window like 商品管理.
inline void MakeNode(CLumoView *view, ScriptedPrompt &prompt)
{
    NodeMenu(prompt, view->NodeButtons.first(), QStringLiteral("插入子项目"));
    QTRY_VERIFY_WITH_TIMEOUT(view->FindNodeButton(kMadeNode), 30000);
    NodeMenu(prompt, view->FindNodeButton(1), QStringLiteral("复制项目"));
    QTRY_COMPARE_WITH_TIMEOUT(view->CopiedNodeId, 1, 30000);
    NodeMenu(prompt, view->FindNodeButton(kMadeNode), QStringLiteral("粘贴项目"));
    QTRY_COMPARE_WITH_TIMEOUT(view->FindNodeButton(kMadeNode)->NodeType, 2, 30000);
}

// Queues the answer to the next window that opens: its rights go to *rights as
// "readOnly,noAdd,noDelete", and it is closed at once.
inline void QueueOpenedRights(ScriptedPrompt &prompt, QString *rights)
{
    prompt.dialogs.enqueue([rights](QObject *dialog) {
        if (auto *window = qobject_cast<CMyLog *>(dialog)) {
            const PanelEngine &panel = window->Panel();
            *rights = QStringLiteral("%1,%2,%3").arg(panel.OpenReadOnly).arg(panel.OpenNoAdd).arg(panel.OpenNoDelete);
        }
        return int(QDialog::Rejected);
    });
}

// The node's button with the folders above it clicked open, top first; null when the tree has
// none.
inline CStaticBtn *ShowNode(CLumoView *view, int node)
{
    CStaticBtn *button = view->FindNodeButton(node);
    QList<CStaticBtn *> path;
    for (CStaticBtn *up = button; up && up->ParentId != 0; up = view->FindNodeButton(up->ParentId))
        path.prepend(view->FindNodeButton(up->ParentId));
    for (CStaticBtn *folder : std::as_const(path)) {
        if (!folder)
            return nullptr;
        QTest::mouseClick(folder, Qt::LeftButton);
    }
    return button;
}

// The node's button in the module tree of the user (logged in first when another user is), its
// folders clicked open; null when there is none.
inline CStaticBtn *NodeButtonAs(CMainFrame *frame, const QString &user, int node)
{
    CLumoView *view = BeUser(frame, user) ? clientroad::NavigationView(frame) : nullptr;
    if (!view || !QTest::qWaitFor([&] { return view->FindNodeButton(node) != nullptr; }, 30000))
        return nullptr;
    return ShowNode(view, node);
}

// One row of AddTreeRows on the running client. databaseRows gives the rows of a statement on the
// system database (cells joined by "|").
inline void CheckTreeRow(CMainFrame *frame, ScriptedPrompt &prompt,
                         const std::function<QStringList(const QString &)> &databaseRows)
{
    QFETCH(QString, user);
    QFETCH(int, node);
    QFETCH(bool, make);
    QFETCH(bool, shown);
    QFETCH(QString, opened);
    QFETCH(QString, box);
    QVERIFY(BeUser(frame, user));
    CLumoView *view = clientroad::NavigationView(frame);
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(view->NodeButtons.size() > 1, 30000);
    prompt.boxes.clear();
    if (make) {
        MakeNode(view, prompt);
        if (QTest::currentTestFailed())
            return;
        // The administrators' department got the node's rights in the same request; no other.
        QCOMPARE(databaseRows(QStringLiteral("select GroupLevel,NodeType from UserFuction where ID=%1 and "
                                      "NodeShow<>0 and ReadOnly=0 and NoAdd=0 and Nodelete=0")
                           .arg(kMadeNode)),
                 QStringList{QStringLiteral("00|2")});
        QCOMPARE(databaseRows(QStringLiteral("select count(*) from UserFuction where ID=%1").arg(kMadeNode)),
                 QStringList{QStringLiteral("1")});
    }

    CStaticBtn *button = ShowNode(view, node);
    QCOMPARE(button && button->isVisible(), shown);
    if (!button)
        return;

    QString rights;
    QueueOpenedRights(prompt, &rights);
    prompt.boxes.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    prompt.dialogs.clear();
    QCOMPARE(rights, opened);
    QCOMPARE(prompt.texts(), box.isEmpty() ? QStringList() : QStringList{box});
}

// A button of 商品管理 (granted to both departments at the top) that opens a window by its number:
// the user, the node typed into the button's Target, the rights the window opens with
// ("readOnly,noAdd,noDelete", empty for none) and the message shown (empty for none). The button
// follows the module tree's rule: a designer opens a window his department was not granted
// read-only; anyone else is told he may not open it.
inline void AddOpenButtonRows()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("box");
    const QString refusal = QStringLiteral("您的权限不允许打开此模块!");
    QTest::newRow("granted in a granted folder") << kClerk << 7 << QStringLiteral("1,0,0") << QString();
    QTest::newRow("not granted") << kClerk << 2 << QString() << refusal;
    QTest::newRow("granted in a folder not granted") << kClerk << 4 << QString() << refusal;
    QTest::newRow("hidden operation window") << kClerk << 5 << QStringLiteral("0,0,0") << QString();
    QTest::newRow("designer, granted") << kAdministrator << 1 << QStringLiteral("0,0,0") << QString();
    QTest::newRow("designer, not granted") << kAdministrator << 2 << QStringLiteral("1,1,1") << QString();
    QTest::newRow("designer, folder not granted") << kAdministrator << 4 << QStringLiteral("1,1,1")
                                                  << QString();
    QTest::newRow("designer, a folder") << kAdministrator << 3 << QString() << QString();
}

// One row of AddOpenButtonRows: 商品管理 opened from the tree, the node typed, the button clicked.
inline void CheckOpenButtonRow(CMainFrame *frame, ScriptedPrompt &prompt)
{
    QFETCH(QString, user);
    QFETCH(int, node);
    QFETCH(QString, opened);
    QFETCH(QString, box);
    QVERIFY(BeUser(frame, user));
    CLumoView *view = clientroad::NavigationView(frame);
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(view->FindNodeButton(1), 30000);
    QString rights;
    QString failure = QStringLiteral("商品管理 did not open");
    prompt.dialogs.enqueue([&](QObject *dialog) {
        auto *window = qobject_cast<CMyLog *>(dialog);
        if (!window)
            return int(QDialog::Rejected);
        PanelEngine &panel = window->Panel();
        auto *target = clientroad::PanelControl<QLineEdit>(panel, QStringLiteral("Target"));
        auto *button = clientroad::PanelControl<QAbstractButton>(panel, QStringLiteral("OpenW"));
        if (!target || !button) {
            failure = QStringLiteral("no Target or OpenW");
            return int(QDialog::Rejected);
        }
        failure.clear();
        target->setText(QString::number(node));
        QueueOpenedRights(prompt, &rights);
        prompt.boxes.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(view->FindNodeButton(1), Qt::LeftButton);
    prompt.dialogs.clear();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(rights, opened);
    QCOMPARE(prompt.texts(), box.isEmpty() ? QStringList() : QStringList{box});
}

// One row of AddOpenButtonRows through a navigation panel's picture whose target is the node: a
// picture on the navigation view, clicked. It follows the rule of the button.
inline void CheckPictureRow(CMainFrame *frame, ScriptedPrompt &prompt)
{
    QFETCH(QString, user);
    QFETCH(int, node);
    QFETCH(QString, opened);
    QFETCH(QString, box);
    QVERIFY(BeUser(frame, user));
    CLumoView *view = clientroad::NavigationView(frame);
    QVERIFY(view);
    CTransparentStatic picture;
    QVERIFY(picture.CreateCtrl(QRect(10, 10, 60, 60), view));
    picture.TargetNode = QStringLiteral("模块-%1").arg(node);
    QString rights;
    QueueOpenedRights(prompt, &rights);
    prompt.boxes.clear();
    QTest::mouseClick(&picture, Qt::LeftButton);
    prompt.dialogs.clear();
    QCOMPARE(rights, opened);
    QCOMPARE(prompt.texts(), box.isEmpty() ? QStringList() : QStringList{box});
}

// A statement button of a window opened from the tree: the user, the node, the button, and
// whether its statement changes the good. A window opened read-only (a designer's module his
// department was not granted, a department's read-only module) runs no statement that writes:
// the user is told "您的权限不允许修改" once, and nothing changes; synchronous or not.
inline void AddStatementButtonRows()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("writes");
    for (const QString &button : {kSyncButton, kAsyncButton}) {
        const QByteArray kind = button == kSyncButton ? "synchronous" : "asynchronous";
        QTest::newRow("designer, granted, " + kind) << kAdministrator << 1 << button << true;
        QTest::newRow("designer, not granted, " + kind) << kAdministrator << 2 << button << false;
        QTest::newRow("read-only module, " + kind) << kClerk << 7 << button << false;
    }
}

// One row of AddStatementButtonRows: the window opened from the tree, its grid's first row in
// focus, the button clicked.
inline void CheckStatementButtonRow(CMainFrame *frame, ScriptedPrompt &prompt,
                                    const std::function<QStringList(const QString &)> &databaseRows)
{
    QFETCH(QString, user);
    QFETCH(int, node);
    QFETCH(QString, button);
    QFETCH(bool, writes);
    CStaticBtn *nodeButton = NodeButtonAs(frame, user, node);
    QVERIFY(nodeButton);
    const QString name = QStringLiteral("select Name from Goods where ID=1");
    const QStringList before = databaseRows(name);
    const QStringList after = writes ? QStringList{before.value(0) + u'+'} : before;
    const QString refusal = QStringLiteral("请求数据失败:\r\n您的权限不允许修改");
    QString failure = QStringLiteral("the window did not open");
    prompt.dialogs.enqueue([&](QObject *dialog) {
        auto *window = qobject_cast<CMyLog *>(dialog);
        if (!window)
            return int(QDialog::Rejected);
        PanelEngine &panel = window->Panel();
        auto *grid = clientroad::PanelControl<CGridCtrl>(panel, QStringLiteral("Grid0"));
        auto *press = clientroad::PanelControl<QAbstractButton>(panel, button);
        if (!grid || !press || !QTest::qWaitFor([&] { return grid->GetRowCount() > 1; }, 30000)) {
            failure = QStringLiteral("no rows or no button");
            return int(QDialog::Rejected);
        }
        grid->SetFocusCell(1, 1);
        prompt.boxes.clear();
        QTest::mouseClick(press, Qt::LeftButton);
        // An asynchronous reply over the network comes a moment later.
        if (!QTest::qWaitFor([&] { return writes ? databaseRows(name) == after : !prompt.boxes.isEmpty(); },
                             30000))
            failure = QStringLiteral("nothing happened");
        else
            failure.clear();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(nodeButton, Qt::LeftButton);
    prompt.dialogs.clear();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(prompt.texts(), writes ? QStringList() : QStringList{refusal});
    QCOMPARE(databaseRows(name), after);
}

// The virtual-key code of the Delete key.
inline constexpr int kDeleteKey = 0x2E;

// The roads to a control a right restricts, each against the rules: the user, the window's node,
// the road ("click" a button of the window, "key" a key by its virtual-key code, "operation"
// a row operation of GridFree, or of Grid0 outside 控件权限, by its number), what it takes, what
// LOGT gets from it (empty: nothing), the dialog it opens (its class; empty: none), the message it
// shows (empty: none). In 控件权限 the controls a right hid or disabled stay so after every road;
// no road adds, changes or deletes a good or a part.
inline void AddRoadRows()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("box");
    const QString none;
    const QString import = QStringLiteral("CInputExcel");
    const QString exporter = QStringLiteral("COutExcel");
    const QString noAdd = QStringLiteral("您的权限不允许增加");
    const QString readOnly = QStringLiteral("您的权限为只读,不允许编辑数据!");
    const int node = kRightsNode;
    const auto row = [&](const char *name, const QString &road, const QString &what, const QString &logged,
                         const QString &dialog = QString(), const QString &box = QString()) {
        QTest::newRow(name) << kClerk << node << road << what << logged << dialog << box;
    };
    const QString click = QStringLiteral("click");
    // 点击 from a button, a row operation and a hot key: the free button runs, no other.
    row("点击 from a button, no rule", click, QStringLiteral("PressFree"), QStringLiteral("BtnFree"));
    row("点击 from a button, 控件隐藏", click, QStringLiteral("PressHide"), none);
    row("点击 from a button, 控件失效", click, QStringLiteral("PressOff"), none);
    row("点击 from a row operation, 控件隐藏", QStringLiteral("operation"), QStringLiteral("0"), QStringLiteral("Op0"));
    row("点击 from a row operation, 控件失效", QStringLiteral("operation"), QStringLiteral("1"), QStringLiteral("Op1"));
    row("hot key, no rule", QStringLiteral("key"), QString::number(0x73), QStringLiteral("BtnFree"));
    row("hot key, 控件隐藏", QStringLiteral("key"), QString::number(0x71), none);
    row("hot key, 控件失效", QStringLiteral("key"), QString::number(0x72), none);
    // The designed show and enable messages: nothing shows or becomes usable (checked after each
    // row), and a 点击 after them still runs nothing.
    row("显示/可用 messages, 控件隐藏 and 控件失效", click, QStringLiteral("Reveal"), none);
    // The grid's own commands from buttons, grid by grid.
    // A grid whose rule lets a delete go is not sent one: it would delete the good.
    const QList<std::tuple<QString, const char *, QString, QString, QString, bool>> grids = {
        // grid, rule, import's dialog and box, export's dialog, whether a delete is tried
        {QStringLiteral("GridHide"), "控件隐藏", none, none, none, true},
        {QStringLiteral("GridOff"), "控件失效", none, none, none, true},
        {QStringLiteral("GridRO"), "只读", none, readOnly, exporter, false},
        {QStringLiteral("GridNoAdd"), "禁止增加", none, noAdd, exporter, false},
        {QStringLiteral("GridNoDel"), "禁止删除", import, none, exporter, true},
    };
    for (const auto &[grid, rule, importDialog, importBox, exportDialog, deletes] : grids) {
        const QByteArray suffix = QByteArray(", ") + rule;
        row(("导入EXCEL" + suffix).constData(), click, QStringLiteral("导入EXCEL:") + grid, none, importDialog,
            importBox);
        row(("导出EXCEL" + suffix).constData(), click, QStringLiteral("导出EXCEL:") + grid, none, exportDialog);
        row(("导出选中" + suffix).constData(), click, QStringLiteral("导出选中:") + grid, none, exportDialog);
        row(("refresh" + suffix).constData(), click, QStringLiteral("刷新:") + grid, none);
        if (deletes)
            row(("删除" + suffix).constData(), click, QStringLiteral("删除:") + grid, none, none,
                grid == QLatin1String("GridNoDel") ? QStringLiteral("您的权限不允许删除!") : none);
    }
    // A field of a hidden or disabled grid's focus row is no value for another control.
    for (const QString &grid : {QStringLiteral("GridHide"), QStringLiteral("GridOff")}) {
        row(("a statement's ?" + grid + ":Name").toUtf8().constData(), click, QStringLiteral("Peek:") + grid, none);
        row(("an edit box's ?" + grid + ":Name").toUtf8().constData(), click, QStringLiteral("Show:") + grid, none);
        // A filter by it gets the empty value (the like condition is refused, GridFree stays as it
        // is); a filter sent to it is not taken (it would refuse the empty search text).
        row(("a filter's ?" + grid + ":Name").toUtf8().constData(), click, QStringLiteral("Seek:") + grid, none,
            none, QStringLiteral("模糊查询不能为空"));
        row(("a filter to " + grid).toUtf8().constData(), click, QStringLiteral("Find:") + grid, none);
    }
    // A read-only grid deletes nothing either.
    row("删除, 只读", click, QStringLiteral("删除:GridRO"), none, none, readOnly);
    // 群发短信 hands the rows out: not from a grid a right hid or disabled; a read-only one may (the
    // data service counts the messages it queued).
    row("群发短信, 控件隐藏", click, QStringLiteral("群发短信:GridHide"), none);
    row("群发短信, 控件失效", click, QStringLiteral("群发短信:GridOff"), none);
    row("群发短信, 只读", click, QStringLiteral("群发短信:GridRO"), none, none,
        QStringLiteral("共3条短信已推送到发送平台"));
    // The rights of the window: 禁止增加 and 内容只读 of the department's module, a designer's window
    // opened read-only; a designer's granted window imports.
    const auto windowRow = [&](const char *name, const QString &user, int window, const QString &dialog,
                               const QString &box, const QString &road = QStringLiteral("click"),
                               const QString &what = kImportButton) {
        QTest::newRow(name) << user << window << road << what << none << dialog << box;
    };
    windowRow("导入EXCEL, 禁止增加 of the module", kClerk, 1, none, noAdd);
    windowRow("导入EXCEL, 内容只读 of the module", kClerk, 7, none, readOnly);
    // A designer's window his department was not granted opens read-only and without adding.
    windowRow("导入EXCEL, read-only window", kAdministrator, 2, none, noAdd);
    windowRow("导入EXCEL, granted window", kAdministrator, 1, import, none);
    QTest::newRow("导出EXCEL, 内容只读 of the module") << kClerk << 7 << click << kExportButton << none << exporter
                                                    << none;
    // A window opened read-only (内容只读 of the module) adds, edits and deletes nothing through its
    // grid, from a button's message, a row operation or the Delete key: one box says why, and no
    // window opens. Where the window may add, the add window opens.
    windowRow("增加 from a button, 内容只读 of the module", kClerk, 7, none, readOnly, click, kAddButton);
    windowRow("修改 from a button, 内容只读 of the module", kClerk, 7, none, readOnly, click, kEditButton);
    windowRow("删除 from a button, 内容只读 of the module", kClerk, 7, none, readOnly, click, kDeleteButton);
    windowRow("增加 from a row operation, 内容只读 of the module", kClerk, 7, none, readOnly,
              QStringLiteral("operation"), QStringLiteral("0"));
    windowRow("删除 from a row operation, 内容只读 of the module", kClerk, 7, none, readOnly,
              QStringLiteral("operation"), QStringLiteral("1"));
    windowRow("删除 by the Delete key, 内容只读 of the module", kClerk, 7, none, readOnly, QStringLiteral("key"),
              QString::number(kDeleteKey));
    windowRow("增加 from a button, granted window", kAdministrator, 1, QStringLiteral("CMyLog"), none, click,
              kAddButton);
    // The window's own 增加 and 删除 too.
    windowRow("增加 to the window, 内容只读 of the module", kClerk, 7, none, readOnly, click, kWindowAddButton);
    windowRow("删除 to the window, 内容只读 of the module", kClerk, 7, none, readOnly, click, kWindowDeleteButton);
}

// The controls of 控件权限 a right hid or disabled, as they are: "hidden" or "disabled" each, else
// what they became.
inline QStringList RestrictedStates(PanelEngine &panel, QWidget *window)
{
    QStringList states;
    for (const QString &name : QStringList{"BtnHide", "GridHide"}) {
        QWidget *control = clientroad::PanelControl<QWidget>(panel, name);
        states << name + (control && !control->isVisibleTo(window) ? QStringLiteral(" hidden") : QStringLiteral(" shown"));
    }
    for (const QString &name : QStringList{"BtnOff", "EditOff", "GridOff"}) {
        QWidget *control = clientroad::PanelControl<QWidget>(panel, name);
        states << name + (control && !control->isEnabled() ? QStringLiteral(" disabled") : QStringLiteral(" enabled"));
    }
    return states;
}

// One row of AddRoadRows: the window opened from the tree, its grids loaded, the road taken. In
// 控件权限 PressFree is pressed after it: once BtnFree's new row is in LOGT, whatever the road
// posted before has run. refusalPicture: the documentation's picture of the read-only window
// refusing its own 增加 (when pictures are asked for).
inline void CheckRoadRow(CMainFrame *frame, ScriptedPrompt &prompt,
                         const std::function<QStringList(const QString &)> &databaseRows,
                         const QString &refusalPicture = QString())
{
    QFETCH(QString, user);
    QFETCH(int, node);
    QFETCH(QString, road);
    QFETCH(QString, what);
    QFETCH(QString, logged);
    QFETCH(QString, dialog);
    QFETCH(QString, box);
    CStaticBtn *nodeButton = NodeButtonAs(frame, user, node);
    QVERIFY(nodeButton);
    const QString log = QStringLiteral("select NOTE from LOGT order by NOTE");
    const bool rightsWindow = node == kRightsNode;
    const QStringList logBefore = databaseRows(log);
    QStringList expectedLog = logBefore;
    if (!logged.isEmpty())
        expectedLog << logged;
    if (rightsWindow)
        expectedLog << QStringLiteral("BtnFree");
    expectedLog.sort();
    // No road of the table adds, changes or deletes a part or a good.
    const QString parts = QStringLiteral("select ID, Name, Phone from Parts order by ID");
    const QStringList partsBefore = databaseRows(parts);
    const QString goods = QStringLiteral("select ID, Name from Goods order by ID");
    const QStringList goodsBefore = databaseRows(goods);
    const QStringList restricted = {"BtnHide hidden", "GridHide hidden", "BtnOff disabled", "EditOff disabled",
                                    "GridOff disabled"};
    QString failure = QStringLiteral("the window did not open");
    QStringList opened;
    QStringList statesBefore, statesAfter;
    prompt.dialogs.enqueue([&](QObject *object) {
        auto *window = qobject_cast<CMyLog *>(object);
        if (!window)
            return int(QDialog::Rejected);
        window->show();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window);
        PanelEngine &panel = window->Panel();
        auto *grid = clientroad::PanelControl<CGridCtrl>(panel, rightsWindow ? QStringLiteral("GridFree")
                                                                             : QStringLiteral("Grid0"));
        if (!grid || !QTest::qWaitFor([&] { return grid->GetRowCount() > 1; }, 30000)) {
            failure = QStringLiteral("no rows");
            return int(QDialog::Rejected);
        }
        if (rightsWindow) {
            for (const QString &name : kRightsGrids) {
                auto *restrictedGrid = clientroad::PanelControl<CGridCtrl>(panel, name);
                if (!restrictedGrid || !QTest::qWaitFor([&] { return restrictedGrid->GetRowCount() > 1; }, 30000)) {
                    failure = QStringLiteral("no rows in ") + name;
                    return int(QDialog::Rejected);
                }
                restrictedGrid->SetFocusCell(1, 1);
            }
            statesBefore = RestrictedStates(panel, window);
        } else {
            grid->SetFocusCell(1, 1);
        }
        failure.clear();
        // Every dialog the road opens is noted and closed.
        for (int i = 0; i < 3; ++i)
            prompt.dialogs.enqueue([&opened](QObject *shown) {
                opened << QString::fromLatin1(shown->metaObject()->className());
                return int(QDialog::Rejected);
            });
        prompt.boxes.clear();
        if (road == QLatin1String("click")) {
            auto *button = clientroad::PanelControl<QAbstractButton>(panel, what);
            if (!button)
                return failure = QStringLiteral("no button ") + what, int(QDialog::Rejected);
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (road == QLatin1String("key")) {
            grid->setFocus();
            QWidget *focus = QApplication::focusWidget();
            const int code = what.toInt();
            QTest::keyClick(focus ? focus : window,
                            code == kDeleteKey ? Qt::Key_Delete : Qt::Key(Qt::Key_F1 + code - 0x70));
        } else {
            // The operation's icon in the first row, as the pointer reaches and clicks it.
            QRect cell;
            grid->GetCellRect(1, 0, &cell);
            const QPoint icon(what.toInt() == 0 ? 12 : 36, cell.center().y());
            QMouseEvent move(QEvent::MouseMove, icon, grid->viewport()->mapToGlobal(icon), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &move);
            QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, icon);
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, icon);
        }
        // A key's command is posted: its box comes a turn later.
        if (!box.isEmpty() && !QTest::qWaitFor([&] { return !prompt.boxes.isEmpty(); }, 30000))
            failure = QStringLiteral("no box");
        if (!refusalPicture.isEmpty()
            && qstrcmp(QTest::currentDataTag(), "增加 to the window, 内容只读 of the module") == 0
            && !prompt.boxes.isEmpty()
            && !clientroad::SaveWindowWithBox(window, prompt.boxes.last().caption, prompt.boxes.last().text,
                                              refusalPicture))
            failure = QStringLiteral("no picture");
        // A road that runs a button has run it before the next press (a button waiting for its
        // statement's reply takes no second press).
        if (!logged.isEmpty()
            && !QTest::qWaitFor([&] { return databaseRows(log).count(logged) == logBefore.count(logged) + 1; },
                                30000))
            failure = logged + QStringLiteral(" did not run");
        if (rightsWindow) {
            // A 点击 after the show and enable messages still runs nothing.
            if (what == QLatin1String("Reveal"))
                QTest::mouseClick(clientroad::PanelControl<QAbstractButton>(panel, QStringLiteral("PressHide")),
                                  Qt::LeftButton);
            QTest::mouseClick(clientroad::PanelControl<QAbstractButton>(panel, QStringLiteral("PressFree")),
                              Qt::LeftButton);
            const qsizetype runs = expectedLog.count(QStringLiteral("BtnFree"));
            if (!QTest::qWaitFor([&] { return databaseRows(log).count(QStringLiteral("BtnFree")) == runs; }, 30000))
                failure = QStringLiteral("BtnFree did not run");
            statesAfter = RestrictedStates(panel, window);
            if (auto *edit = clientroad::PanelControl<QLineEdit>(panel, QStringLiteral("EditShow")); !edit)
                failure = QStringLiteral("no EditShow");
            else if (!edit->text().isEmpty())
                failure = QStringLiteral("EditShow shows ") + edit->text();
        }
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(nodeButton, Qt::LeftButton);
    prompt.dialogs.clear();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(opened, dialog.isEmpty() ? QStringList() : QStringList{dialog});
    QCOMPARE(prompt.texts(), box.isEmpty() ? QStringList() : QStringList{box});
    if (rightsWindow) {
        QCOMPARE(statesBefore, restricted);
        QCOMPARE(statesAfter, restricted);
        QStringList found = databaseRows(log);
        found.sort();
        QCOMPARE(found.join(u','), expectedLog.join(u','));
    }
    QCOMPARE(databaseRows(parts), partsBefore);
    QCOMPARE(databaseRows(goods), goodsBefore);
}

// 导出Word from 控件权限 over one of its grids, as a button sends it to the window: the grid and the
// document's table as a reader sees it. A grid a right hid or disabled hands no row out: nothing
// is written, and nothing is said.
inline void AddWordRows()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("table");
    QTest::newRow("控件隐藏") << QStringLiteral("GridHide") << QString();
    QTest::newRow("控件失效") << QStringLiteral("GridOff") << QString();
    QTest::newRow("no rule") << QStringLiteral("GridFree")
                             << QStringLiteral("名称,电话|轴,13800000001|齿轮,13800000002|弹簧,13800000003");
}

// One row of AddWordRows as the clerk; the template lies in the program folder.
inline void CheckWordRow(CMainFrame *frame, ScriptedPrompt &prompt)
{
    QFETCH(QString, grid);
    QFETCH(QString, table);
    QVERIFY(wordroad::WriteTableTemplate(QDir(g_process.ProgramDir).filePath(QStringLiteral("零件.dotx")),
                                         {QStringLiteral("名称"), QStringLiteral("电话")},
                                         {QStringLiteral("Name"), QStringLiteral("Phone")}));
    CStaticBtn *nodeButton = NodeButtonAs(frame, kClerk, kRightsNode);
    QVERIFY(nodeButton);
    const QString parameter = QStringLiteral("<Word><GRID FIELD=\"Name;Phone\" CTRL=\"%1\" DOT=\"零件.dotx\" "
                                             "SPLIT=\"1\" Focus=\"0\"/></Word>")
                                  .arg(grid);
    QString written;
    LRESULT started = 0;
    QString failure = QStringLiteral("the window did not open");
    prompt.dialogs.enqueue([&](QObject *object) {
        auto *window = qobject_cast<CMyLog *>(object);
        if (!window)
            return int(QDialog::Rejected);
        PanelEngine &panel = window->Panel();
        auto *source = clientroad::PanelControl<CGridCtrl>(panel, grid);
        if (!source || !QTest::qWaitFor([&] { return source->GetRowCount() > 1; }, 30000)) {
            failure = QStringLiteral("no rows");
            return int(QDialog::Rejected);
        }
        panel.WordFileOpener = [&written](const QString &path) {
            written = path;
            return true;
        };
        prompt.boxes.clear();
        MessageArgs args;
        args.Target = panel.WindowName;
        args.Value = parameter;
        started = SendMessage(window, WM_SENDTOWND, MT_EXPORT_WORD, LPARAM(&args));
        failure.clear();
        if (started && !QTest::qWaitFor([&] { return !written.isEmpty() || !prompt.boxes.isEmpty(); }, 30000))
            failure = QStringLiteral("no document and no word");
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(nodeButton, Qt::LeftButton);
    prompt.dialogs.clear();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(prompt.texts(), QStringList());
    QCOMPARE(started != 0, !table.isEmpty());
    QCOMPARE(written.isEmpty() ? QString() : DocxTableText(written), table);
}

// A record request of the parts as a grid, a tree or a window sends it, for the part of that ID.
inline CSendData PartRequest(int command, const QString &id)
{
    CSendData request;
    request.Command = command;
    request.TableName = QStringLiteral("Parts");
    request.KeyField = QStringLiteral("ID");
    request.CtrlName = QStringLiteral("GridFree");
    request.Param = kRightsNode;
    if (command == REQ_ADD_RECORD)
        request.Contents = QStringLiteral("<CONTENTS><ITEM KEY=\"ID\">%1</ITEM><ITEM KEY=\"Name\">新</ITEM>"
                                          "</CONTENTS>")
                               .arg(id);
    else
        request.KeyValue = id;
    if (command == REQ_UPDATE_RECORD)
        request.Contents = QStringLiteral("<CONTENTS><ITEM KEY=\"Name\">改</ITEM></CONTENTS>");
    if (command == REQ_DELETE_RECORD)
        request.Reserved1 = 0;
    if (command == REQ_CASCADE_DELETE) {
        request.Text6 = QStringLiteral("ID");
        request.Text7 = QStringLiteral("Phone");
    }
    return request;
}

// The record requests of a window opened read-only carry its mark; the data service refuses
// each, whatever sent it.
inline void AddMarkedRequestRows()
{
    QTest::addColumn<int>("command");
    QTest::newRow("add") << int(REQ_ADD_RECORD);
    QTest::newRow("update") << int(REQ_UPDATE_RECORD);
    QTest::newRow("delete") << int(REQ_DELETE_RECORD);
    QTest::newRow("cascade delete") << int(REQ_CASCADE_DELETE);
}

// One row of AddMarkedRequestRows in the clerk's session: refused with the reason, the parts as
// they were.
inline void CheckMarkedRequestRow(CMainFrame *frame, ScriptedPrompt &prompt,
                                  const std::function<QStringList(const QString &)> &databaseRows)
{
    QFETCH(int, command);
    QVERIFY(BeUser(frame, kClerk));
    const QString parts = QStringLiteral("select ID, Name, Phone from Parts order by ID");
    const QStringList before = databaseRows(parts);
    CSendData request = PartRequest(command, command == REQ_ADD_RECORD ? QStringLiteral("9") : QStringLiteral("1"));
    MarkFromReadOnlyWindow(request);
    CGetData reply;
    SendRequest(reply, request, FailureBox::NotShown);
    QCOMPARE(reply.Status, 0);
    QCOMPARE(reply.Message, QStringLiteral("您的权限不允许修改"));
    QCOMPARE(databaseRows(parts), before);
    prompt.boxes.clear();
}

// A detail grid's delete carries its GridType (1) where a read-only window's mark goes: it is not
// taken for the mark, and the part it names is deleted.
inline void CheckDetailDeleteNotMarked(CMainFrame *frame,
                                       const std::function<QStringList(const QString &)> &databaseRows)
{
    QVERIFY(BeUser(frame, kClerk));
    const QString parts = QStringLiteral("select ID, Name from Parts order by ID");
    const QStringList before = databaseRows(parts);
    CSendData add = PartRequest(REQ_ADD_RECORD, QStringLiteral("9"));
    CGetData added;
    SendRequest(added, add, FailureBox::NotShown);
    QVERIFY2(added.Status == 1, qPrintable(added.Message));
    QCOMPARE(databaseRows(parts), before + QStringList{QStringLiteral("9|新")});
    CSendData remove = PartRequest(REQ_DELETE_RECORD, QStringLiteral("9"));
    remove.Reserved1 = 1;
    CGetData removed;
    SendRequest(removed, remove, FailureBox::NotShown);
    QVERIFY2(removed.Status == 1, qPrintable(removed.Message));
    QCOMPARE(databaseRows(parts), before);
}

// A user without the design right designs a navigation panel (面板设计 → 增加) and saves it: the
// server refuses, and he is told once, with the reason. Nothing is stored.
inline void CheckPanelSaveRefusal(CMainFrame *frame, ScriptedPrompt &prompt,
                                  const std::function<QStringList(const QString &)> &databaseRows)
{
    QVERIFY(BeUser(frame, kClerk));
    QPointer<CTransFrm> designer;
    prompt.dialogs.enqueue([&](QObject *object) {
        auto *list = qobject_cast<CNavigateSet *>(object);
        if (!list)
            return 0;
        designer = list->OnAdd();
        return 0;
    });
    QVERIFY(clientroad::PressToolbarButton(frame, CMainFrame::ID_PANEL_DESIGN));
    QVERIFY(designer);
    prompt.dialogs.enqueue([](QObject *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("柜台面板"));
        dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
        return static_cast<QDialog *>(dialog)->result();
    });
    prompt.boxes.clear();
    QVERIFY(!designer->View()->OnSavePanel());
    prompt.dialogs.clear();
    QCOMPARE(prompt.texts(), QStringList{QStringLiteral("请求数据失败:\r\n您没有管理员权限,不能进行该操作!")});
    QCOMPARE(databaseRows(QStringLiteral("select count(*) from Navigate where NavigateName='柜台面板'")),
             QStringList{QStringLiteral("0")});
    designer->close();
    QTRY_VERIFY_WITH_TIMEOUT(!designer, 30000);
}

// What a user without the design right tries: a statement in the SQL command window, or (with
// no statement) 系统设置 with a new system name confirmed; the refusal he gets (empty: none), a
// statement on the system database and its value afterwards.
inline void AddRefusalRows()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("value");
    const QString tables = QStringLiteral("您没有管理员权限,不能读取用户密码或修改系统表");
    QTest::newRow("update a design table")
        << QStringLiteral("UPDATE model SET NodeName='ClerkEdit' WHERE ID=3") << tables
        << QStringLiteral("select NodeName from model where ID=3") << QStringLiteral("仓库");
    QTest::newRow("read password digests") << QStringLiteral("SELECT * FROM UserList") << tables
                                           << QStringLiteral("select count(*) from UserList") << QStringLiteral("2");
    QTest::newRow("give the department the design right")
        << QStringLiteral("update UserOption set MayDesign=1") << tables
        << QStringLiteral("select count(*) from UserOption where MayDesign<>0") << QStringLiteral("1");
    QTest::newRow("system settings") << QString() << QStringLiteral("您没有管理员权限,不能进行该操作!")
                                     << QStringLiteral("select count(*) from System where MainWndCaption='ClerkEdit'")
                                     << QStringLiteral("0");
    QTest::newRow("a business table") << QStringLiteral("update Goods set Name='ClerkEdit' where ID=1") << QString()
                                      << QStringLiteral("select Name from Goods where ID=1")
                                      << QStringLiteral("ClerkEdit");
    // A single word that is a statement runs as that statement, refused as maintenance, not as
    // the opening of a table of that name.
    QTest::newRow("one word: vacuum") << QStringLiteral("vacuum") << nodesignright::kMaintenance
                                      << QStringLiteral("select count(*) from Goods") << QStringLiteral("1");
    QTest::newRow("one word: analyze;")
        << QStringLiteral("analyze;") << nodesignright::kMaintenance
        << QStringLiteral("select count(*) from sqlite_master where name like 'sqlite_stat%'") << QStringLiteral("0");
    // The rule both settings share (the network suite's server runs on SQLite too).
    for (const nodesignright::Case &rule : nodesignright::Cases())
        if (!rule.postgresOnly)
            QTest::newRow(rule.name) << rule.sql
                                     << (rule.refused ? (rule.refusal.isEmpty() ? tables : rule.refusal) : QString())
                                     << rule.check << rule.value;
}

// One row of AddRefusalRows as the clerk; no password digest ever shows in the SQL window.
inline void CheckRefusalRow(CMainFrame *frame, ScriptedPrompt &prompt,
                            const std::function<QStringList(const QString &)> &databaseRows)
{
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    QFETCH(QString, query);
    QFETCH(QString, value);
    QVERIFY(BeUser(frame, kClerk));
    const QString systemName = ReadSetting(kBaseSet, QStringLiteral("MainWndCaption"));
    prompt.boxes.clear();
    prompt.dialogs.clear();
    QStringList listed;
    prompt.dialogs.enqueue([&](QObject *dialog) {
        if (auto *window = qobject_cast<CSqlWindow *>(dialog)) {
            window->findChild<QPlainTextEdit *>(QStringLiteral("1010"))->setPlainText(sql);
            window->findChild<QPushButton *>(QStringLiteral("1001"))->click();
            // The refusal of a bracketed commit, read as the engine receives it, in the picture.
            if (qstrcmp(QTest::currentDataTag(), "commit bracketed") == 0 && !prompt.texts().isEmpty())
                clientroad::SaveWindowWithBox(window, QStringLiteral("提示"), prompt.texts().last(),
                                              QStringLiteral("sql-window-refused.png"));
            auto *list = window->findChild<QTreeWidget *>(QStringLiteral("1000"));
            for (QTreeWidgetItemIterator it(list); *it; ++it)
                for (int c = 0; c < list->columnCount(); ++c)
                    listed << (*it)->text(c);
            return 0;
        }
        // 系统设置: a new system name, confirmed.
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("1010")))
            name->setText(QStringLiteral("ClerkEdit"));
        if (auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("1")))
            ok->click();
        return static_cast<QDialog *>(dialog)->result();
    });
    QVERIFY(clientroad::PressToolbarButton(frame, sql.isEmpty() ? CMainFrame::ID_SYSTEM_SETTINGS
                                                                : CMainFrame::ID_SQL_WINDOW));
    prompt.dialogs.clear();
    const QString shown = prompt.texts().join(u'|');
    if (refusal.isEmpty())
        QVERIFY2(prompt.boxes.isEmpty(), qPrintable(shown));
    else
        QVERIFY2(shown.contains(refusal), qPrintable(shown));
    QCOMPARE(databaseRows(query), QStringList{value});
    QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("MainWndCaption")), systemName);
    const QString digest = CMd5Digest().HexDigest(QStringLiteral("619"));
    QVERIFY2(!listed.join(u'|').contains(digest), qPrintable(listed.join(u'|')));
}

} // namespace departmentrights
