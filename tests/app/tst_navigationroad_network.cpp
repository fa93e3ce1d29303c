// A navigation panel across the network: the administrator designs and saves a panel through a
// real lumo-server, and the department's user, logging in next through the real login window,
// finds it in the navigation view (brought over by the client cache at his login).
#include "admin/LoginReply.h"
#include "admin/digest/CMd5Digest.h"
#include "app/ClientParts.h"
#include "controls/CStaticCh.h"
#include "data/CDbConnection.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "navigation/CLumoView.h"
#include "navigation/CTransFrm.h"
#include "navigation/CTransView.h"
#include "platform/ProfileFile.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/NetClient.h"
#include "tests/net/ServerProcess.h"
#include "foundation/ProcessFacts.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Plays two client sessions in one process against a running server. The setup seeds a department
// whose row already names a panel that nobody has saved yet; the test then has an administrator
// save a panel under that name and a clerk of the department log in and look for it. Both sessions
// use the same process-wide connection and login state, so the first has to log out and drop its
// connection before the second starts.
const QString kServerDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=srv.dvi");
// Stored as a digest when the user is seeded, but typed as plain text at the login window, so both
// uses must share this constant.
const QString kClerkPassword = QStringLiteral("clerk-pw");

} // namespace

class TestNavigationRoadNetwork : public QObject {
    Q_OBJECT
    TempHome serverHome;
    // Kept apart from the server's folder, so the client's system.ini and srv.dvi never share a
    // directory.
    TempHome clientHome;
    ServerProcess server;
    // A member rather than a local, because a failed QVERIFY returns from the test early and
    // cleanupTestCase must still reach the open window.
    CClientApp app;
    std::unique_ptr<ScriptedPrompt> prompt;

private slots:
    void initTestCase()
    {
        QString output;
        QVERIFY2(ServerProcess::init(kServerDb, serverHome.path(), &output), qPrintable(output));
        const QString digest = CMd5Digest().HexDigest(kClerkPassword);
        // Runs after init because it inserts into tables it doesn't create. GroupLevel '001' ties
        // the clerk to the group, and NavigateName must match the name typed into the save dialog
        // later.
        const QString seeded =
            clientroad::SeedDatabase(clientroad::JetConnection(serverHome.file(QStringLiteral("srv.dvi"))), {
                .statements = {
                    QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign,NavigateName) "
                                   "values('柜台','001','00',0,'柜台面板')"),
                    QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('clerk','001','%1')")
                        .arg(digest),
                },
            });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        QVERIFY2(server.start(kServerDb, serverHome.path()), qPrintable(server.failure()));
        g_process.ProgramDir = clientHome.path();
        prompt = std::make_unique<ScriptedPrompt>();
    }

    void cleanupTestCase()
    {
        // There is no frame if the test stopped before InitInstance. The answer is queued first,
        // so a question raised inside close() finds it waiting.
        if (app.MainFrame()) {
            prompt->answers.enqueue(platform::IDYES);
            app.MainFrame()->close();
            app.ExitInstance();
        }
        // The client stops reconnecting before its server goes away.
        StopReconnecting();
        g_nNetSign = 0;
        QCOMPARE(server.stop(), 0);
    }

    void panelSavedByTheAdministratorShowsAtTheNextLogin()
    {
        // The administrator's session: a designer saving over the server.
        UseServer(server.port());
        const QString digest = CMd5Digest().HexDigest(QStringLiteral("619"));
        CSendData login;
        login.Command = REQ_LOGIN;
        login.CtrlName = QStringLiteral("管理员");
        login.KeyValue = digest;
        CGetData reply;
        // Two separate conditions: the request itself must return 1, and the server's reply must
        // carry Status 1.
        QVERIFY(SendRequest(reply, login) == 1 && reply.Status == 1);
        SetStoredLogin(login.CtrlName, digest);
        ApplyLoginReply(reply, nullptr);
        {
            // The block destroys the designer before the logout request is sent.
            CTransFrm designer;
            designer.show();
            CTransView *view = designer.View();
            view->LoadPanelById(-1);
            // Each tool command decides what the next click places: the button becomes Items[0],
            // the text Items[1].
            view->OnCommand(CTransView::ID_BUTTON_TOOL);
            view->OnLButtonDown(QPoint(20, 20));
            view->OnCommand(CTransView::ID_TEXT_TOOL);
            view->OnLButtonDown(QPoint(200, 20));
            qobject_cast<CStaticCh *>(view->Items[1])->setText(QStringLiteral("柜台通知"));
            qobject_cast<CStaticCh *>(view->Items[1])->m_nPage = -1;
            // Queued ahead of OnSavePanel because the dialog is answered while that call is
            // running.
            prompt->dialogs.enqueue([](QObject *d) {
                d->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("柜台面板"));
                d->findChild<QPushButton *>(QStringLiteral("1"))->click();
                return static_cast<QDialog *>(d)->result();
            });
            QVERIFY(view->OnSavePanel());
            QCOMPARE(prompt->texts(), QStringList({"保存成功!"}));
        }
        CSendData logout;
        logout.Command = REQ_LOGOUT;
        CGetData done;
        SendRequest(done, logout);
        StopReconnecting();

        // The clerk's next login through the real program.
        const QString ini = clientHome.file(QStringLiteral("system.ini"));
        // Written before InitInstance so the program starts with them; the port is known only once
        // the server runs.
        WritePrivateProfileString(QStringLiteral("BaseSet"), QStringLiteral("NetSign"), QStringLiteral("1"), ini);
        WritePrivateProfileString(QStringLiteral("BaseSet"), QStringLiteral("Server"), QStringLiteral("127.0.0.1"), ini);
        WritePrivateProfileString(QStringLiteral("BaseSet"), QStringLiteral("Port"),
                                  QString::number(server.port()), ini);
        InstallClientParts();
        clientroad::QueueLogin(*prompt, QStringLiteral("clerk"), kClerkPassword);
        QVERIFY2(app.InitInstance(), qPrintable(prompt->texts().join(u'|')));
        CMainFrame *frame = app.MainFrame();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QCOMPARE(frame->NavigateName(), QStringLiteral("柜台面板"));
        frame->OnCommand(CMainFrame::ID_VIEW_SWITCH);
        CLumoView *view = clientroad::NavigationView(frame);
        QCOMPARE(view->ViewMode, 1);
        QStringList shown;
        for (QWidget *item : std::as_const(view->PanelItems))
            if (auto *label = qobject_cast<CStaticCh *>(item))
                shown << label->text();
        // The cast above skips the button, so the count of 2 is what shows that it arrived too.
        QCOMPARE(view->PanelItems.size(), 2);
        QCOMPARE(shown, QStringList({"柜台通知"}));
    }
};

QTEST_MAIN(TestNavigationRoadNetwork)
#include "tst_navigationroad_network.moc"
