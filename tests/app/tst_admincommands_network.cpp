// The main frame's administration commands for the administrator in the network setting, on the
// client's own road against a real lumo-server: the login brings the local cache up to the
// server's modules and design-change time, compaction does nothing, backup belongs to the
// server's machine, the hidden module conversion stores the page text on the server, and the
// rights manager's departments, users and module rights are stored there.
#include "admin/CPowerManage.h"
#include "admin/CSqlWindow.h"
#include "admin/CUserModify.h"
#include "app/ClientParts.h"
#include "controls/CTreeCtr.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "data/RequestPath.h"
#include "data/TcpTransport.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CMainProgressStatus.h"
#include "shell/DatabaseBackup.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The file name alone, since the folder goes to init and start separately as serverHome.path().
// The test's own reads spell the same "srv.dvi" through serverHome.file, so both names must change
// together.
const QString kServerDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=srv.dvi");

QString value(const QString &connection, const QString &sql)
{
    CDbConnection db;
    CADORecordset rs(&db);
    if (!db.Open(connection) || !rs.OpenQuery(sql) || rs.GetRecordCount() < 1)
        return QStringLiteral("<none>");
    QStringList cells;
    for (int c = 0; c < rs.GetFieldCount(); ++c)
        cells << rs.GetFieldTextAt(c, 0, 1);
    return cells.join(u',');
}

} // namespace

// The slots form one continuing session: Qt Test runs them in declaration order, and they share
// the login, the prompt and the server's database. Members are destroyed in reverse order, so the
// two home folders outlive the server and the client that work in them.
class TestAdminCommandsNetwork : public QObject {
    Q_OBJECT
    TempHome serverHome;
    TempHome clientHome;
    ServerProcess server;
    CClientApp app;
    // Set by the login in initTestCase. Test slots use it unchecked because Qt Test skips them
    // when initTestCase fails.
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    // Reads the server's database file directly, past the client and its cache, so a match proves
    // that the change was stored on the server.
    QString serverValue(const QString &sql)
    {
        return value(clientroad::JetConnection(serverHome.file(QStringLiteral("srv.dvi"))), sql);
    }

private slots:
    void initTestCase()
    {
        QString output;
        QVERIFY2(ServerProcess::init(kServerDb, serverHome.path(), &output), qPrintable(output));
        auto window = design::Window(QStringLiteral("订单"), 300, 200);
        window->Str3 = QStringLiteral("Orders");
        // Runs between init and start: the statements need the tables model and System to exist
        // already, and the server must find the data when it comes up. Node 2 ties the model row,
        // the grant and the design together. LastTime is an hour later than the module's
        // ModifyTime, so the cache check can tell the two apart.
        const QString seeded =
            clientroad::SeedDatabase(clientroad::JetConnection(serverHome.file(QStringLiteral("srv.dvi"))), {
                .statements = {
                    "insert into model(ID,ParentID,NodeName,NodeType,ShowType,ModifyTime) "
                    "values(2,0,'订单',2,0,'2024-03-05 09:00:00')",
                    "update System set LastTime='2024-03-05 10:00:00'",
                },
                .granted = {2},
                .designs = {{2, std::move(window)}},
            });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        QVERIFY2(server.start(kServerDb, serverHome.path()), qPrintable(server.failure()));

        g_process.ProgramDir = clientHome.path();
        // The port comes from the started server and must be set before the login below uses it.
        clientroad::UseLocalServer(server.port());
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY2(frame, qPrintable(prompt->texts().join(u'|')));
        // Guards the setting: with 0 the session would be stand-alone and the later slots would
        // prove nothing about the server.
        QCOMPARE(g_nNetSign, 1);
        QCOMPARE(g_nMayDesign, 1);
    }

    // The first login filled the client's local database, its copy of the server's designs,
    // with the server's module and design-change time.
    void loginFilledTheCache()
    {
        const QString cache = frame->DataGateway().UseConnection()->GetConnectionString();
        QVERIFY(IsAccessConnection(cache));
        QCOMPARE(value(cache, QStringLiteral("select ID,NodeName from model")), QStringLiteral("2,订单"));
        QCOMPARE(value(cache, QStringLiteral("select LastTime,MainWndCaption from System")),
                 QStringLiteral("2024-03-05 10:00:00,") + g_strMainCaption);
    }

