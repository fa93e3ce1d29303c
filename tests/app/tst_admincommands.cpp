// The main frame's administration commands in the running client on a seeded "Access" system
// database: the administrator backs the database up from the toolbar, changes a row and restores
// the backup, runs a select in the SQL command window, compacts the database and collects debug
// texts, and converts the stored window designs through the hidden command; the administrator-only
// commands refuse a user without the design right and the backup and compaction keep out of the
// network setting.
#include "admin/CBackupDlg.h"
#include "admin/CSqlWindow.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/WorkerThreads.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CMainProgressStatus.h"
#include "shell/DatabaseBackup.h"
#include "foundation/Session.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace {

const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// Saves a picture of the dialog for the documentation when LUMO_SCREENSHOT_DIR names a folder.
void picture(QWidget *dialog, const QString &name)
{
    const QString folder = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    dialog->show();
    if (QTest::qWaitForWindowExposed(dialog))
        dialog->grab().save(folder + QLatin1Char('/') + name);
    dialog->hide();
}

} // namespace

class TestAdminCommands : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    void pressToolbarButton(int command)
    {
        if (!clientroad::PressToolbarButton(frame, command))
            QFAIL("no such toolbar button");
    }

    QString goodsName()
    {
        CADORecordset rs(&frame->DataGateway().DataService().Connection());
        if (!rs.OpenQuery(QStringLiteral("select Name from Goods where ID=1")) || rs.GetRecordCount() != 1)
            return QStringLiteral("<none>");
        return rs.GetFieldTextAt(0, 0, 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("BackUp")));
        {
            CDbConnection db;
            QVERIFY(db.Open(kConnection));
            QVERIFY(db.Execute(QStringLiteral("create table Goods(ID int primary key, Name varchar(50))")));
            QVERIFY(db.Execute(QStringLiteral("insert into Goods(ID,Name) values(1,'螺丝')")));
            QVERIFY(db.Execute(QStringLiteral("insert into Goods(ID,Name) values(2,'螺母')")));
        }
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
        QCOMPARE(g_nMayDesign, 1);
    }

    // Backup from the toolbar, a changed row, the backup restored from the list: the row is back
    // and the program works on.
    void backupAndRestoreFromTheToolbar()
    {
        prompt->boxes.clear();
        QString dialogClass;
        QStringList listed;
        QString changedBeforeRestore;
        prompt->dialogs.enqueue([&](QObject *object) {
            dialogClass = QString::fromLatin1(object->metaObject()->className());
            auto *dialog = qobject_cast<CBackupDlg *>(object);
            if (!dialog)
                return 0;
            dialog->findChild<QPushButton *>(QStringLiteral("7"))->click();
            auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("1000"));
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                listed << list->topLevelItem(i)->text(0);
            picture(dialog, QStringLiteral("backup.png"));
            frame->DataGateway().UseConnection()->Execute(QStringLiteral("update Goods set Name='改过' where ID=1"));
            changedBeforeRestore = goodsName();
            if (list->topLevelItemCount() > 0)
                list->topLevelItem(0)->setSelected(true);
            prompt->answers.enqueue(platform::IDYES); // the restore asks first
            dialog->findChild<QPushButton *>(QStringLiteral("6"))->click();
            return 0;
        });
        pressToolbarButton(CMainFrame::ID_BACKUP_RESTORE);
        QCOMPARE(dialogClass, QStringLiteral("CBackupDlg"));
        QCOMPARE(listed, QStringList{BackupFileName(QDate::currentDate(), QStringLiteral("dbf"))});
        QCOMPARE(changedBeforeRestore, QStringLiteral("改过"));
        QCOMPARE(prompt->texts().size(), 3);
        QCOMPARE(prompt->texts().at(0), QStringLiteral("备份成功完成!"));
        QVERIFY(prompt->texts().at(1).contains(listed.value(0)));
        QCOMPARE(prompt->texts().at(2), QStringLiteral("成功恢复数据库!"));
        QVERIFY(frame->DataGateway().UseConnection()->IsOpen());
        QCOMPARE(goodsName(), QStringLiteral("螺丝"));
    }

    // While 备份恢复 or 用户面板列表 is open, the program's other threads go on working on its
    // database: a worker's request is answered before the dialog closes.
    void workerRequestAnsweredWhileADialogIsOpen_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("dialogClass");
        QTest::newRow("backup dialog") << int(CMainFrame::ID_BACKUP_RESTORE) << QStringLiteral("CBackupDlg");
        QTest::newRow("panel list") << int(CMainFrame::ID_PANEL_DESIGN) << QStringLiteral("CNavigateSet");
    }
    void workerRequestAnsweredWhileADialogIsOpen()
    {
        QFETCH(int, command);
        QFETCH(QString, dialogClass);
        prompt->boxes.clear();
        prompt->dialogs.clear();
        QString shown;
        QString answer;
        bool answeredWhileOpen = false;
        // Outlives the dialog: a worker that is still waiting ends once the dialog has closed.
        platform::WorkerThreads workers;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            shown = QString::fromLatin1(dialog->metaObject()->className());
            workers.Start([&answer] {
                CSendData request;
                request.Command = REQ_QUERY;
                request.Sql = QStringLiteral("select Name from Goods where ID=2");
                CGetData reply;
                if (RouteRequest(request, RequestGateway(), reply) == 1 && reply.Status == 1)
                    answer = reply.DataXml;
            });
            answeredWhileOpen = workers.Wait(30000);
            return 0;
        });
        pressToolbarButton(command);
        QVERIFY(workers.Wait(30000));
        QCOMPARE(shown, dialogClass);
        QVERIFY2(answeredWhileOpen, "the worker's request waited for the dialog to close");
        QVERIFY2(answer.contains(QStringLiteral("螺母")), qPrintable(answer));
    }

    void sqlWindowShowsTheRows()
    {
        prompt->boxes.clear();
        QList<QStringList> rows;
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *window = qobject_cast<CSqlWindow *>(object);
            if (!window)
                return 0;
            window->findChild<QPlainTextEdit *>(QStringLiteral("1010"))
                ->setPlainText(QStringLiteral("select ID,Name from Goods order by ID"));
            window->findChild<QPushButton *>(QStringLiteral("1001"))->click();
            auto *list = window->findChild<QTreeWidget *>(QStringLiteral("1000"));
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                rows << QStringList{list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1)};
            picture(window, QStringLiteral("sql-window.png"));
            return 0;
        });
        pressToolbarButton(CMainFrame::ID_SQL_WINDOW);
        QCOMPARE(rows, QList<QStringList>({{"1", "螺丝"}, {"2", "螺母"}}));
        QVERIFY(prompt->boxes.isEmpty());
    }

    // The status bar tells a request's outcome: a statement the database refuses never leaves
    // "请求数据成功" standing, also when the previous request succeeded.
    void sqlWindowStatusTellsTheOutcome_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("boxShown");
        QTest::newRow("rows") << QStringLiteral("select ID,Name from Goods") << QStringLiteral("请求数据成功") << false;
        QTest::newRow("missing table") << QStringLiteral("select * from NoSuchTable")
                                       << QStringLiteral("请求数据失败") << true;
        QTest::newRow("missing table in a change") << QStringLiteral("delete from NoSuchTable")
                                                   << QStringLiteral("请求数据失败") << true;
        QTest::newRow("syntax error") << QStringLiteral("selec 1") << QStringLiteral("请求数据失败") << true;
        QTest::newRow("insert into a missing table") << QStringLiteral("insert into NoSuchTable values(1)")
                                                     << QStringLiteral("请求数据失败") << true;
        QTest::newRow("drop a missing table") << QStringLiteral("drop table NoSuchTable")
                                              << QStringLiteral("请求数据失败") << true;
        QTest::newRow("second statement fails") << QStringLiteral("select 1; select * from NoSuchTable")
                                                << QStringLiteral("请求数据失败") << true;
    }
    void sqlWindowStatusTellsTheOutcome()
    {
        QFETCH(QString, sql);
        QFETCH(QString, status);
        QFETCH(bool, boxShown);
        prompt->boxes.clear();
        // While a failure's box is up, the status bar already tells the failure.
        QStringList statusWhileShown;
        prompt->onBox = [&](const ScriptedPrompt::Box &) {
            statusWhileShown << frame->ProgressStatus()->Text();
        };
        const QStringList shown =
            clientroad::RunInSqlWindow(frame, *prompt, {QStringLiteral("select ID from Goods"), sql});
        prompt->onBox = nullptr;
        QCOMPARE(shown, QStringList({QStringLiteral("请求数据成功"), status}));
        // One failure, one box.
        QCOMPARE(prompt->boxes.size(), boxShown ? 1 : 0);
        if (boxShown) {
            QVERIFY2(prompt->boxes[0].text.startsWith(QStringLiteral("请求数据失败:\r\n")),
                     qPrintable(prompt->boxes[0].text));
            QCOMPARE(statusWhileShown, QStringList{QStringLiteral("请求数据失败")});
        }
    }

    // A transaction that the typed text begins and does not end is rolled back when its request
    // ends: the status and one box say so, the row keeps its value, and the program's saves and
    // another program's writes go on at once.
    void sqlWindowTransactionLeftOpenIsRolledBack()
    {
        prompt->boxes.clear();
        const QStringList shown = clientroad::RunInSqlWindow(
            frame, *prompt, {QStringLiteral("begin; update Goods set Name='t' where ID=2")});
        QCOMPARE(shown, QStringList{QStringLiteral("请求数据失败")});
        QCOMPARE(prompt->boxes.size(), 1);
        QVERIFY2(prompt->boxes[0].text.contains(QStringLiteral("语句开启的事务没有结束,已回滚")),
                 qPrintable(prompt->boxes[0].text));
        // A save of several statements runs in a transaction of its own and commits.
        CSendData save;
        save.Command = REQ_EXECUTE_SQL;
        save.Sql = QStringLiteral("update Goods set Name='x' where ID=2; update Goods set Name='螺母2' where ID=2");
        CGetData saved;
        QCOMPARE(SendRequest(saved, save), 1);
        QCOMPARE(saved.Status, 1);
        CDbConnection other;
        QVERIFY(other.Open(kConnection));
        QVERIFY2(other.Execute(QStringLiteral("update Goods set Name='螺母' where ID=2 and Name='螺母2'")),
                 qPrintable(other.GetLastError()));
        CADORecordset rs(&other);
        QVERIFY(rs.OpenQuery(QStringLiteral("select Name from Goods where ID=2")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 0), QStringLiteral("螺母"));
    }

    // The debug window collects what the program sends while it is on.
    void debugWindowCollectsMessages()
    {
        g_bDebugMessages = 0;
        pressToolbarButton(CMainFrame::ID_PROGRAM_DEBUG);
        auto *window = frame->findChild<QDialog *>(QStringLiteral("319"));
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(g_bDebugMessages, 1);
        const QString first = QStringLiteral("A"), second = QStringLiteral("B");
        SendMessage(frame, WM_SETDEBUGMESSAGE, 0, LPARAM(&first));
        SendMessage(frame, WM_SETDEBUGMESSAGE, 0, LPARAM(&second));
        QCOMPARE(frame->DebugText(), QStringLiteral("\r\n\r\nA\r\n\r\nB"));
        // 系统监测 walks the program's own database.
        prompt->boxes.clear();
        prompt->answers.enqueue(platform::IDYES);
        window->findChild<QPushButton *>(QStringLiteral("1003"))->click();
        QCOMPARE(prompt->texts().size(), 2);
        QCOMPARE(prompt->texts().last(), QStringLiteral("核查完毕"));
        window->close();
        QCOMPARE(g_bDebugMessages, 0);
        SendMessage(frame, WM_SETDEBUGMESSAGE, 0, LPARAM(&first));
        QCOMPARE(frame->DebugText(), QString());
    }

    // Who may open what: backup and compaction need the design right and the stand-alone setting,
    // a new system database and the system settings the design right; the SQL window opens for
    // everybody.
    void refusals_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("mayDesign");
        QTest::addColumn<int>("netSign");
        QTest::addColumn<QString>("box");     // the box shown, or empty
        QTest::addColumn<QString>("opened");  // the dialog's class, or empty
        QTest::newRow("backup, user") << int(CMainFrame::ID_BACKUP_RESTORE) << 0 << 0
                                      << QStringLiteral("您没有管理员权限,不能进行该操作!") << QString();
        QTest::newRow("backup, network administrator")
            << int(CMainFrame::ID_BACKUP_RESTORE) << 1 << 1
            << QStringLiteral("网络版数据库备份恢复只能在服务器上进行!") << QString();
        QTest::newRow("compaction, network administrator")
            << int(CMainFrame::ID_COMPACT_DATABASE) << 1 << 1 << QString() << QString();
        QTest::newRow("compaction, user") << int(CMainFrame::ID_COMPACT_DATABASE) << 0 << 0
                                          << QStringLiteral("您没有管理员权限,不能进行该操作!") << QString();
        QTest::newRow("new database, user") << int(CMainFrame::ID_NEW_SYSTEM_DATABASE) << 0 << 0
                                            << QStringLiteral("您没有管理员权限,不能进行该操作!") << QString();
        QTest::newRow("new database, network administrator")
            << int(CMainFrame::ID_NEW_SYSTEM_DATABASE) << 1 << 1 << QString() << QStringLiteral("CDatabaseSel");
        QTest::newRow("system settings, user") << int(CMainFrame::ID_SYSTEM_SETTINGS) << 0 << 0
                                               << QStringLiteral("您没有管理员权限,不能进行该操作!") << QString();
        // The settings read the system's name from the server; there is none here, which the
        // network client says once (and the settings open).
        QTest::newRow("system settings, network administrator")
            << int(CMainFrame::ID_SYSTEM_SETTINGS) << 1 << 1
            << QStringLiteral("请求数据失败:\r\n") + UnreachableText() << QStringLiteral("CSystemParSet");
        QTest::newRow("sql window, user") << int(CMainFrame::ID_SQL_WINDOW) << 0 << 0 << QString()
                                          << QStringLiteral("CSqlWindow");
        QTest::newRow("module conversion, user") << int(CMainFrame::ID_CONVERT_MODEL) << 0 << 0
                                                 << QString() << QStringLiteral("CConDlg");
    }
    void refusals()
    {
        QFETCH(int, command);
        QFETCH(int, mayDesign);
        QFETCH(int, netSign);
        QFETCH(QString, box);
        QFETCH(QString, opened);
        prompt->boxes.clear();
        prompt->dialogs.clear();
        QString shown;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            shown = QString::fromLatin1(dialog->metaObject()->className());
            return 0;
        });
        g_nMayDesign = mayDesign;
        g_nNetSign = netSign;
        if (command == CMainFrame::ID_CONVERT_MODEL) {
            QVERIFY(clientroad::PressModuleConversion(frame));
            QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 30000);
        } else {
            pressToolbarButton(command);
        }
        g_nMayDesign = 1;
        g_nNetSign = 0;
        QCOMPARE(prompt->texts(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(shown, opened);
        prompt->dialogs.clear();
    }

    // The hidden module conversion from the navigation view: the confirmation lists the
    // designed window, and the window's page text lands in its row.
    void moduleConversionFromTheNavigationView()
    {
        CDbConnection &db = frame->DataGateway().DataService().Connection();
        QVERIFY(db.Execute(QStringLiteral(
            "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(40,0,'货品',2,0)")));
        auto window = design::Window(QStringLiteral("货品"), 300, 200);
        window->Str3 = QStringLiteral("Goods");
        QVERIFY(clientroad::StoreDesign(db, 40, *window));
        prompt->boxes.clear();
        QStringList listed;
        clientroad::QueueConversionConfirmation(*prompt, &listed, [](QWidget *dialog) {
            picture(dialog, QStringLiteral("module-conversion.png"));
        });
        QVERIFY(clientroad::PressModuleConversion(frame));
        QTRY_COMPARE_WITH_TIMEOUT(prompt->texts(), QStringList{QStringLiteral("转换完成")}, 30000);
        QCOMPARE(listed, QStringList{QStringLiteral("货品")});
        CADORecordset rs(&db);
        QVERIFY(rs.OpenQuery(QStringLiteral("select ShowObjectStr,InitCtrl from model where ID=40")));
        QVERIFY(rs.GetFieldTextAt(0, 0, 0).startsWith(QStringLiteral("<div ID='货品'")));
        QCOMPARE(rs.GetFieldTextAt(1, 0, 0), QStringLiteral("货品"));
    }

    // The administrator compacts the database from the toolbar and goes on working: nothing asks
    // him to log in again.
    void compactionFromTheToolbar()
    {
        prompt->boxes.clear();
        prompt->answers.enqueue(platform::IDOK);
        pressToolbarButton(CMainFrame::ID_COMPACT_DATABASE);
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("数据库压缩修复完毕！")});
        QVERIFY(frame->DataGateway().UseConnection()->IsOpen());
        QCOMPARE(goodsName(), QStringLiteral("螺丝"));
    }

    void cleanupTestCase()
    {
        prompt->answers.enqueue(platform::IDYES);
        frame->close();
        app.ExitInstance();
    }
};

QTEST_MAIN(TestAdminCommands)
#include "tst_admincommands.moc"
