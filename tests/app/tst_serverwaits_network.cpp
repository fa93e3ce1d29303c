// What the network client does when its server is frozen, silent, down or given too much, on the
// client's own road against a real lumo-server on a SQLite system database: the window never
// freezes, a pending request shows that it waits and can be cancelled, ends with one outcome, and
// takes no clicks or keys meanwhile (nothing is replayed afterwards); the login window offers the
// connection settings when the server does not answer and can be left at once; a server that is
// down is named once as the reason, and no empty window opens; an upload over the server's limit
// is refused with the limit.
#include "admin/CLogin.h"
#include "admin/CServerSet.h"
#include "app/ClientParts.h"
#include "controls/AttachedFiles.h"
#include "controls/CEditCh.h"
#include "data/CDbConnection.h"
#include "data/ReplyStatus.h"
#include "data/RequestPath.h"
#include "data/TcpTransport.h"
#include "foundation/MessageType.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "foundation/WindowMessages.h"
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "platform/Messages.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CMainProgressStatus.h"
#include "shell/CSplitterTabWnd.h"
#include "shell/ReplyWaitWindow.h"
#include "tests/app/ClientRoad.h"
#include "tests/app/NotesCard.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/NetClient.h"
#include "tests/net/ScriptedPeer.h"
#include "tests/net/ServerProcess.h"
#include "tests/net/UnacceptingListener.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

namespace {

const QString kServerDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=srv.dvi");
// Long enough that a wait the client did not end itself shows as a failure of the test.
constexpr int kReplyWaitSeconds = 60;
constexpr int kFolder = 1;
constexpr int kCardNode = 2;
constexpr int kPopupNode = 3;
const QString kSucceeded = QStringLiteral("请求数据成功");

} // namespace

class TestServerWaitsNetwork : public QObject {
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
        if (!db.Open(clientroad::JetConnection(serverHome.file(QStringLiteral("srv.dvi")))) || !rs.OpenQuery(sql)
            || rs.GetRecordCount() < 1)
            return QStringLiteral("<none>");
        return rs.GetFieldTextAt(0, 0, 0);
    }

    // Nothing once serverDownIsNamedOnce has stopped the server (cleanup and cleanupTestCase
    // still resume it).
    void signalServer(int signal) { server.signal(signal); }

    using SqlRun = clientroad::SqlRun;
    SqlRun runInSqlWindow(const QString &sql,
                          const std::function<void(QWidget *, QPushButton *, QPlainTextEdit *)> &during)
    {
        return clientroad::RunSqlStatement(frame, *prompt, sql, during);
    }

    // 连接设置 from the main window, 127.0.0.1 and the port typed, then 确定; answer (when not
    // IDCANCEL) answers the question the dialog asks. While the dialog waits for the address, the
    // waiting window's 取消 is clicked when cancel says so. Records the boxes, the status bar's
    // text under each box and once the dialog is done, and whether it closed with OK. picture: the
    // documentation's picture of the dialog with its question (when pictures are asked for).
    struct SettingsRun {
        QStringList boxes;
        QStringList statusUnderBoxes;
        QString status;
        bool accepted = false;
        bool cancelled = false;
    };
    SettingsRun runConnectionSettings(quint16 port, int answer, bool cancel, const QString &picture = QString())
    {
        SettingsRun run;
        prompt->boxes.clear();
        if (answer != platform::IDCANCEL)
            prompt->answers.enqueue(answer);
        prompt->onBox = [&](const ScriptedPrompt::Box &) { run.statusUnderBoxes << frame->ProgressStatus()->Text(); };
        QTimer canceller;
        canceller.setInterval(20);
        connect(&canceller, &QTimer::timeout, this, [&] {
            ReplyWaitWindow *wait = clientroad::ShownWaitWindow();
            if (!cancel || run.cancelled || !wait)
                return;
            run.cancelled = true;
            QTest::mouseClick(wait->findChild<QPushButton *>(QStringLiteral("2")), Qt::LeftButton);
        });
        canceller.start();
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *settings = qobject_cast<CServerSet *>(dialog);
            if (!settings)
                return 0;
            settings->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("127.0.0.1"));
            settings->findChild<QLineEdit *>(QStringLiteral("1012"))->setText(QString::number(port));
            settings->findChild<QPushButton *>(QStringLiteral("1"))->click();
            if (!picture.isEmpty() && !prompt->boxes.isEmpty()
                && !clientroad::SaveWindowWithBox(settings, prompt->boxes.last().caption, prompt->boxes.last().text,
                                                  picture, QMessageBox::Yes | QMessageBox::No))
                run.boxes << QStringLiteral("no picture");
            run.accepted = settings->result() == QDialog::Accepted;
            if (!run.accepted)
                settings->findChild<QPushButton *>(QStringLiteral("2"))->click();
            return settings->result();
        });
        frame->OnCommand(CMainFrame::ID_SET_CONNECTION);
        canceller.stop();
        prompt->onBox = nullptr;
        QCoreApplication::sendPostedEvents();
        run.status = frame->ProgressStatus()->Text();
        run.boxes << prompt->texts();
        return run;
    }

