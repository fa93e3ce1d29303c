// What one user, or a peer that never logs in, can take of lumo-server, on SQLite and on
// PostgreSQL: all logins of one user together run one login's share of the workers, so that
// 管理员 is served while they run; a request of a user without the design right ends at the time
// limit (statements and Word scripts alike) with the reason, and a Word script ends when its
// client leaves; a value whose script did not finish is told; on SQLite a write holds the lock no
// longer than the limit, and a save that waited for it in vain says the database was busy; idle
// connections that never send a request lock nobody out; a user's uploads stop at the quota and at
// the disk's reserve while the database keeps working.
#include "data/PendingUploads.h"
#include "foundation/ScriptEval.h"
#include "platform/db/LockWaitText.h"
#include "server/core/RequestDispatcher.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/net/EngineServers.h"
#include "tests/net/NetClient.h"
#include "tests/net/ServerSideSockets.h"
#include "tests/net/ServerUsers.h"
#include "tests/net/SlowStatement.h"
#include "data/TcpTransport.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

const QString kAdmin = QStringLiteral("管理员");
const QString kClerk = QStringLiteral("clerk");
const QString kOther = QStringLiteral("other");
// Two users whose names differ only in case: logins tell them apart, and so does the server.
const QString kUpper = QStringLiteral("Hx1");
const QString kLower = QStringLiteral("hx1");
// The suite's time limit of a request without the design right.
constexpr int kTimeLimit = 6;
// The suite's upload quota of one user.
constexpr qint64 kQuota = 1024 * 1024;

CSendData sqlRequest(int command, const QString &sql)
{
    CSendData send;
    send.Command = command;
    send.Sql = sql;
    return send;
}

// A Word output of the 60 rows of WordRows whose FIELDSET computes ID with the script.
CSendData wordRequest(const QString &script)
{
    CSendData send;
    send.Command = REQ_WORD_DATA;
    send.TableName = QStringLiteral("<WORD><GRID CTRL=\"select ID from WordRows order by ID\" FIELD=\"ID\">"
                                    "<FIELDSET><ID>%1</ID></FIELDSET></GRID></WORD>")
                         .arg(script.toHtmlEscaped());
    return send;
}

CSendData uploadRequest(qsizetype bytes)
{
    CSendData send;
    send.Command = REQ_UPLOAD_FILE;
    send.CtrlName = QStringLiteral("/home/user/scan.bin");
    send.KeyValue = QStringLiteral("scan.bin");
    send.Blob = QByteArray(bytes, 'u');
    return send;
}

// The request sent whole on a connection of its own, as the session; the connection (whose reply
// replyOn reads), or -1.
int sendWhole(CSendData request, int token)
{
    request.Token = token;
    int failure = 0;
    return SendRequestPacket(request, &failure);
}

std::unique_ptr<CGetData> replyOn(int socket)
{
    int failure = 0;
    return ReceiveReply(socket, kDefaultReplyWaitSeconds * 1000, &failure);
}

// Whether the reply has begun to arrive on the connection.
bool answered(int socket)
{
    pollfd fd{socket, POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0;
}

// Waits until the server has read every request sent whole to it (and at least that many
// connections are open): the order in which it takes them is then known.
bool serverHasRead(quint16 port, int connections)
{
    return QTest::qWaitFor(
        [&] {
            const ServerSideSockets sockets = ServerSideOf(port);
            return sockets.established >= connections && sockets.unread == 0;
        },
        60000);
}

// A TCP connection to the server from the source address that sends nothing; -1 when none.
int idleConnection(const QString &from, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.toLatin1().constData(), &source.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&source), sizeof source) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

class TestUserShares : public QObject {
    Q_OBJECT

    EngineServers m_servers;
    ScriptedPrompt m_prompt;

