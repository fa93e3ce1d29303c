// The client's road in the network setting, for a user without the design right, against a real
// lumo-server on a SQLite system database: a new client folder gets its local copy xtgl.dvi of the
// server's modules and panels, the real login window logs the clerk in, the module
// tree shows the clerk's module, its data window opens from the tree with the label that reads the
// business table filled and the label that reads password digests left at its caption, its grid
// plays the waiting animation while a page is on its way, and free
// SQL that would give the clerk the design right is refused with the rights message and changes
// nothing, as is the hidden module conversion's change of the module table. Grids of other page
// sizes over one table, and a grid over a table with a column named rowid, show the engine's own
// deep pages.
#include "admin/CSqlWindow.h"
#include "admin/digest/CMd5Digest.h"
#include "app/ClientParts.h"
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "data/ConnectUdl.h"
#include "data/RequestPath.h"
#include "data/TcpTransport.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "panel/CMyLog.h"
#include "grid/CGridCtrl.h"
#include "grid/GridWaitingPicture.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"
#include "platform/Messages.h"
#include "controls/CColorListCtrl.h"
#include "reminders/CBallonWnd.h"
#include "reminders/CTransactionTip.h"
#include "platform/ProfileFile.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "foundation/Session.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"
#include "foundation/ProcessFacts.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTreeWidget>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A self-paged grid of that page size over the statement, sorted by NAME, with its count.
std::unique_ptr<CDlgFile1> pagedGrid(const QString &name, const QString &table, int pageSize, int y)
{
    auto grid = design::Grid(name, 0, QRect(10, y, 560, 150));
    grid->Str2 = QStringLiteral("select * from %1 WhereFilter() OrderFilter(NAME) LIMIT PageSize() "
                                "OFFSET (PageIndex()-1)*PageSize()").arg(table);
    grid->Str3 = table;
    grid->Str35 = QStringLiteral("select count(*) as Count from %1 WhereFilter()").arg(table);
    grid->Int5 = pageSize;
    return grid;
}

// "名册": a box for a page number and three grids, two over Names by 20 and by 50 rows.
std::unique_ptr<CDlgFile1> rollWindow()
{
    auto window = design::Window(QStringLiteral("名册"), 600, 560);
    window->Children.push_back(design::Control(3, QStringLiteral("pg"), QRect(10, 10, 80, 22)));
    window->Children.push_back(pagedGrid(QStringLiteral("G20"), QStringLiteral("Names"), 20, 40));
    window->Children.push_back(pagedGrid(QStringLiteral("G50"), QStringLiteral("Names"), 50, 200));
    window->Children.push_back(pagedGrid(QStringLiteral("GT"), QStringLiteral("Tagged"), 20, 360));
    return window;
}

const QString kServerDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=srv.dvi");
const QString kClerkPassword = QStringLiteral("clerk-pw");

} // namespace

