// The network setting end to end: the client's request path and transport against a real
// lumo-server process on loopback, over a SQLite system database and a PostgreSQL one.
#include "admin/digest/CMd5Digest.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "tests/common/DbTestEngines.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/net/NetClient.h"
#include "tests/net/ServerProcess.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

namespace {

// Sessions of the servers below expire after this many seconds without a request.
constexpr int kSessionSeconds = 3;

const QString kAdmin = QStringLiteral("管理员");

QString digestOf(const QString &password)
{
    return CMd5Digest().HexDigest(password);
}

struct EngineServer {
    QTemporaryDir home;
    QString connectionString;
    QString postgresDatabase;
    ServerProcess server;
    QString skipReason;
    ~EngineServer()
    {
        server.stop();
        if (!postgresDatabase.isEmpty())
            DbTestEngine::dropDatabase(postgresDatabase);
    }
};

CSendData request(int command, const QString &sql = {})
{
    CSendData send;
    send.Command = command;
    send.Sql = sql;
    return send;
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

    std::map<QString, std::unique_ptr<EngineServer>> m_servers;
    ScriptedPrompt m_prompt;

    // The engine's server, created and started on first use; null (with a skip) when it cannot run.
    EngineServer *serverFor(const QString &engine)
    {
        auto &slot = m_servers[engine];
        if (!slot) {
            slot = std::make_unique<EngineServer>();
            if (engine == QLatin1String("sqlite")) {
                // Relative to the server's home folder.
                slot->connectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");
            } else {
                const QString server = DbTestEngine::serverConnectionString();
                if (server.isEmpty()) {
                    slot->skipReason = QStringLiteral("the PostgreSQL fixture is not running");
                    return nullptr;
                }
                slot->postgresDatabase = DbTestEngine::uniqueName(QStringLiteral("lumo_net"));
                slot->connectionString = DbTestEngine::withCatalog(server, slot->postgresDatabase);
            }
            QString output;
            const int initCode = ServerProcess::run({QStringLiteral("--init"), QStringLiteral("--connect"),
                                                     slot->connectionString, QStringLiteral("--home"),
                                                     slot->home.path()},
                                                    &output);
            if (initCode != 0) {
                slot->skipReason = QStringLiteral("--init failed: ") + output;
                return nullptr;
            }
            if (!slot->server.start(slot->connectionString, slot->home.path(),
                                    {QStringLiteral("--session-timeout"), QString::number(kSessionSeconds)})) {
                slot->skipReason = QStringLiteral("lumo-server did not start: ") + slot->server.failure();
                return nullptr;
            }
        }
        return slot->skipReason.isEmpty() ? slot.get() : nullptr;
    }

    // Logs in as the user through the request path; the token, or -1.
    static int login(const QString &user, const QString &digest, CGetData *out = nullptr)
    {
        CSendData send = request(REQ_LOGIN);
        send.CtrlName = user;
        send.KeyValue = digest;
        CGetData reply;
        if (SendRequest(reply, send) != 1 || reply.Status != REPLY_OK)
            return -1;
        if (out)
            *out = reply;
        return reply.Token;
    }

    static void store(const QString &user, const QString &digest, int token)
    {
        g_strUserName = user;
        g_strPasswordDigest = digest;
        g_nSessionToken = token;
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer *server = serverFor(engine);
        if (!server)
            QSKIP(qPrintable(m_servers[engine]->skipReason));
        UseServer(server->server.port());
        store(QString(), QString(), -1);
        m_prompt.boxes.clear();
    }

    void cleanup()
    {
        StopReconnecting();
        QTRY_COMPARE(RunningRequestThreads(), 0);
        g_hMainWnd = nullptr;
    }

    void listUsersAndLogIn()
    {
        CSendData list = request(REQ_LIST_USERS);
        CGetData users;
        QCOMPARE(SendRequest(users, list), 1);
        QCOMPARE(users.Status, int(REPLY_OK));
        QVERIFY(users.DataXml.contains(kAdmin));

        CGetData reply;
        const int token = login(kAdmin, digestOf(QStringLiteral("619")), &reply);
        QVERIFY(token > 0);
        QVERIFY(reply.TotalsXml.contains(QLatin1String("MAYDESIGN")));
        QVERIFY(!reply.DataXml.isEmpty());

        // A wrong digest gets no session.
        QCOMPARE(login(kAdmin, digestOf(QStringLiteral("wrong"))), -1);
    }

    void queryPagesAndSaveRecord()
    {
        const int token = login(kAdmin, digestOf(QStringLiteral("619")));
        QVERIFY(token > 0);
        store(kAdmin, digestOf(QStringLiteral("619")), token);

        CGetData done;
        CSendData create = request(REQ_EXECUTE_SQL, QStringLiteral("create table Goods(ID integer primary key, Name varchar(50))"));
        QCOMPARE(SendRequest(done, create), 1);
        QCOMPARE(done.Status, int(REPLY_OK));
        for (int id = 1; id <= 5; ++id) {
            CGetData inserted;
            CSendData insert = request(REQ_EXECUTE_SQL, QStringLiteral("insert into Goods(ID, Name) values(%1, 'item%1')").arg(id));
            QCOMPARE(SendRequest(inserted, insert), 1);
            QCOMPARE(inserted.Status, int(REPLY_OK));
        }

        CSendData query = request(REQ_QUERY, QStringLiteral("select ID, Name from Goods order by ID"));
        query.PageSize = 2;
        query.PageIndex = 2;
        CGetData page;
        QCOMPARE(SendRequest(page, query), 1);
        QCOMPARE(page.Status, int(REPLY_OK));
        QCOMPARE(page.RecordCount, 5);
        QCOMPARE(page.PageCount, 3);
        QVERIFY(page.DataXml.contains(QLatin1String("item3")));
        QVERIFY(page.DataXml.contains(QLatin1String("item4")));
        QVERIFY(!page.DataXml.contains(QLatin1String("item1")));

        // A record saved through the server is there for the next query.
        CSendData add = request(REQ_ADD_RECORD, QStringLiteral("select ID, Name from Goods order by ID"));
        add.TableName = QStringLiteral("Goods");
        add.KeyField = QStringLiteral("ID");
        add.Contents = QStringLiteral("<Contents><ITEM KEY=\"ID\">6</ITEM><ITEM KEY=\"Name\">新的</ITEM></Contents>");
        CGetData added;
        QCOMPARE(SendRequest(added, add), 1);
        QCOMPARE(added.Status, int(REPLY_OK));
        QCOMPARE(added.RecordCount, 6);

        CSendData again = request(REQ_QUERY, QStringLiteral("select Name from Goods where ID=6"));
        CGetData found;
        QCOMPARE(SendRequest(found, again), 1);
        QCOMPARE(found.RecordCount, 1);
        QVERIFY(found.DataXml.contains(QStringLiteral("新的")));
    }

    void uploadAndDownload()
    {
        QFETCH_GLOBAL(QString, engine);
        const int token = login(kAdmin, digestOf(QStringLiteral("619")));
        QVERIFY(token > 0);
        store(kAdmin, digestOf(QStringLiteral("619")), token);

        QTemporaryDir local;
        QByteArray bytes(5000, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(QRandomGenerator::global()->bounded(256));
        const QString source = local.filePath(QStringLiteral("photo.bin"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        CSendData upload = request(REQ_UPLOAD_FILE);
        upload.CtrlName = source;
        upload.KeyValue = QStringLiteral("photo.bin");
        CGetData uploaded;
        QCOMPARE(SendRequest(uploaded, upload), 1);
        QCOMPARE(uploaded.Status, int(REPLY_OK));
        QVERIFY(uploaded.FileName.endsWith(QLatin1String(".bin")));
        QCOMPARE(uploaded.DataXml, QStringLiteral("photo.bin"));
        // The server keeps the bytes under the stored name in its own Temporary folder.
        QFile stored(m_servers[engine]->home.filePath(QStringLiteral("Temporary/") + uploaded.FileName));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), bytes);

        // An archive travels uncompressed and arrives the same.
        const QString zip = local.filePath(QStringLiteral("pack.zip"));
        QVERIFY(QFile::copy(source, zip));
        CSendData uploadZip = request(REQ_UPLOAD_FILE);
        uploadZip.CtrlName = zip;
        uploadZip.KeyValue = QStringLiteral("pack.zip");
        CGetData zipped;
        QCOMPARE(SendRequest(zipped, uploadZip), 1);
        QCOMPARE(uploadZip.Compress, 0);
        QCOMPARE(zipped.Status, int(REPLY_OK));
        QFile storedZip(m_servers[engine]->home.filePath(QStringLiteral("Temporary/") + zipped.FileName));
        QVERIFY(storedZip.open(QIODevice::ReadOnly));
        QCOMPARE(storedZip.readAll(), bytes);

        CSendData download = request(REQ_DOWNLOAD_FILE);
        download.CtrlName = uploaded.FileName;
        download.KeyField = QStringLiteral("Temporary");
        download.KeyValue = local.filePath(QStringLiteral("copy.bin"));
        CGetData downloaded;
        QCOMPARE(SendRequest(downloaded, download), 1);
        QCOMPARE(downloaded.Status, int(REPLY_OK));
        QFile copy(download.KeyValue);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), bytes);

        // Only plain names inside the server's folders.
        const QStringList escapes = {QStringLiteral("../sys.dvi"), QStringLiteral("/etc/passwd"), QStringLiteral("..")};
        for (const QString &name : escapes) {
            CSendData outside = request(REQ_DOWNLOAD_FILE);
            outside.CtrlName = name;
            outside.KeyValue = local.filePath(QStringLiteral("stolen"));
            CGetData refused;
            QCOMPARE(SendRequest(refused, outside), 1);
            QCOMPARE(refused.Status, int(REPLY_FAILED));
        }
        CSendData otherFolder = request(REQ_DOWNLOAD_FILE);
        otherFolder.CtrlName = QStringLiteral("sys.dvi");
        otherFolder.KeyField = QStringLiteral(".");
        otherFolder.KeyValue = local.filePath(QStringLiteral("stolen"));
        CGetData refused;
        QCOMPARE(SendRequest(refused, otherFolder), 1);
        QCOMPARE(refused.Status, int(REPLY_FAILED));
        QVERIFY(!QFile::exists(local.filePath(QStringLiteral("stolen"))));

        CSendData badName = request(REQ_UPLOAD_FILE);
        badName.CtrlName = source;
        badName.KeyValue = QStringLiteral("x./../../escape");
        CGetData notStored;
        QCOMPARE(SendRequest(notStored, badName), 1);
        QCOMPARE(notStored.Status, int(REPLY_FAILED));
    }