    EngineServer *serverFor(const QString &engine)
    {
        return m_servers.get(
            engine,
            {QStringLiteral("--time-limit"), QString::number(kTimeLimit), QStringLiteral("--upload-quota"),
             QString::number(kQuota)},
            QStringList{QStringLiteral("create table Saves(ID int primary key, V int)"),
                        QStringLiteral("insert into Saves(ID, V) values(1, 0)"),
                        QStringLiteral("create table WordRows(ID int)"),
                        QStringLiteral("insert into WordRows(ID) with recursive c(x) as (select 1 union all "
                                       "select x+1 from c where x < 60) select x from c")}
                + NoDesignUsersSql({kClerk, kOther, kUpper, kLower}));
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

    // Four logins of one clerk send two long statements each: the clerk runs half the workers (4
    // of 8) and the rest of them wait their turn, so 管理员 logs in and is answered while every one
    // of them still runs or waits. Each ends at the time limit with the reason.
    void oneUserLeavesOthersServed()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        std::vector<int> logins;
        for (int i = 0; i < 4; ++i)
            logins.push_back(LoginAs(kClerk, kClerk));
        for (int token : logins)
            QVERIFY(token > 0);
        constexpr int kSent = 8;
        std::vector<int> sockets;
        for (int i = 0; i < kSent; ++i) {
            sockets.push_back(sendWhole(sqlRequest(REQ_QUERY, SlowStatement(engine, 600)), logins[size_t(i) % logins.size()]));
            QVERIFY(sockets.back() >= 0);
        }
        // The server has read the eight before 管理员's login comes.
        QVERIFY(serverHasRead(server->server.port(), kSent));
        const int admin = LoginAs(kAdmin, QStringLiteral("619"));
        const auto quick = SendWithToken(admin, sqlRequest(REQ_QUERY, QStringLiteral("select count(*) from Saves")));
        const bool answeredMeanwhile = std::any_of(sockets.begin(), sockets.end(), answered);
        QStringList replies;
        for (int socket : sockets) {
            const auto reply = replyOn(socket);
            replies << (reply ? QString::number(reply->Status) + u' ' + reply->Message : QStringLiteral("none"));
        }
        QVERIFY(admin > 0);
        QVERIFY(quick);
        QCOMPARE(quick->Status, int(REPLY_OK));
        QVERIFY(!answeredMeanwhile);
        const QString limited = QStringLiteral("0 ") + TimeLimitText(kTimeLimit);
        QCOMPARE(replies, QStringList(kSent, limited));
    }

