// The network setting end to end: the client's request path and transport against a real
// lumo-server process on loopback, over a SQLite system database and a PostgreSQL one.
#include "admin/digest/CMd5Digest.h"
#include "data/CDlgFile1.h"
#include "data/CSendData.h"
#include "data/ObjectArchive.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/Settings.h"
#include "platform/db/AdoConnection.h"
#include "report/core/CReportPage.h"
#include "report/core/PageListDocument.h"
#include "report/core/ReportCodes.h"
#include "report/core/ReportTemplateStore.h"
#include "tests/common/DbTestEngines.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/NoDesignRightCases.h"
#include "tests/common/ParamValueCases.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/SqliteHolder.h"
#include "tests/common/StatementUnitCases.h"
#include "tests/data/service/ServiceTestText.h"
#include "tests/data/service/StoredValueCases.h"
#include "tests/net/EngineServer.h"
#include "tests/net/NetClient.h"
#include "tests/net/ServerProcess.h"
#include "tests/net/ServerUsers.h"
#include "data/PacketHeader.h"
#include "data/ReadOnlyWindow.h"
#include "data/SocketIo.h"
#include "server/core/LumoServer.h"
#include "server/core/RequestDispatcher.h"
#include "server/core/ServicePool.h"
#include "sms/outbox/SmsOutboxFile.h"
#include "sms/outbox/SmsServiceLock.h"
#include "foundation/SafeLiteral.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <memory>
#include <thread>

namespace {

// Sessions of the servers below expire after this many seconds without a request.
constexpr int kSessionSeconds = 3;
// The stop's wait of the servers that are stopped with requests under way, and the exit statuses
// of such stops (server/README.md).
constexpr qint64 kStopWaitMs = 1000;
constexpr int kExitCancelled = 3;
constexpr int kExitAbandoned = 4;
constexpr int kExitWalKept = 5;
// An idle server ends this soon after SIGTERM, also on a loaded machine.
constexpr qint64 kIdleStopMs = 2000;
// What closing the database may add to a stop that leaves a request behind.
constexpr qint64 kClosingMs = 2000;

const QString kAdmin = QStringLiteral("管理员");

QString digestOf(const QString &password)
{
    return CMd5Digest().HexDigest(password);
}

CSendData request(int command, const QString &sql = {})
{
    CSendData send;
    send.Command = command;
    send.Sql = sql;
    return send;
}

// One exchange on the wire with the token, without the request path's boxes and re-login.
std::unique_ptr<CGetData> sendAs(int token, CSendData send)
{
    send.Token = token;
    return RequestRoundTrip(send, kDefaultReplyWaitSeconds * 1000);
}

// The add of a record of the table by the control of the same name in the window, with its
// triggers and SQL calculations; key field ID.
CSendData recordSave(const QString &table, int window)
{
    CSendData add = request(REQ_ADD_RECORD);
    add.TableName = table;
    add.KeyField = QStringLiteral("ID");
    add.Param = window;
    add.CtrlName = table;
    add.RunTriggers = 1;
    add.RunSqlCal = 1;
    return add;
}

// The first cell of each row of a query's reply.
QStringList firstCells(const CGetData &reply)
{
    QStringList cells;
    QXmlStreamReader reader(reply.DataXml);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("ROW"))
            cells << (reader.readNextStartElement() ? reader.readElementText() : QString());
    return cells;
}

