// Saving records on the client's roads, as a clerk meets them: the grid's edit window and a data
// tab save only what the user changed (a decimal shown with the configured decimals, also in a
// text box, is never written back in that form, and another session's change of another field is
// never lost), the add window says when it would store nothing the user typed, stays open with
// the typing when the save fails and shows the statement that failed, and the record count follows
// adds and deletes; yes/no values typed as words are stored as yes or no (anything else refused),
// and a check box shows what is stored. Stand-alone on SQLite and PostgreSQL, and through
// lumo-server on both.
#include "app/ClientParts.h"
#include "controls/CCheckButton.h"
#include "controls/CEditCh.h"
#include "controls/CStaticCh.h"
#include "controls/CWBButton.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/ConnectUdl.h"
#include "data/TcpTransport.h"
#include "foundation/MessageType.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Settings.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"
#include "grid/CGridCtrl.h"
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "platform/Messages.h"
#include "reminders/CBallonWnd.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "tests/app/ClientRoad.h"
#include "tests/app/ClientSetting.h"
#include "tests/app/EntryRoad.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"

#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

namespace {

constexpr int kOrders = 2;
constexpr int kEditWindow = 3;
constexpr int kCard = 4;
constexpr int kGoods = 5;
constexpr int kGoodsEntry = 6;
constexpr int kRounds = 8;
constexpr int kFlags = 7;
constexpr int kFlagEdit = 8;
constexpr int kFlagCard = 9;
constexpr int kPrices = 10;
constexpr int kPriceEdit = 11;

// A window of one grid Grid0 over the table by its key ID, whose add and edit window is the
// entry window.
std::unique_ptr<CDlgFile1> gridWindow(const QString &caption, const QString &table, const QString &entry,
                                      int entryNode)
{
    auto root = design::Window(caption, 760, 420);
    auto grid = design::Grid(QStringLiteral("Grid0"), 0, QRect(10, 44, 740, 320));
    grid->Str2 = QStringLiteral("select * from %1 order by ID").arg(table);
    grid->Str3 = table;
    grid->Str4 = QStringLiteral("ID");
    grid->Str10 = QStringLiteral("%1-%2").arg(entry).arg(entryNode);
    grid->Str28 = grid->Str10;
    grid->Str24 = QStringLiteral("新增失败");
    grid->Int5 = 100;
    root->Children.push_back(std::move(grid));
    return root;
}

// "订单": the grid over the orders with its record count, and 新增, 修改, 删除.
std::unique_ptr<CDlgFile1> ordersWindow()
{
    auto root = gridWindow(QStringLiteral("订单"), QStringLiteral("Orders"), QStringLiteral("订单编辑"), kEditWindow);
    root->Children.back()->Str12 = QStringLiteral("Count");
    root->Children.push_back(design::Label(QStringLiteral("Count"), QRect(10, 380, 80, 20)));
    root->Children.push_back(entryroad::CommandButton(QStringLiteral("Add"), QStringLiteral("新增"), 10,
                                                      QStringLiteral("Grid0"), MT_ADD));
    root->Children.push_back(entryroad::CommandButton(QStringLiteral("Edit"), QStringLiteral("修改"), 100,
                                                      QStringLiteral("Grid0"), MT_EDIT));
    root->Children.push_back(entryroad::CommandButton(QStringLiteral("Delete"), QStringLiteral("删除"), 190,
                                                      QStringLiteral("Grid0"), MT_DELETE));
    return root;
}

std::unique_ptr<CDlgFile1> edit(const QString &name, int y, int numberKind = 0)
{
    auto r = design::Control(3, name, QRect(80, y, 200, 22));
    r->Int6 = numberKind;
    r->Ext2 = 1; // may stay empty
    return r;
}

// "订单编辑": the grid's add and edit window; NICK is bound to no column.
std::unique_ptr<CDlgFile1> editWindow()
{
    auto root = design::Window(QStringLiteral("订单编辑"), 320, 180, 3);
    const QStringList names = {"ORDERNO", "AMOUNT", "MEMO", "NICK"};
    const QStringList captions = {"订单号:", "金额:", "备注:", "联系人:"};
    for (int i = 0; i < names.size(); ++i) {
        root->Children.push_back(
            design::Label(u'L' + names.at(i), QRect(10, 12 + 30 * i, 66, 20), captions.at(i)));
        root->Children.push_back(edit(names.at(i), 10 + 30 * i, names.at(i) == QLatin1String("AMOUNT")));
    }
    return root;
}

// "价格": the grid over the prices with 修改; "价格编辑" shows PRICE and NAME in text boxes.
std::unique_ptr<CDlgFile1> pricesWindow()
{
    auto root = gridWindow(QStringLiteral("价格"), QStringLiteral("Prices"), QStringLiteral("价格编辑"), kPriceEdit);
    root->Children.push_back(entryroad::CommandButton(QStringLiteral("Edit"), QStringLiteral("修改"), 10,
                                                      QStringLiteral("Grid0"), MT_EDIT));
    return root;
}
std::unique_ptr<CDlgFile1> priceEditWindow()
{
    auto root = design::Window(QStringLiteral("价格编辑"), 320, 100, 3);
    root->Children.push_back(edit(QStringLiteral("PRICE"), 10));
    root->Children.push_back(edit(QStringLiteral("NAME"), 40));
    return root;
}

// The button "保存" that saves the data tab of the window.
std::unique_ptr<CDlgFile1> saveButton(const QString &window)
{
    return design::SaveButton(window, MT_SAVE);
}

// "货品录入": edits named like the goods' columns, a date picker and a check box.
std::unique_ptr<CDlgFile1> goodsEntryWindow()
{
    auto root = design::Window(QStringLiteral("货品录入"), 320, 220, 3);
    const QStringList names = {"ID", "Name", "ST", "Qty"};
    for (int i = 0; i < names.size(); ++i)
        root->Children.push_back(edit(names.at(i), 10 + 30 * i, names.at(i) == QLatin1String("ID")
                                                                     || names.at(i) == QLatin1String("Qty")));
    root->Children.push_back(design::DateTime(QStringLiteral("Made"), 1, 0, QRect(80, 130, 160, 22)));
    root->Children.push_back(design::CheckBox(QStringLiteral("Active"), "1", "0", QRect(80, 160, 80, 20)));
    return root;
}

// "订单卡片": a data tab on the first order, saved by its button.
std::unique_ptr<CDlgFile1> cardWindow()
{
    auto root = design::Window(QStringLiteral("订单卡片"), 400, 200);
    root->Str3 = QStringLiteral("select * from Orders where ID=1");
    root->Str4 = QStringLiteral("Orders");
    root->Str5 = QStringLiteral("ID");
    root->Children.push_back(edit(QStringLiteral("AMOUNT"), 10, 1));
    root->Children.push_back(edit(QStringLiteral("QTY"), 40, 1));
    root->Children.push_back(edit(QStringLiteral("MEMO"), 70));
    root->Children.push_back(saveButton(QStringLiteral("订单卡片")));
    return root;
}

// "标记": a grid over the yes/no values of Flags, edited in "标记编辑".
std::unique_ptr<CDlgFile1> flagsWindow()
{
    auto root = design::Window(QStringLiteral("标记"), 500, 300);
    auto grid = design::Grid(QStringLiteral("Grid0"), 0, QRect(10, 10, 480, 260));
    grid->Str2 = QStringLiteral("select * from Flags order by ID");
    grid->Str3 = QStringLiteral("Flags");
    grid->Str4 = QStringLiteral("ID");
    grid->Str10 = QStringLiteral("标记编辑-%1").arg(kFlagEdit);
    grid->Str28 = grid->Str10;
    grid->Int5 = 100;
    root->Children.push_back(std::move(grid));
    return root;
}

// "标记编辑": a check box on PAID whose designer wrote "是" and "否" for its two states.
std::unique_ptr<CDlgFile1> flagEditWindow()
{
    auto root = design::Window(QStringLiteral("标记编辑"), 320, 100, 3);
    root->Children.push_back(design::CheckBox(QStringLiteral("PAID"), QStringLiteral("是"), QStringLiteral("否"),
                                              QRect(80, 10, 100, 22)));
    return root;
}

// "标记卡片": a data tab on the first flag whose PAID is typed as text, saved by its button.
std::unique_ptr<CDlgFile1> flagCardWindow()
{
    auto root = design::Window(QStringLiteral("标记卡片"), 400, 120);
    root->Str3 = QStringLiteral("select * from Flags where ID=1");
    root->Str4 = QStringLiteral("Flags");
    root->Str5 = QStringLiteral("ID");
    root->Children.push_back(edit(QStringLiteral("PAID"), 10));
    root->Children.push_back(saveButton(QStringLiteral("标记卡片")));
    return root;
}

void tell(QObject *target, int message)
{
    MessageArgs args;
    SendMessage(target, WM_DATACHANGE, WPARAM(message), LPARAM(&args));
}

void retype(CEditCh *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    entryroad::TypeText(edit, text);
}

} // namespace