    void ordinaryUserIsRefusedAdministration()
    {
        const int admin = login(kAdmin, digestOf(QStringLiteral("619")));
        QVERIFY(admin > 0);
        store(kAdmin, digestOf(QStringLiteral("619")), admin);
        const QString clerkDigest = digestOf(QStringLiteral("clerk-pw"));
        const QStringList setup = {
            QStringLiteral("delete from UserList where UserName='clerk'"),
            QStringLiteral("delete from UserOption where GroupLevel='001'"),
            QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('柜台','001','00',0)"),
            QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('clerk','001','%1')").arg(clerkDigest),
        };
        for (const QString &sql : setup) {
            CSendData send = request(REQ_EXECUTE_SQL, sql);
            CGetData done;
            QCOMPARE(SendRequest(done, send), 1);
            QCOMPARE(done.Status, int(REPLY_OK));
        }

        const int clerk = login(QStringLiteral("clerk"), clerkDigest);
        QVERIFY(clerk > 0);
        store(QStringLiteral("clerk"), clerkDigest, clerk);

        // Reading works; the administration codes and another user's password do not.
        CSendData query = request(REQ_QUERY, QStringLiteral("select UserName from UserList"));
        CGetData read;
        QCOMPARE(SendRequest(read, query), 1);
        QCOMPARE(read.Status, int(REPLY_OK));

        const QList<int> refusedCodes = {REQ_ADD_USER, REQ_DELETE_GROUP, REQ_RESET_RIGHTS, REQ_CLEAR_DATABASE,
                                         REQ_EDIT_MODEL_NODE, REQ_EDIT_TRIGGER};
        for (int code : refusedCodes) {
            m_prompt.boxes.clear();
            CSendData admin = request(code);
            admin.KeyField = QStringLiteral("intruder");
            admin.KeyValue = QStringLiteral("00");
            CGetData refused;
            QCOMPARE(SendRequest(refused, admin), 1);
            QCOMPARE(refused.Status, int(REPLY_FAILED));
            QCOMPARE(refused.Message, QStringLiteral("您没有管理员权限,不能进行该操作!"));
            // The request path shows the failure twice: with its heading, then alone.
            QCOMPARE(m_prompt.texts(), QStringList({QStringLiteral("请求数据失败:\r\n") + refused.Message, refused.Message}));
        }
        CSendData password = request(REQ_SET_PASSWORD);
        password.KeyField = digestOf(QStringLiteral("taken"));
        password.KeyValue = kAdmin;
        password.TableName = QStringLiteral("00");
        CGetData refused;
        QCOMPARE(SendRequest(refused, password), 1);
        QCOMPARE(refused.Status, int(REPLY_FAILED));
        // The administrator's password is unchanged.
        QVERIFY(login(kAdmin, digestOf(QStringLiteral("619"))) > 0);
    }