    void compactionAndBackupStayOnTheServer()
    {
        prompt->boxes.clear();
        frame->OnCommand(CMainFrame::ID_COMPACT_DATABASE);
        // Checked between the two commands, so that a box shown by the compaction cannot be
        // mistaken for one of the backup's.
        QVERIFY(prompt->boxes.isEmpty());
        frame->OnCommand(CMainFrame::ID_BACKUP_RESTORE);
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("网络版数据库备份恢复只能在服务器上进行!")});
    }

    // The status bar tells a request's outcome over the server too: a statement the database
    // refuses never leaves "请求数据成功" standing after a request that succeeded.
    void sqlWindowStatusTellsTheOutcome_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("status");
        QTest::newRow("rows") << QStringLiteral("select ID from model") << QStringLiteral("请求数据成功");
        QTest::newRow("missing table") << QStringLiteral("select * from NoSuchTable") << QStringLiteral("请求数据失败");
        QTest::newRow("missing table in a change") << QStringLiteral("delete from NoSuchTable")
                                                   << QStringLiteral("请求数据失败");
    }
    void sqlWindowStatusTellsTheOutcome()
    {
        QFETCH(QString, sql);
        QFETCH(QString, status);
        prompt->boxes.clear();
        // The first statement succeeds in every row, so the success text already stands when the
        // second one runs. A failing row must therefore replace it, giving 请求数据成功 and then 请求数据失败.
        const QStringList shown =
            clientroad::RunInSqlWindow(frame, *prompt, {QStringLiteral("select ID from model"), sql});
        QCOMPARE(shown, QStringList({QStringLiteral("请求数据成功"), status}));
        QCoreApplication::processEvents(); // texts the request queued arrive now
        // Read again after the queued events, because a late success text could still overwrite
        // the failure.
        QCOMPARE(frame->ProgressStatus()->Text(), status);
    }

    void moduleConversionOnTheServer()
    {
        prompt->boxes.clear();
        QStringList listed;
        // Queued before the button is pressed so that the confirmation finds its answer waiting;
        // listed is compared only after the conversion has reported its end.
        clientroad::QueueConversionConfirmation(*prompt, &listed);
        QVERIFY(clientroad::PressModuleConversion(frame));
        QTRY_COMPARE_WITH_TIMEOUT(prompt->texts(), QStringList{QStringLiteral("转换完成")}, 30000);
        QCOMPARE(listed, QStringList{QStringLiteral("订单")});
        QVERIFY(serverValue(QStringLiteral("select ShowObjectStr from model where ID=2"))
                    .startsWith(QStringLiteral("<div ID='订单'")));
        QCOMPARE(serverValue(QStringLiteral("select InitCtrl from model where ID=2")), QStringLiteral("订单"));
    }

    void rightsManagerOnTheServer()
    {
        prompt->boxes.clear();
        // Holds the reason until the whole script has run: each early exit leaves its own text,
        // and only the last step clears it.
        QString failure = QStringLiteral("the rights manager did not open");
        // Runs when the toolbar button further down opens the dialog. The captured locals are
        // still alive then, and the returned value stands for the dialog's result.
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<CPowerManage *>(object);
            if (!dialog)
                return 0;
            CTreeCtr *groups = dialog->GroupTree();
            const auto admins = groups->findItems(QStringLiteral("管理员部门"), Qt::MatchExactly | Qt::MatchRecursive);
            // Without MatchRecursive only top-level items are searched, which suffices because 订单
            // was seeded with ParentID 0.
            const auto orders = dialog->ModuleTree()->findItems(QStringLiteral("订单"), Qt::MatchExactly);
            if (admins.isEmpty() || orders.isEmpty())
                return failure = QStringLiteral("departments or modules missing"), 0;
            groups->setCurrentItem(admins.first());
            // Queued first because sendEvent delivers the event before it returns, so the menu
            // needs its choice by then and the new department can be looked up right afterwards.
            prompt->menuChoices.enqueue(QStringLiteral("增加下级部门"));
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), groups->viewport()->mapToGlobal(QPoint(5, 5)));
            QCoreApplication::sendEvent(groups->viewport(), &event);
            const auto added = groups->findItems(QStringLiteral("新部门1"), Qt::MatchExactly | Qt::MatchRecursive);
            if (added.isEmpty())
                return failure = QStringLiteral("no department added"), 0;
            groups->setCurrentItem(added.first());
            // Queued from inside the running handler, for the user dialog that the click on 1001
            // opens.
            prompt->dialogs.enqueue([](QObject *name) {
                auto *modify = qobject_cast<CUserModify *>(name);
                if (!modify)
                    return 0;
                modify->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("李四"));
                modify->findChild<QPushButton *>(QStringLiteral("1"))->click();
                return modify->result();
            });
            dialog->findChild<QPushButton *>(QStringLiteral("1001"))->click();
            // The module must be current before the check box is clicked, as the right is given
            // for the selected module.
            dialog->ModuleTree()->setCurrentItem(orders.first());
            dialog->findChild<QCheckBox *>(QStringLiteral("1017"))->click();
            // Answers the question whether to save the changed rights, which the click on the next
            // line raises.
            prompt->answers.enqueue(platform::IDYES);
            dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            failure.clear();
            return dialog->result();
        });
        QVERIFY(clientroad::PressToolbarButton(frame, CMainFrame::ID_USER_RIGHTS));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(prompt->texts(), QStringList({QStringLiteral("创建新部门成功!"), QStringLiteral("新用户创建成功,密码为619"),
                                               QStringLiteral("当前用户权限数据已修改,是否保存?")}));
        // The new department has level 000 under parent 00, the department selected before the
        // menu was opened; the user and the module right below are found by that same level.
        QCOMPARE(serverValue(QStringLiteral("select GroupName,ParentLevel from UserOption where GroupLevel='000'")),
                 QStringLiteral("新部门1,00"));
        QCOMPARE(serverValue(QStringLiteral("select GroupLevel from UserList where UserName='李四'")),
                 QStringLiteral("000"));
        QCOMPARE(serverValue(QStringLiteral("select ID,NodeName from UserFuction where GroupLevel='000'")),
                 QStringLiteral("2,订单"));
    }

    void cleanupTestCase()
    {
        // Queued ahead of close() so that a question asked while closing does not go unanswered.
        prompt->answers.enqueue(platform::IDYES);
        frame->close();
        app.ExitInstance();
        // Ends the client's reconnecting before the server goes away.
        StopReconnecting();
        QCOMPARE(server.stop(), 0);
    }
};

QTEST_MAIN(TestAdminCommandsNetwork)
#include "tst_admincommands_network.moc"