class TestSaveRoad : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    std::unique_ptr<TempHome> serverHome;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<ScriptedPrompt> prompt;
    std::unique_ptr<CClientApp> app;
    CMainFrame *frame = nullptr;
    QString pgDatabase;
    QString database; // the connection string of the database that holds Orders

    QString value(const QString &sql)
    {
        CDbConnection db;
        CADORecordset rs(&db);
        if (!db.Open(database) || !rs.OpenQuery(sql) || rs.GetRecordCount() < 1)
            return QStringLiteral("<none>");
        return rs.GetFieldTextAt(0, 0, 1);
    }
    // Another session's change, on a connection of its own.
    bool otherSession(const QString &sql)
    {
        CDbConnection db;
        return db.Open(database) && db.Execute(sql);
    }

    void settings()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
        QTest::newRow("network") << QStringLiteral("network");
        QTest::newRow("network postgres") << QStringLiteral("network postgres");
    }

    // The program on the setting's database with the seeded orders and windows, logged in.
    // decimals, when given, is the settings file's "计算精度" (SoftPrecision).
    void start(const QString &setting, const QString &decimals = QString())
    {
        const bool postgres = setting.endsWith(QLatin1String("postgres"));
        const bool network = setting.startsWith(QLatin1String("network"));
        QString serverConnection;
        bool ready = false;
        clientroad::PrepareSettingDatabase(network, postgres, QStringLiteral("lumo_save"), home, serverHome, pgDatabase,
                                           database, serverConnection, &ready);
        if (!ready)
            return;
        if (!decimals.isEmpty())
            WriteSetting(kBaseSet, QStringLiteral("SoftPrecision"), decimals);
        const QString types = postgres
            ? QStringLiteral("ID int generated by default as identity primary key, Amount numeric(12,4)")
            : QStringLiteral("ID integer primary key, Amount real");
        const QString flagKey = postgres ? QStringLiteral("ID int generated by default as identity primary key")
                                         : QStringLiteral("ID integer primary key");
        const QString seeded = clientroad::SeedDatabase(database, {
            .statements = {
                QStringLiteral("create table Orders (%1, OrderNo varchar(20), Qty int, Memo varchar(40))").arg(types),
                QStringLiteral("create unique index OrdersNo on Orders(OrderNo)"),
                QStringLiteral("insert into Orders (OrderNo, Amount, Qty, Memo) values ('A-001', 0.125, 1, 'm'), "
                               "('A-002', 1.2345, 2, 'n')"),
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'销售',0,0)"),
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'订单',2,0)"),
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,2,'订单编辑',3,1)"),
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(4,1,'订单卡片',2,0)"),
                QStringLiteral("create table Goods (ID integer primary key, Name varchar(40), ST text default 'NEW', "
                               "Qty int default 3, Made %1, Active int default 1)")
                    .arg(postgres ? QStringLiteral("timestamp") : QStringLiteral("datetime")),
                QStringLiteral("insert into Goods (ID, Name) values (1, '螺丝')"),
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(5,1,'货品',2,0)"),
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(6,5,'货品录入',3,1)"),
                QStringLiteral("create table Flags (%1, Name varchar(20), Paid boolean)").arg(flagKey),
                QStringLiteral("insert into Flags (Name, Paid) values ('a', true), ('b', NULL), ('c', false)"),
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(7,1,'标记',2,0)"),
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(8,7,'标记编辑',3,1)"),
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(9,1,'标记卡片',2,0)"),
                QStringLiteral("create table Prices (%1, Price %2, Name varchar(20))")
                    .arg(flagKey, postgres ? QStringLiteral("numeric(12,4)") : QStringLiteral("real")),
                QStringLiteral("insert into Prices (Price, Name) values (12.5, 'p')"),
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(10,1,'价格',2,0)"),
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(11,10,'价格编辑',3,1)"),
            },
            .granted = {1, kOrders, kEditWindow, kCard, kGoods, kGoodsEntry, kFlags, kFlagEdit, kFlagCard, kPrices,
                        kPriceEdit},
            .designs = {{kOrders, ordersWindow()}, {kEditWindow, editWindow()}, {kCard, cardWindow()},
                        {kGoods, gridWindow(QStringLiteral("货品"), QStringLiteral("Goods"), QStringLiteral("货品录入"),
                                            kGoodsEntry)},
                        {kGoodsEntry, goodsEntryWindow()},
                        {kFlags, flagsWindow()}, {kFlagEdit, flagEditWindow()}, {kFlagCard, flagCardWindow()},
                        {kPrices, pricesWindow()}, {kPriceEdit, priceEditWindow()}},
        });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        if (network) {
            server = std::make_unique<ServerProcess>();
            QVERIFY2(server->start(serverConnection, serverHome->path()), qPrintable(server->failure()));
            clientroad::UseLocalServer(server->port());
        }
        app = std::make_unique<CClientApp>();
        frame = clientroad::StartAsAdministrator(*app, prompt);
        QVERIFY2(frame, qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(g_nNetSign, network ? 1 : 0);
    }

    // The tab of the node, once its panel is built.
    CSheetFormView *openTab(int node)
    {
        frame->OnCommand(node);
        QCoreApplication::processEvents();
        return qobject_cast<CSheetFormView *>(frame->TabbedClient()->SheetView());
    }