    // A Word script of a second a row over 60 rows: a clerk's ends at the time limit, 管理员's (no
    // time limit) when his client leaves; a script that never ends, or that grows the server past
    // the memory bound, is told, not left empty.
    void wordScriptsEnd_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("clientWaitMs");
        QTest::addColumn<QString>("reason"); // what the reply says; empty: the client left
        const QString secondARow = QStringLiteral("var t = Date.now(); while (Date.now() - t < 1000) {} ?ID");
        QTest::newRow("at the time limit") << kClerk << secondARow << 0 << TimeLimitText(kTimeLimit);
        QTest::newRow("when its client leaves") << kAdmin << secondARow << 1000 << QString();
        QTest::newRow("a value that did not finish")
            << kAdmin << QStringLiteral("while (true) {}") << 0
            << QStringLiteral("字段ID的计算表达式") + ScriptEndText(ScriptEnd::TimedOut) + QStringLiteral(",没有输出数据");
        // 320 MB taken in one allocation, which the memory bound counts when it is made (filling it
        // takes seconds on a loaded machine), then a loop: the value ends at the memory bound, not
        // at the time limit.
        QTest::newRow("a value past the memory bound")
            << kAdmin << QStringLiteral("var kept = new ArrayBuffer(320 * 1024 * 1024); while (true) {}") << 0
            << QStringLiteral("字段ID的计算表达式") + ScriptEndText(ScriptEnd::OverMemory) + QStringLiteral(",没有输出数据");
    }
    void wordScriptsEnd()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, user);
        QFETCH(QString, script);
        QFETCH(int, clientWaitMs);
        QFETCH(QString, reason);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int token = LoginAs(user, user == kAdmin ? QStringLiteral("619") : user);
        QVERIFY(token > 0);
        CSendData word = wordRequest(script);
        word.Token = token;
        if (reason.isEmpty()) {
            const QString left = QStringLiteral("client left before the reply");
            const qsizetype before = server->server.log().count(left);
            RequestRoundTrip(word, clientWaitMs);
            // The server ends the request when it notes the leaving, not after the 60 rows.
            QTRY_VERIFY_WITH_TIMEOUT(server->server.log().count(left) == before + 1, 20000);
            return;
        }
        const auto reply = RequestRoundTrip(word, kDefaultReplyWaitSeconds * 1000);
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_FAILED));
        QCOMPARE(reply->Message, reason);
    }

    // On SQLite a clerk's write that runs on holds the lock until its time limit, and the other
    // clerk's save, which waited for it, runs then. A save that waits for 管理员's longer write
    // (no time limit) says at its own limit that the database was busy.
    void aWriteHoldsTheLockNoLongerThanTheLimit()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("PostgreSQL locks rows, not the database");
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int clerk = LoginAs(kClerk, kClerk);
        const int other = LoginAs(kOther, kOther);
        const int admin = LoginAs(kAdmin, QStringLiteral("619"));
        QVERIFY(clerk > 0 && other > 0 && admin > 0);
        const auto longWrite = [&](int seconds) {
            // A text runs in one transaction: its write holds the lock while the rest runs.
            return sqlRequest(REQ_EXECUTE_SQL,
                              QStringLiteral("update Saves set V = 5 where ID = 1; %1").arg(SlowStatement(engine, seconds)));
        };
        const CSendData save = sqlRequest(REQ_EXECUTE_SQL, QStringLiteral("update Saves set V = 7 where ID = 1"));

        for (const bool byAdmin : {false, true}) {
            const int holder = sendWhole(longWrite(byAdmin ? 3 * kTimeLimit : 600), byAdmin ? admin : clerk);
            QVERIFY(holder >= 0);
            QVERIFY(serverHasRead(server->server.port(), 1));
            // Behind the clerk's write waits 管理员, whose wait has no time limit of its own: a
            // waiter with the clerk's limit could reach it before the holder's rollback ends.
            const auto waited = SendWithToken(byAdmin ? other : admin, save);
            const auto held = replyOn(holder);
            QVERIFY(held && waited);
            if (!byAdmin) {
                QCOMPARE(held->Message, TimeLimitText(kTimeLimit));
                QCOMPARE(waited->Status, int(REPLY_OK));
            } else {
                QCOMPARE(held->Status, int(REPLY_OK));
                QCOMPARE(waited->Status, int(REPLY_FAILED));
                QVERIFY2(adodb::IsDatabaseBusyText(waited->Message), qPrintable(waited->Message));
            }
        }
    }

    // 200 connections that never send a request, from the users' own address or another: they
    // are closed after the connect wait or to make room, and every login meanwhile is served.
    void idleConnectionsLockNobodyOut_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("another address") << QStringLiteral("127.0.0.2");
        QTest::newRow("the users' address") << QStringLiteral("127.0.0.1");
    }
    void idleConnectionsLockNobodyOut()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, from);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        std::vector<int> idle;
        const auto closeIdle = qScopeGuard([&] {
            for (int fd : idle)
                ::close(fd);
        });
        for (int i = 0; i < 200; ++i) {
            const int fd = idleConnection(from, server->server.port());
            QVERIFY(fd >= 0);
            idle.push_back(fd);
        }
        for (int i = 0; i < 10; ++i) {
            const int admin = LoginAs(kAdmin, QStringLiteral("619"));
            QVERIFY2(admin > 0, qPrintable(QStringLiteral("login %1 failed").arg(i)));
            const auto reply = SendWithToken(admin, sqlRequest(REQ_QUERY, QStringLiteral("select count(*) from Saves")));
            QVERIFY(reply);
            QCOMPARE(reply->Status, int(REPLY_OK));
        }
        // The last one opened, too, is closed by the server when its wait is over (a receive that
        // waits longer fails).
        const timeval bound{30, 0};
        ::setsockopt(idle.back(), SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        char byte = 0;
        QCOMPARE(::recv(idle.back(), &byte, 1, 0), ssize_t(0));
    }

    // Two users whose names differ only in case are two users to the server, as to their logins:
    // one's logins past the bound end none of the other's sessions, one's long statements take
    // none of the other's share of the workers, one's uploads fill none of the other's quota.
    void namesDifferingInCaseAreTwoUsers()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int upper = LoginAs(kUpper, kUpper);
        QVERIFY(upper > 0);
        const auto quick = [&] { return SendWithToken(upper, sqlRequest(REQ_QUERY, QStringLiteral("select count(*) from Saves"))); };
        // The default bound of 32 logins of one user.
        std::vector<int> lower;
        for (int i = 0; i < 33; ++i)
            lower.push_back(LoginAs(kLower, kLower));
        QVERIFY(std::all_of(lower.begin(), lower.end(), [](int token) { return token > 0; }));
        auto reply = quick();
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_OK));

        // The lower-case user fills his quota; the other still uploads.
        QCOMPARE(SendWithToken(lower.back(), uploadRequest(900 * 1024))->Status, int(REPLY_OK));
        QCOMPARE(SendWithToken(lower.back(), uploadRequest(300 * 1024))->Message, UploadQuotaText(kQuota));
        reply = SendWithToken(upper, uploadRequest(300 * 1024));
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_OK));

        // His long statements hold his share (4 of 8 workers) and wait beyond it; the other is
        // answered while every one of them still runs or waits.
        constexpr int kSent = 6;
        std::vector<int> sockets;
        for (int i = 0; i < kSent; ++i) {
            sockets.push_back(sendWhole(sqlRequest(REQ_QUERY, SlowStatement(engine, 600)), lower.back()));
            QVERIFY(sockets.back() >= 0);
        }
        QVERIFY(serverHasRead(server->server.port(), kSent));
        reply = quick();
        const bool answeredMeanwhile = std::any_of(sockets.begin(), sockets.end(), answered);
        for (int socket : sockets)
            replyOn(socket);
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_OK));
        QVERIFY(!answeredMeanwhile);
        for (int token : {upper, lower.back()}) {
            CSendData logout;
            logout.Command = REQ_LOGOUT;
            SendWithToken(token, logout);
        }
    }

    // A clerk's uploads over two logins stop at the quota of the user; what is saved still goes
    // into the database.
    void uploadsStopAtTheQuota()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int logins[] = {LoginAs(kClerk, kClerk), LoginAs(kClerk, kClerk)};
        QVERIFY(logins[0] > 0 && logins[1] > 0);
        int stored = 0;
        QString refusal;
        for (int i = 0; i < 8 && refusal.isEmpty(); ++i) {
            const auto reply = SendWithToken(logins[i % 2], uploadRequest(300 * 1024));
            QVERIFY(reply);
            if (reply->Status == REPLY_OK)
                ++stored;
            else
                refusal = reply->Message;
        }
        QCOMPARE(stored, 3);
        QCOMPARE(refusal, UploadQuotaText(kQuota));
        const auto save = SendWithToken(logins[0], sqlRequest(REQ_EXECUTE_SQL, QStringLiteral("update Saves set V = 3 where ID = 1")));
        QVERIFY(save);
        QCOMPARE(save->Status, int(REPLY_OK));
        // Their sessions' end takes the uploads with them, and the quota is free again.
        for (int token : logins) {
            CSendData logout;
            logout.Command = REQ_LOGOUT;
            SendWithToken(token, logout);
        }
        const int again = LoginAs(kClerk, kClerk);
        const auto upload = SendWithToken(again, uploadRequest(300 * 1024));
        QVERIFY(upload);
        QCOMPARE(upload->Status, int(REPLY_OK));
    }

    // A server whose home has less free space than its reserve takes no upload, and the database
    // goes on working.
    void uploadsKeepTheDiskReserve()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer own;
        QTemporaryDir probe;
        const qint64 free = QStorageInfo(probe.path()).bytesAvailable();
        QVERIFY(free > 0);
        const qint64 reserve = free + (qint64(1) << 40);
        if (!own.start(engine, {QStringLiteral("--disk-reserve"), QString::number(reserve)}))
            SERVER_OR_END(own);
        UseServer(own.server.port());
        const int admin = LoginAs(kAdmin, QStringLiteral("619"));
        QVERIFY(admin > 0);
        const auto upload = SendWithToken(admin, uploadRequest(1024));
        QVERIFY(upload);
        QCOMPARE(upload->Status, int(REPLY_FAILED));
        QCOMPARE(upload->Message, DiskReserveText(reserve));
        for (const QString &sql : {QStringLiteral("create table Kept(ID int)"), QStringLiteral("insert into Kept values(1)")}) {
            const auto done = SendWithToken(admin, sqlRequest(REQ_EXECUTE_SQL, sql));
            QVERIFY(done);
            QCOMPARE(done->Status, int(REPLY_OK));
        }
    }

    // The server's Temporary folder is on a full file system (a small one of its own, which only
    // root may mount): every refused upload, the first included, says the disk is full and names
    // the file, and leaves no part of it behind.
    void fullDiskNamesTheFile()
    {
        QFETCH_GLOBAL(QString, engine);
        if (::geteuid() != 0)
            QSKIP("a small file system of its own needs root to mount");
        EngineServer own;
        // No reserve: the write itself meets the full disk (as when another program filled it
        // after the check).
        if (!own.start(engine, {QStringLiteral("--disk-reserve"), QStringLiteral("0")}))
            SERVER_OR_END(own);
        const QString temporary = own.home.filePath(QStringLiteral("Temporary"));
        QVERIFY(QDir().mkpath(temporary));
        QCOMPARE(QProcess::execute(QStringLiteral("mount"),
                                   {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                    QStringLiteral("size=256k"), QStringLiteral("tmpfs"), temporary}),
                 0);
        const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {temporary}); });
        UseServer(own.server.port());
        const int admin = LoginAs(kAdmin, QStringLiteral("619"));
        QVERIFY(admin > 0);
        for (int i = 0; i < 2; ++i) {
            const auto upload = SendWithToken(admin, uploadRequest(1024 * 1024));
            QVERIFY(upload);
            QCOMPARE(upload->Status, int(REPLY_FAILED));
            QCOMPARE(upload->Message, QStringLiteral("服务器的磁盘已满,文件scan.bin没有保存,请通知系统管理员"));
        }
        QCOMPARE(QDir(temporary).entryList(QDir::Files), QStringList());
        const auto done = SendWithToken(admin, sqlRequest(REQ_EXECUTE_SQL, QStringLiteral("create table Kept(ID int)")));
        QVERIFY(done);
        QCOMPARE(done->Status, int(REPLY_OK));
    }

    void cleanupTestCase() { m_servers.clear(); }
};

QTEST_MAIN(TestUserShares)
#include "tst_usershares.moc"