    void requestWithoutTokenIsRefused()
    {
        g_nSessionToken = -1;
        CSendData query = request(REQ_QUERY, QStringLiteral("select UserName from UserList"));
        CGetData reply;
        QCOMPARE(SendRequest(reply, query), 0);
        QCOMPARE(reply.Status, int(REPLY_FAILED));
        QVERIFY(reply.DataXml.isEmpty());

        // On the wire: the expired-session status, no data.
        CSendData raw = request(REQ_QUERY, QStringLiteral("select UserName from UserList"));
        raw.Token = 12345;
        std::unique_ptr<CGetData> direct = RequestRoundTrip(raw);
        QVERIFY(direct);
        QCOMPARE(direct->Status, int(REPLY_TOKEN_EXPIRED));
        QVERIFY(direct->DataXml.isEmpty());
    }

    void logoutEndsSession()
    {
        const int token = login(kAdmin, digestOf(QStringLiteral("619")));
        QVERIFY(token > 0);
        g_nSessionToken = token;
        CSendData logout = request(REQ_LOGOUT);
        CGetData done;
        QCOMPARE(SendRequest(done, logout), 1);
        QCOMPARE(done.Status, int(REPLY_OK));

        CSendData after = request(REQ_KEEP_ALIVE);
        after.Token = token;
        std::unique_ptr<CGetData> reply = RequestRoundTrip(after);
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_TOKEN_EXPIRED));
    }

    void expiredSessionLogsInAgain()
    {
        ReplyWindow window;
        g_hMainWnd = &window;
        const QString digest = digestOf(QStringLiteral("619"));
        const int token = login(kAdmin, digest);
        QVERIFY(token > 0);
        store(kAdmin, digest, token);

        // A live session's keep-alive is answered and delivered.
        CSendData keepAlive = request(REQ_KEEP_ALIVE);
        QCOMPARE(PostRequest(7, keepAlive, &window), 1);
        QTRY_COMPARE(window.delivered.size(), 1);
        QCOMPARE(window.delivered.first().tag, 7);
        QCOMPARE(window.delivered.first().reply.Status, int(REPLY_OK));

        QTest::qWait((kSessionSeconds + 1) * 1000);
        // The expired session's keep-alive gets status 2: not delivered, but a re-login with the
        // stored name and digest.
        window.delivered.clear();
        QCOMPARE(PostRequest(8, keepAlive, &window), 1);
        QTRY_VERIFY(g_nSessionToken != token && g_nSessionToken > 0);
        QTRY_COMPARE(g_nConnectionState.load(), int(CONN_OK));
        QCOMPARE(window.delivered.size(), 0);

        CSendData query = request(REQ_QUERY, QStringLiteral("select UserName from UserList"));
        CGetData reply;
        QCOMPARE(SendRequest(reply, query), 1);
        QCOMPARE(reply.Status, int(REPLY_OK));
    }

    void cleanupTestCase()
    {
        for (auto &[engine, server] : m_servers) {
            if (!server->skipReason.isEmpty())
                continue;
            QCOMPARE(server->server.stop(), 0);
            const QString log = server->server.log();
            QVERIFY2(log.contains(QStringLiteral("code=1 user=管理员 status=1")), qPrintable(log.left(2000)));
            QVERIFY(log.contains(QLatin1String("code=2 user=clerk status=1")));
            // Digests never reach the log.
            QVERIFY(!log.contains(digestOf(QStringLiteral("619"))));
            QVERIFY(!log.contains(digestOf(QStringLiteral("clerk-pw"))));
        }
        m_servers.clear();
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