private slots:
    void cleanup()
    {
        if (app)
            app->ExitInstance();
        app.reset();
        frame = nullptr;
        StopReconnecting();
        if (server)
            QCOMPARE(server->stop(), 0);
        server.reset();
        prompt.reset();
        home.reset();
        serverHome.reset();
        if (!pgDatabase.isEmpty())
            DbTestEngine::dropDatabase(pgDatabase);
        pgDatabase.clear();
    }

    // Two sessions change one order at once, round after round: the other session changes its
    // amount and quantity while this one's grid and tab still show the values before; the edit
    // window and the tab save the memo typed here. No round loses the other session's change,
    // and the decimals this session only showed keep every digit.
    void onlyChangesAreSaved_data() { settings(); }
    void onlyChangesAreSaved()
    {
        QFETCH(QString, setting);
        start(setting);
        if (QTest::currentTestFailed() || !frame)
            return;
        CSheetFormView *sheet = openTab(kOrders);
        QVERIFY(sheet);
        auto *grid = clientroad::PanelControl<CGridCtrl>(sheet->Panel(), QStringLiteral("Grid0"));
        QVERIFY(grid);
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 3, 30000);

        // The second order, edited once: its memo changes, its amount keeps its four decimals.
        grid->SetFocusCell(2, 1);
        QString shownAmount;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            shownAmount = clientroad::PanelControl<CEditCh>(window->Panel(), QStringLiteral("AMOUNT"))->text();
            retype(clientroad::PanelControl<CEditCh>(window->Panel(), QStringLiteral("MEMO")),
                   QStringLiteral("n2"));
            tell(window, MT_OK);
            return window->result();
        });
        tell(grid, MT_EDIT);
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetFieldValue(QStringLiteral("MEMO"), 2), QStringLiteral("n2"), 30000);
        // Shown with the configured decimals (none: the settings file has no "计算精度").
        QCOMPARE(shownAmount, QString::number(1.2345, 'f', g_process.SoftPrecision));
        QCOMPARE(value(QStringLiteral("select count(*) from Orders where ID = 2 and Amount = 1.2345 "
                                      "and Memo = 'n2'")),
                 QStringLiteral("1"));

        // Through the grid's edit window, the grid showing the row as it was before.
        int lost = 0;
        for (int round = 1; round <= kRounds; ++round) {
            QVERIFY(otherSession(QStringLiteral("update Orders set Amount = %1.125, Qty = %1 where ID = 1")
                                     .arg(round)));
            const QString memo = QStringLiteral("g%1").arg(round);
            prompt->dialogs.enqueue([&](QObject *dialog) {
                auto *window = qobject_cast<CMyLog *>(dialog);
                if (!window)
                    return 0;
                retype(clientroad::PanelControl<CEditCh>(window->Panel(), QStringLiteral("MEMO")), memo);
                tell(window, MT_OK);
                return window->result();
            });
            grid->SetFocusCell(1, 1);
            tell(grid, MT_EDIT);
            QTRY_COMPARE_WITH_TIMEOUT(grid->GetFieldValue(QStringLiteral("MEMO"), 1), memo, 30000);
            if (value(QStringLiteral("select count(*) from Orders where ID = 1 and Amount = %1.125 and Qty = %1 "
                                     "and Memo = '%2'")
                          .arg(round)
                          .arg(memo))
                != QLatin1String("1"))
                ++lost;
        }
        QCOMPARE(lost, 0);

        // Through a data tab that shows the order as it was when it opened.
        CSheetFormView *card = openTab(kCard);
        QVERIFY(card);
        CEditCh *memoEdit = clientroad::PanelControl<CEditCh>(card->Panel(), QStringLiteral("MEMO"));
        QVERIFY(memoEdit);
        QTRY_COMPARE_WITH_TIMEOUT(memoEdit->text(), QStringLiteral("g%1").arg(kRounds), 30000);
        prompt->boxes.clear();
        for (int round = 1; round <= kRounds; ++round) {
            QVERIFY(otherSession(QStringLiteral("update Orders set Amount = %1.375, Qty = %2 where ID = 1")
                                     .arg(round)
                                     .arg(100 + round)));
            const QString memo = QStringLiteral("t%1").arg(round);
            retype(memoEdit, memo);
            tell(card, MT_SAVE);
            QTRY_COMPARE_WITH_TIMEOUT(prompt->boxes.size(), round, 30000);
            QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功"));
            if (value(QStringLiteral("select count(*) from Orders where ID = 1 and Amount = %1.375 and Qty = %2 "
                                     "and Memo = '%3'")
                          .arg(round)
                          .arg(100 + round)
                          .arg(memo))
                != QLatin1String("1"))
                ++lost;
        }
        QCOMPARE(lost, 0);
    }

    // With "计算精度" at two, the grid's 修改 opens the edit window on a price of 12.5: its text box
    // shows "12.50" (not the reply's six decimals), and a save that changes only the name keeps
    // the stored 12.5.
    void editWindowShowsTheConfiguredDecimals_data() { settings(); }
    void editWindowShowsTheConfiguredDecimals()
    {
        QFETCH(QString, setting);
        start(setting, QStringLiteral("2"));
        if (QTest::currentTestFailed() || !frame)
            return;
        QCOMPARE(g_process.SoftPrecision, 2);
        CSheetFormView *sheet = openTab(kPrices);
        QVERIFY(sheet);
        auto *grid = clientroad::PanelControl<CGridCtrl>(sheet->Panel(), QStringLiteral("Grid0"));
        QVERIFY(grid);
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 2, 30000);
        QRect cell;
        grid->GetCellRect(1, 1, &cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());

        QString shownPrice = QStringLiteral("<no window>");
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            shownPrice = clientroad::PanelControl<CEditCh>(window->Panel(), QStringLiteral("PRICE"))->text();
            retype(clientroad::PanelControl<CEditCh>(window->Panel(), QStringLiteral("NAME")), QStringLiteral("q"));
            tell(window, MT_OK);
            return window->result();
        });
        QTest::mouseClick(clientroad::PanelControl<CWBButton>(sheet->Panel(), QStringLiteral("Edit")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetFieldValue(QStringLiteral("NAME"), 1), QStringLiteral("q"), 30000);
        QCOMPARE(shownPrice, QStringLiteral("12.50"));
        QCOMPARE(value(QStringLiteral("select count(*) from Prices where ID = 1 and Price = 12.5 and Name = 'q'")),
                 QStringLiteral("1"));
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    // Text-message rules of the data tab after it saves only the memo: a rule that names fields
    // the save did not send, with Chinese text right after the names, is filled from the record
    // as saved; a rule that names nothing of the record is not sent, and the saving user is told
    // so once, in the balloon, while the save itself stands; a message that cannot be queued is
    // told in one box that stays (the balloon slides away).
    void messageRulesUseTheWholeRecord_data() { settings(); }
    void messageRulesUseTheWholeRecord()
    {
        QFETCH(QString, setting);
        start(setting);
        if (QTest::currentTestFailed() || !frame)
            return;
        const QString rule = QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) "
                                            "values(%1,'订单卡片',6,'OrderNo','%2')");
        QVERIFY(otherSession(rule.arg(kCard).arg(QStringLiteral("订单?OrderNo备注改为?MEMO,数量?Qty。"))));
        QVERIFY(otherSession(rule.arg(kCard).arg(QStringLiteral("订单?NOSUCH已登记"))));
        CSheetFormView *card = openTab(kCard);
        QVERIFY(card);
        CEditCh *memoEdit = clientroad::PanelControl<CEditCh>(card->Panel(), QStringLiteral("MEMO"));
        QVERIFY(memoEdit);
        QTRY_COMPARE_WITH_TIMEOUT(memoEdit->text(), QStringLiteral("m"), 30000);
        prompt->boxes.clear();
        retype(memoEdit, QStringLiteral("m2"));
        tell(card, MT_SAVE);
        // Stand-alone, the test's program folder holds no lumo-sms: the filled rule's message
        // cannot be queued, and that is told in a box before the save's own (the server has its
        // lumo-sms beside it).
        const bool modemService = setting.startsWith(QLatin1String("network"));
        QTRY_COMPARE_WITH_TIMEOUT(prompt->boxes.size(), modemService ? 1 : 2, 30000);
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功"));
        if (!modemService)
            QVERIFY2(prompt->texts().first().startsWith(QStringLiteral("短信未能发送:找不到短信发送平台程序")),
                     qPrintable(prompt->texts().first()));
        QCOMPARE(value(QStringLiteral("select Memo from Orders where ID = 1")), QStringLiteral("m2"));

        auto *balloon = frame->findChild<CBallonWnd *>();
        QVERIFY(balloon);
        QTRY_COMPARE_WITH_TIMEOUT(balloon->List()->topLevelItemCount(), 1, 30000);
        const QString told = balloon->List()->topLevelItem(0)->text(1);
        QVERIFY2(told.startsWith(QStringLiteral("短信规则参数替换不全,短信未发送:订单?NOSUCH已登记")), qPrintable(told));
        QVERIFY(balloon->isVisible());
        QCOMPARE(prompt->boxes.size(), modemService ? 1 : 2);
        if (setting == QLatin1String("sqlite"))
            QVERIFY(clientroad::SaveScreenshot(balloon, QStringLiteral("message-rule-unfilled.png"), 200));
    }

    // The add window: a value only in a control no column takes, or no value at all, is refused
    // with the reason while the window stays open; a duplicate order number fails with the
    // database's reason and the insert that failed under "数据保存失败:", the window still open
    // with what was typed; corrected, it saves and closes. The record count follows the add and
    // a delete.
    void addWindowKeepsTheTyping_data() { settings(); }
    void addWindowKeepsTheTyping()
    {
        QFETCH(QString, setting);
        start(setting);
        if (QTest::currentTestFailed() || !frame)
            return;
        CSheetFormView *sheet = openTab(kOrders);
        QVERIFY(sheet);
        auto *grid = clientroad::PanelControl<CGridCtrl>(sheet->Panel(), QStringLiteral("Grid0"));
        QVERIFY(grid);
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 3, 30000);
        QCOMPARE(clientroad::LabelText(sheet->Panel(), QStringLiteral("Count")), QStringLiteral("2"));
        prompt->boxes.clear();

        QStringList steps;
        QStringList kept;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            PanelEngine &panel = window->Panel();
            auto *orderNo = clientroad::PanelControl<CEditCh>(panel, QStringLiteral("ORDERNO"));
            auto *amount = clientroad::PanelControl<CEditCh>(panel, QStringLiteral("AMOUNT"));
            auto *memo = clientroad::PanelControl<CEditCh>(panel, QStringLiteral("MEMO"));
            auto *nick = clientroad::PanelControl<CEditCh>(panel, QStringLiteral("NICK"));
            // Each OK, with what the window then answered and the last box.
            const auto confirm = [&]() {
                const qsizetype boxes = prompt->boxes.size();
                tell(window, MT_OK);
                steps << QStringLiteral("%1:%2").arg(window->result()).arg(
                    prompt->boxes.size() > boxes ? prompt->texts().last() : QString());
            };
            retype(nick, QStringLiteral("x"));
            confirm();
            retype(nick, QString());
            confirm();
            retype(orderNo, QStringLiteral("A-001"));
            retype(amount, QStringLiteral("5.5.5"));
            retype(memo, QStringLiteral("重复"));
            confirm();
            retype(amount, QStringLiteral("5.5"));
            confirm();
            kept << orderNo->text() << amount->text() << memo->text();
            if (setting == QLatin1String("sqlite")
                && !clientroad::SaveWindowWithBox(window, QStringLiteral("新增失败"), prompt->texts().last(),
                                                    QStringLiteral("add-window-save-failed.png")))
                steps << QStringLiteral("no picture");
            retype(orderNo, QStringLiteral("A-003"));
            confirm();
            return window->result();
        });
        tell(grid, MT_ADD);
        QCOMPARE(steps.size(), 5);
        QCOMPARE(steps.at(0), QStringLiteral("0:控件NICK没有对应的数据字段,其中的值不能保存,没有保存任何数据"));
        QCOMPARE(steps.at(1), QStringLiteral("0:没有填写任何字段的值,没有增加记录"));
        // A value the column cannot take: the column, the reason and the insert of the table, not
        // the query the new record was read with.
        // The box leads with the column's reason in the user's words; the engine's text follows.
        QVERIFY2(steps.at(2).startsWith(QStringLiteral("0:数据保存失败:\r\n字段AMOUNT:值“5.5.5”不是数字\r\n")),
                 qPrintable(steps.at(2)));
        QVERIFY2(steps.at(2).contains(QStringLiteral("AMOUNT: '5.5.5' is not a number.")), qPrintable(steps.at(2)));
        QVERIFY2(steps.at(2).contains(QRegularExpression(QStringLiteral("SQL=INSERT INTO (\"public\"\\.)?\"orders\" \\(\"amount\"\\)"),
                                                         QRegularExpression::CaseInsensitiveOption)),
                 qPrintable(steps.at(2)));
        QVERIFY2(!steps.at(2).contains(QStringLiteral("1=2")), qPrintable(steps.at(2)));
        QVERIFY2(steps.at(3).startsWith(QStringLiteral("0:数据保存失败:\r\n")), qPrintable(steps.at(3)));
        QVERIFY2(steps.at(3).contains(QStringLiteral("SQL=INSERT INTO")), qPrintable(steps.at(3)));
        QVERIFY2(steps.at(3).contains(QStringLiteral("'A-001'")), qPrintable(steps.at(3)));
        QVERIFY2(!steps.at(3).contains(QStringLiteral("1=2")), qPrintable(steps.at(3)));
        QCOMPARE(kept, (QStringList{"A-001", "5.5", "重复"}));
        QCOMPARE(steps.at(4), QStringLiteral("%1:").arg(int(platform::IDOK)));
        QCOMPARE(prompt->boxes.first().caption, QString());
        QCOMPARE(prompt->boxes.at(2).caption, QStringLiteral("新增失败"));
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 4, 30000);
        QCOMPARE(value(QStringLiteral("select count(*) from Orders")), QStringLiteral("3"));
        QCOMPARE(value(QStringLiteral("select count(*) from Orders where OrderNo = 'A-003' and Amount = 5.5 "
                                      "and Memo = '重复'")),
                 QStringLiteral("1"));
        QCOMPARE(clientroad::LabelText(sheet->Panel(), QStringLiteral("Count")), QStringLiteral("3"));

        // The delete of the new order: the count follows it.
        grid->SetFocusCell(3, 1);
        prompt->answers.enqueue(platform::IDYES);
        tell(grid, MT_DELETE);
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 3, 30000);
        QCOMPARE(value(QStringLiteral("select count(*) from Orders")), QStringLiteral("2"));
        QCOMPARE(clientroad::LabelText(sheet->Panel(), QStringLiteral("Count")), QStringLiteral("2"));
    }

    // Yes/no values as an office works them: the grid shows a stored yes "1", a no "0" and NULL
    // empty; a check box whose designer wrote "是" for checked shows a stored yes checked and its
    // "否" stores no; words typed into a tab's edit are stored as what they mean, anything else
    // is refused with the reason and changes nothing, an emptied edit stores NULL.
    void yesNoTypedAndShown_data() { settings(); }
    void yesNoTypedAndShown()
    {
        QFETCH(QString, setting);
        start(setting);
        if (QTest::currentTestFailed() || !frame)
            return;
        const auto paid = [this](const QString &condition) {
            return value(QStringLiteral("select count(*) from Flags where ID = 1 and %1").arg(condition));
        };
        CSheetFormView *sheet = openTab(kFlags);
        QVERIFY(sheet);
        auto *grid = clientroad::PanelControl<CGridCtrl>(sheet->Panel(), QStringLiteral("Grid0"));
        QVERIFY(grid);
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 4, 30000);
        QCOMPARE((QStringList{grid->GetFieldValue(QStringLiteral("PAID"), 1), grid->GetFieldValue(QStringLiteral("PAID"), 2),
                              grid->GetFieldValue(QStringLiteral("PAID"), 3)}),
                 (QStringList{"1", "", "0"}));

        bool shownChecked = false;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            auto *box = clientroad::PanelControl<CCheckButton>(window->Panel(), QStringLiteral("PAID"));
            shownChecked = box && box->isChecked();
            if (box)
                QTest::mouseClick(box, Qt::LeftButton);
            tell(window, MT_OK);
            return window->result();
        });
        grid->SetFocusCell(1, 1);
        tell(grid, MT_EDIT);
        QVERIFY2(shownChecked, "a stored yes shows checked");
        QTRY_COMPARE_WITH_TIMEOUT(paid(QStringLiteral("Paid = false")), QStringLiteral("1"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetFieldValue(QStringLiteral("PAID"), 1), QStringLiteral("0"), 30000);

        CSheetFormView *card = openTab(kFlagCard);
        QVERIFY(card);
        CEditCh *paidEdit = clientroad::PanelControl<CEditCh>(card->Panel(), QStringLiteral("PAID"));
        QVERIFY(paidEdit);
        QTRY_COMPARE_WITH_TIMEOUT(paidEdit->text(), QStringLiteral("0"), 30000);
        // What is typed, and what the record then holds ("!": refused, the record as it was).
        const QList<QPair<QString, QString>> typed = {
            {QStringLiteral("是"), QStringLiteral("Paid = true")},   {QStringLiteral("否"), QStringLiteral("Paid = false")},
            {QStringLiteral("TRUE"), QStringLiteral("Paid = true")}, {QStringLiteral("off"), QStringLiteral("Paid = false")},
            {QStringLiteral("yes"), QStringLiteral("Paid = true")},  {QStringLiteral("x"), QStringLiteral("!")},
            {QString(), QStringLiteral("Paid is NULL")},
        };
        QString held = QStringLiteral("Paid = false");
        for (const auto &[text, holds] : typed) {
            prompt->boxes.clear();
            retype(paidEdit, text);
            tell(card, MT_SAVE);
            QTRY_VERIFY_WITH_TIMEOUT(!prompt->boxes.isEmpty(), 30000);
            if (holds == u"!") {
                QVERIFY2(prompt->texts().join(u'|').contains(QStringLiteral("is not a yes/no value")),
                         qPrintable(prompt->texts().join(u'|')));
                QCOMPARE(paid(held), QStringLiteral("1"));
            } else {
                QVERIFY2(prompt->texts().last() == QStringLiteral("保存成功"), qPrintable(text + u':' + prompt->texts().join(u'|')));
                QCOMPARE(paid(holds), QStringLiteral("1"));
                held = holds;
            }
        }
    }

    // The add window stores what the user typed and nothing else: nothing typed (a date picker
    // and a check box left as the window showed them) is refused as nothing; a typed key is
    // stored as typed (a taken one refused with the database's reason, the window still open); a
    // box left empty or untouched leaves its column to the column's default. Without a key, a
    // key the database does not number is named as missing.
    void addWindowStoresWhatWasTyped_data() { settings(); }
    void addWindowStoresWhatWasTyped()
    {
        QFETCH(QString, setting);
        start(setting);
        if (QTest::currentTestFailed() || !frame)
            return;
        const bool postgres = setting.endsWith(QLatin1String("postgres"));
        CSheetFormView *sheet = openTab(kGoods);
        QVERIFY(sheet);
        auto *grid = clientroad::PanelControl<CGridCtrl>(sheet->Panel(), QStringLiteral("Grid0"));
        QVERIFY(grid);
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 2, 30000);
        prompt->boxes.clear();

        QStringList steps;
        // Each OK, with what the window then answered and the last box.
        const auto confirm = [&](CMyLog *window) {
            const qsizetype boxes = prompt->boxes.size();
            tell(window, MT_OK);
            steps << QStringLiteral("%1:%2").arg(window->result()).arg(
                prompt->boxes.size() > boxes ? prompt->texts().last() : QString());
        };
        const auto field = [](CMyLog *window, const char *name) {
            return clientroad::PanelControl<CEditCh>(window->Panel(), QString::fromLatin1(name));
        };
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            confirm(window);
            retype(field(window, "ID"), QStringLiteral("1"));
            retype(field(window, "Name"), QStringLiteral("垫圈"));
            confirm(window);
            retype(field(window, "ID"), QStringLiteral("555"));
            confirm(window);
            return window->result();
        });
        tell(grid, MT_ADD);
        QCOMPARE(steps.size(), 3);
        QCOMPARE(steps.at(0), QStringLiteral("0:没有填写任何字段的值,没有增加记录"));
        QVERIFY2(steps.at(1).startsWith(QStringLiteral("0:数据保存失败:\r\n")), qPrintable(steps.at(1)));
        QCOMPARE(steps.at(2), QStringLiteral("%1:").arg(int(platform::IDOK)));
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 3, 30000);
        QCOMPARE(value(QStringLiteral("select count(*) from Goods where ID = 555 and Name = '垫圈' and ST = 'NEW' "
                                      "and Qty = 3 and Made is null and Active = 1")),
                 QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("select count(*) from Goods")), QStringLiteral("2"));

        // Without a key: SQLite numbers its row-number key; PostgreSQL has no number for it.
        steps.clear();
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            retype(field(window, "Name"), QStringLiteral("无号"));
            confirm(window);
            if (window->result() != platform::IDOK)
                tell(window, MT_CANCEL);
            return window->result();
        });
        tell(grid, MT_ADD);
        QCOMPARE(steps.size(), 1);
        if (postgres) {
            QVERIFY2(steps.at(0).startsWith(QStringLiteral("0:数据保存失败:\r\n主键字段")), qPrintable(steps.at(0)));
            QVERIFY2(steps.at(0).endsWith(QStringLiteral("没有值")), qPrintable(steps.at(0)));
            QCOMPARE(value(QStringLiteral("select count(*) from Goods")), QStringLiteral("2"));
        } else {
            QCOMPARE(steps.at(0), QStringLiteral("%1:").arg(int(platform::IDOK)));
            QCOMPARE(value(QStringLiteral("select count(*) from Goods where ID > 555 and Name = '无号' and ST = 'NEW' "
                                          "and Active = 1")),
                     QStringLiteral("1"));
        }
    }
};

QTEST_MAIN(TestSaveRoad)
#include "tst_saveroad.moc"
