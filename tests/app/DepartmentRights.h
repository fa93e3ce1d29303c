#pragma once
// What a department sees and may do on the running client, shared by the stand-alone and the
// network suite: a system whose department 柜台 (no design right, user clerk) was granted some
// modules; the module tree each user sees and what opens from it, a node the administrator makes,
// and what the SQL command window and 系统设置 refuse a user without the design right.
#include "admin/CSqlWindow.h"
#include "admin/LoginReply.h"
#include "admin/digest/CMd5Digest.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/MessageType.h"
#include "foundation/Settings.h"
#include "grid/CGridCtrl.h"
#include "navigation/CNavigateSet.h"
#include "navigation/CTransFrm.h"
#include "navigation/CTransView.h"
#include "panel/CMyLog.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/NoDesignRightCases.h"

#include <QPlainTextEdit>
#include <QTreeWidget>

namespace departmentrights {

inline const QString kClerk = QStringLiteral("clerk");
inline const QString kClerkPassword = QStringLiteral("clerk-pw");
inline const QString kAdministrator = QStringLiteral("管理员");
// The window whose grid Grid1 has a trigger that writes the log.
inline constexpr int kStockNode = 8;
// The id the next node made in the tree gets: one above the seeded ones.
inline constexpr int kMadeNode = 9;

// What the statement buttons of a window do to the first good's name, and their names.
inline const QString kAppendStatement = QStringLiteral("update Goods set Name=Name || '+' where ID=?Grid0:ID");
inline const QString kSyncButton = QStringLiteral("SetSync");
inline const QString kAsyncButton = QStringLiteral("SetAsync");

// A grid over the goods and two buttons that change the focus row's name, one synchronous and
// one asynchronous.
inline void AddStatementButtons(CDlgFile1 &window)
{
    auto grid = design::Grid(QStringLiteral("Grid0"), 0, QRect(10, 40, 280, 100));
    grid->Str2 = QStringLiteral("select * from Goods order by ID");
    grid->Str3 = QStringLiteral("Goods");
    grid->Str4 = QStringLiteral("ID");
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
    return {
        .statements = {
            QStringLiteral("create table Goods(ID int primary key, Name varchar(50))"),
            QStringLiteral("insert into Goods(ID,Name) values(1,'螺丝')"),
            QStringLiteral("create table Stock(ID int primary key, Name varchar(50))"),
            QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values"
                           "(1,0,'商品管理',2,1),(2,0,'机密资料',2,1),(3,0,'仓库',0,0),(4,3,'入库单',2,1),"
                           "(5,0,'盘点',5,1),(6,0,'销售',0,0),(7,6,'销售单',2,1),(8,6,'库存',2,1)"),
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
        },
        .granted = {1},
        .designs = {{1, goods}, {2, secret}, {4, window("入库单")},
                    {5, window("盘点", 5)}, {7, sales}, {kStockNode, stock}},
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
    QVERIFY(BeUser(frame, user));
    CLumoView *view = clientroad::NavigationView(frame);
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(view->FindNodeButton(node), 30000);
    CStaticBtn *nodeButton = ShowNode(view, node);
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
    // A single word that is a statement runs as that statement, refused like the others, not as
    // the opening of a table of that name.
    QTest::newRow("one word: vacuum") << QStringLiteral("vacuum") << tables
                                      << QStringLiteral("select count(*) from Goods") << QStringLiteral("1");
    QTest::newRow("one word: analyze;")
        << QStringLiteral("analyze;") << tables
        << QStringLiteral("select count(*) from sqlite_master where name like 'sqlite_stat%'") << QStringLiteral("0");
    // The rule both settings share (the network suite's server runs on SQLite too).
    for (const nodesignright::Case &rule : nodesignright::Cases())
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