private slots:
    void initTestCase()
    {
        QString output;
        QVERIFY2(ServerProcess::init(kServerDb, serverHome.path(), &output), qPrintable(output));
        auto popup = design::Window(QStringLiteral("弹出"), 300, 200);
        popup->Children.push_back(design::Label(QStringLiteral("L1"), QRect(10, 10, 100, 20), QStringLiteral("弹出窗口")));
        // A button whose statement waits for the server.
        auto run = design::Control(12, QStringLiteral("Run"), QRect(10, 40, 100, 24));
        run->Str2 = QStringLiteral("Run");
        run->Str3 = QStringLiteral("insert into hits(tag) values('popup')");
        run->Str10 = QStringLiteral("否");
        run->Int8 = -1;
        popup->Children.push_back(std::move(run));
        const QString seeded =
            clientroad::SeedDatabase(clientroad::JetConnection(serverHome.file(QStringLiteral("srv.dvi"))), {
                .statements = notescard::Statements() + QStringList{
                    QStringLiteral("create table hits(tag varchar(40))"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'目录',0,0)"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'卡片',2,0)"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,1,'弹出',2,1)"),
                },
                .granted = {kFolder, kCardNode, kPopupNode},
                .designs = {{kCardNode, notescard::Window()}, {kPopupNode, std::move(popup)}},
            });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        server.setLogFile(serverHome.file(QStringLiteral("server.log")));
        QVERIFY2(server.start(kServerDb, serverHome.path()), qPrintable(server.failure()));

        g_process.ProgramDir = clientHome.path();
        clientroad::UseLocalServer(server.port());
        WriteSetting(kBaseSet, QStringLiteral("ReplyWaitSeconds"), QString::number(kReplyWaitSeconds));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY2(frame, qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(g_nNetSign, 1);
    }

    void init() { prompt->boxes.clear(); }

    void cleanup()
    {
        signalServer(SIGCONT);
        g_nPort = server.port();
        clientroad::UseLocalServer(server.port());
        StopReconnecting();
        g_nConnectionState = CONN_OK;
    }

    // The connection settings try the address typed before they say anything: the server the
    // program runs with is set with no restart asked for; another server that answers is set and
    // the restart asked for; an address where nothing answers, or where something that is no
    // lumo-server takes the connection and answers in its own words (a database's port), is named
    // in a question, 否 keeps the dialog open with nothing written, 是 keeps the address. The
    // status bar says what the try came to.
    void connectionSettingsSayWhetherTheServerAnswered_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("box");
        const QString noAnswer = QStringLiteral("连接不上服务器127.0.0.1(端口%1)。请确认服务器正在运行、网络畅通,地址和端口正确。\r\n"
                                                "仍然保存这个设置吗?保存后请重新启动程序。");
        QTest::newRow("the server the program runs with") << QStringLiteral("server") << int(platform::IDCANCEL) << true
                                                          << QStringLiteral("设置连接成功");
        QTest::newRow("another server that answers") << QStringLiteral("peer") << int(platform::IDCANCEL) << true
                                                     << QStringLiteral("设置连接成功,请重新启动程序!");
        QTest::newRow("nothing answers, 否") << QStringLiteral("closed") << int(platform::IDNO) << false << noAnswer;
        QTest::newRow("no lumo-server answers, 否") << QStringLiteral("other") << int(platform::IDNO) << false << noAnswer;
        QTest::newRow("nothing answers, 是") << QStringLiteral("closed") << int(platform::IDYES) << true << noAnswer;
    }

    void connectionSettingsSayWhetherTheServerAnswered()
    {
        QFETCH(QString, target);
        QFETCH(int, answer);
        QFETCH(bool, written);
        QFETCH(QString, box);
        // Another server answers with a reply of the protocol; something else with words of its
        // own (as PostgreSQL answers a stranger: an error message) and closes.
        ScriptedPeer peer([](int socket) {
            CGetData reply;
            reply.Status = REPLY_TOKEN_EXPIRED;
            ScriptedPeer::SendReply(socket, reply);
        });
        ScriptedPeer other([](int socket) {
            ScriptedPeer::SendBytes(socket, QByteArrayLiteral("E\0\0\0\x10SFATAL\0Minvalid\0\0"));
        });
        const quint16 port = target == QLatin1String("server") ? server.port()
            : target == QLatin1String("peer")                  ? peer.port()
            : target == QLatin1String("other")                 ? other.port()
                                                               : UnacceptingListener::ClosedPort();
        const QString stored = ReadSetting(kBaseSet, QStringLiteral("Port"));
        const SettingsRun run = runConnectionSettings(
            port, answer, false,
            answer == platform::IDNO ? QStringLiteral("connection-settings-no-answer.png") : QString());
        QCOMPARE(run.boxes, QStringList{box.contains(u'%') ? box.arg(port) : box});
        const bool answered = target == QLatin1String("server") || target == QLatin1String("peer");
        const QString tried = answered ? QStringLiteral("连接服务器成功") : QStringLiteral("连接服务器失败");
        QCOMPARE(run.statusUnderBoxes, QStringList{tried});
        QCOMPARE(run.status, tried);
        QCOMPARE(run.accepted, written);
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("Port")), written ? QString::number(port) : stored);
    }

    // The user ends a wait for a connection that the address neither takes nor refuses, with the
    // waiting window's 取消: in the connection settings, and for a request of 高级查询. Nothing is
    // said in a box; the status bar says "已取消等待" and keeps it; the connection is not taken
    // for lost, so nothing reconnects in the background; the settings stay as they were.
    void connectWaitCancelled_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::newRow("connection settings") << true;
        QTest::newRow("高级查询") << false;
    }

    void connectWaitCancelled()
    {
        QFETCH(bool, settings);
        UnacceptingListener silent;
        QVERIFY(silent.filled());
        const QString stored = ReadSetting(kBaseSet, QStringLiteral("Port"));
        const QString cancelled = ExchangeFailureText(kExchangeCancelled);
        if (settings) {
            const SettingsRun run = runConnectionSettings(silent.port(), platform::IDCANCEL, true);
            QVERIFY(run.cancelled);
            QCOMPARE(run.boxes, QStringList());
            QVERIFY(!run.accepted);
            QCOMPARE(run.status, cancelled);
        } else {
            g_nPort = silent.port();
            bool clicked = false;
            const SqlRun run = runInSqlWindow(QStringLiteral("select 'waits' as waits"), [&](QWidget *, QPushButton *, QPlainTextEdit *) {
                QTimer::singleShot(0, [&] {
                    if (!QTest::qWaitFor([] { return clientroad::ShownWaitWindow() != nullptr; }, 30000))
                        return;
                    clicked = true;
                    QTest::mouseClick(clientroad::ShownWaitWindow()->findChild<QPushButton *>(QStringLiteral("2")),
                                      Qt::LeftButton);
                });
            });
            g_nPort = server.port();
            QVERIFY(clicked);
            QCOMPARE(run.status, cancelled);
            QCOMPARE(prompt->texts(), QStringList());
        }
        QCOMPARE(RunningReconnectThreads(), 0);
        QVERIFY(g_nConnectionState != CONN_LOST);
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("Port")), stored);
    }


    // The server is frozen (SIGSTOP): the wait's window shows with the time waited and its
    // "取消", which (as Esc in the window that waits) ends the wait at once with one outcome
    // ("已取消等待", no box), also after the server resumes.
    void frozenServerWaitCanBeCancelled_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("取消") << false;
        QTest::newRow("Esc") << true;
    }

    void frozenServerWaitCanBeCancelled()
    {
        QFETCH(bool, escape);
        signalServer(SIGSTOP);
        QString shownText;
        qint64 cancelledAfterMs = -1;
        QElapsedTimer sinceCancel;
        const SqlRun run = runInSqlWindow(QStringLiteral("select 'hung' as hung"), [&](QWidget *, QPushButton *, QPlainTextEdit *text) {
            // Runs while the request waits.
            QTimer::singleShot(0, [&, text] {
                if (!QTest::qWaitFor([] { return clientroad::ShownWaitWindow() != nullptr; }, 30000))
                    return;
                ReplyWaitWindow *window = clientroad::ShownWaitWindow();
                shownText = window->Text();
                if (!escape && !clientroad::SaveScreenshot(window, QStringLiteral("reply-wait.png"), 300))
                    qWarning("the picture of the wait was not saved");
                sinceCancel.start();
                if (escape)
                    QTest::keyClick(text, Qt::Key_Escape);
                else
                    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("2")), Qt::LeftButton);
            });
        });
        if (sinceCancel.isValid())
            cancelledAfterMs = sinceCancel.elapsed();
        signalServer(SIGCONT);
        QVERIFY2(shownText.startsWith(QStringLiteral("正在等待服务器返回数据,已等待")), qPrintable(shownText));
        QVERIFY2(shownText.contains(QStringLiteral("最多等待%1秒").arg(kReplyWaitSeconds)), qPrintable(shownText));
        QVERIFY2(cancelledAfterMs >= 0 && cancelledAfterMs < 10000, qPrintable(QString::number(cancelledAfterMs)));
        QCOMPARE(run.status, QStringLiteral("已取消等待"));
        QCOMPARE(run.rows, 0);
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
        QVERIFY(!clientroad::ShownWaitWindow());
        // The next request is answered as usual, and nothing of the cancelled one shows up late.
        const SqlRun after = runInSqlWindow(QStringLiteral("select 'after' as after"), {});
        QCOMPARE(after.status, kSucceeded);
        QCOMPARE(after.rows, 1);
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    // While an insert waits for a frozen server, the user clicks "执行SQL" again and types into
    // the statement; the server then resumes. The insert ran once, the statement reads as it
    // did, and the user saw one outcome.
    void inputWhileWaitingIsNotReplayed()
    {
        signalServer(SIGSTOP);
        const QString statement = QStringLiteral("insert into hits(tag) values('double-click')");
        std::thread user;
        const SqlRun run = runInSqlWindow(statement, [&](QWidget *, QPushButton *button, QPlainTextEdit *text) {
            // The user's clicks and keys arrive as the window system's events do, whatever the
            // program is doing; the server resumes only after them.
            const QPointF at(4, 4);
            const QPointF global = button->mapToGlobal(at);
            const QPointingDevice *mouse = QPointingDevice::primaryPointingDevice();
            // The interface thread runs this once it turns an event loop while the request is
            // under way (before the fix only after the request had ended).
            auto turning = std::make_shared<std::atomic<bool>>(false);
            QMetaObject::invokeMethod(qApp, [turning] { *turning = true; }, Qt::QueuedConnection);
            user = std::thread([this, button, text, at, global, mouse, turning] {
                while (!*turning)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                                   Qt::LeftButton, Qt::NoModifier, mouse));
                QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                                   Qt::NoButton, Qt::NoModifier, mouse));
                QCoreApplication::postEvent(text, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
                QCoreApplication::postEvent(text, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
                // The reply ends the wait by an event posted after these, so the wait takes them.
                signalServer(SIGCONT);
            });
        });
        user.join();
        QCOMPARE(run.status, kSucceeded);
        QCOMPARE(run.text, statement);
        QCOMPARE(serverValue(QStringLiteral("select count(*) from hits where tag='double-click'")), QStringLiteral("1"));
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    // A server that takes the connection and never answers: the login window's connection test
    // gives up within its time and opens the connection settings, titled with the reason; 登陆
    // is usable afterwards. Leaving while the test waits ends the program's work at once, and no
    // box turns up later.
    void loginToASilentServer()
    {
        // Takes each connection and its request, and never answers.
        ScriptedPeer silent(&ScriptedPeer::AwaitClientClose);
        g_nPort = silent.port();
        QString settingsTitle;
        qint64 settingsAfterMs = -1;
        bool loginEnabled = false;
        QElapsedTimer sinceStart;
        {
            CLogin login(frame);
            prompt->dialogs.enqueue([&](QObject *dialog) {
                auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("1"));
                if (!QTest::qWaitFor([&] { return settingsAfterMs >= 0; }, 60000))
                    qWarning("the connection settings were not offered");
                loginEnabled = QTest::qWaitFor([ok] { return ok->isEnabled(); }, 30000);
                dialog->findChild<QPushButton *>(QStringLiteral("2"))->click();
                return static_cast<QDialog *>(dialog)->result();
            });
            prompt->dialogs.enqueue([&](QObject *dialog) {
                settingsAfterMs = sinceStart.elapsed();
                settingsTitle = static_cast<QWidget *>(dialog)->windowTitle();
                return int(QDialog::Rejected);
            });
            sinceStart.start();
            QCOMPARE(login.DoModal(), 0);
        }
        QVERIFY2(settingsAfterMs >= 0 && settingsAfterMs < CLogin::kConnectionTestMs + 20000,
                 qPrintable(QString::number(settingsAfterMs)));
        QCOMPARE(settingsTitle, CLogin::NoAnswerText(NetStatusText(NET_REPLY_TIMEOUT)));
        QVERIFY(loginEnabled);

        // 退出 while the test waits.
        qint64 leftAfterMs = -1;
        {
            CLogin login(frame);
            prompt->dialogs.enqueue([&](QObject *dialog) {
                auto *login = static_cast<CLogin *>(dialog);
                if (!QTest::qWaitFor([login] { return login->WorkersRunning(); }, 30000))
                    qWarning("the connection test did not start");
                dialog->findChild<QPushButton *>(QStringLiteral("2"))->click();
                return login->result();
            });
            sinceStart.start();
            QCOMPARE(login.DoModal(), 0);
        }
        leftAfterMs = sinceStart.elapsed();
        QVERIFY2(leftAfterMs < 5000, qPrintable(QString::number(leftAfterMs)));
        g_nPort = server.port();
        // The connection test that was left says nothing afterwards. (Leaving the login window
        // ends the program: here, where the main window runs already, it asks first.)
        QCOMPARE(runInSqlWindow(QStringLiteral("select 1 as one"), {}).status, kSucceeded);
        QCOMPARE(prompt->texts().filter(QStringLiteral("请求数据失败")), QStringList());
        QCOMPARE(prompt->texts().filter(NetStatusText(NET_REPLY_TIMEOUT)), QStringList());
    }

    // The connection settings offered at login take an address that does not answer either: the
    // settings are offered again with the reason (the program does not end without a word), and
    // the right address typed there then fills the user list and 登陆 is usable.
    void wrongAddressAtLoginIsOfferedAgain()
    {
        ScriptedPeer silent(&ScriptedPeer::AwaitClientClose);
        ScriptedPeer alsoSilent(&ScriptedPeer::AwaitClientClose);
        g_nPort = silent.port();
        QStringList titles;
        bool loginEnabled = false;
        int users = -1;
        const auto takeSettings = [&](quint16 port) {
            return [&titles, port](QObject *dialog) {
                auto *settings = static_cast<QDialog *>(dialog);
                titles << settings->windowTitle();
                settings->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("127.0.0.1"));
                settings->findChild<QLineEdit *>(QStringLiteral("1012"))->setText(QString::number(port));
                settings->findChild<QPushButton *>(QStringLiteral("1"))->click();
                return settings->result();
            };
        };
        {
            CLogin login(frame);
            prompt->dialogs.enqueue([&](QObject *dialog) {
                auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("1"));
                loginEnabled = QTest::qWaitFor([&] { return titles.size() == 2 && ok->isEnabled(); },
                                               4 * CLogin::kConnectionTestMs + 30000);
                users = dialog->findChild<QComboBox *>(QStringLiteral("1002"))->count();
                dialog->findChild<QPushButton *>(QStringLiteral("2"))->click();
                return static_cast<QDialog *>(dialog)->result();
            });
            prompt->dialogs.enqueue(takeSettings(alsoSilent.port()));
            prompt->dialogs.enqueue(takeSettings(server.port()));
            QCOMPARE(login.DoModal(), 0);
        }
        g_nPort = server.port();
        const QString noAnswer = CLogin::NoAnswerText(NetStatusText(NET_REPLY_TIMEOUT));
        QCOMPARE(titles, (QStringList{noAnswer, noAnswer}));
        QVERIFY(loginEnabled);
        QVERIFY(users > 0);
    }

    // A file 4 KiB over the server's request limit (16 MiB): the upload's reply names the limit.
    void uploadOverTheLimitIsRefusedWithTheLimit()
    {
        constexpr qint64 kLimit = 16 * 1024 * 1024;
        const QString path = clientHome.file(QStringLiteral("big.zip"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray block(1024 * 1024, '\0');
            QRandomGenerator random(74);
            for (qint64 written = 0; written < kLimit + 4096; written += block.size()) {
                random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
                const qint64 size = qMin<qint64>(block.size(), kLimit + 4096 - written);
                QCOMPARE(file.write(block.constData(), size), size);
            }
        }
        ReplyWindow receiver;
        PostUploadFile(&receiver, path, QStringLiteral("big.zip"));
        QTRY_COMPARE_WITH_TIMEOUT(receiver.delivered.size(), 1, 60000);
        QCOMPARE(receiver.delivered.first().reply.Status, int(REPLY_FAILED));
        QCOMPARE(receiver.delivered.first().reply.Message, RequestOverLimitText(kLimit));
    }

    // A pop-up window is modal and the display has no window manager, so no window is active. The
    // pop-up's button waits for the frozen server; a click on the waiting window's 取消,
    // delivered as the display delivers it (the pop-up's modality applies), ends the wait.
    void waitOverAModalPopUpTakesCancel()
    {
        bool clicked = false;
        bool ignored = false;
        bool opened = false;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            auto *run = window ? clientroad::PanelControl<QPushButton>(window->Panel(), QStringLiteral("Run")) : nullptr;
            if (!run)
                return 0;
            opened = true;
            window->setWindowModality(Qt::ApplicationModal);
            window->show();
            if (!QTest::qWaitForWindowExposed(window))
                return 0;
            // No window manager activates it: no window is active.
            QApplication::setActiveWindow(nullptr);
            QTimer canceller;
            canceller.setInterval(20);
            connect(&canceller, &QTimer::timeout, this, [&] {
                ReplyWaitWindow *wait = clientroad::ShownWaitWindow();
                if (!wait)
                    return;
                if (!clicked) {
                    clicked = true;
                    auto *cancel = wait->findChild<QPushButton *>(QStringLiteral("2"));
                    QTest::mouseClick(wait->windowHandle(), Qt::LeftButton, {}, cancel->mapTo(wait, cancel->rect().center()));
                    return;
                }
                // Still waiting after the click: it was not taken. Esc ends the wait.
                ignored = true;
                canceller.stop();
                QTest::keyClick(run, Qt::Key_Escape);
            });
            canceller.start();
            signalServer(SIGSTOP);
            QTest::mouseClick(run, Qt::LeftButton);
            canceller.stop();
            signalServer(SIGCONT);
            window->hide();
            return int(QDialog::Rejected);
        });
        frame->TabbedClient()->ShowNavigationView();
        CLumoView *view = clientroad::OpenFolderNode(frame, kFolder, kPopupNode);
        QVERIFY(view);
        QTest::mouseClick(view->FindNodeButton(kPopupNode), Qt::LeftButton);
        QVERIFY(opened);
        QVERIFY2(clicked, qPrintable(QStringLiteral("the wait did not show")));
        QVERIFY2(!ignored, "取消 took no click over the modal pop-up");
        QVERIFY(!clientroad::ShownWaitWindow());
    }

    // The server is down: opening a window, a statement in 高级查询 and a save each say once that
    // the server cannot be reached, and no empty window opens.
    void serverDownIsNamedOnce()
    {
        CSheetFormView *card = nullptr;
        frame->OnCommand(kCardNode);
        QTRY_VERIFY_WITH_TIMEOUT((card = qobject_cast<CSheetFormView *>(frame->TabbedClient()->SheetView())) != nullptr
                                     && clientroad::PanelControl<CEditCh>(card->Panel(), QStringLiteral("MEMO"))
                                     && clientroad::PanelControl<CEditCh>(card->Panel(), QStringLiteral("MEMO"))->text()
                                         == QLatin1String("first"),
                                 30000);
        CEditCh *memo = clientroad::PanelControl<CEditCh>(card->Panel(), QStringLiteral("MEMO"));
        memo->selectAll();
        QTest::keyClicks(memo, QStringLiteral("typed"));
        QCOMPARE(server.stop(), 0);
        const QString unreachable = UnreachableText();

        MessageArgs save;
        SendMessage(card, WM_DATACHANGE, WPARAM(MT_SAVE), LPARAM(&save));
        QTRY_COMPARE_WITH_TIMEOUT(prompt->boxes.size(), 1, 30000);
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("数据保存失败:\r\n") + unreachable});

        prompt->boxes.clear();
        runInSqlWindow(QStringLiteral("select 1 as one"), {});
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("请求数据失败:\r\n") + unreachable});

        prompt->boxes.clear();
        bool windowOpened = false;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            windowOpened = qobject_cast<CMyLog *>(dialog) != nullptr;
            return int(QDialog::Rejected);
        });
        CLumoView *view = clientroad::NavigationView(frame);
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->FindNodeButton(kPopupNode) || view->FindNodeButton(kFolder), 30000);
        frame->TabbedClient()->ShowNavigationView();
        view = clientroad::OpenFolderNode(frame, kFolder, kPopupNode);
        QVERIFY(view);
        QTest::mouseClick(view->FindNodeButton(kPopupNode), Qt::LeftButton);
        QVERIFY(!windowOpened);
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("请求数据失败:\r\n") + unreachable});
        prompt->dialogs.clear();
    }

    void cleanupTestCase()
    {
        signalServer(SIGCONT);
        if (frame) {
            prompt->answers.enqueue(platform::IDYES);
            frame->close();
            app.ExitInstance();
        }
        StopReconnecting();
        g_nNetSign = 0;
        server.stop();
    }
};

QTEST_MAIN(TestServerWaitsNetwork)
#include "tst_serverwaits_network.moc"
