// The client's road in the network setting, for a user without the design right, against a real
// lumo-server on a SQLite system database: the real login window logs the clerk in, the module
// tree shows the clerk's module, its data window opens from the tree with the label that reads the
// business table filled and the label that reads password digests left at its caption, its grid
// plays the waiting animation while a page is on its way, and free
// SQL that would give the clerk the design right is refused with the rights message and changes
// nothing, as is the hidden module conversion's change of the module table.
#include "admin/CSqlWindow.h"
#include "admin/digest/CMd5Digest.h"
#include "app/ClientParts.h"
#include "data/CDbConnection.h"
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
#include <QLineEdit>
#include <QTreeWidget>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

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

    QString serverValue(const QString &sql)
    {
        CDbConnection db;
        CADORecordset rs(&db);
        if (!db.Open(clientroad::JetConnection(serverHome.file(QStringLiteral("srv.dvi"))))
            || !rs.OpenQuery(sql) || rs.GetRecordCount() < 1)
            return {};
        return rs.GetFieldTextAt(0, 0, 0);
    }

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
                .designs = {{2, std::move(window)}},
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
        QTRY_COMPARE_WITH_TIMEOUT(view->NodeButtons.size(), 3, 30000);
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

    // The hidden module conversion for the clerk: the confirmation lists the window, and the
    // server refuses to add the page columns to its module table.
    void moduleConversionRefusedForTheClerk()
    {
        prompt->boxes.clear();
        QStringList listed;
        clientroad::QueueConversionConfirmation(*prompt, &listed);
        QVERIFY(clientroad::PressModuleConversion(frame));
        QTRY_VERIFY_WITH_TIMEOUT(!prompt->boxes.isEmpty() && prompt->texts().last() == QStringLiteral("访问数据库失败"), 30000);
        QCOMPARE(listed, QStringList{QStringLiteral("库存查询")});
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
