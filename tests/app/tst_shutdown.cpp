// Closing the main window in the network setting while a request is still under way, on the
// client's own road against a real lumo-server: the logout is sent, the program waits a bounded
// time for its workers and joins every one of them before the frame goes.
#include "app/ClientParts.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "data/TcpTransport.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"
#include "foundation/ProcessFacts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestShutdown : public QObject {
    Q_OBJECT
private slots:
    void closingWithARequestUnderWay()
    {
        QTemporaryDir serverHome;
        const QString serverDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=srv.dvi");
        QString output;
        QVERIFY2(ServerProcess::init(serverDb, serverHome.path(), &output),
                 qPrintable(QStringLiteral("lumo-server --init failed: ") + output));
        ServerProcess server;
        QVERIFY2(server.start(serverDb, serverHome.path()),
                 qPrintable(QStringLiteral("lumo-server did not start: ") + server.failure()));

        TempHome home;
        g_process.ProgramDir = home.path();
        QDir(home.path()).mkpath(QStringLiteral("Res"));
        QVERIFY(QFile::copy(qEnvironmentVariable("LUMO_SOURCE_DIR") + QStringLiteral("/res/files/background.jpg"),
                            home.file(QStringLiteral("Res/background.jpg"))));
        clientroad::UseLocalServer(server.port());

        InstallClientParts();
        ScriptedPrompt prompt;
        clientroad::QueueAdministratorLogin(prompt);
        CClientApp app;
        QVERIFY(app.InitInstance());
        CMainFrame *frame = app.MainFrame();
        QVERIFY(g_nSessionToken > 0);

        // A statement that keeps the server busy for a while, asked asynchronously.
        CSendData slow;
        slow.Command = REQ_EXECUTE_SQL;
        slow.Sql = QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c "
                                  "where x<1000000) select count(*) from c");
        QCOMPARE(PostRequest(1, slow, frame), 1);
        QCOMPARE(RunningRequestThreads(), 1);

        prompt.answers.enqueue(platform::IDYES);
        frame->close();
        QElapsedTimer timer;
        timer.start();
        app.ExitInstance();
        QVERIFY(timer.elapsed() < CClientApp::kExitWaitMs);
        QVERIFY(!app.MainFrame());
        QCOMPARE(RunningRequestThreads(), 0);
        QCOMPARE(RunningReconnectThreads(), 0);
        QCOMPARE(prompt.offInterfaceThread, 0);

        QCOMPARE(server.stop(), 0);
        const QString log = server.log();
        // Both the request under way and the logout were answered.
        QVERIFY2(log.contains(QRegularExpression(QStringLiteral("code=%1 user=\\S+ status=1").arg(REQ_EXECUTE_SQL))),
                 qPrintable(log));
        QVERIFY2(log.contains(QRegularExpression(QStringLiteral("code=%1 user=\\S+ status=1").arg(REQ_LOGOUT))),
                 qPrintable(log));
        // The logout came last: no request found its session gone and logged in again.
        QVERIFY2(!log.contains(QRegularExpression(QStringLiteral("code=%1 ").arg(REQ_RELOGIN))), qPrintable(log));
    }
};

QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"
