// The client's worker roads with the real widget prompt: the login's worker settles the
// connection (through the connection dialog when connect.udl cannot be read) and lists the
// users, and a worker reports an error through the program's error sink. No widget is ever built
// off the interface thread, and the boxes of failing roads are shown there.
#include "admin/CLogin.h"
#include "admin/core/SystemDatabase.h"
#include "data/BoundStatement.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "data/ConnectUdl.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/ErrorSink.h"
#include "platform/InterfaceThread.h"
#include "platform/Messages.h"
#include "platform/WorkerThreads.h"
#include "platform/gui/WidgetPrompt.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/DataLinkDialog.h"
#include "shell/RequestRoad.h"
#include "foundation/Session.h"
#include "foundation/StartupText.h"
#include "foundation/WindowMessages.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/InterfaceWatch.h"
#include "tests/common/TempHome.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// How long the interface thread waits for the connection before it counts as held for good.
constexpr int kLockBoundMs = 30000;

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

// The widget prompt, counting the boxes asked from other threads as they are asked (before the
// asking thread waits for the interface thread to show them).
class CountingPrompt : public platform::WidgetPrompt {
public:
    std::atomic<int> workerBoxes{0};
    int messageBox(QObject *owner, const QString &text, const QString &caption, unsigned style) override
    {
        if (!platform::IsInterfaceThread())
            ++workerBoxes;
        return WidgetPrompt::messageBox(owner, text, caption, style);
    }
};