class TestClientRoadNetwork : public QObject {
    Q_OBJECT
    TempHome serverHome;
    TempHome clientHome;
    ServerProcess server;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    // The first column of a query on the server's database, read beside the server.
    QStringList serverColumn(const QString &sql)
    {
        CDbConnection db;
        CADORecordset rs(&db);
        if (!db.Open(clientroad::JetConnection(serverHome.file(QStringLiteral("srv.dvi"))))
            || !rs.OpenQuery(sql))
            return {};
        QStringList values;
        for (; !rs.IsEOF(); rs.MoveNext())
            values.append(rs.GetFieldTextAt(0, 0, 0));
        return values;
    }
    QString serverValue(const QString &sql) { return serverColumn(sql).value(0); }

private slots:
    void initTestCase()
    {
        QString output;
        QCOMPARE(ServerProcess::run({QStringLiteral("--init"), QStringLiteral("--connect"), kServerDb,
                                     QStringLiteral("--home"), serverHome.path()},
                                    &output),
                 0);
        auto window = design::Window(QStringLiteral("库存"), 400, 300);
        window->Children.push_back(design::Label(QStringLiteral("L1"), QRect(20, 40, 120, 24),
                                                 QStringLiteral("名称"),
                                                 QStringLiteral("select Name from Goods where ID=1")));
        window->Children.push_back(design::Label(
            QStringLiteral("L2"), QRect(20, 80, 120, 24), QStringLiteral("密码"),
            QStringLiteral("select TheOption from UserList where UserName='管理员'")));
        auto goods = design::Grid(QStringLiteral("G1"), 0, QRect(160, 40, 220, 200));
        goods->Str2 = QStringLiteral("select * from Goods");
        goods->Str3 = QStringLiteral("Goods");
        goods->Int5 = 20;
        window->Children.push_back(std::move(goods));
        const QString digest = CMd5Digest().HexDigest(kClerkPassword);
        const QString seeded =
            clientroad::SeedDatabase(clientroad::JetConnection(serverHome.file(QStringLiteral("srv.dvi"))), {
                .statements = {
                    QStringLiteral("create table Goods(ID int primary key, Name varchar(50))"),
                    QStringLiteral("insert into Goods(ID,Name) values(1,'螺丝')"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'仓库',0,0)"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'库存查询',2,1)"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,1,'名册',2,1)"),
                    // 20,000 names in groups of ties, and a table whose own column is named rowid.
                    QStringLiteral("create table Names(ID integer primary key, NAME varchar(20))"),
                    QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where "
                                   "i < 20000) insert into Names select i, 'n' || (i * 7 % 3000) from n"),
                    QStringLiteral("create index Names_NAME on Names(NAME)"),
                    QStringLiteral("create table Tagged(rowid int, TAG varchar(16), NAME varchar(20))"),
                    QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where "
                                   "i < 6000) insert into Tagged select i % 4, 't' || (i % 5), "
                                   "'n' || (10000 + (i * 7919) % 6000) from n"),
                    QStringLiteral("create index Tagged_NAME on Tagged(NAME)"),
                    QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) "
                                   "values('柜台','001','00',0)"),
                    QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('clerk','001','%1')")
                        .arg(digest),
                    QStringLiteral("insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,"
                                   "NodeShow,ReadOnly,NoAdd,Nodelete) select '柜台','001',ID,ParentID,"
                                   "NodeName,NodeType,1,0,0,0 from model"),
                    QStringLiteral("insert into Auto(TransactionName,TransactionType,TransactionTip,SQLText,"
                                   "RunCircle) values('库存提醒',0,'有Count()条','select * from Goods',1)"),
                },
                .designs = {{2, std::move(window)}, {3, rollWindow()}},
            });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        QVERIFY2(server.start(kServerDb, serverHome.path()), qPrintable(server.failure()));

        g_process.ProgramDir = clientHome.path();
        const QString ini = clientHome.file(QStringLiteral("system.ini"));
        WritePrivateProfileString(QStringLiteral("BaseSet"), QStringLiteral("NetSign"), QStringLiteral("1"), ini);
        WritePrivateProfileString(QStringLiteral("BaseSet"), QStringLiteral("Server"), QStringLiteral("127.0.0.1"), ini);
        WritePrivateProfileString(QStringLiteral("BaseSet"), QStringLiteral("Port"),
                                  QString::number(server.port()), ini);

        InstallClientParts();
        prompt = std::make_unique<ScriptedPrompt>();
        clientroad::QueueLogin(*prompt, QStringLiteral("clerk"), kClerkPassword);
        const bool started = app.InitInstance();
        QVERIFY2(started, qPrintable(prompt->texts().join(u'|')));
        frame = app.MainFrame();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
    }

    void clerkLoggedInWithoutTheDesignRight()
    {
        QCOMPARE(g_nNetSign, 1);
        QCOMPARE(g_strUserName, QStringLiteral("clerk"));
        QCOMPARE(g_nMayDesign, 0);
        QVERIFY(g_nSessionToken > 0);
    }

    // The new client folder got the local copy of the server's modules and panels in xtgl.dvi,
    // which connect.udl names and the program has open, and no stand-alone database.
    void copyKeptInTheCacheFile()
    {
        QVERIFY(QFileInfo::exists(clientHome.file(CDataGateway::kCacheFile)));
        QVERIFY(!QFileInfo::exists(clientHome.file(CClientApp::kDefaultDatabaseFile)));
        QVERIFY2(ReadConnectUdl().endsWith(CDataGateway::kCacheFile), qPrintable(ReadConnectUdl()));
        const QString open = frame->DataGateway().UseConnection()->GetConnectionString();
        QVERIFY2(open.contains(CDataGateway::kCacheFile), qPrintable(open));
    }

    // The department's reminders are listed in the network setting, but none runs: no reminder in
    // the balloon, and the suspend and resume buttons are disabled.
    void remindersListedButNotRun()
    {
        auto *manager = frame->findChild<CTransactionTip *>();
        auto *balloon = frame->findChild<CBallonWnd *>();
        QVERIFY(manager && balloon);
        frame->OnCommand(CMainFrame::ID_AUTO_TRANSACTIONS);
        QVERIFY(manager->isVisible());
        QCOMPARE(manager->List()->rowCount(), 1);
        QCOMPARE(manager->List()->item(0, 1)->text(), QStringLiteral("库存提醒"));
        QCOMPARE(balloon->List()->topLevelItemCount(), 0);
        for (int id = 1002; id <= 1005; ++id)
            QVERIFY(!manager->findChild<QWidget *>(QString::number(id))->isEnabled());
        manager->hide();
    }

    // The data window opens from the tree over the server: the business table is read, the
    // digests are not.
    void dataWindowReadsOnlyWhatTheClerkMay()
    {
        CLumoView *view = clientroad::NavigationView(frame);
        QVERIFY(view);
        QTRY_COMPARE_WITH_TIMEOUT(view->NodeButtons.size(), 4, 30000);
        QTest::mouseClick(view->FindNodeButton(1), Qt::LeftButton);
        QString goods = QStringLiteral("unset");
        QString digest = QStringLiteral("unset");
        prompt->dialogs.enqueue([&](QObject *dialog) {
            if (auto *window = qobject_cast<CMyLog *>(dialog)) {
                // The first label's reply is awaited; the checks below tell whether it came.
                (void)QTest::qWaitFor(
                    [&] {
                        const QString text = clientroad::LabelText(window->Panel(), QStringLiteral("L1"));
                        return !text.isEmpty() && text != QStringLiteral("名称");
                    },
                    10000);
                QTest::qWait(200); // the second label's reply comes on its own thread
                goods = clientroad::LabelText(window->Panel(), QStringLiteral("L1"));
                digest = clientroad::LabelText(window->Panel(), QStringLiteral("L2"));
                const QString target = qEnvironmentVariable("LUMO_SCREENSHOT");
                if (!target.isEmpty())
                    window->grab().save(target);
            }
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(2), Qt::LeftButton);
        QCOMPARE(goods, QStringLiteral("螺丝"));
        QCOMPARE(digest, QStringLiteral("密码")); // its caption: the refused query gave no text
    }

    // A page request to the server leaves the window's grid playing the waiting animation over
    // its cells (the reply comes on its own thread); it is gone when the rows arrive.
    void gridWaitsWithAnimation()
    {
        CLumoView *view = clientroad::NavigationView(frame);
        QVERIFY(view);
        bool shown = false, goneAfterReply = false;
        int rowsAfter = 0;
        QString failure = QStringLiteral("the window did not open");
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return int(QDialog::Rejected);
            auto *grid = window->findChild<CGridCtrl *>();
            if (!grid || !QTest::qWaitFor([&] { return grid->GetRowCount() > 1; }, 10000))
                return failure = QStringLiteral("no rows at first"), int(QDialog::Rejected);
            failure.clear();
            MessageArgs refresh;
            SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&refresh));
            shown = grid->WaitingPicture() && grid->WaitingPicture()->isVisibleTo(grid)
                && grid->WaitingPicture()->Player().IsAnimated();
            goneAfterReply = QTest::qWaitFor([&] { return !grid->WaitingPicture()->isVisibleTo(grid); }, 20000);
            rowsAfter = grid->GetRowCount();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(2), Qt::LeftButton);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(shown);
        QVERIFY(goneAfterReply);
        QCOMPARE(rowsAfter, 2);
    }

    // A grid of 20-row pages over Names and one of 50-row pages over the same statement: the
    // 50-row page asked after the 20-row page inside it comes whole, and a grid over a table with
    // a column named rowid holds its page's own rows, each the engine's page.
    void deepPagesAreTheEngines()
    {
        CLumoView *view = clientroad::NavigationView(frame);
        QVERIFY(view);
        QString failure = QStringLiteral("the window did not open");
        QStringList byTwenty, byFifty, tagged;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return int(QDialog::Rejected);
            QHash<QString, QWidget *> controls;
            for (const CtrlEntry &entry : window->Panel().AllControls)
                controls.insert(entry.name, entry.control.data());
            auto *page = qobject_cast<QLineEdit *>(controls.value(QStringLiteral("pg")));
            auto *twenty = qobject_cast<CGridCtrl *>(controls.value(QStringLiteral("G20")));
            auto *fifty = qobject_cast<CGridCtrl *>(controls.value(QStringLiteral("G50")));
            auto *rowid = qobject_cast<CGridCtrl *>(controls.value(QStringLiteral("GT")));
            const auto shown = [](CGridCtrl *grid, int rows) {
                return QTest::qWaitFor([&] { return grid->GetRowCount() == rows + 1; }, 20000);
            };
            if (!page || !twenty || !fifty || !rowid || !shown(twenty, 20) || !shown(fifty, 50)
                || !shown(rowid, 20))
                return failure = QStringLiteral("no first pages"), int(QDialog::Rejected);
            // The page number typed into the box, and the grid sent there.
            const auto goTo = [&](CGridCtrl *grid, int number, const QString &field, QStringList *rows) {
                page->setText(QString::number(number));
                MessageArgs go;
                go.Value = QStringLiteral("pg");
                if (!SendMessage(grid, WM_DATACHANGE, MT_GOTO_PAGE, LPARAM(&go)))
                    return false;
                // The rows of the page before go at once; the reply brings the new ones.
                if (!QTest::qWaitFor([&] { return grid->GetRowCount() > 1; }, 20000))
                    return false;
                for (int row = 1; row < grid->GetRowCount(); ++row)
                    rows->append(grid->GetFieldText(field, row));
                return true;
            };
            const QString id = QStringLiteral("ID");
            if (!goTo(twenty, 102, id, &byTwenty) || !goTo(fifty, 41, id, &byFifty)
                || !goTo(rowid, 60, QStringLiteral("NAME"), &tagged))
                return failure = QStringLiteral("a page did not come"), int(QDialog::Rejected);
            failure.clear();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(3), Qt::LeftButton);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QString names = QStringLiteral("select ID from Names order by NAME, ID limit %1 offset %2");
        QCOMPARE(byTwenty, serverColumn(names.arg(20).arg(2020)));
        QCOMPARE(byFifty, serverColumn(names.arg(50).arg(2000)));
        QCOMPARE(tagged, serverColumn(QStringLiteral("select NAME from Tagged order by NAME limit 20 offset 1180")));
    }

    // Free SQL through the program's request road: refused, shown, and nothing changed.
    void freeSqlCannotGiveTheDesignRight()
    {
        prompt->boxes.clear();
        CSendData request;
        request.Command = REQ_EXECUTE_SQL;
        request.Sql = QStringLiteral("update UserOption set MayDesign=1 where GroupLevel='001'");
        CGetData reply;
        QCOMPARE(SendRequest(reply, request), 1);
        QCOMPARE(reply.Status, 0);
        QVERIFY(reply.Message.startsWith(QStringLiteral("您没有管理员权限")));
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("请求数据失败:\r\n") + reply.Message});
        QCOMPARE(serverValue(QStringLiteral("select MayDesign from UserOption where GroupLevel='001'")),
                 QStringLiteral("0"));
    }

    // The administration commands over the server: the backup belongs to the server's machine;
    // the SQL window opens for the clerk, whose statements obey the server's rules.
    void administrationCommandsOverTheServer()
    {
        prompt->boxes.clear();
        frame->OnCommand(CMainFrame::ID_BACKUP_RESTORE);
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("网络版数据库备份恢复只能在服务器上进行!")});

        prompt->boxes.clear();
        QString opened;
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *window = qobject_cast<CSqlWindow *>(object);
            if (!window)
                return 0;
            opened = QStringLiteral("CSqlWindow");
            window->findChild<QPlainTextEdit *>(QStringLiteral("1010"))
                ->setPlainText(QStringLiteral("update UserOption set MayDesign=1 where GroupLevel='001'"));
            window->findChild<QPushButton *>(QStringLiteral("1001"))->click();
            return 0;
        });
        frame->OnCommand(CMainFrame::ID_SQL_WINDOW);
        QCOMPARE(opened, QStringLiteral("CSqlWindow"));
        QVERIFY(!prompt->boxes.isEmpty());
        QVERIFY2(prompt->texts().last().contains(QStringLiteral("您没有管理员权限")),
                 qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(serverValue(QStringLiteral("select MayDesign from UserOption where GroupLevel='001'")),
                 QStringLiteral("0"));
    }

    // The hidden module conversion for the clerk: the confirmation lists the windows, and the
    // server refuses to add the page columns to its module table.
    void moduleConversionRefusedForTheClerk()
    {
        prompt->boxes.clear();
        QStringList listed;
        clientroad::QueueConversionConfirmation(*prompt, &listed);
        QVERIFY(clientroad::PressModuleConversion(frame));
        QTRY_VERIFY_WITH_TIMEOUT(!prompt->boxes.isEmpty() && prompt->texts().last() == QStringLiteral("访问数据库失败"), 30000);
        QCOMPARE(listed, (QStringList{QStringLiteral("名册"), QStringLiteral("库存查询")}));
        QVERIFY(!prompt->texts().contains(QStringLiteral("转换完成")));
        QCOMPARE(serverValue(QStringLiteral("select count(*) from pragma_table_info('model') where "
                                            "lower(name)='showobjectstr'")),
                 QStringLiteral("0"));
    }

    void cleanupTestCase()
    {
        prompt->answers.enqueue(platform::IDYES);
        frame->close();
        app.ExitInstance();
        StopReconnecting();
        QCOMPARE(server.stop(), 0);
    }
};

QTEST_MAIN(TestClientRoadNetwork)
#include "tst_clientroad_network.moc"
