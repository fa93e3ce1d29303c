// The client's worker roads with the real widget prompt: the login's worker settles the
// connection (through the connection dialog when connect.udl cannot be read) and lists the
// users, and a worker reports an error through the program's error sink. No widget is ever built
// off the interface thread, and the boxes of failing roads are shown there.
#include "admin/CLogin.h"
#include "admin/core/SystemDatabase.h"
#include "data/CDbConnection.h"
#include "data/ConnectUdl.h"
#include "data/RequestPath.h"
#include "platform/ErrorSink.h"
#include "platform/WorkerThreads.h"
#include "platform/gui/WidgetPrompt.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/DataLinkDialog.h"
#include "foundation/Session.h"
#include "foundation/StartupText.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/InterfaceWatch.h"
#include "tests/common/TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Leaves the login window once its worker has started (the start timer makes the window the
// target of the start-up texts just before) and ended.
void leaveWhenDone(CLogin *login, QDialog *dialog)
{
    if (dialog == login && startupTextTargets().loginWindow == login && !login->WorkersRunning())
        login->findChild<QPushButton *>(QStringLiteral("2"))->click();
}

} // namespace

class TestWorkerRoads : public QObject {
    Q_OBJECT
    platform::WidgetPrompt m_prompt;
    std::unique_ptr<TempHome> m_home;

private slots:
    void initTestCase() { platform::setPrompt(&m_prompt); }
    void cleanupTestCase() { platform::setPrompt(nullptr); }

    void init()
    {
        m_home = std::make_unique<TempHome>();
        g_hMainWnd = nullptr;
        SetRequestGateway(nullptr);
        QVERIFY(clientroad::PrepareProgramFolder(*m_home, QStringLiteral("sys.dvi"), kConnection));
    }

    void cleanup()
    {
        startupTextTargets() = {};
        g_hMainWnd = nullptr;
        SetRequestGateway(nullptr);
        SetErrorSink({});
    }

    // A connect.udl that exists but cannot be read is no first start: the default database is
    // not made over it. The search runs on the login's worker with its texts in the login
    // window; its connection dialog and its box are shown on the interface thread, and only a
    // chosen string that opens replaces the file (atomically, owner-only).
    void unreadableConnectionFileSurvivesTheStart_data()
    {
        QTest::addColumn<QString>("chosenFile");
        QTest::addColumn<bool>("opens");
        QTest::newRow("chosen string fails") << QStringLiteral("missing/none.dvi") << false;
        QTest::newRow("chosen string opens") << QStringLiteral("sys.dvi") << true;
    }
    void unreadableConnectionFileSurvivesTheStart()
    {
        QFETCH(QString, chosenFile);
        QFETCH(bool, opens);
        const QByteArray damaged("no connection string here");
        {
            QFile udl(ConnectUdlPath());
            QVERIFY(udl.open(QIODevice::WriteOnly) && udl.write(damaged) == damaged.size());
        }
        QVERIFY(CClientApp::EnsureDefaultDatabase());
        QVERIFY(!QFileInfo::exists(m_home->file(CClientApp::kDefaultDatabaseFile)));
        QCOMPARE(fileBytes(ConnectUdlPath()), damaged);

        InterfaceWatch watch;
        CMainFrame frame;
        startupTextTargets().mainWindow = &frame;
        CLogin login(&frame);
        QString statusAtDialog;
        watch.onDialog = [&](QDialog *dialog) {
            if (auto *link = qobject_cast<DataLinkDialog *>(dialog)) {
                statusAtDialog = login.findChild<QLabel *>(QStringLiteral("1067"))->text();
                const QString shots = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
                if (opens && !shots.isEmpty())
                    login.grab().save(shots + QStringLiteral("/login-connection-search.png"));
                link->findChild<QLineEdit *>(QStringLiteral("Source"))
                    ->setText(m_home->file(chosenFile));
                link->accept();
                return;
            }
            leaveWhenDone(&login, dialog);
        };
        QCOMPARE(login.DoModal(), 0);
        QVERIFY2(watch.offThreadWidgets.isEmpty(), qPrintable(watch.offThreadWidgets.join(u',')));
        QCOMPARE(statusAtDialog, QStringLiteral("正在确定数据库文件是否存在且正确..."));
        if (opens) {
            QVERIFY(watch.boxes.isEmpty());
            QCOMPARE(ReadConnectUdl(),
                     QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + m_home->file(chosenFile));
            QCOMPARE(QFile::permissions(ConnectUdlPath()),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                         | QFileDevice::WriteUser);
        } else {
            QCOMPARE(watch.boxes, QStringList{QStringLiteral("数据链接失败,系统退出!")});
            QCOMPARE(fileBytes(ConnectUdlPath()), damaged);
        }
    }

    // The user list fails with the database's message: the request road's one box comes from
    // the login's worker and is shown on the interface thread.
    void failingUserListShowsItsBoxesOnTheInterfaceThread()
    {
        {
            CDbConnection db;
            QVERIFY(db.Open(kConnection));
            QVERIFY(db.Execute(QStringLiteral("drop table UserList")));
        }
        InterfaceWatch watch;
        CMainFrame frame;
        startupTextTargets().mainWindow = &frame;
        CLogin login(&frame);
        watch.onDialog = [&](QDialog *dialog) { leaveWhenDone(&login, dialog); };
        QCOMPARE(login.DoModal(), 0);
        QVERIFY2(watch.offThreadWidgets.isEmpty(), qPrintable(watch.offThreadWidgets.join(u',')));
        QCOMPARE(watch.boxes.size(), 1);
        QVERIFY(watch.boxes[0].startsWith(QStringLiteral("请求数据失败:\r\nCADORecordset Error")));
    }

    // The client's error sink: a text reported on a worker is shown in a box on the interface
    // thread.
    void errorReportedOnAWorkerIsShown()
    {
        InterfaceWatch watch;
        CClientApp::InstallErrorSink();
        platform::WorkerThreads workers;
        workers.Start([] { ReportError(QStringLiteral("设计数据已损坏")); });
        workers.Join();
        QCOMPARE(watch.boxes, QStringList{QStringLiteral("设计数据已损坏")});
        QVERIFY(watch.offThreadWidgets.isEmpty());
    }
};

QTEST_MAIN(TestWorkerRoads)
#include "tst_workerroads.moc"