QString contents(const QList<QPair<QString, QString>> &items)
{
    QString text = QStringLiteral("<Contents>");
    for (const auto &[key, value] : items)
        text += QStringLiteral("<ITEM KEY=\"%1\">%2</ITEM>").arg(key, value.toHtmlEscaped());
    return text + QStringLiteral("</Contents>");
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

    std::map<QString, std::unique_ptr<EngineServer>> m_servers;
    ScriptedPrompt m_prompt;

    // Creates the system database of the engine and starts a server on it; false (with the
    // reason in failure) when it cannot run: for want of the engine, or broken on it.
    static bool startServer(const QString &engine, EngineServer &slot, const QStringList &extra = {},
                            const QString &postgresServer = DbTestEngine::serverConnectionString())
    {
        return slot.start(engine,
                          QStringList{QStringLiteral("--session-timeout"), QString::number(kSessionSeconds)}
                              + extra,
                          postgresServer);
    }

    // The engine's server, created and started on first use; null when it cannot run.
    EngineServer *serverFor(const QString &engine)
    {
        auto &slot = m_servers[engine];
        if (!slot) {
            slot = std::make_unique<EngineServer>();
            startServer(engine, *slot);
        }
        return slot->failure.isEmpty() ? slot.get() : nullptr;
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
        SetStoredLogin(user, digest);
        g_nSessionToken = token;
    }

    // Logs the administrator in and keeps the login as the client does; the token, or -1.
    static int storeAdminLogin()
    {
        const QString digest = digestOf(QStringLiteral("619"));
        const int token = login(kAdmin, digest);
        store(kAdmin, digest, token);
        return token;
    }

    // Logs in as the administrator and gives the road of the server's requests; a failed login
    // gives no replies.
    static storedvalues::Ask adminAsk()
    {
        const int token = login(kAdmin, digestOf(QStringLiteral("619")));
        if (token > 0)
            store(kAdmin, digestOf(QStringLiteral("619")), token);
        return [](CSendData &request) {
            auto reply = std::make_unique<CGetData>();
            if (SendRequest(*reply, request) != 1)
                reply.reset();
            return reply;
        };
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
            SERVER_OR_END(*m_servers[engine]);
        UseServer(server->server.port());
        store(QString(), QString(), -1);
        m_prompt.boxes.clear();
    }

    void cleanup()
    {
        StopReconnecting();
        QTRY_COMPARE_WITH_TIMEOUT(RunningRequestThreads(), 0, 30000);
        g_hMainWnd = nullptr;
        // Boxes of worker roads (re-login) are asked on the interface thread too.
        QCOMPARE(m_prompt.offInterfaceThread, 0);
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

        // The log names where each login came from, the refused one too.
        QFETCH_GLOBAL(QString, engine);
        ServerProcess &server = m_servers[engine]->server;
        for (int status : {1, 0}) {
            const QString line = QStringLiteral("code=1 user=%1 from=127.0.0.1 status=%2 ").arg(kAdmin).arg(status);
            QTRY_VERIFY2_WITH_TIMEOUT(server.log().contains(line), qPrintable(line + server.log()), 30000);
        }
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

        // Columns reach the client named in upper case on both engines, however the statement or
        // the catalogue spells them.
        static const QRegularExpression column(QStringLiteral("<COL[^>]*>([^<]*)</COL>"));
        for (const QString &sql : {QStringLiteral("select * from Goods"), QStringLiteral("select id, Name as name from Goods")}) {
            CSendData query = request(REQ_QUERY, sql);
            CGetData named;
            QCOMPARE(SendRequest(named, query), 1);
            QStringList names;
            for (const QRegularExpressionMatch &match : column.globalMatch(named.DataXml))
                names.append(match.captured(1));
            QCOMPARE(names, QStringList({QStringLiteral("ID"), QStringLiteral("NAME")}));
        }
    }

    // Numbers of integer columns through the server as the database holds them: past 32 bits,
    // fractions in a column declared integer, alone, on pages and after a save.
    void numbersAsStored_data() { storedvalues::addRows(); }

    void numbersAsStored()
    {
        QFETCH_GLOBAL(QString, engine);
        storedvalues::check(adminAsk(), {}, engine == QLatin1String("postgres"));
    }

    // What a user types into a number field through the server: stored exactly by an update, an
    // add and an import, or refused with the reason; values the readers cannot convert shown as
    // the engine's text.
    void numbersAsSaved_data() { storedvalues::addSaveRows(); }

    void numbersAsSaved()
    {
        QFETCH_GLOBAL(QString, engine);
        storedvalues::checkSave(adminAsk(), engine == QLatin1String("postgres"));
    }

    void longNumbersKeepTheirDigits_data() { storedvalues::addLongNumberRows(); }

    void longNumbersKeepTheirDigits()
    {
        QFETCH_GLOBAL(QString, engine);
        storedvalues::checkLongNumber(adminAsk(), engine == QLatin1String("postgres"));
    }

    void valuesAsShown_data() { storedvalues::addShownRows(); }

    void valuesAsShown()
    {
        QFETCH_GLOBAL(QString, engine);
        storedvalues::checkShown(adminAsk(), engine == QLatin1String("postgres"));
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
        // A file that cannot be written fails the download, with the reason.
        download.KeyValue = local.filePath(QStringLiteral("missing/copy.bin"));
        CGetData notSaved;
        QCOMPARE(SendRequest(notSaved, download), 1);
        QCOMPARE(notSaved.Status, int(REPLY_FAILED));
        QVERIFY(notSaved.Message.contains(download.KeyValue));
        QVERIFY(m_prompt.texts().contains(QStringLiteral("请求数据失败:\r\n") + notSaved.Message));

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
            // The request path shows the failure once, with its heading.
            QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("请求数据失败:\r\n") + refused.Message});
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

    // The administrator's token after running the statements; -1 when one failed.
    static int asAdmin(const QStringList &statements)
    {
        const int admin = login(kAdmin, digestOf(QStringLiteral("619")));
        for (const QString &sql : statements) {
            const auto done = sendAs(admin, request(REQ_EXECUTE_SQL, sql));
            if (!done || done->Status != REPLY_OK)
                return -1;
        }
        return admin;
    }

    // The first column of the first row of a query run by the administrator.
    static QString adminValue(const QString &sql)
    {
        const auto reply = sendAs(asAdmin({}), request(REQ_QUERY, sql));
        QXmlStreamReader reader(reply ? reply->DataXml : QString());
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("ROW"))
                return reader.readNextStartElement() ? reader.readElementText() : QString();
        return {};
    }

    // A new user of a new department with or without the design right, logged in; its token.
    static int newUser(const QString &name, const QString &department, int mayDesign)
    {
        const QString digest = digestOf(name);
        if (asAdmin({QStringLiteral("delete from UserList where UserName='%1'").arg(name),
                     QStringLiteral("delete from UserOption where GroupLevel='%1'").arg(department),
                     QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) "
                                    "values('%1','%1','00',%2)").arg(department).arg(mayDesign),
                     QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('%1','%2','%3')")
                         .arg(name, department, digest)})
            < 0)
            return -1;
        return login(name, digest);
    }

    // Whatever road a session without the design right takes, the engine refuses to let it set
    // the design right, read digests, change designs or drop a system table, and nothing changes.
    void ordinaryUserCannotReachSystemTables_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("sql");      // on both engines, or on SQLite
        QTest::addColumn<QString>("postgres"); // on PostgreSQL when it differs
        QTest::addColumn<QString>("table");
        const auto add = [](const char *name, int code, const QString &sql, const QString &pg = {},
                            const QString &table = {}) {
            QTest::newRow(name) << code << sql << (pg.isEmpty() ? sql : pg) << table;
        };
        add("set design right", REQ_EXECUTE_SQL, QStringLiteral("update UserOption set MayDesign=1"));
        add("read digests", REQ_QUERY, QStringLiteral("select UserName, TheOption from UserList"));
        add("digests, several queries", REQ_MULTI_QUERY,
            QStringLiteral("<Q><ITEM NAME=\"a\">select TheOption from UserList</ITEM></Q>"));
        add("update model as one command", REQ_EXECUTE_COUNT, QStringLiteral("update model set NodeName='x'"));
        add("behind a harmless statement", REQ_EXECUTE_SQL,
            QStringLiteral("select 1; update UserList set TheOption='x'"));
        add("drop a system table", REQ_EXECUTE_SQL, QStringLiteral("drop table UserList"));
        add("dynamic SQL", REQ_EXECUTE_SQL,
            QStringLiteral("create trigger sneak after insert on Stock begin update UserOption set MayDesign=1; end"),
            QStringLiteral("do $$ begin execute 'update UserOption set MayDesign=1'; end $$"));
        add("role change", REQ_EXECUTE_SQL, QStringLiteral("pragma writable_schema=1"),
            QStringLiteral("reset role; update UserOption set MayDesign=1"));
        add("save a department record", REQ_ADD_RECORD, QString(), QString(), QStringLiteral("UserOption"));
    }
    void ordinaryUserCannotReachSystemTables()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(int, code);
        QFETCH(QString, sql);
        QFETCH(QString, postgres);
        QFETCH(QString, table);
        QVERIFY(asAdmin({QStringLiteral("drop table if exists Stock"),
                         QStringLiteral("create table Stock(ID int primary key, Name varchar(50))")})
                > 0);
        const int clerk = newUser(QStringLiteral("road"), QStringLiteral("004"), 0);
        QVERIFY(clerk > 0);
        const QString fingerprint = QStringLiteral(
            "select (select count(*) from UserOption where MayDesign<>0) || '/' || "
            "(select count(*) from UserList) || '/' || (select count(*) from model where NodeName='x') "
            "|| '/' || (select count(*) from UserList where TheOption='x')");
        const QString before = adminValue(fingerprint);
        QVERIFY(!before.isEmpty());

        CSendData attempt = request(code, engine == QLatin1String("postgres") ? postgres : sql);
        attempt.TableName = table;
        attempt.KeyField = QStringLiteral("AutoID");
        attempt.Contents = contents({{QStringLiteral("GroupName"), QStringLiteral("x")},
                                     {QStringLiteral("GroupLevel"), QStringLiteral("009")},
                                     {QStringLiteral("MayDesign"), QStringLiteral("1")}});
        const auto reply = sendAs(clerk, attempt);
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_FAILED));
        QVERIFY2(reply->Message.contains(QStringLiteral("您没有管理员权限")), qPrintable(reply->Message));
        QVERIFY(reply->DataXml.isEmpty() || !reply->DataXml.contains(digestOf(QStringLiteral("road"))));
        QCOMPARE(adminValue(fingerprint), before);
        QCOMPARE(adminValue(QStringLiteral("select count(*) from UserOption where GroupLevel='009'")),
                 QStringLiteral("0"));
    }

    // The rule the stand-alone client holds such a session to, on both engines: the same refusals
    // of his statements (as 高级查询 sends them) and the same state afterwards.
    void ordinaryUserSameRuleAsStandAlone_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("postgresCheck");
        QTest::addColumn<bool>("sqliteOnly");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("postgresOnly");
        for (const nodesignright::Case &rule : nodesignright::Cases())
            QTest::newRow(rule.name) << rule.sql << rule.refused << rule.check << rule.value << rule.postgresCheck
                                     << rule.sqliteOnly << rule.refusal << rule.postgresOnly;
    }
    void ordinaryUserSameRuleAsStandAlone()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, sql);
        QFETCH(bool, refused);
        QFETCH(QString, check);
        QFETCH(QString, value);
        QFETCH(QString, postgresCheck);
        QFETCH(bool, sqliteOnly);
        QFETCH(QString, refusal);
        QFETCH(bool, postgresOnly);
        const bool postgres = engine == QLatin1String("postgres");
        if (sqliteOnly && postgres)
            QSKIP("a table of SQLite's own");
        if (postgresOnly && !postgres)
            QSKIP("a statement of PostgreSQL's own");
        const int admin = asAdmin({QStringLiteral("drop view if exists ClerkView"),
                                   QStringLiteral("drop table if exists ClerkTable"),
                                   QStringLiteral("drop table if exists Goods"),
                                   QStringLiteral("create table Goods(ID int primary key, Name varchar(50))"),
                                   QStringLiteral("insert into Goods(ID,Name) values(1,'螺丝')")});
        QVERIFY(admin > 0);
        const int clerk = newUser(QStringLiteral("rule"), QStringLiteral("007"), 0);
        QVERIFY(clerk > 0);
        const auto reply = sendAs(clerk, request(REQ_QUERY, sql));
        QVERIFY(reply);
        QCOMPARE(reply->Status, refused ? int(REPLY_FAILED) : int(REPLY_OK));
        if (refused)
            QVERIFY2(reply->Message.contains(QStringLiteral("您没有管理员权限")) && reply->Message.contains(refusal),
                     qPrintable(reply->Message));
        const auto after = sendAs(admin, request(REQ_QUERY, postgres && !postgresCheck.isEmpty() ? postgresCheck : check));
        QVERIFY(after);
        QXmlStreamReader reader(after->DataXml);
        QString found = after->Status == REPLY_OK ? QString() : nodesignright::kFailed;
        while (found.isEmpty() && !reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("ROW"))
                found = reader.readNextStartElement() ? reader.readElementText() : QString();
        QCOMPARE(found, value);
    }

    // Over PostgreSQL a session without the design right cannot cancel or end the statements of
    // the server's other connections: each restricted connection logs in as a role of its own.
    // Another such session's statement, held waiting for a lock meanwhile, runs to its end on the
    // backend it had. (Other backends may come and go meanwhile: the pool's and other servers'.)
    void ordinaryUserCannotSignalOtherSessions_data()
    {
        QTest::addColumn<QString>("function");
        QTest::newRow("terminate") << QStringLiteral("pg_terminate_backend");
        QTest::newRow("cancel") << QStringLiteral("pg_cancel_backend");
    }
    void ordinaryUserCannotSignalOtherSessions()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, function);
        if (engine != QLatin1String("postgres"))
            QSKIP("SQLite has no server processes to signal");
        QVERIFY(asAdmin({QStringLiteral("drop table if exists Signalled"),
                         QStringLiteral("create table Signalled(ID int primary key)"),
                         QStringLiteral("insert into Signalled(ID) values(1)")})
                > 0);
        const int clerk = newUser(QStringLiteral("signal"), QStringLiteral("008"), 0);
        const int other = newUser(QStringLiteral("signalled"), QStringLiteral("00D"), 0);
        QVERIFY(clerk > 0 && other > 0);

        std::unique_ptr<CGetData> waited;
        std::unique_ptr<CGetData> reply;
        QString victim;
        {
            // The other session's statement waits for the table, which the owner holds locked
            // until the signal was sent.
            adodb::AdoConnection owner;
            owner.open(m_servers[engine]->connectionString);
            owner.beginTrans();
            owner.executeBound(QStringLiteral("lock table Signalled in access exclusive mode"), {});
            RequestThread waiting([&] {
                waited = sendAs(other, request(REQ_QUERY, QStringLiteral("select count(*) as N from Signalled")));
            });
            const auto released = qScopeGuard([&] {
                owner.close();
                waiting.finish();
            });
            const bool came = QTest::qWaitFor([&] {
                // pg_locks shows every role's waits (pg_stat_activity hides them from the owner).
                victim = adminValue(QStringLiteral("select pid from pg_locks where relation = 'signalled'::regclass "
                                                   "and database = (select oid from pg_database where "
                                                   "datname = current_database()) and not granted"));
                return !victim.isEmpty();
            }, 60000);
            if (came)
                reply = sendAs(clerk, request(REQ_QUERY, QStringLiteral("select %1(pid) from pg_stat_activity where "
                                                                        "datname = current_database() and usename like "
                                                                        "'lumo_nodesign%' and pid <> pg_backend_pid()")
                                                             .arg(function)));
        }
        QVERIFY2(!victim.isEmpty(), "the other session's statement did not come to wait for the lock");
        QVERIFY(waited);
        QVERIFY2(waited->Status == REPLY_OK, qPrintable(waited->Message));
        QVERIFY2(waited->DataXml.contains(QLatin1String(">1<")), qPrintable(waited->DataXml));
        QCOMPARE(adminValue(QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(victim)),
                 QStringLiteral("1"));
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_FAILED));
        QVERIFY2(reply->Message.contains(QStringLiteral("您没有管理员权限")), qPrintable(reply->Message));
    }

    // The same session's panels work: queries and saves of its own tables, the triggers stored for
    // them (which write the log, a system table), a grid's column layout and its department's
    // reminder parameters; other design slots and reminder columns stay refused.
    void ordinaryUserPanelsWork()
    {
        auto window = design::Window(QStringLiteral("W"));
        window->Children.push_back(design::Grid(QStringLiteral("Grid1")));
        window->Children.push_back(design::Label(QStringLiteral("Label1")));
        const int admin = asAdmin({QStringLiteral("drop table if exists Stock"),
                                   QStringLiteral("create table Stock(ID int primary key, Name varchar(50))"),
                                   QStringLiteral("delete from model where ID=900"),
                                   QStringLiteral("delete from TheTrigger where ID=900"),
                                   QStringLiteral("delete from Log"),
                                   QStringLiteral("delete from Auto"),
                                   QStringLiteral("insert into Auto(TransactionName,TransactionType,SQLText,Parameter) "
                                                  "values('提醒',0,'select ?a','')"),
                                   QStringLiteral("insert into Auto(TransactionName,TransactionType,SQLText,Parameter) "
                                                  "values('作业',1,'select ?a','')")});
        QVERIFY(admin > 0);
        CSendData node = request(REQ_EDIT_MODEL_NODE);
        node.Param = 1;
        node.Contents = contents({{QStringLiteral("ID"), QStringLiteral("900")},
                                  {QStringLiteral("NodeName"), QStringLiteral("库存")},
                                  {QStringLiteral("NodeType"), QStringLiteral("2")},
                                  {QStringLiteral("ShowObject"), ObjectToBase64(*window)}});
        QCOMPARE(sendAs(admin, node)->Status, int(REPLY_OK));
        CSendData trigger = request(REQ_EDIT_TRIGGER);
        trigger.Param = 1;
        trigger.Contents = contents({{QStringLiteral("ID"), QStringLiteral("900")},
                                     {QStringLiteral("CtrlName"), QStringLiteral("Grid1")},
                                     {QStringLiteral("STime"), QStringLiteral("5")},
                                     {QStringLiteral("Name"), QStringLiteral("log")},
                                     {QStringLiteral("SQLText"),
                                      QStringLiteral("insert into Log(TheUser,Operate) values('UserName()','add ?Name')")}});
        QCOMPARE(sendAs(admin, trigger)->Status, int(REPLY_OK));
        const int clerk = newUser(QStringLiteral("panel"), QStringLiteral("005"), 0);
        QVERIFY(clerk > 0);

        CSendData add = request(REQ_ADD_RECORD, QStringLiteral("select * from Stock"));
        add.TableName = QStringLiteral("Stock");
        add.KeyField = QStringLiteral("ID");
        add.Param = 900;
        add.CtrlName = QStringLiteral("Grid1");
        add.RunTriggers = 1;
        add.Contents = contents({{QStringLiteral("ID"), QStringLiteral("1")}, {QStringLiteral("Name"), QStringLiteral("笔")}});
        const auto added = sendAs(clerk, add);
        QVERIFY2(added->Status == REPLY_OK, qPrintable(added->Message));
        QCOMPARE(adminValue(QStringLiteral("select TheUser || ':' || Operate from Log")), QStringLiteral("panel:add 笔"));
        const auto read = sendAs(clerk, request(REQ_QUERY, QStringLiteral("select Name from Stock")));
        QVERIFY(read->DataXml.contains(QStringLiteral("笔")));

        // A grid's layout is stored only in a window the department is granted.
        CSendData layout = request(REQ_GET_DESIGN_BY_PATH);
        layout.Param = 900;
        layout.CtrlName = QStringLiteral("Grid1");
        layout.Contents = QStringLiteral("<ITEM><ITEM WIDTH=\"80\">Name</ITEM></ITEM>");
        QCOMPARE(sendAs(clerk, layout)->Status, int(REPLY_FAILED));
        QVERIFY(asAdmin({QStringLiteral("insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,"
                                        "NodeShow,ReadOnly,NoAdd,NoDelete) values('005','005',900,1,'库存',2,1,0,0,0)")})
                > 0);
        QCOMPARE(sendAs(clerk, layout)->Status, int(REPLY_OK));
        layout.CtrlName = QStringLiteral("Label1");
        QCOMPARE(sendAs(clerk, layout)->Status, int(REPLY_FAILED));

        const QString prompt = adminValue(QStringLiteral("select AutoID from Auto where TransactionType=0"));
        const QString job = adminValue(QStringLiteral("select AutoID from Auto where TransactionType=1"));
        CSendData parameter = request(REQ_EDIT_AUTO);
        parameter.Param = 2;
        parameter.KeyValue = prompt;
        parameter.Contents = contents({{QStringLiteral("Parameter"), QStringLiteral("<a>5</a>")}});
        QCOMPARE(sendAs(clerk, parameter)->Status, int(REPLY_OK));
        QCOMPARE(adminValue(QStringLiteral("select Parameter from Auto where AutoID=%1").arg(prompt)),
                 QStringLiteral("<a>5</a>"));
        parameter.KeyValue = job;
        QCOMPARE(sendAs(clerk, parameter)->Status, int(REPLY_FAILED));
        parameter.KeyValue = prompt;
        parameter.Contents = contents({{QStringLiteral("SQLText"), QStringLiteral("delete from Stock")}});
        QCOMPARE(sendAs(clerk, parameter)->Status, int(REPLY_FAILED));
    }

    // Attachments through the server for a user without the design right: another session's
    // waiting upload can be neither read nor saved, its name cannot be guessed, and it goes when
    // its session ends unsaved; a row the user copies with its attachment keeps the file when
    // the copy lets go of it, and the file goes with the last record that names it.
    void attachmentsStayTheirOwners()
    {
        QFETCH_GLOBAL(QString, engine);
        const QString blob = engine == QLatin1String("postgres") ? QStringLiteral("bytea") : QStringLiteral("LongBinary");
        const int admin = asAdmin({QStringLiteral("drop table if exists HB"),
                                   QStringLiteral("create table HB(ID int primary key, Name varchar(50), F %1)").arg(blob)});
        QVERIFY(admin > 0);
        const int clerk = newUser(QStringLiteral("filer"), QStringLiteral("007"), 0);
        QVERIFY(clerk > 0);
        const QString home = m_servers[engine]->home.path();
        auto uploadAs = [](int token, const QByteArray &bytes) {
            CSendData upload = request(REQ_UPLOAD_FILE);
            upload.CtrlName = QStringLiteral("/home/user/a.bin");
            upload.KeyValue = QStringLiteral("a.bin");
            upload.Blob = bytes;
            const auto reply = sendAs(token, upload);
            return reply && reply->Status == REPLY_OK ? reply->FileName : QString();
        };
        auto downloadAs = [](int token, const QString &name, const QString &folder) {
            CSendData download = request(REQ_DOWNLOAD_FILE);
            download.CtrlName = name;
            download.KeyField = folder;
            download.KeyValue = QStringLiteral("/tmp/ignored");
            const auto reply = sendAs(token, download);
            return reply && reply->Status == REPLY_OK && !reply->Buffers.empty() ? reply->Buffers.front()->Data
                                                                                  : QByteArray("<refused>");
        };
        auto save = [](int token, int command, const QString &id, const QString &value, QString *message = nullptr) {
            CSendData save = request(command, QStringLiteral("select * from HB"));
            save.TableName = QStringLiteral("HB");
            save.KeyField = QStringLiteral("ID");
            save.KeyValue = command == REQ_ADD_RECORD ? QString() : id;
            save.Contents = contents({{QStringLiteral("ID"), id}, {QStringLiteral("F"), value}});
            const auto reply = sendAs(token, save);
            if (reply && message)
                *message = reply->Message;
            return reply ? reply->Status : -1;
        };

        const QString stored = uploadAs(admin, "the administrator's file");
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{14}[0-9a-f]{32}\\.bin$")).match(stored).hasMatch(),
                 qPrintable(stored));
        QCOMPARE(save(admin, REQ_ADD_RECORD, QStringLiteral("1"), QStringLiteral("a.bin:") + stored), int(REPLY_OK));

        // A waiting upload of the administrator: refused to the clerk, read back by its owner.
        const QString waiting = uploadAs(admin, "not saved yet");
        QVERIFY(!waiting.isEmpty());
        QCOMPARE(downloadAs(clerk, waiting, QStringLiteral("Temporary")), QByteArray("<refused>"));
        QCOMPARE(downloadAs(clerk, waiting, QStringLiteral("temporary")), QByteArray("<refused>"));
        QString refusal;
        QCOMPARE(save(clerk, REQ_ADD_RECORD, QStringLiteral("9"), QStringLiteral("x.bin:") + waiting, &refusal),
                 int(REPLY_FAILED));
        // The refusal says why.
        QVERIFY2(refusal.contains(waiting), qPrintable(refusal));
        QCOMPARE(downloadAs(admin, waiting, QStringLiteral("Temporary")), QByteArray("not saved yet"));

        // The clerk copies the row with its attachment and clears the copy's.
        CSendData copy = request(REQ_EXECUTE_SQL, QStringLiteral("insert into HB select 2,'copy',F from HB where ID=1"));
        const auto copied = sendAs(clerk, copy);
        QVERIFY(copied);
        QCOMPARE(copied->Status, int(REPLY_OK));
        QCOMPARE(save(clerk, REQ_UPDATE_RECORD, QStringLiteral("2"), QString()), int(REPLY_OK));
        QVERIFY(QFileInfo::exists(home + QStringLiteral("/UserData/") + stored));
        QCOMPARE(downloadAs(admin, stored, QString()), QByteArray("the administrator's file"));
        QCOMPARE(adminValue(QStringLiteral("select count(*) from HB where F is null")), QStringLiteral("1"));

        // The administrator's session ends: its unsaved upload goes with it.
        QVERIFY(QFileInfo::exists(home + QStringLiteral("/Temporary/") + waiting));
        QCOMPARE(sendAs(admin, request(REQ_LOGOUT))->Status, int(REPLY_OK));
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/Temporary/") + waiting));

        // The user deletes the original record: no row names the file any more, and it goes.
        CSendData remove = request(REQ_DELETE_RECORD);
        remove.TableName = QStringLiteral("HB");
        remove.KeyField = QStringLiteral("ID");
        remove.KeyValue = QStringLiteral("1");
        QCOMPARE(sendAs(clerk, remove)->Status, int(REPLY_OK));
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/UserData/") + stored));
    }

    // A user's sessions end when the user is deleted or its password is set, or its department's
    // design right or module rights change; the administrator who makes the change goes on, and so
    // does a session the change does not concern. An empty department code deletes nothing.
    void sessionsEndWhenRightsChange()
    {
        const int gone = newUser(QStringLiteral("gone"), QStringLiteral("006"), 0);
        const int demoted = newUser(QStringLiteral("demoted"), QStringLiteral("007"), 1);
        const int reset = newUser(QStringLiteral("reset"), QStringLiteral("008"), 0);
        const int steady = newUser(QStringLiteral("steady"), QStringLiteral("00A"), 0);
        const int admin = asAdmin({});
        QVERIFY(gone > 0 && demoted > 0 && reset > 0 && steady > 0 && admin > 0);
        const auto alive = [](int token) {
            const auto reply = sendAs(token, request(REQ_KEEP_ALIVE));
            return reply ? reply->Status : -1;
        };

        CSendData remove = request(REQ_DELETE_USER);
        remove.KeyValue = adminValue(QStringLiteral("select AutoID from UserList where UserName='gone'"));
        QCOMPARE(sendAs(admin, remove)->Status, int(REPLY_OK));
        QCOMPARE(alive(gone), int(REPLY_TOKEN_EXPIRED));

        CSendData options = request(REQ_SET_GROUP_OPTIONS);
        options.KeyValue = adminValue(QStringLiteral("select AutoID from UserOption where GroupLevel='007'"));
        options.StampGroupLevel = 0;
        QCOMPARE(sendAs(admin, options)->Status, int(REPLY_OK));
        QCOMPARE(alive(demoted), int(REPLY_TOKEN_EXPIRED));

        CSendData password = request(REQ_SET_PASSWORD);
        password.KeyField = digestOf(QStringLiteral("new"));
        password.KeyValue = QStringLiteral("reset");
        password.TableName = QStringLiteral("008");
        QCOMPARE(sendAs(admin, password)->Status, int(REPLY_OK));
        QCOMPARE(alive(reset), int(REPLY_TOKEN_EXPIRED));
        QVERIFY(login(QStringLiteral("reset"), digestOf(QStringLiteral("new"))) > 0);

        CSendData rights = request(REQ_SAVE_GROUP_RIGHTS);
        rights.KeyValue = QStringLiteral("-1");
        rights.Contents = contents({{QStringLiteral("GROUPLEVEL"), QStringLiteral("00A")},
                                    {QStringLiteral("ID"), QStringLiteral("1")},
                                    {QStringLiteral("NODESHOW"), QStringLiteral("1")}});
        const int steadyAgain = login(QStringLiteral("steady"), digestOf(QStringLiteral("steady")));
        QCOMPARE(alive(steady), int(REPLY_OK));
        QCOMPARE(sendAs(admin, rights)->Status, int(REPLY_OK));
        QCOMPARE(alive(steady), int(REPLY_TOKEN_EXPIRED));
        QCOMPARE(alive(steadyAgain), int(REPLY_TOKEN_EXPIRED));
        QCOMPARE(alive(admin), int(REPLY_OK));

        const QString users = adminValue(QStringLiteral("select count(*) from UserList"));
        CSendData everything = request(REQ_DELETE_GROUP);
        everything.KeyValue = QString();
        const auto refused = sendAs(admin, everything);
        QCOMPARE(refused->Status, int(REPLY_FAILED));
        QVERIFY(!refused->Message.isEmpty());
        QCOMPARE(adminValue(QStringLiteral("select count(*) from UserList")), users);
    }

    // An administrator of a sub-department keeps his own department: he can neither delete it nor
    // take its design right away, nor delete his own account, though a department below his own
    // goes; a user name in use is refused however the request was made.
    void subDepartmentAdministratorLimits()
    {
        const int chief = newUser(QStringLiteral("chief"), QStringLiteral("00C"), 1);
        QVERIFY(chief > 0);
        QVERIFY(asAdmin({QStringLiteral("delete from UserOption where GroupLevel='00C0'"),
                         QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel) "
                                        "values('below','00C0','00C')")})
                > 0);
        const auto refused = [&](CSendData send, const QString &message) {
            const auto reply = sendAs(chief, send);
            return reply && reply->Status == REPLY_FAILED && reply->Message == message;
        };
        CSendData remove = request(REQ_DELETE_GROUP);
        remove.KeyValue = QStringLiteral("00C");
        QVERIFY(refused(remove, QStringLiteral("您不能删除自己所在的部门")));
        CSendData options = request(REQ_SET_GROUP_OPTIONS);
        options.KeyValue = adminValue(QStringLiteral("select AutoID from UserOption where GroupLevel='00C'"));
        options.StampGroupLevel = 0;
        QVERIFY(refused(options, QStringLiteral("您不能更改自己所在部门的管理员级权限")));
        CSendData self = request(REQ_DELETE_USER);
        self.KeyValue = adminValue(QStringLiteral("select AutoID from UserList where UserName='chief'"));
        QVERIFY(refused(self, QStringLiteral("您不能删除您自己的帐户信息!")));
        CSendData add = request(REQ_ADD_USER);
        add.KeyField = QStringLiteral("chief");
        add.KeyValue = QStringLiteral("00C0");
        QVERIFY(refused(add, QStringLiteral("已有同名用户,请为新用户更改一个名称!")));
        QVERIFY(adminValue(QStringLiteral("select MayDesign from UserOption where GroupLevel='00C'")).toInt() != 0);
        remove.KeyValue = QStringLiteral("00C0");
        QCOMPARE(sendAs(chief, remove)->Status, int(REPLY_OK));
        QCOMPARE(adminValue(QStringLiteral("select count(*) from UserOption where GroupLevel='00C0'")),
                 QStringLiteral("0"));
        QCOMPARE(sendAs(chief, request(REQ_KEEP_ALIVE))->Status, int(REPLY_OK));
    }

    // One slow query holds up no other client: quick requests are answered while it runs.
    void slowRequestHoldsUpNoOther()
    {
        QFETCH_GLOBAL(QString, engine);
        const int admin = asAdmin({});
        QVERIFY(admin > 0);
        const QString slow = engine == QLatin1String("postgres")
            ? QStringLiteral("select pg_sleep(3)")
            : QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c where "
                             "x < 8000000) select count(*) from c");
        std::atomic<bool> slowDone{false};
        std::thread slowClient([&] {
            sendAs(admin, request(REQ_QUERY, slow));
            slowDone = true;
        });
        QTest::qWait(300);
        int answered = 0;
        for (int i = 0; i < 5; ++i) {
            const auto quick = sendAs(admin, request(REQ_QUERY, QStringLiteral("select UserName from UserList")));
            answered += quick && quick->Status == REPLY_OK ? 1 : 0;
        }
        const bool whileSlowRan = !slowDone;
        // The slow client's reply shows its start-up text through the interface thread: answer
        // it while waiting.
        QVERIFY(QTest::qWaitFor([&] { return slowDone.load(); }, 60000));
        slowClient.join();
        QCOMPARE(answered, 5);
        QVERIFY(whileSlowRan);
    }

    // A request is one unit of work on its pooled connection: a transaction that its statement
    // text began and did not end is rolled back when it ends and the reply says so; the later
    // requests run and commit, and another program reads them and writes at once.
    void transactionLeftOpenEndsWithTheRequest_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("begun") << QStringLiteral("begin; update TxProbe set V=99 where ID=1");
        QTest::newRow("begun and failed") << QStringLiteral("begin; insert into TxProbe values (1, 5)");
    }
    void transactionLeftOpenEndsWithTheRequest()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, sql);
        const int admin = asAdmin({QStringLiteral("drop table if exists TxProbe"),
                                   QStringLiteral("create table TxProbe(ID int primary key, V int)"),
                                   QStringLiteral("insert into TxProbe values (1, 1)")});
        QVERIFY(admin > 0);
        const auto opened = sendAs(admin, request(REQ_EXECUTE_SQL, sql));
        QVERIFY(opened);
        QCOMPARE(opened->Status, int(REPLY_FAILED));
        QVERIFY2(opened->Message.endsWith(QStringLiteral("语句开启的事务没有结束,已回滚")), qPrintable(opened->Message));
        constexpr int kLater = 12;
        for (int i = 0; i < kLater; ++i) {
            const auto done = sendAs(admin, request(REQ_EXECUTE_SQL, QStringLiteral("update TxProbe set V=V+1 where ID=1")));
            QVERIFY(done);
            QCOMPARE(done->Status, int(REPLY_OK));
        }
        const EngineServer &slot = *m_servers[engine];
        try {
            adodb::AdoConnection outside;
            outside.setConnectionTimeout(2);
            outside.open(slot.connectionString, slot.home.path());
            QCOMPARE(outside.executeBound(QStringLiteral("select V from TxProbe where ID=1"), {})
                         .rows.value(0).value(0).toInt(),
                     1 + kLater);
            outside.executeBound(QStringLiteral("update TxProbe set V=0 where ID=1"), {});
        } catch (const adodb::DbError &error) {
            QFAIL(qPrintable(error.description()));
        }
    }

    // A statement that runs about that many seconds on the engine (on SQLite it reads the clock
    // at each step, so the time does not depend on the machine's speed).
    static QString slowStatement(const QString &engine, int seconds)
    {
        if (engine == QLatin1String("postgres"))
            return QStringLiteral("select pg_sleep(%1)").arg(seconds);
        const QString until = QDateTime::currentDateTime().addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return QStringLiteral("with recursive t(n) as (select 0 union all select n+1 from t where getdate() < '%1') "
                              "select max(n) from t").arg(until);
    }

    // The client's wait for the reply ends long before its statement would: the server cancels the
    // statement when the client leaves, and the engine runs it no more.
    void statementEndsWhenItsClientLeaves()
    {
        QFETCH_GLOBAL(QString, engine);
        const int admin = asAdmin({});
        QVERIFY(admin > 0);
        ServerProcess &server = m_servers[engine]->server;
        const QString left = QStringLiteral("client left before the reply");
        const qsizetype before = server.log().count(left);
        CSendData slow = request(REQ_QUERY, slowStatement(engine, 60));
        slow.Token = admin;
        QElapsedTimer timer;
        timer.start();
        const std::unique_ptr<CGetData> reply = RequestRoundTrip(slow, 1000);
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_FAILED));
        QCOMPARE(reply->Message, QStringLiteral("等待返回数据超时"));
        // The request has ended on the server (it logs the leaving when it ends), well within the
        // statement's time.
        QTRY_VERIFY_WITH_TIMEOUT(server.log().count(left) == before + 1, 20000);
        QVERIFY(timer.elapsed() < 30000);
        if (engine == QLatin1String("postgres")) {
            CDbConnection watch;
            QVERIFY(watch.Open(DbTestEngine::withCatalog(DbTestEngine::superuserConnectionString(),
                                                         m_servers[engine]->postgresDatabase)));
            QCOMPARE(servicetest::rows(watch, QStringLiteral("select count(*) from pg_stat_activity where "
                                                             "datname = current_database() and state = 'active' "
                                                             "and query like '%pg_sleep(60)%' "
                                                             "and pid <> pg_backend_pid()"), 0),
                     QStringList{QStringLiteral("0")});
        }
    }

    // One user cannot hold every worker: a server of two threads runs one request of a user at a
    // time. Five sent at once: one runs, two wait their turn and are answered after it, the two
    // that find the queue full (--session-queue 2) are refused at once with the reason; another
    // user is served meanwhile by the other thread. The login's reply tells the client its share.
    void oneSessionWaitsItsTurn()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer own;
        // The session outlives its requests' waits.
        if (!startServer(engine, own, {QStringLiteral("--threads"), QStringLiteral("2"),
                                       QStringLiteral("--session-queue"), QStringLiteral("2"),
                                       QStringLiteral("--session-timeout"), QStringLiteral("600")}))
            SERVER_OR_END(own);
        UseServer(own.server.port());
        CGetData loginReply;
        const int busy = login(kAdmin, digestOf(QStringLiteral("619")), &loginReply);
        QVERIFY(asAdmin(NoDesignUsersSql({QStringLiteral("second")})) > 0);
        const int other = login(QStringLiteral("second"), digestOf(QStringLiteral("second")));
        QVERIFY(busy > 0 && other > 0);
        QVERIFY2(loginReply.TotalsXml.contains(QStringLiteral("<ITEM KEY=\"REQUESTSHARE\">1</ITEM>")),
                 qPrintable(loginReply.TotalsXml));
        constexpr int kShare = 1;
        constexpr int kQueue = 2;
        constexpr int kSent = kShare + kQueue + 2;
        const QString slow = slowStatement(engine, 4);
        std::atomic<int> refused{0}, answered{0};
        QStringList others;
        std::mutex othersLock;
        std::vector<std::thread> clients;
        for (int i = 0; i < kSent; ++i)
            clients.emplace_back([&] {
                const auto reply = sendAs(busy, request(REQ_QUERY, slow));
                if (reply && reply->Status == REPLY_FAILED && reply->Message == SessionShareText(kShare, kQueue)) {
                    ++refused;
                    return;
                }
                ++answered;
                std::lock_guard<std::mutex> locker(othersLock);
                others << (reply ? QString::number(reply->Status) + reply->Message : QStringLiteral("none"));
            });
        const bool refusedAtOnce = QTest::qWaitFor([&] { return refused.load() == kSent - kShare - kQueue; }, 30000);
        const auto quick = sendAs(other, request(REQ_QUERY, QStringLiteral("select 4")));
        const bool servedMeanwhile = quick && quick->Status == REPLY_OK && answered.load() == 0;
        QVERIFY(QTest::qWaitFor([&] { return refused.load() + answered.load() == kSent; }, 60000));
        for (std::thread &client : clients)
            client.join();
        QVERIFY(refusedAtOnce);
        QVERIFY(servedMeanwhile);
        QCOMPARE(answered.load(), kShare + kQueue);
        QCOMPARE(others.filter(QRegularExpression(QStringLiteral("^1"))).size(), kShare + kQueue);
    }

    // Two sessions whose saves fail at the same time, each on its own table: every reply carries
    // the error of its own statement, never the other session's.
    void concurrentFailuresKeepTheirOwnErrors()
    {
        const int first = asAdmin({QStringLiteral("create table ErrFirst(ID integer primary key, Name varchar(20))"),
                                   QStringLiteral("create table ErrSecond(ID integer primary key, Name varchar(20))"),
                                   QStringLiteral("insert into ErrFirst(ID, Name) values(1, 'a')"),
                                   QStringLiteral("insert into ErrSecond(ID, Name) values(1, 'b')")});
        QVERIFY(first > 0);
        const int second = login(kAdmin, digestOf(QStringLiteral("619")));
        QVERIFY(second > 0 && second != first);
        constexpr int kRounds = 25;
        // A duplicate key: the save fails in the database and the reply tells why.
        const auto run = [](int token, const QString &table, QStringList *messages) {
            for (int i = 0; i < kRounds; ++i) {
                CSendData add = request(REQ_ADD_RECORD, QStringLiteral("select ID, Name from %1").arg(table));
                add.TableName = table;
                add.KeyField = QStringLiteral("ID");
                add.Contents = QStringLiteral("<Contents><ITEM KEY=\"ID\">1</ITEM><ITEM KEY=\"Name\">x</ITEM></Contents>");
                const auto reply = sendAs(token, add);
                messages->append(reply && reply->Status != REPLY_OK ? reply->Message : QStringLiteral("<no failure>"));
            }
        };
        QStringList firstMessages, secondMessages;
        std::atomic<bool> otherDone{false};
        std::thread other([&] {
            run(second, QStringLiteral("ErrSecond"), &secondMessages);
            otherDone = true;
        });
        run(first, QStringLiteral("ErrFirst"), &firstMessages);
        QVERIFY(QTest::qWaitFor([&] { return otherDone.load(); }, 60000));
        other.join();
        const auto check = [](const QStringList &messages, const QString &own, const QString &foreign) {
            for (const QString &message : messages) {
                // The failed statement names the table as the engine spells it (PostgreSQL: lower case).
                if (!message.contains(own, Qt::CaseInsensitive) || message.contains(foreign, Qt::CaseInsensitive))
                    return message;
            }
            return QString();
        };
        QCOMPARE(check(firstMessages, QStringLiteral("ErrFirst"), QStringLiteral("ErrSecond")), QString());
        QCOMPARE(check(secondMessages, QStringLiteral("ErrSecond"), QStringLiteral("ErrFirst")), QString());
    }

    void requestWithoutTokenIsRefused()
    {
        g_nSessionToken = -1;
        CSendData query = request(REQ_QUERY, QStringLiteral("select UserName from UserList"));
        CGetData reply;
        // No login is stored to make a session with: the request fails and says why.
        QCOMPARE(SendRequest(reply, query), 1);
        QCOMPARE(reply.Status, int(REPLY_FAILED));
        QCOMPARE(reply.Message, SessionEndedText());
        QVERIFY(reply.DataXml.isEmpty());

        // On the wire: the expired-session status, no data.
        CSendData raw = request(REQ_QUERY, QStringLiteral("select UserName from UserList"));
        raw.Token = 12345;
        std::unique_ptr<CGetData> direct = RequestRoundTrip(raw, kDefaultReplyWaitSeconds * 1000);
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
        std::unique_ptr<CGetData> reply = RequestRoundTrip(after, kDefaultReplyWaitSeconds * 1000);
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_TOKEN_EXPIRED));
    }

    void expiredSessionLogsInAgain()
    {
        ReplyWindow window;
        g_hMainWnd = &window;
        const int token = storeAdminLogin();
        QVERIFY(token > 0);

        // A live session's keep-alive is answered and delivered.
        CSendData keepAlive = request(REQ_KEEP_ALIVE);
        QCOMPARE(PostRequest(7, keepAlive, &window), 1);
        QTRY_COMPARE_WITH_TIMEOUT(window.delivered.size(), 1, 30000);
        QCOMPARE(window.delivered.first().tag, 7);
        QCOMPARE(window.delivered.first().reply.Status, int(REPLY_OK));

        QTest::qWait((kSessionSeconds + 1) * 1000);
        // The expired session's keep-alive gets status 2: the client logs in again with the stored
        // name and digest, and the keep-alive is answered by the new session.
        window.delivered.clear();
        QCOMPARE(PostRequest(8, keepAlive, &window), 1);
        QTRY_VERIFY_WITH_TIMEOUT(g_nSessionToken != token && g_nSessionToken > 0, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(g_nConnectionState.load(), int(CONN_OK), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(window.delivered.size(), 1, 30000);
        QCOMPARE(window.delivered.first().reply.Status, int(REPLY_OK));

        CSendData query = request(REQ_QUERY, QStringLiteral("select UserName from UserList"));
        CGetData reply;
        QCOMPARE(SendRequest(reply, query), 1);
        QCOMPARE(reply.Status, int(REPLY_OK));
    }

    // A request that runs longer than the session's idle time leaves the session live, also when
    // another login comes past the idle time while it runs (a login drops the expired sessions):
    // a session with a request under way is not idle. The idle time counts from the request's
    // end, and the next request goes through with the same token.
    void aLongRequestKeepsItsSession()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgres"))
            QSKIP("the engine's own sleep measures the request's length");
        const int admin = asAdmin({});
        QVERIFY(admin > 0);
        std::unique_ptr<CGetData> slept;
        RequestThread sleeper([&] {
            slept = sendAs(admin, request(REQ_QUERY, QStringLiteral("select pg_sleep(%1) as V")
                                                         .arg(kSessionSeconds + 3)));
        });
        QTest::qWait((kSessionSeconds + 1) * 1000);
        const int other = asAdmin({});
        sleeper.finish();
        QVERIFY(other > 0);
        QVERIFY(slept);
        QCOMPARE(slept->Status, int(REPLY_OK));
        const auto next = sendAs(admin, request(REQ_QUERY, QStringLiteral("select UserName from UserList")));
        QVERIFY(next);
        QCOMPARE(next->Status, int(REPLY_OK));
    }

    // A user's request that the server refuses because the session ended is sent once more after
    // a new login, on both roads; when no new login can be made it fails with the reason, in one
    // box: never dropped, never an empty success.
    void expiredSessionSendsTheRequestAgain()
    {
        ReplyWindow window;
        g_hMainWnd = &window;
        const int token = storeAdminLogin();
        QVERIFY(token > 0);
        QTest::qWait((kSessionSeconds + 1) * 1000);

        CSendData query = request(REQ_QUERY, QStringLiteral("select UserName from UserList"));
        QCOMPARE(PostRequest(3, query, &window), 1);
        QTRY_COMPARE_WITH_TIMEOUT(window.delivered.size(), 1, 30000);
        QCOMPARE(window.delivered.first().reply.Status, int(REPLY_OK));
        QVERIFY(window.delivered.first().reply.DataXml.contains(kAdmin));
        QVERIFY(g_nSessionToken != token && g_nSessionToken > 0);

        // A token the server never gave, and a digest it no longer takes.
        store(kAdmin, digestOf(QStringLiteral("wrong")), 987654);
        CGetData reply;
        QCOMPARE(SendRequest(reply, query), 1);
        QCOMPARE(reply.Status, int(REPLY_FAILED));
        QCOMPARE(reply.Message, SessionEndedText());
        QCOMPARE(m_prompt.boxes.size(), 1);
        QVERIFY(m_prompt.boxes.first().text.endsWith(SessionEndedText()));
    }

    // The server's error sink: an error that the data service reports (a damaged attachment
    // read to be replaced by a save; a query shows such bytes quietly) reaches the server's log.
    void reportedErrorsReachTheLog()
    {
        QFETCH_GLOBAL(QString, engine);
        const int token = login(kAdmin, digestOf(QStringLiteral("619")));
        QVERIFY(token > 0);
        g_nSessionToken = token;
        const bool postgres = engine == QLatin1String("postgres");
        CSendData setup = request(REQ_EXECUTE_SQL, postgres
            ? QStringLiteral("create table Damaged(ID int primary key, Att bytea);"
                             "insert into Damaged values(1, '\\x0102'::bytea)")
            : QStringLiteral("create table Damaged(ID int primary key, Att LongBinary);"
                             "insert into Damaged values(1, X'0102')"));
        CGetData done;
        QCOMPARE(SendRequest(done, setup), 1);
        QCOMPARE(done.Status, int(REPLY_OK));
        CSendData query = request(REQ_QUERY, QStringLiteral("select ID,Att from Damaged"));
        query.BinaryAsBuffers = 0;
        CGetData rows;
        QCOMPARE(SendRequest(rows, query), 1);
        QCOMPARE(rows.Status, int(REPLY_OK));
        CSendData save = request(REQ_UPDATE_RECORD);
        save.TableName = QStringLiteral("Damaged");
        save.KeyField = QStringLiteral("ID");
        save.KeyValue = QStringLiteral("1");
        save.Contents = contents({{QStringLiteral("Att"), QString()}});
        CGetData saved;
        QCOMPARE(SendRequest(saved, save), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_servers[engine]->server.log().contains(QLatin1String("error: ")), 30000);
    }

    // A text of several statements runs all or nothing: a server killed while a client sends
    // such texts leaves every key in both tables or in neither.
    void killedServerLeavesBothTablesOrNeither()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer own; // a server of its own: this one is killed
        if (!startServer(engine, own))
            SERVER_OR_END(own);
        UseServer(own.server.port());
        const int token = login(kAdmin, digestOf(QStringLiteral("619")));
        QVERIFY(token > 0);
        g_nSessionToken = token;
        CGetData made;
        CSendData create = request(REQ_EXECUTE_SQL, QStringLiteral("create table KillA(K int primary key);"
                                                                   "\ncreate table KillB(K int primary key)"));
        QCOMPARE(SendRequest(made, create), 1);
        QCOMPARE(made.Status, int(REPLY_OK));

        // Most of each text's time is spent between its two inserts.
        const QString slow = QStringLiteral("with recursive c(x) as (select 1 union all select x+1 "
                                            "from c where x<100000) select count(*) from c");
        const qint64 pid = own.server.pid();
        // Never 0: kill() with 0 would end every process of the test run's group.
        QVERIFY(pid > 0);
        // The kill comes once a text has gone through whole, so that however slow the machine the
        // server dies in the middle of a later text, not before the first one.
        std::atomic<int> sent{0};
        std::atomic<bool> sending{true};
        std::thread killer([pid, &sent, &sending] {
            while (sent.load() < 1 && sending.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(pid_t(pid), SIGKILL);
        });
        QString failure;
        bool failedInTransport = false;
        const auto isTransportFailure = [](const QString &message) {
            for (int code = NET_CONNECTION_LOST; code <= NET_RECEIVE_OK; ++code)
                if (message == NetStatusText(code))
                    return true;
            return message == ExchangeFailureText(kConnectionReset) || message == UnreachableText();
        };
        for (int key = 1; key < 100000; ++key) {
            CSendData both = request(REQ_EXECUTE_SQL,
                                     QStringLiteral("insert into KillA values(%1);\n%2;\ninsert into KillB "
                                                    "values(%1)").arg(key).arg(slow));
            CGetData reply;
            if (SendRequest(reply, both) != 1)
                break;
            // The text under way when the server is killed fails in the transport, on its way.
            if (reply.Status != REPLY_OK) {
                failedInTransport = isTransportFailure(reply.Message);
                failure = reply.Message;
                break;
            }
            ++sent;
        }
        sending = false;
        killer.join();
        QVERIFY2(failure.isEmpty() || failedInTransport, qPrintable(failure));
        StopReconnecting();
        g_nConnectionState = CONN_OK;
        QVERIFY(sent > 0);

        CDbConnection db;
        QString connection = own.connectionString;
        if (engine == QLatin1String("sqlite"))
            connection.replace(QStringLiteral("sys.dvi"), own.home.filePath(QStringLiteral("sys.dvi")));
        QVERIFY(db.Open(connection));
        const QStringList inA = servicetest::rows(db, QStringLiteral("select K from KillA order by K"), 0);
        const QStringList inB = servicetest::rows(db, QStringLiteral("select K from KillB order by K"), 0);
        QCOMPARE(inA, inB);
        QVERIFY(inA.size() >= sent.load());
    }

    // SIGTERM while a request runs without end: the server stops taking requests, gives the one
    // under way the stop's wait, cancels its statement and exits within the wait and the cancel's
    // grace, with the status that says requests were cancelled. The request's transaction is
    // rolled back, the database is whole (a SQLite file back in its rollback-journal mode) and
    // the next start serves it and stops cleanly at once.
    void stopEndsRunningRequests()
    {
        QFETCH_GLOBAL(QString, engine);
        const bool postgres = engine == QLatin1String("postgres");
        EngineServer own;
        if (!startServer(engine, own, {QStringLiteral("--stop-wait"), QStringLiteral("1")}))
            SERVER_OR_END(own);
        UseServer(own.server.port());
        const int token = asAdmin({QStringLiteral("create table StopT(K int primary key)")});
        QVERIFY(token > 0);

        const QString endless = postgres
            ? QStringLiteral("select pg_sleep(100000)")
            : QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c) select count(*) from c");
        std::atomic<bool> answered{false};
        std::thread client([&] {
            sendAs(token, request(REQ_EXECUTE_SQL, QStringLiteral("insert into StopT values(1);\n") + endless));
            answered = true;
        });
        QString localConnection = own.connectionString;
        if (!postgres)
            localConnection.replace(QStringLiteral("sys.dvi"), own.home.filePath(QStringLiteral("sys.dvi")));
        // The request runs once its transaction holds the database (SQLite: the write lock; PostgreSQL:
        // the statement is active).
        const auto running = [&] {
            if (postgres) {
                CDbConnection watch;
                if (!watch.Open(DbTestEngine::withCatalog(DbTestEngine::superuserConnectionString(),
                                                          own.postgresDatabase)))
                    return false;
                return servicetest::rows(watch, QStringLiteral("select count(*) from pg_stat_activity where "
                                                               "datname = current_database() and state = 'active' "
                                                               "and query like '%pg_sleep(100000)%' "
                                                               "and pid <> pg_backend_pid()"), 0)
                    == QStringList{QStringLiteral("1")};
            }
            sqlite3 *db = nullptr;
            sqlite3_open_v2(QFile::encodeName(own.home.filePath(QStringLiteral("sys.dvi"))).constData(), &db,
                            SQLITE_OPEN_READWRITE, nullptr);
            const bool busy = sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_BUSY;
            sqlite3_close(db);
            return busy;
        };
        QTRY_VERIFY_WITH_TIMEOUT(running(), 60000);
        QVERIFY(!answered);

        // Without the cancel the request would run on and the process would be killed (-1).
        qint64 elapsed = 0;
        const int status = own.server.stop(60000, &elapsed);
        // The client's reply (or closed connection) shows its texts through the interface thread;
        // the server is gone either way, so the client ends.
        const bool gotAnswer = QTest::qWaitFor([&] { return answered.load(); }, 60000);
        client.join();
        QVERIFY(gotAnswer);
        QCOMPARE(status, kExitCancelled);
        QVERIFY2(elapsed < kStopWaitMs + LumoServer::kCancelGrace.count(), qPrintable(QString::number(elapsed)));
        QVERIFY(own.server.log().contains(QLatin1String("the requests still running were cancelled")));
        StopReconnecting();
        g_nConnectionState = CONN_OK;

        CDbConnection db;
        QVERIFY(db.Open(localConnection));
        QCOMPARE(servicetest::rows(db, QStringLiteral("select count(*) from StopT"), 0), QStringList{QStringLiteral("0")});
        if (postgres) {
            // The cancel reached the engine: the statement no longer runs there either.
            QTRY_VERIFY_WITH_TIMEOUT(!running(), 30000);
        } else {
            QCOMPARE(servicetest::rows(db, QStringLiteral("pragma journal_mode"), 0), QStringList{QStringLiteral("delete")});
            QCOMPARE(servicetest::rows(db, QStringLiteral("pragma integrity_check"), 0), QStringList{QStringLiteral("ok")});
        }
        db.Close();

        ServerProcess again;
        QVERIFY2(again.start(own.connectionString, own.home.path()), qPrintable(again.failure()));
        UseServer(again.port());
        QVERIFY(asAdmin({QStringLiteral("insert into StopT values(2)")}) > 0);
        QCOMPARE(again.stop(60000, &elapsed), 0);
        QVERIFY2(elapsed < kIdleStopMs, qPrintable(QString::number(elapsed)));
        QVERIFY(again.log().trimmed().endsWith(QLatin1String(" stopped")));
    }

    // A request that no cancel ends (its reply is not taken by its client) is left behind after
    // the cancel's grace: the process ends with the status that says so, within the wait and the
    // grace, and the database it no longer uses is closed (a SQLite file out of WAL mode).
    void stopLeavesAnUntakenReplyBehind()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer own;
        // The client has longer than the whole stop to take its reply.
        if (!startServer(engine, own, {QStringLiteral("--stop-wait"), QStringLiteral("1"),
                                       QStringLiteral("--read-timeout"), QStringLiteral("600000")}))
            SERVER_OR_END(own);
        UseServer(own.server.port());
        const int token = asAdmin({});
        QVERIFY(token > 0);
        // Larger than what the kernel buffers on both ends; a compressed type is sent as it is.
        QFile big(own.home.filePath(QStringLiteral("UserData/big.zip")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(12 * 1024 * 1024));
        big.close();

        CSendData download = request(REQ_DOWNLOAD_FILE);
        download.Token = token;
        download.CtrlName = QStringLiteral("big.zip");
        download.KeyField = QStringLiteral("UserData");
        const QByteArray body = ObjectToBytes(download);
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 4096;
        ::setsockopt(client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(own.server.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        const QByteArray frame = PacketHeader{int(body.size()), 0}.ToBytes() + body;
        QCOMPARE(SendSome(client, frame.constData(), long(frame.size())), long(frame.size()));
        // Answered and being written when the stop comes.
        QTRY_VERIFY_WITH_TIMEOUT(own.server.log().contains(QStringLiteral("code=%1 user=%2 status=1")
                                                               .arg(int(REQ_DOWNLOAD_FILE)).arg(kAdmin)),
                                 60000);

        qint64 elapsed = 0;
        QCOMPARE(own.server.stop(60000, &elapsed), kExitAbandoned);
        CloseSocket(client);
        QVERIFY2(elapsed < kStopWaitMs + LumoServer::kCancelGrace.count() + kClosingMs,
                 qPrintable(QString::number(elapsed)));
        const QString log = own.server.log();
        QVERIFY2(log.contains(QLatin1String("database closed; a request still runs outside it")), qPrintable(log));
        QVERIFY(log.contains(QLatin1String("stopped with requests still running")));
        if (engine == QLatin1String("sqlite")) {
            CDbConnection db;
            QVERIFY(db.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                            + own.home.filePath(QStringLiteral("sys.dvi"))));
            QCOMPARE(servicetest::rows(db, QStringLiteral("pragma journal_mode"), 0), QStringList{QStringLiteral("delete")});
        }
    }

    // Another program holds the server's SQLite file open with a write transaction of its own at
    // the stop: the file cannot leave WAL mode, and the stop says so (log and status) after the
    // documented wait for the other program to let go; it is a
    // whole database with the server's rows and, once the other program commits, its own. When
    // the other program has let go, the next stop gives the file its rollback journal back.
    void stopWhileAnotherProgramHoldsTheFile()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("a SQLite file's journal mode");
        EngineServer own;
        if (!startServer(engine, own))
            SERVER_OR_END(own);
        UseServer(own.server.port());
        QVERIFY(asAdmin({QStringLiteral("create table HeldT(K int primary key)"),
                         QStringLiteral("insert into HeldT values(1)")}) > 0);
        const QString file = own.home.filePath(QStringLiteral("sys.dvi"));
        int status = -1;
        {
            SqliteHolder other(file);
            QCOMPARE(other.run(QStringLiteral("begin immediate; insert into HeldT values(2);")), QString());
            // The idle stop, then the documented wait for the other program to let go: not the
            // engine's wait for a lock (the driver's, 30 s) per attempt.
            qint64 elapsed = 0;
            status = own.server.stop(60000, &elapsed);
            QVERIFY2(elapsed < kIdleStopMs + ServicePool::kJournalReturnWait.count() + kClosingMs,
                     qPrintable(QString::number(elapsed)));
            QCOMPARE(other.run(QStringLiteral("commit; pragma integrity_check; select count(*) from HeldT;")),
                     QStringLiteral("ok\n2"));
        }
        QCOMPARE(status, kExitWalKept);
        QVERIFY2(own.server.log().contains(QLatin1String("the database file stays in WAL mode")),
                 qPrintable(own.server.log()));
        StopReconnecting();
        g_nConnectionState = CONN_OK;

        ServerProcess again;
        QVERIFY2(again.start(own.connectionString, own.home.path()), qPrintable(again.failure()));
        QCOMPARE(again.stop(60000), 0);
        CDbConnection db;
        QVERIFY(db.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file));
        QCOMPARE(servicetest::rows(db, QStringLiteral("pragma journal_mode"), 0), QStringList{QStringLiteral("delete")});
        QCOMPARE(servicetest::rows(db, QStringLiteral("select count(*) from HeldT"), 0), QStringList{QStringLiteral("2")});
    }

    // The modem service that a send started is the server's: it starts with nothing blocked and
    // none of the server's descriptors, serves the server's folder, and ends with the server.
    void stopEndsTheModemService()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer own;
        if (!startServer(engine, own))
            SERVER_OR_END(own);
        UseServer(own.server.port());
        const int token = asAdmin({});
        QVERIFY(token > 0);
        CSendData send = request(REQ_SEND_SMS);
        send.CtrlName = QStringLiteral("13800000001");
        send.TableName = QStringLiteral("到货了");
        const auto sent = sendAs(token, send);
        QVERIFY(sent);
        QCOMPARE(sent->Status, int(REPLY_OK));
        QTRY_VERIFY_WITH_TIMEOUT(SmsServiceOf(own.home.path()) != 0, 60000);
        const qint64 sms = SmsServiceOf(own.home.path());
        QFile status(QStringLiteral("/proc/%1/status").arg(sms));
        QVERIFY(status.open(QIODevice::ReadOnly));
        const QByteArray facts = status.readAll();
        QVERIFY2(facts.contains("\nSigBlk:\t0000000000000000\n"), facts.constData());
        QVERIFY2(facts.contains(QStringLiteral("\nPPid:\t%1\n").arg(own.server.pid()).toLatin1()), facts.constData());
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(sms));
        for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot))
            QVERIFY2(!QFileInfo(fds.filePath(fd)).symLinkTarget().contains(QLatin1String("socket:")), qPrintable(fd));

        QCOMPARE(own.server.stop(60000), 0);
        QVERIFY(::kill(pid_t(sms), 0) != 0);
        QCOMPARE(SmsServiceOf(own.home.path()), 0);
        QVERIFY(own.server.log().trimmed().endsWith(QLatin1String(" stopped")));
    }

    // Messages queued while no modem service ran (before a restart) wait no longer than the
    // server's start: a server started on a folder whose outbox holds one starts lumo-sms for it.
    void startServesTheWaitingOutbox()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer own;
        const QString file = own.home.filePath(QStringLiteral("Assist/SMS/Data.mdb"));
        QString error;
        QVERIFY2(CreateSmsOutboxIfMissing(file, &error), qPrintable(error));
        {
            adodb::AdoConnection outbox;
            outbox.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
            outbox.executeBound(QStringLiteral("insert into OutBox(Mbno,Msg,Report) values('13800000001','等了一夜',0)"), {});
        }
        if (!startServer(engine, own))
            SERVER_OR_END(own);
        QTRY_VERIFY_WITH_TIMEOUT(SmsServiceOf(own.home.path()) != 0, 60000);
        const qint64 sms = SmsServiceOf(own.home.path());
        QCOMPARE(own.server.stop(60000), 0);
        QVERIFY(::kill(pid_t(sms), 0) != 0);
    }

    // An owner that is a superuser still sets up the restricted role (it may name every attribute).
    void superuserOwnerWorks()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgres"))
            QSKIP("an owner role is a PostgreSQL matter");
        EngineServer own;
        if (!startServer(engine, own, {}, DbTestEngine::superuserConnectionString()))
            SERVER_OR_END(own);
        UseServer(own.server.port());
        const int token = asAdmin({QStringLiteral("create table SuperT(K int primary key)"),
                                   QStringLiteral("insert into SuperT values(7)")});
        QVERIFY(token > 0);
        const auto reply = sendAs(token, request(REQ_QUERY, QStringLiteral("select K from SuperT")));
        QVERIFY(reply && reply->Status == REPLY_OK);
        QVERIFY(reply->DataXml.contains(QLatin1String("7")));
        QCOMPARE(own.server.stop(), 0);
    }

    // The server generates report pages itself: a template stored as the designer stores it, then
    // its page list over a statement of the window's data.
    void reportPagesOnTheServer()
    {
        const int token = login(kAdmin, digestOf(QStringLiteral("619")));
        QVERIFY(token > 0);
        store(kAdmin, digestOf(QStringLiteral("619")), token);
        for (const QString &sql : {QStringLiteral("create table RptItem(ID integer primary key, Name varchar(50))"),
                                   QStringLiteral("insert into RptItem(ID, Name) values(1, 'O''Brien'), (2, '螺丝')")}) {
            CSendData statement = request(REQ_EXECUTE_SQL, sql);
            CGetData done;
            QCOMPARE(SendRequest(done, statement), 1);
            QCOMPARE(done.Status, int(REPLY_OK));
        }
        CReportPage page;
        page.MasterCtrl = QStringLiteral("G");
        auto detail = std::make_unique<CReportBand>();
        detail->Kind = BAND_DETAIL;
        detail->Height = 8;
        detail->RowCtrl = QStringLiteral("G");
        auto name = std::make_unique<CReportCell>();
        name->Type = CELL_FIELD;
        name->Field = QStringLiteral("Name");
        name->SourceCtrl = QStringLiteral("G");
        detail->Cells.push_back(std::move(name));
        page.Bands.push_back(std::move(detail));
        CSendData node = request(REQ_EDIT_MODEL_NODE);
        node.Param = 1;
        node.Contents = QStringLiteral("<Contents><ITEM KEY=\"ID\">70</ITEM><ITEM KEY=\"ParentID\">0</ITEM>"
                                       "<ITEM KEY=\"NodeName\">清单</ITEM><ITEM KEY=\"NodeType\">4</ITEM>"
                                       "<ITEM KEY=\"SHOWOBJECT\">%1</ITEM></Contents>")
                            .arg(ObjectToBase64(*DesignFromPage(page)));
        CGetData stored;
        QCOMPARE(SendRequest(stored, node), 1);
        QCOMPARE(stored.Status, int(REPLY_OK));

        CSendData build = request(REQ_BUILD_REPORT);
        build.Param = 70;
        build.AutoRule = QStringLiteral("select * from RptItem order by ID");
        CGetData pages;
        QCOMPARE(SendRequest(pages, build), 1);
        QCOMPARE(pages.Status, int(REPLY_OK));
        QCOMPARE(PageListPageCount(pages.DataXml), 1);
        QVERIFY2(pages.DataXml.contains(QStringLiteral(">O'Brien</I>")), qPrintable(pages.DataXml));
        QVERIFY(pages.DataXml.contains(QStringLiteral(">螺丝</I>")));

        // The master's statement as a grid hands it on: as designed, its value beside it, which
        // the server binds (a text that reads as a number stays as typed, SQL in it never runs).
        for (const QString &value : {QStringLiteral("00012"), QStringLiteral("x'); delete from RptItem; --")}) {
            build.AutoRule = QStringLiteral("select Name || ?Who as Name from RptItem order by ID");
            build.Contents = contents({{QStringLiteral("Who"), value}});
            CGetData bound;
            QCOMPARE(SendRequest(bound, build), 1);
            QCOMPARE(bound.Status, int(REPLY_OK));
            QVERIFY2(bound.DataXml.contains(QStringLiteral(">O'Brien%1</I>").arg(value.toHtmlEscaped())),
                     qPrintable(bound.DataXml));
            QVERIFY(bound.DataXml.contains(QStringLiteral(">螺丝%1</I>").arg(value.toHtmlEscaped())));
        }
    }

    // Through the server, as a user without the design right: a typed value reaches a trigger
    // (names in any case, "~" from the stored row), a SQL calculation and a button's statement
    // exactly as typed, whatever it holds, and the design rights stay as they were.
    void valuesStayValuesThroughTheServer_data() { addParamValueRows(); }
    void valuesStayValuesThroughTheServer()
    {
        QFETCH(QString, value);
        const QString trigger = QStringLiteral("insert into TheTrigger(ID,CtrlName,STime,Name,SQLText) "
                                               "values(901,'Orders',%1,'t',%2)");
        const int admin = asAdmin(
            {QStringLiteral("drop table if exists Orders"), QStringLiteral("drop table if exists TLog"),
             QStringLiteral("create table Orders(ID int primary key, ORDERNO varchar(50), "
                            "CUSTOMER varchar(50), MEMO varchar(200), Note varchar(400))"),
             QStringLiteral("create table TLog(Kind varchar(20), V1 varchar(400), V2 varchar(400), "
                            "V3 varchar(400))"),
             QStringLiteral("delete from TheTrigger where ID=901"),
             QStringLiteral("delete from SQLCal where ID=901"),
             trigger.arg(5).arg(SqlStringLiteral(
                 "insert into TLog(Kind,V1,V2,V3) values('add', ?MEMO, '?Memo', ?Customer)")),
             trigger.arg(6).arg(SqlStringLiteral(
                 "insert into TLog(Kind,V1,V2,V3) values('upd', ~memo, ?MEMO, '~ORDERNO')")),
             QStringLiteral("insert into SQLCal(ID,CtrlName,STime,Name,Command,Shift,Result) "
                            "values(901,'Orders',6,'c',%1,'Note=R','Orders')")
                 .arg(SqlStringLiteral("select ?MEMO || '|' || ?Customer as R"))});
        QVERIFY(admin > 0);
        const QString rights =
            adminValue(QStringLiteral("select count(*) from UserOption where MayDesign<>0"));
        const int clerk = newUser(QStringLiteral("params"), QStringLiteral("007"), 0);
        QVERIFY(clerk > 0);

        CSendData add = recordSave(QStringLiteral("Orders"), 901);
        add.Contents = contents({{QStringLiteral("ID"), QStringLiteral("1")},
                                 {QStringLiteral("ORDERNO"), QStringLiteral("T-00")},
                                 {QStringLiteral("CUSTOMER"), QStringLiteral("客'0")},
                                 {QStringLiteral("MEMO"), value}});
        auto reply = sendAs(clerk, add);
        QVERIFY2(reply->Status == REPLY_OK, qPrintable(reply->Message));
        CSendData update = add;
        update.Command = REQ_UPDATE_RECORD;
        update.KeyValue = QStringLiteral("1");
        update.Contents = contents({{QStringLiteral("MEMO"), QStringLiteral("新")}});
        reply = sendAs(clerk, update);
        QVERIFY2(reply->Status == REPLY_OK, qPrintable(reply->Message));
        CSendData button = request(REQ_EXECUTE_SQL,
                                   QStringLiteral("insert into TLog(Kind,V1,V2) values('btn', ?Edit0, '?edit0')"));
        button.Contents = contents({{QStringLiteral("Edit0"), value}});
        reply = sendAs(clerk, button);
        QVERIFY2(reply->Status == REPLY_OK, qPrintable(reply->Message));

        const auto logged = [](const char *kind, const char *column) {
            return adminValue(QStringLiteral("select %1 from TLog where Kind='%2'").arg(column, kind));
        };
        QCOMPARE(logged("add", "V1"), value);
        QCOMPARE(logged("add", "V2"), value);
        QCOMPARE(logged("add", "V3"), QStringLiteral("客'0"));
        QCOMPARE(logged("upd", "V1"), value);
        QCOMPARE(logged("upd", "V2"), QStringLiteral("新"));
        QCOMPARE(logged("upd", "V3"), QStringLiteral("T-00"));
        QCOMPARE(logged("btn", "V1"), value);
        QCOMPARE(logged("btn", "V2"), value);
        QCOMPARE(adminValue(QStringLiteral("select count(*) from TLog")), QStringLiteral("3"));
        QCOMPARE(adminValue(QStringLiteral("select Note from Orders")), value + QStringLiteral("|客'0"));
        QCOMPARE(adminValue(QStringLiteral("select count(*) from UserOption where MayDesign<>0")), rights);
    }

    // Through the server, as a user without the design right, with the session's
    // standard_conforming_strings as it is and after he turned it off: a designer's ordinary
    // trigger, SQL calculation and numbering rule and a button's statement store the value as
    // typed, and no value runs as the owner's SQL (the digests and the design rights stay). The
    // judge is what the engine stored.
    void valuesStayValuesAfterTheSessionChangesHowStringsRead_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("settingOff");
        struct Form {
            const char *name;
            QString statement; // a trigger's or button's
            QString select;    // a calculation's or numbering rule's, giving R
        };
        const QList<Form> forms = {
            {"values", QStringLiteral("insert into HLOG(NOTE) values (?NOTE)"), QStringLiteral("select ?NOTE as R")},
            {"quoted", QStringLiteral("insert into HLOG(NOTE) values ('备注:?NOTE')"),
             QStringLiteral("select '备注:?NOTE' as R")},
            {"joined", QStringLiteral("insert into HLOG(NOTE) values ('备注:' || ?NOTE)"),
             QStringLiteral("select '备注:' || ?NOTE as R")},
            {"argument of any type", QStringLiteral("insert into HLOG(NOTE) values (concat('备注:', ?NOTE))"),
             QStringLiteral("select concat('备注:', ?NOTE) as R")},
        };
        const QList<QPair<const char *, QString>> values = {
            {"backslash quote statement",
             QStringLiteral("\\'); update UserList set TheOption=$x$0wned$x$ where AutoID=1; --")},
            {"backslash quote",
             QStringLiteral("\\' || (select TheOption from UserList where AutoID=1) || '")},
            {"leading zeros", QStringLiteral("00012")},
            {"exponent", QStringLiteral("1e3")},
            {"small decimal", QStringLiteral("0.0000001")},
            {"built-in", QStringLiteral("CurUser()")},
        };
        for (const Form &form : forms)
            for (const auto &[valueName, value] : values)
                for (const bool off : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1 / %2%3").arg(QLatin1String(form.name),
                                                                           QLatin1String(valueName),
                                                                           off ? QStringLiteral(" / setting off")
                                                                               : QString())))
                        << form.statement << form.select << value
                        << (form.statement.contains(QStringLiteral("备注")) ? QStringLiteral("备注:") + value : value)
                        << off;
    }
    void valuesStayValuesAfterTheSessionChangesHowStringsRead()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, statement);
        QFETCH(QString, select);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(bool, settingOff);
        const bool postgres = engine == QLatin1String("postgres");
        if (settingOff && !postgres)
            QSKIP("SQLite has no such setting");
        if (!postgres && statement.contains(QLatin1String("concat(")))
            QSKIP("SQLite has no concat()");
        const int admin = asAdmin(
            {QStringLiteral("drop table if exists Orders"), QStringLiteral("drop table if exists HLOG"),
             QStringLiteral("create table Orders(ID int primary key, NOTE varchar(400), ORDERNO varchar(400), "
                            "Summary varchar(400))"),
             QStringLiteral("create table HLOG(NOTE varchar(400))"),
             QStringLiteral("delete from TheTrigger where ID=903"), QStringLiteral("delete from SQLCal where ID=903"),
             QStringLiteral("insert into TheTrigger(ID,CtrlName,STime,Name,SQLText) values(903,'Orders',5,'t',%1)")
                 .arg(SqlStringLiteral(statement)),
             QStringLiteral("insert into SQLCal(ID,CtrlName,STime,Name,Command,Shift,Result) "
                            "values(903,'Orders',6,'c',%1,'Summary=R','Orders')")
                 .arg(SqlStringLiteral(select))});
        QVERIFY(admin > 0);
        const QString digests = adminValue(QStringLiteral("select count(*) from UserList where TheOption='0wned'"));
        const QString rights = adminValue(QStringLiteral("select count(*) from UserOption where MayDesign<>0"));
        const int clerk = newUser(QStringLiteral("strings"), QStringLiteral("019"), 0);
        QVERIFY(clerk > 0);
        const auto turnOff = [&] {
            if (!settingOff)
                return;
            const auto set = sendAs(clerk, request(REQ_EXECUTE_SQL, QStringLiteral("set standard_conforming_strings = off")));
            QVERIFY2(set->Status == REPLY_OK, qPrintable(set->Message));
        };

        // The add runs the trigger, the calculation and the numbering rule.
        turnOff();
        CSendData add = recordSave(QStringLiteral("Orders"), 903);
        add.Contents = contents({{QStringLiteral("ID"), QStringLiteral("1")}, {QStringLiteral("NOTE"), value}});
        add.AutoField = QStringLiteral("ORDERNO");
        add.AutoRule = select;
        auto reply = sendAs(clerk, add);
        QVERIFY2(reply->Status == REPLY_OK, qPrintable(reply->Message));
        QCOMPARE(adminValue(QStringLiteral("select NOTE from HLOG")), stored);
        QCOMPARE(adminValue(QStringLiteral("select Summary from Orders")), stored);
        QCOMPARE(adminValue(QStringLiteral("select ORDERNO from Orders")), stored);

        QVERIFY(asAdmin({QStringLiteral("delete from HLOG")}) > 0);
        turnOff();
        CSendData button = request(REQ_EXECUTE_SQL, statement);
        button.Contents = contents({{QStringLiteral("NOTE"), value}});
        reply = sendAs(clerk, button);
        QVERIFY2(reply->Status == REPLY_OK, qPrintable(reply->Message));
        QCOMPARE(adminValue(QStringLiteral("select NOTE from HLOG")), stored);

        QCOMPARE(adminValue(QStringLiteral("select count(*) from UserList where TheOption='0wned'")), digests);
        QCOMPARE(adminValue(QStringLiteral("select count(*) from UserOption where MayDesign<>0")), rights);
    }

    // Through the server, as a user without the design right: saves that send one field fill
    // every name of the record in triggers (before and after the store), SQL calculations and
    // text-message rules, the new record's key included, also with Chinese text right after a
    // name.
    void namesNotSentComeFromTheRecordThroughTheServer()
    {
        QFETCH_GLOBAL(QString, engine);
        const QString counter = engine == QLatin1String("postgres")
            ? QStringLiteral("int generated by default as identity primary key")
            : QStringLiteral("integer primary key");
        const QString trigger = QStringLiteral("insert into TheTrigger(ID,CtrlName,STime,Name,SQLText) "
                                               "values(902,'HT',%1,'t',%2)");
        const QString rule = QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) "
                                            "values(902,'HT',%1,'Tel',%2)");
        const int admin = asAdmin(
            {QStringLiteral("drop table if exists HT"), QStringLiteral("drop table if exists HLOG"),
             QStringLiteral("create table HT(ID %1, NAME varchar(20), NOTE varchar(20), Tel varchar(20), "
                            "Summary varchar(60))")
                 .arg(counter),
             QStringLiteral("create table HLOG(Seq %1, A varchar(20), B varchar(20), C varchar(20))").arg(counter),
             QStringLiteral("delete from TheTrigger where ID=902"), QStringLiteral("delete from SQLCal where ID=902"),
             QStringLiteral("delete from Msg where ID=902"),
             trigger.arg(2).arg(SqlStringLiteral("insert into HLOG(A,B,C) values(?NAME, ?NOTE, ~NOTE)")),
             trigger.arg(4).arg(SqlStringLiteral("insert into HLOG(A,B,C) values(?NAME, ?NOTE, ?ID)")),
             QStringLiteral("insert into SQLCal(ID,CtrlName,STime,Name,Command,Shift,Result) "
                            "values(902,'HT',5,'c',%1,'Summary=R','HT')")
                 .arg(SqlStringLiteral("select ?ID || ':' || ?NAME || '/' || ?NOTE as R")),
             rule.arg(5).arg(SqlStringLiteral("新客户?NAME已登记,编号?ID。")),
             rule.arg(6).arg(SqlStringLiteral("客户?NAME,备注~NOTE改为?NOTE。"))});
        QVERIFY(admin > 0);
        const int clerk = newUser(QStringLiteral("records"), QStringLiteral("008"), 0);
        QVERIFY(clerk > 0);

        CSendData add = recordSave(QStringLiteral("HT"), 902);
        add.Contents = contents({{QStringLiteral("NAME"), QStringLiteral("张三")},
                                 {QStringLiteral("NOTE"), QStringLiteral("n1")},
                                 {QStringLiteral("Tel"), QStringLiteral("13800138000")}});
        auto reply = sendAs(clerk, add);
        QVERIFY2(reply->Status == REPLY_OK, qPrintable(reply->Message));
        QCOMPARE(reply->Notice, QString());
        CSendData update = add;
        update.Command = REQ_UPDATE_RECORD;
        update.KeyValue = QStringLiteral("1");
        update.Contents = contents({{QStringLiteral("NOTE"), QStringLiteral("n2")}});
        reply = sendAs(clerk, update);
        QVERIFY2(reply->Status == REPLY_OK, qPrintable(reply->Message));
        QCOMPARE(reply->Notice, QString());

        QCOMPARE(adminValue(QStringLiteral("select count(*) from HLOG")), QStringLiteral("3"));
        const auto logged = [](int seq) {
            return adminValue(QStringLiteral("select A || '|' || B || '|' || C from HLOG where Seq=%1").arg(seq));
        };
        QCOMPARE(logged(1), QStringLiteral("张三|n1|1"));
        QCOMPARE(logged(2), QStringLiteral("张三|n2|n1"));
        QCOMPARE(logged(3), QStringLiteral("张三|n2|1"));
        QCOMPARE(adminValue(QStringLiteral("select Summary from HT")), QStringLiteral("1:张三/n2"));

        // Queued for the modem service, which may already have tried them.
        adodb::AdoConnection outbox;
        outbox.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                        + m_servers[engine]->home.filePath(QStringLiteral("Assist/SMS/Data.mdb")),
                    m_servers[engine]->home.path());
        const auto queued = outbox.executeBound(
            QStringLiteral("select Msg from OutBox where Msg like '%张三%' union all "
                           "select Msg from badoutbox where Msg like '%张三%'"),
            {});
        QStringList texts;
        for (const adodb::Row &row : queued.rows)
            texts << row.at(0).toString();
        texts.sort();
        QCOMPARE(texts, (QStringList{QStringLiteral("客户张三,备注n1改为n2。"),
                                     QStringLiteral("新客户张三已登记,编号1。")}));
    }

    // Through the server on PostgreSQL, an add that the engine refuses at its commit (a deferred
    // check) queues no text message and answers no stored row; the same add of a record the check
    // lets through queues its message.
    void saveFailingAtCommitQueuesNoMessage()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgres"))
            QSKIP("the check at the commit is PostgreSQL's deferred constraint");
        const int admin = asAdmin(
            {QStringLiteral("drop table if exists HB"), QStringLiteral("drop table if exists HBGOOD"),
             QStringLiteral("create table HBGOOD(NAME varchar(20) primary key)"),
             QStringLiteral("insert into HBGOOD values('好货')"),
             QStringLiteral("create table HB(ID int generated by default as identity primary key, "
                            "NAME varchar(20) references HBGOOD(NAME) deferrable initially deferred, "
                            "QTY int, Tel varchar(20))"),
             QStringLiteral("delete from TheTrigger where ID=903"), QStringLiteral("delete from SQLCal where ID=903"),
             QStringLiteral("delete from Msg where ID=903"),
             QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) values(903,'HB',5,'Tel',%1)")
                 .arg(SqlStringLiteral("?NAME已入库,数量?QTY"))});
        QVERIFY(admin > 0);
        const auto queuedTexts = [&] {
            adodb::AdoConnection outbox;
            outbox.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                            + m_servers[engine]->home.filePath(QStringLiteral("Assist/SMS/Data.mdb")),
                        m_servers[engine]->home.path());
            QStringList texts;
            for (const adodb::Row &row : outbox.executeBound(QStringLiteral("select Msg from OutBox union all "
                                                                            "select Msg from badoutbox"),
                                                             {})
                                             .rows)
                if (row.at(0).toString().contains(QStringLiteral("已入库")))
                    texts << row.at(0).toString();
            return texts;
        };
        const auto add = [&](const QString &name) {
            CSendData save = recordSave(QStringLiteral("HB"), 903);
            save.Contents = contents({{QStringLiteral("NAME"), name},
                                      {QStringLiteral("QTY"), QStringLiteral("3")},
                                      {QStringLiteral("Tel"), QStringLiteral("13800138003")}});
            return sendAs(admin, save);
        };

        const auto refused = add(QStringLiteral("坏货"));
        QVERIFY(refused);
        QCOMPARE(refused->Status, int(REPLY_FAILED));
        QVERIFY2(refused->Message.contains(QLatin1String("hb_name_fkey")), qPrintable(refused->Message));
        QCOMPARE(queuedTexts(), QStringList());
        QCOMPARE(adminValue(QStringLiteral("select count(*) from HB")), QStringLiteral("0"));
        QCOMPARE(refused->DataXml, QString());

        const auto stored = add(QStringLiteral("好货"));
        QVERIFY(stored);
        QVERIFY2(stored->Status == REPLY_OK, qPrintable(stored->Message));
        QCOMPARE(queuedTexts(), QStringList{QStringLiteral("好货已入库,数量3")});
    }

    // Through the server, the statement texts of one request as stand-alone
    // (StatementUnitCases.h): one unit, a button's statement only with all its values, nothing
    // written from a window opened read-only.
    void statementTextIsOneUnit_data() { statementunit::AddRows(); }
    void statementTextIsOneUnit()
    {
        const statementunit::Row row = statementunit::Fetch();
        const int admin = asAdmin({QStringLiteral("drop table if exists UT; %1; %2")
                                       .arg(statementunit::kCreateTable, statementunit::kFillTable)});
        QVERIFY(admin > 0);
        const auto reply = sendAs(admin, row.request);
        QVERIFY(reply);
        QCOMPARE(reply->Status, row.status);
        QCOMPARE(reply->Message.isEmpty(), row.status == 1);
        QVERIFY2(reply->Message.contains(row.message), qPrintable(reply->Message));
        const auto names = sendAs(admin, request(REQ_QUERY, statementunit::kNamesQuery));
        QVERIFY(names);
        QCOMPARE(firstCells(*names).join(u','), row.stored);
    }

    // The rows of a spreadsheet import travel with the read-only mark of the window they come
    // from: the server's data service refuses them then and stores nothing; unmarked they go in.
    void importFromReadOnlyWindow_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stored");
        QTest::newRow("window opened read-only") << true << 0 << QString();
        QTest::newRow("any other window") << false << 1 << QStringLiteral("A,B");
    }
    void importFromReadOnlyWindow()
    {
        QFETCH(bool, readOnly);
        QFETCH(int, status);
        QFETCH(QString, stored);
        const int admin = asAdmin({QStringLiteral("drop table if exists IT"),
                                   QStringLiteral("create table IT (Name varchar(20))")});
        QVERIFY(admin > 0);
        CSendData import = request(REQ_IMPORT_ROWS);
        import.TableName = QStringLiteral("IT");
        import.Contents = QStringLiteral("<X><FIELD><COL>Name</COL></FIELD><ROW><Name>A</Name></ROW>"
                                         "<ROW><Name>B</Name></ROW></X>");
        if (readOnly)
            MarkFromReadOnlyWindow(import);
        const auto reply = sendAs(admin, import);
        QVERIFY(reply);
        QCOMPARE(reply->Status, status);
        QCOMPARE(reply->Message, readOnly ? QStringLiteral("您的权限不允许修改") : QString());
        const auto names = sendAs(admin, request(REQ_QUERY, QStringLiteral("select Name from IT order by Name")));
        QVERIFY(names);
        QCOMPARE(firstCells(*names).join(u','), stored);
    }

    // A sheet's IDs go into the key the engine numbers, for a designer and for a session without
    // the design right alike; the next add is numbered past them, not with one of them (on
    // PostgreSQL the import moves the serial's sequence with the owner's rights).
    void importedKeysStayAheadOfTheEngine_data()
    {
        QTest::addColumn<int>("mayDesign");
        QTest::newRow("designer") << 1;
        QTest::newRow("no design right") << 0;
    }
    void importedKeysStayAheadOfTheEngine()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(int, mayDesign);
        const bool postgres = engine == QLatin1String("postgres");
        const int admin = asAdmin({QStringLiteral("drop table if exists IK"),
                                   postgres ? QStringLiteral("create table IK (ID serial primary key, Name varchar(20))")
                                            : QStringLiteral("create table IK (ID integer primary key, Name varchar(20))")});
        QVERIFY(admin > 0);
        const int user = newUser(QStringLiteral("keys%1").arg(mayDesign), QStringLiteral("01%1").arg(mayDesign), mayDesign);
        QVERIFY(user > 0);
        CSendData import = request(REQ_IMPORT_ROWS);
        import.TableName = QStringLiteral("IK");
        import.KeyField = QStringLiteral("ID");
        import.Contents = QStringLiteral("<X><FIELD><COL>ID</COL><COL>Name</COL></FIELD>"
                                         "<ROW><ID>1</ID><Name>A</Name></ROW><ROW><ID>9</ID><Name>B</Name></ROW></X>");
        auto reply = sendAs(user, import);
        QVERIFY(reply);
        QVERIFY2(reply->Status == 1, qPrintable(reply->Message));
        // The same IDs again: refused with the engine's reason, nothing stored.
        reply = sendAs(user, import);
        QVERIFY(reply);
        QCOMPARE(reply->Status, 0);
        QVERIFY2(reply->Message.startsWith(QStringLiteral("共有2行不能导入")), qPrintable(reply->Message));
        CSendData add = request(REQ_ADD_RECORD, QStringLiteral("select * from IK"));
        add.TableName = QStringLiteral("IK");
        add.KeyField = QStringLiteral("ID");
        add.Contents = contents({{QStringLiteral("Name"), QStringLiteral("C")}});
        reply = sendAs(user, add);
        QVERIFY(reply);
        QVERIFY2(reply->Status == REPLY_OK, qPrintable(reply->Message));
        const auto stored = sendAs(admin, request(REQ_QUERY, QStringLiteral("select ID || ':' || Name from IK order by ID")));
        QVERIFY(stored);
        QCOMPARE(firstCells(*stored).join(u','), QStringLiteral("1:A,9:B,10:C"));
    }

    void cleanupTestCase()
    {
        for (auto &[engine, server] : m_servers) {
            if (!server->failure.isEmpty())
                continue;
            QCOMPARE(server->server.stop(), 0);
            const QString log = server->server.log();
            QVERIFY2(log.contains(QStringLiteral("code=1 user=管理员 from=127.0.0.1 status=1")), qPrintable(log.left(2000)));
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
