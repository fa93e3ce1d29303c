// The request path: routing by setting and Route, reply status reporting, asynchronous delivery,
// requests while the connection is lost or expired, and the keep-alive timer. The in-process
// service works on a real SQLite system database; the network side on a port nobody listens on.
#include "admin/core/SystemDatabase.h"
#include "data/CDataGateway.h"
#include "data/ImportTable.h"
#include "data/ImportUpload.h"
#include "data/KeepAliveTimer.h"
#include "data/PlainReason.h"
#include "data/ReplyStatus.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "data/SocketIo.h"
#include "foundation/StartupText.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/net/NetClient.h"
#include "tests/net/ScriptedPeer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Records the status-bar texts the path shows (WM_SETRANGE); the transfer's progress texts
// (WM_SETPOS) are taken as the main window takes them.
class StatusWindow : public ReplyWindow {
public:
    QStringList texts;
    bool event(QEvent *e) override
    {
        if (auto *m = platform::asWindowMessage(e); m && m->message() == WM_SETRANGE) {
            texts << TakeStartupText(m->wParam);
            return true;
        }
        if (auto *m = platform::asWindowMessage(e); m && m->message() == WM_SETPOS) {
            TakeStartupText(m->wParam);
            return true;
        }
        return ReplyWindow::event(e);
    }
};

// Records the notices the path hands the main window (WM_TRANSACTIONTIP).
class NoticeWindow : public QObject {
public:
    QStringList notices;
    bool event(QEvent *e) override
    {
        if (auto *m = platform::asWindowMessage(e); m && m->message() == WM_TRANSACTIONTIP) {
            notices << *reinterpret_cast<const QString *>(m->lParam);
            return true;
        }
        return QObject::event(e);
    }
};

quint16 closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    CloseSocket(fd);
    return ntohs(address.sin_port);
}

CSendData listUsers(int route = 0)
{
    CSendData request;
    request.Command = REQ_LIST_USERS;
    request.Route = route;
    return request;
}

} // namespace

class TestRequestPath : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    CDataGateway m_gateway;
    StatusWindow m_main;
    ScriptedPrompt m_prompt;