// A main window that keeps the status texts it is sent.
class StatusWindow : public QObject {
public:
    QStringList texts;

protected:
    bool event(QEvent *event) override
    {
        platform::WindowMessage *message = platform::asWindowMessage(event);
        if (!message)
            return QObject::event(event);
        if (message->message() == WM_SETRANGE)
            texts.append(TakeStartupText(message->wParam));
        return true;
    }
};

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
        // The plain reason first, the engine's text for the designer after it.
        QVERIFY2(watch.boxes[0].startsWith(QStringLiteral("请求数据失败:\r\n数据表")), qPrintable(watch.boxes[0]));
        QVERIFY(watch.boxes[0].contains(QStringLiteral("CADORecordset Error")));
    }

    // The login's worker opens the database and tells what fails on the way: a stored connection
    // that does not open goes to the debug window; in the network setting a missing cache file
    // is made first, and a failure to make it (the program folder is gone) is shown in a box.
    // The worker does neither while it holds the connection, so the interface thread, which may
    // be waiting for the connection just then, gets it (and then shows the box).
    void openingOnTheLoginWorkerTellsWithoutTheConnection_data()
    {
        QTest::addColumn<int>("netSign");
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("box");
        QTest::newRow("stored connection does not open")
            << 0 << QString() << QString();
        QTest::newRow("cache file cannot be made")
            << 1 << QStringLiteral("gone") << QStringLiteral("cannot be created");
    }
    void openingOnTheLoginWorkerTellsWithoutTheConnection()
    {
        QFETCH(int, netSign);
        QFETCH(QString, programFolder);
        QFETCH(QString, box);
        InterfaceWatch watch;
        CountingPrompt prompt;
        platform::setPrompt(&prompt);
        InstallRequestRoad();
        QVERIFY(WriteConnectUdl(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=missing/none.dvi")));
        g_nNetSign = netSign;
        if (!programFolder.isEmpty())
            g_process.ProgramDir = m_home->file(programFolder);
        CDataGateway gateway;
        std::atomic<int> opened{-1};
        platform::WorkerThreads workers;
        workers.Start([&] { opened = gateway.OpenLocalDatabase(); });
        // The interface thread answers nothing until the worker ends or has asked for its box.
        QDeadlineTimer deadline(kLockBoundMs);
        while (prompt.workerBoxes == 0 && workers.Running() > 0 && !deadline.hasExpired())
            QThread::msleep(1);
        const int asked = prompt.workerBoxes;
        const bool free = gateway.DataService().Mutex().tryLock(kLockBoundMs);
        if (free)
            gateway.DataService().Mutex().unlock();
        QVERIFY(workers.Wait(kLockBoundMs));
        platform::setPrompt(&m_prompt);
        QVERIFY2(free, "the worker held the connection while it waited for the interface thread");
        QCOMPARE(opened.load(), 0);
        QCOMPARE(asked, box.isEmpty() ? 0 : 1);
        QCOMPARE(watch.boxes.size(), asked);
        if (!box.isEmpty())
            QVERIFY2(watch.boxes.first().contains(box), qPrintable(watch.boxes.first()));
        QVERIFY(watch.offThreadWidgets.isEmpty());
    }

    // Requests on a worker that tell the user something while they hold the connection: a row
    // import reports each row, a damaged report template is reported in a box. The interface
    // thread keeps taking the connection meanwhile and answers nothing else: the request neither
    // waits for it nor holds it up, and what it told arrives, in order, afterwards.
    void workerRequestTellsWithoutWaitingUnderTheConnection_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("box");
        QTest::newRow("row import") << int(REQ_IMPORT_ROWS)
                                    << QStringList{QStringLiteral("成功导入第0行"), QStringLiteral("成功导入第1行"),
                                                   QStringLiteral("成功导入第2行"), QStringLiteral("成功导入第3行")}
                                    << QString();
        QTest::newRow("damaged report template") << int(REQ_GET_PANEL) << QStringList() << QStringLiteral("an unnamed file");
    }
    void workerRequestTellsWithoutWaitingUnderTheConnection()
    {
        QFETCH(int, command);
        QFETCH(QStringList, texts);
        QFETCH(QString, box);
        InterfaceWatch watch;
        CClientApp::InstallErrorSink();
        CDataGateway gateway;
        QVERIFY(gateway.OpenLocalDatabase());
        QVERIFY(gateway.UseConnection()->Execute(
            QStringLiteral("create table Goods(ID int primary key, Name varchar(50))")));
        QVERIFY(ExecuteBound(*gateway.UseConnection(),
                             QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowObject) "
                                            "values(9,0,'报表',4,?)"),
                             {QByteArray("\x05\x00not an archive")}));
        StatusWindow window;
        startupTextTargets().mainWindow = &window;
        CSendData request;
        request.Command = command;
        request.Param = 9;
        request.TableName = QStringLiteral("Goods");
        request.Contents = QStringLiteral("<DATA><FIELD><COL>ID</COL><COL>Name</COL></FIELD>"
                                          "<ROW><ID>1</ID><Name>螺丝</Name></ROW>"
                                          "<ROW><ID>2</ID><Name>螺母</Name></ROW>"
                                          "<ROW><ID>3</ID><Name>垫圈</Name></ROW></DATA>");
        std::atomic<int> status{-1};
        platform::WorkerThreads workers;
        workers.Start([&] {
            status = gateway.DataService().ExecuteRequest(&request, SessionContext())->Status;
        });
        bool free = true;
        while (free && workers.Running() > 0) {
            free = gateway.DataService().Mutex().tryLock(kLockBoundMs);
            if (free)
                gateway.DataService().Mutex().unlock();
            QThread::msleep(1); // lets the worker take its turn
        }
        QVERIFY(workers.Wait(kLockBoundMs));
        QVERIFY2(free, "the request held the connection while it waited for the interface thread");
        QCOMPARE(status.load(), box.isEmpty() ? 1 : 0);
        // The row texts come paced (the first, then at most one a tenth of a second, and the
        // total): what came is the first and the last of them, in order.
        if (texts.isEmpty()) {
            QTRY_COMPARE(window.texts, texts);
        } else {
            QTRY_VERIFY(!window.texts.isEmpty() && window.texts.last() == texts.last());
            QCOMPARE(window.texts.first(), texts.first());
            qsizetype next = 0;
            for (const QString &text : std::as_const(window.texts)) {
                next = texts.indexOf(text, next);
                QVERIFY2(next >= 0, qPrintable(window.texts.join(u'/')));
                ++next;
            }
        }
        if (!box.isEmpty()) {
            QTRY_COMPARE(watch.boxes.size(), 1);
            QVERIFY2(watch.boxes.first().contains(box), qPrintable(watch.boxes.first()));
        } else {
            const ConnectionUse db = gateway.UseConnection();
            CADORecordset rows(&*db);
            QVERIFY(rows.OpenQuery(QStringLiteral("select ID from Goods")));
            QCOMPARE(rows.GetRecordCount(), 3);
            QVERIFY(watch.boxes.isEmpty());
        }
        QVERIFY(watch.offThreadWidgets.isEmpty());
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