private slots:
    void initTestCase()
    {
        const QString path = m_dir.filePath(QStringLiteral("sys.dvi"));
        QVERIFY(CreateAccessDatabase(path));
        QVERIFY(m_gateway.UseConnection()->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path));
        SetRequestGateway(&m_gateway);
        startupTextTargets().mainWindow = &m_main;
    }

    void init()
    {
        g_nNetSign = 0;
        g_nConnectionState = CONN_OK;
        SetStoredLogin(QString(), QString());
        g_hMainWnd = nullptr;
        m_main.texts.clear();
        m_main.delivered.clear();
        m_prompt.boxes.clear();
    }

    void cleanup()
    {
        m_gateway.SetReplyWaitMs(kDefaultReplyWaitSeconds * 1000);
        StopReconnecting();
        g_nNetSign = 0;
        g_nConnectionState = CONN_OK;
    }

    void cleanupTestCase()
    {
        SetRequestGateway(nullptr);
        startupTextTargets().mainWindow = nullptr;
    }

    void inProcessPostIsDeliveredBeforeReturn_data()
    {
        QTest::addColumn<int>("netSign");
        QTest::addColumn<int>("route");
        QTest::newRow("stand-alone, route 0") << 0 << 0;
        QTest::newRow("stand-alone, route 5") << 0 << 5;
        QTest::newRow("network, route 1") << 1 << 1;
    }

    void inProcessPostIsDeliveredBeforeReturn()
    {
        QFETCH(int, netSign);
        QFETCH(int, route);
        UseServer(closedPort());
        g_nNetSign = netSign;
        ReplyWindow window;
        CSendData request = listUsers(route);
        QCOMPARE(PostRequest(3, request, &window), 1);
        QCOMPARE(window.delivered.size(), 1);
        QCOMPARE(window.delivered.first().tag, 3);
        QCOMPARE(window.delivered.first().reply.Status, int(REPLY_OK));
        QVERIFY(window.delivered.first().reply.DataXml.contains(QStringLiteral("管理员")));

        CGetData reply;
        CSendData again = listUsers(route);
        QCOMPARE(SendRequest(reply, again), 1);
        QCOMPARE(reply.Status, int(REPLY_OK));
        QCOMPARE(m_main.texts.last(), QStringLiteral("请求数据成功"));
        QCOMPARE(g_nConnectionState.load(), int(CONN_OK));
    }

    // A posted request that fails does not leave the success of the one before in the status
    // bar; one that succeeds leaves the status as it was.
    void postedReplyStatus_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("failed") << QStringLiteral("select * from NoSuchTable") << int(REPLY_FAILED)
                                << QStringLiteral("请求数据失败");
        QTest::newRow("succeeded") << QStringLiteral("select UserName from UserList") << int(REPLY_OK)
                                   << QStringLiteral("请求数据成功");
    }
    void postedReplyStatus()
    {
        QFETCH(QString, sql);
        QFETCH(int, status);
        QFETCH(QString, shown);
        CGetData reply;
        CSendData first = listUsers(0);
        QCOMPARE(SendRequest(reply, first), 1);
        QCOMPARE(m_main.texts.last(), QStringLiteral("请求数据成功"));
        ReplyWindow window;
        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = sql;
        QCOMPARE(PostRequest(4, request, &window), 1);
        QCOMPARE(window.delivered.size(), 1);
        QCOMPARE(window.delivered.first().reply.Status, status);
        QCOMPARE(m_main.texts.last(), shown);
    }

    // While the connection is marked lost or expired a request still tries the server (it may
    // be back): one that finds no server fails with the reason, once, on both roads.
    void lostOrExpiredConnectionStillTriesTheServer_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("storedLogin");
        QTest::newRow("lost") << int(CONN_LOST) << true;
        QTest::newRow("expired") << int(CONN_EXPIRED) << true;
        QTest::newRow("lost before login") << int(CONN_LOST) << false;
    }

    void lostOrExpiredConnectionStillTriesTheServer()
    {
        QFETCH(int, state);
        QFETCH(bool, storedLogin);
        UseServer(closedPort());
        if (storedLogin)
            SetStoredLogin(QStringLiteral("u"), QStringLiteral("d"));
        g_nConnectionState = state;

        CGetData reply;
        CSendData request = listUsers();
        QCOMPARE(SendRequest(reply, request), 1);
        QCOMPARE(reply.Status, int(REPLY_FAILED));
        QCOMPARE(reply.Message, UnreachableText());
        QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("请求数据失败:\r\n") + UnreachableText()});
        QVERIFY(m_main.texts.contains(QStringLiteral("与服务器通信中断")));
        QCOMPARE(m_main.texts.last(), QStringLiteral("请求数据失败"));
        QCOMPARE(g_nConnectionState.load(), int(CONN_LOST));

        ReplyWindow window;
        QCOMPARE(PostRequest(9, request, &window), 1);
        QVERIFY(WaitForRequestThreads(120000));
        QCOMPARE(window.delivered.size(), 1);
        QCOMPARE(window.delivered.first().tag, 9);
        QCOMPARE(window.delivered.first().reply.Status, int(REPLY_FAILED));
        QCOMPARE(window.delivered.first().reply.Message, UnreachableText());
        QCOMPARE(m_prompt.boxes.size(), 1);
    }

    // A request whose reply cannot be read reaches its caller as a failed request: the
    // synchronous one with the failure box and status text of any failed request, the posted one
    // as a failed reply delivered to its window; nothing shows "数据通信正常" over the failure.
    void unreadableReplyReachesTheCaller_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("replyWaitMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("no reply within the wait") << true << 1000 << QStringLiteral("等待返回数据超时");
        QTest::newRow("closed without a reply") << false << 60000 << QStringLiteral("接收数据头失败");
    }

    void unreadableReplyReachesTheCaller()
    {
        QFETCH(bool, silent);
        QFETCH(int, replyWaitMs);
        QFETCH(QString, text);
        ScriptedPeer peer([silent](int socket) {
            if (silent)
                ScriptedPeer::AwaitClientClose(socket);
        });
        UseServer(peer.port());
        // The request path gives the server's requests the gateway's wait.
        m_gateway.SetReplyWaitMs(replyWaitMs);

        CGetData reply;
        CSendData request = listUsers();
        QCOMPARE(SendRequest(reply, request), 1);
        QCOMPARE(reply.Status, int(REPLY_FAILED));
        QCOMPARE(reply.Message, text);
        QVERIFY(!m_prompt.boxes.isEmpty());
        QCOMPARE(m_prompt.boxes.first().text, QStringLiteral("请求数据失败:\r\n") + text);
        QCOMPARE(m_main.texts.last(), QStringLiteral("请求数据失败"));

        m_main.texts.clear();
        ReplyWindow window;
        CSendData posted = listUsers();
        QCOMPARE(PostRequest(6, posted, &window), 1);
        QVERIFY(WaitForRequestThreads(120000));
        QCOMPARE(window.delivered.size(), 1);
        QCOMPARE(window.delivered.first().tag, 6);
        QCOMPARE(window.delivered.first().reply.Status, int(REPLY_FAILED));
        QCOMPARE(window.delivered.first().reply.Message, text);
        QCOMPARE(m_main.texts.last(), QStringLiteral("请求数据失败"));
        QVERIFY(!m_main.texts.contains(QStringLiteral("数据通信正常")));
        QCOMPARE(peer.requestsTaken(), 2);
    }

    // A request that may change data, written whole, whose connection is reset before the reply:
    // sent once, and the box and the status bar say that its outcome is unknown, not that it
    // failed.
    void lostReplyOfAWriteIsUnknown()
    {
        ScriptedPeer peer([](int socket) {
            const linger reset{1, 0};
            ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        });
        UseServer(peer.port());
        m_prompt.boxes.clear();
        CGetData reply;
        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = QStringLiteral("insert into hits(tag) values('x')");
        QCOMPARE(SendRequest(reply, request), 1);
        QCOMPARE(reply.Status, int(REPLY_FAILED));
        QVERIFY(reply.OutcomeUnknown);
        QCOMPARE(m_prompt.texts(), QStringList{OutcomeUnknownHeading() + QStringLiteral(":\r\n")
                                               + OutcomeUnknownText(QStringLiteral("服务器断开了连接"))});
        QCOMPARE(m_main.texts.last(), OutcomeUnknownHeading());
        QCOMPARE(peer.requestsTaken(), 1);
    }

    // A login whose reply is lost the same way says that the login did not happen, not that data
    // may have changed.
    void lostLoginReplySaysTheLogin()
    {
        ScriptedPeer peer([](int socket) {
            const linger reset{1, 0};
            ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        });
        UseServer(peer.port());
        m_prompt.boxes.clear();
        CGetData reply;
        CSendData request;
        request.Command = REQ_LOGIN;
        request.CtrlName = QStringLiteral("clerk");
        QCOMPARE(SendRequest(reply, request), 1);
        QCOMPARE(reply.Status, int(REPLY_FAILED));
        QVERIFY(!reply.OutcomeUnknown);
        QCOMPARE(m_prompt.texts(),
                 QStringList{QStringLiteral("请求数据失败:\r\n登录请求没有收到服务器的回复(服务器断开了连接),登录没有完成,"
                                            "请重新登录")});
        QCOMPARE(peer.requestsTaken(), 1);
    }

    // An import's rows to a server: a part whose reply is lost only fails (nothing is stored before
    // the last request) and no more is sent; a server that knows no parts (its empty reply to the
    // unknown request) gets the rows in one request, as before parts.
    void importPartsAgainstOtherServers()
    {
        auto rows = std::make_shared<ImportTable>(QStringList{QStringLiteral("CODE")});
        rows->startRow(2);
        rows->cellText() += "甲";
        rows->endCell();
        CSendData request;
        request.Command = REQ_IMPORT_ROWS;
        request.TableName = QStringLiteral("Goods");
        request.ImportRows = rows;
        {
            ScriptedPeer peer([](int socket) {
                const linger reset{1, 0};
                ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            });
            UseServer(peer.port());
            CGetData reply;
            QCOMPARE(SendImportRows(reply, request), 1);
            QCOMPARE(reply.Status, int(REPLY_FAILED));
            QVERIFY(!reply.OutcomeUnknown);
            QCOMPARE(peer.requestsTaken(), 1);
        }
        {
            std::atomic<int> answered{0};
            ScriptedPeer peer([&answered](int socket) {
                CGetData answer;
                answer.Status = ++answered == 1 ? REPLY_FAILED : REPLY_OK;
                ScriptedPeer::SendReply(socket, answer);
            });
            UseServer(peer.port());
            CGetData reply;
            QCOMPARE(SendImportRows(reply, request), 1);
            QCOMPARE(reply.Status, int(REPLY_OK));
            QCOMPARE(peer.requestsTaken(), 2);
        }
    }

    // Program exit ends a posted request's wait for its reply, however long that wait is.
    void exitEndsTheWaitForAReply()
    {
        ScriptedPeer peer(&ScriptedPeer::AwaitClientClose);
        UseServer(peer.port());
        m_gateway.SetReplyWaitMs(600000);
        ReplyWindow window;
        CSendData request = listUsers();
        QCOMPARE(PostRequest(1, request, &window), 1);
        QTRY_COMPARE_WITH_TIMEOUT(peer.requestsTaken(), 1, 30000);
        QElapsedTimer timer;
        timer.start();
        FinishRequestThreads(0);
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(RunningRequestThreads(), 0);
    }

    void routeWithoutExecutor()
    {
        UseServer(closedPort());
        CGetData reply;
        CSendData request = listUsers(5);
        QCOMPARE(SendRequest(reply, request), 0);
        ReplyWindow window;
        QCOMPARE(PostRequest(1, request, &window), 1);
        QTest::qWait(50);
        QCOMPARE(window.delivered.size(), 0);
        QCOMPARE(RunningRequestThreads(), 0);
        QVERIFY(m_main.texts.isEmpty());
    }

    // One failure, one box; while it is up, the status bar already tells the failure, not the
    // success of the request before.
    void failedReplyShowsOneBox()
    {
        CGetData before;
        CSendData succeeding = listUsers(0);
        QCOMPARE(SendRequest(before, succeeding), 1);
        QCOMPARE(m_main.texts.last(), QStringLiteral("请求数据成功"));
        QStringList statusWhileShown;
        m_prompt.onBox = [&](const ScriptedPrompt::Box &) { statusWhileShown << m_main.texts.last(); };

        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = QStringLiteral("select * from NoSuchTable");
        CGetData reply;
        QCOMPARE(SendRequest(reply, request), 1);
        m_prompt.onBox = nullptr;
        QCOMPARE(reply.Status, int(REPLY_FAILED));
        QVERIFY(!reply.Message.isEmpty());
        QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("请求数据失败:\r\n") + PlainReasonFirst(reply.Message)});
        QCOMPARE(m_prompt.boxes[0].caption, QStringLiteral("提示"));
        QCOMPARE(statusWhileShown, QStringList{QStringLiteral("请求数据失败")});
        QCOMPARE(m_main.texts.last(), QStringLiteral("请求数据失败"));

        // A failure without a message shows no box.
        m_prompt.boxes.clear();
        CSendData unknown;
        unknown.Command = 1000;
        CGetData empty;
        QCOMPARE(SendRequest(empty, unknown), 1);
        QCOMPARE(empty.Status, int(REPLY_FAILED));
        QVERIFY(m_prompt.boxes.isEmpty());
    }

    // A reply's notice (a text-message rule that could not be filled) is told once in the balloon,
    // whether the request was sent or posted; one that asks for a box (a message that could not
    // be queued) in one box that stays, not in the balloon that slides away.
    void noticeIsToldOnce_data()
    {
        QTest::addColumn<bool>("posted");
        QTest::addColumn<bool>("inBox");
        QTest::newRow("sent") << false << false;
        QTest::newRow("posted") << true << false;
        QTest::newRow("sent, not queued") << false << true;
        QTest::newRow("posted, not queued") << true << true;
    }
    void noticeIsToldOnce()
    {
        QFETCH(bool, posted);
        QFETCH(bool, inBox);
        const QString notice = inBox
            ? QStringLiteral("<Contents><ITEM ID=\"短信\" BOX=\"1\">短信未能发送:找不到短信发送平台程序</ITEM></Contents>")
            : QStringLiteral("<Contents><ITEM ID=\"短信\">短信规则参数替换不全</ITEM></Contents>");
        ScriptedPeer peer([notice](int socket) {
            CGetData reply;
            reply.Status = REPLY_OK;
            reply.Notice = notice;
            ScriptedPeer::SendReply(socket, reply);
        });
        UseServer(peer.port());
        g_nNetSign = 1;
        NoticeWindow main;
        g_hMainWnd = &main;
        CSendData request;
        request.Command = REQ_UPDATE_RECORD;
        if (posted) {
            ReplyWindow window;
            QCOMPARE(PostRequest(7, request, &window), 1);
            QVERIFY(WaitForRequestThreads(120000));
            QCOMPARE(window.delivered.size(), 1);
        } else {
            CGetData reply;
            QCOMPARE(SendRequest(reply, request), 1);
            QCOMPARE(reply.Status, int(REPLY_OK));
        }
        g_hMainWnd = nullptr;
        if (inBox) {
            QCOMPARE(main.notices, QStringList{});
            QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("短信未能发送:找不到短信发送平台程序")});
            m_prompt.boxes.clear();
            return;
        }
        QCOMPARE(main.notices, QStringList{notice});
        QVERIFY(m_prompt.boxes.isEmpty());
    }

    void deliveryByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<int>("stateAfter");
        QTest::newRow("0") << 0 << true << int(CONN_OK);
        QTest::newRow("1") << 1 << true << int(CONN_OK);
        QTest::newRow("2: expired, no stored login to re-login with") << 2 << false << int(CONN_EXPIRED);
        QTest::newRow("7") << 7 << false << int(CONN_OK);
    }

    void deliveryByStatus()
    {
        QFETCH(int, status);
        QFETCH(bool, delivered);
        QFETCH(int, stateAfter);
        g_nNetSign = 1;
        ReplyWindow window;
        auto reply = std::make_unique<CGetData>();
        reply->Status = status;
        DeliverReply(&window, std::move(reply), 4);
        QCOMPARE(window.delivered.size(), delivered ? 1 : 0);
        QCOMPARE(g_nConnectionState.load(), stateAfter);
        // A window that is gone hears nothing; nothing breaks.
        DeliverReply(nullptr, std::make_unique<CGetData>(), 4);
    }

    void keepAliveTimerNeedsStoredLogin()
    {
        g_nNetSign = 1;
        g_hMainWnd = &m_main;
        RestartKeepAliveTimer();
        QVERIFY(!KeepAliveTimer::IsActive(&m_main));
        SetStoredLogin(QStringLiteral("u"), QString());
        RestartKeepAliveTimer();
        QVERIFY(!KeepAliveTimer::IsActive(&m_main));
        SetStoredLogin(QStringLiteral("u"), QStringLiteral("d"));
        RestartKeepAliveTimer();
        QVERIFY(KeepAliveTimer::IsActive(&m_main));
        KeepAliveTimer::Kill(&m_main);
        QVERIFY(!KeepAliveTimer::IsActive(&m_main));

        // Stand-alone: never.
        g_nNetSign = 0;
        RestartKeepAliveTimer();
        QVERIFY(!KeepAliveTimer::IsActive(&m_main));
    }
};

QTEST_MAIN(TestRequestPath)
#include "tst_requestpath.moc"
