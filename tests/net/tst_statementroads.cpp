// Through lumo-server on both engines, judged by what the engine holds afterwards: every road that
// runs a text a request carries (高级查询's query, a button's statements, the asynchronous
// button's, a window's lists, 群发短信's grid statement, Word output's grid statements) runs it as
// one unit, whatever spelling of transaction control or maintenance it holds (a bracketed word
// that the normaliser makes a keyword, a quoted one, behind a comment, after "go", inside a
// procedure body). A user without the design right keeps nothing of a text he is refused or that
// fails; from a window opened read-only, and on the roads that only read, nothing is ever written;
// a designer's failed text keeps nothing unless its reply says what stayed. And the service stays
// with the other users: no user changes the login role the server uses for him, and a connection
// the engine ended is opened again before the next request, the login included.
#include "data/CSendData.h"
#include "data/ReadOnlyWindow.h"
#include "data/Triggers.h"
#include "foundation/SafeLiteral.h"
#include "platform/db/AdoConnection.h"
#include "tests/common/DbTestEngines.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/net/EngineServers.h"
#include "tests/net/NetClient.h"

#include <QTest>
#include <QXmlStreamReader>

#include <map>
#include <memory>

namespace {

const QString kAdmin = QStringLiteral("管理员");
const QString kClerk = QStringLiteral("clerk");
// What a designer's text that controls its own transactions says when it fails.
const QString kWhatStayed = QStringLiteral("出错之前已提交的修改保留");

// The names UT holds, in key order, as 管理员 reads them.
QString namesOf(int admin)
{
    const auto reply = SendSqlAsSession(admin, REQ_QUERY, QStringLiteral("select Name from UT order by ID"));
    if (!reply || reply->Status != REPLY_OK)
        return QStringLiteral("<unread: %1>").arg(reply ? reply->Message : QStringLiteral("no reply"));
    QStringList names;
    QXmlStreamReader reader(reply->DataXml);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("ROW")
            && reader.readNextStartElement())
            names << reader.readElementText();
    return names.join(u',');
}

// The roads a request's text takes; "ro" roads carry the read-only window's mark, and the list,
// text-message and Word roads only read whatever they carry.
enum Road { Query, ExecuteSql, ExecuteCount, QueryRo, ExecuteSqlRo, ExecuteCountRo, Lists, SmsList, WordData, Trigger };
const struct {
    Road road;
    const char *name;
    bool reads; // nothing may be written on it
} kRoads[] = {
    {Query, "query", false},           {ExecuteSql, "button", false},
    {ExecuteCount, "async button", false}, {QueryRo, "read-only query", true},
    {ExecuteSqlRo, "read-only button", true}, {ExecuteCountRo, "read-only async button", true},
    {Lists, "lists", true},            {SmsList, "mass text", true},
    {WordData, "word data", true},
    // A designer's stored trigger runs with the record's save, in the save's transaction: the text
    // is stored by 管理员 and the record added by the user.
    {Trigger, "trigger", true},
};

// The window and control the trigger road's script is stored for.
constexpr int kTriggerWindow = 950;

CSendData requestOn(Road road, const QString &text)
{
    CSendData request;
    switch (road) {
    case Query:
    case QueryRo:
        request.Command = REQ_QUERY;
        request.Sql = text;
        break;
    case ExecuteSql:
    case ExecuteSqlRo:
        request.Command = REQ_EXECUTE_SQL;
        request.Sql = text;
        break;
    case ExecuteCount:
    case ExecuteCountRo:
        request.Command = REQ_EXECUTE_COUNT;
        request.Sql = text;
        break;
    case Lists:
        request.Command = REQ_MULTI_QUERY;
        request.Sql = QStringLiteral("<Contents><ITEM NAME=\"L\">%1</ITEM></Contents>").arg(text.toHtmlEscaped());
        break;
    case SmsList:
        request.Command = REQ_SEND_SMS_LIST;
        request.Sql = text;
        request.KeyField = QStringLiteral("Name@hi");
        break;
    case WordData:
        request.Command = REQ_WORD_DATA;
        request.TableName = QStringLiteral("<WORD><GRID CTRL=\"%1\" FIELD=\"Name\"/></WORD>").arg(text.toHtmlEscaped());
        break;
    case Trigger:
        request.Command = REQ_ADD_RECORD;
        request.TableName = QStringLiteral("UT");
        request.KeyField = QStringLiteral("ID");
        request.CtrlName = QStringLiteral("UT");
        request.Param = kTriggerWindow;
        request.RunTriggers = 1;
        request.Contents = QStringLiteral("<Contents><ITEM KEY=\"ID\">9</ITEM><ITEM KEY=\"Name\">n</ITEM></Contents>");
        break;
    }
    if (road == QueryRo || road == ExecuteSqlRo || road == ExecuteCountRo)
        MarkFromReadOnlyWindow(request);
    return request;
}

// Spellings of transaction control and maintenance inside a text that changes UT first and fails
// at its end.
struct Spelling {
    const char *name;
    QString text;
    bool postgresOnly;
    bool sqliteOnly = false;
};

QList<Spelling> spellings()
{
    const QString change = QStringLiteral("update UT set Name='x' where ID=1");
    const QString later = QStringLiteral("insert into UT values (3,'y')");
    const QString failure = QStringLiteral("select * from nosuchtable");
    const auto around = [&](const QString &middle) {
        return QStringLiteral("%1; %2; %3; %4").arg(change, middle, later, failure);
    };
    return {
        {"plain", around(QStringLiteral("commit")), false},
        {"bracketed", around(QStringLiteral("[commit]")), false},
        {"bracketed capitals", around(QStringLiteral("[COMMIT]")), false},
        {"bracketed end", around(QStringLiteral("[end]")), false},
        {"bracketed abort", around(QStringLiteral("[abort]")), true},
        {"quoted", around(QStringLiteral("\"commit\"")), false},
        {"behind a comment", around(QStringLiteral("/* c */ [end]")), false},
        {"a savepoint bracketed", around(QStringLiteral("[savepoint] s")), false},
        {"after go", QStringLiteral("%1\ngo\n[commit]\ngo\n%2\ngo\n%3").arg(change, later, failure), false},
        {"rollback, then a write", QStringLiteral("[rollback]; %1").arg(later), false},
        {"commit, then a write", QStringLiteral("[Commit]; %1").arg(later), false},
        {"maintenance bracketed", QStringLiteral("%1; [vacuum]").arg(change), false},
        {"in a DO block",
         QStringLiteral("do $$begin insert into UT values (3,'y'); commit; insert into UT values (4,'z'); "
                        "perform 1/0; end$$"),
         true},
        {"a DO block after a write", QStringLiteral("%1; do $$begin commit; end$$; %2").arg(change, failure), true},
        {"a procedure that commits", QStringLiteral("call ut_commits()"), true},
        {"a function that commits", QStringLiteral("select ut_commits_fn()"), true},
        // SQLite reads a variable with a parenthesis as one word, the quote inside it: what follows
        // it is statements, not a string.
        {"commit after a $ variable",
         QStringLiteral("%1; select $a('x); commit; %2; select abs(-9223372036854775808), ' '").arg(change, later),
         false, true},
        {"rollback after a : variable", QStringLiteral("%1; select :a('x); rollback; %2; select ' '").arg(change, later),
         false, true},
        {"rollback and begin after an @ variable",
         QStringLiteral("%1; select @a('x); rollback; begin; %2; select ' '").arg(change, later), false, true},
        {"end after a # variable", QStringLiteral("%1; select #a('x); end; %2; %3").arg(change, later, failure), false,
         true},
        {"a write after a variable", QStringLiteral("select $a('x); %1; %2").arg(later, failure), false, true},
        {"a write after a # variable",
         QStringLiteral("select #a('x), 1; %1; select abs(-9223372036854775808)").arg(change), false, true},
    };
}

} // namespace

class TestStatementRoads : public QObject {
    Q_OBJECT

    EngineServers m_servers;
    ScriptedPrompt m_prompt;

    // The engine's server with UT, the procedures and the clerk, made on first use; null when it
    // cannot run.
    EngineServer *serverFor(const QString &engine)
    {
        QStringList setup = QStringList{QStringLiteral("create table UT (ID int primary key, Name varchar(20))")}
            + NoDesignUsersSql({kClerk});
        if (engine == QLatin1String("postgres"))
            setup << QStringLiteral("create procedure ut_commits() language plpgsql as $$begin "
                                    "insert into UT values (3,'y'); commit; insert into UT values (4,'z'); "
                                    "perform 1/0; end$$")
                  << QStringLiteral("create function ut_commits_fn() returns int language plpgsql as $$begin "
                                    "insert into UT values (3,'y'); commit; return 1; end$$")
                  << QStringLiteral("create table US (ID serial primary key, Name varchar(20))");
        return m_servers.get(engine, {}, setup);
    }

private slots:
    void eachRoadRunsOneUnit_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("road");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<QString>("text");
        for (const char *engine : {"sqlite", "postgres"})
            for (const Spelling &spelling : spellings()) {
                if ((spelling.postgresOnly && qstrcmp(engine, "postgres") != 0)
                    || (spelling.sqliteOnly && qstrcmp(engine, "sqlite") != 0))
                    continue;
                for (const auto &road : kRoads)
                    for (const QString &user : {kClerk, kAdmin})
                        QTest::newRow(QStringLiteral("%1 %2 %3 %4")
                                          .arg(QLatin1String(engine), user, QLatin1String(road.name),
                                               QLatin1String(spelling.name))
                                          .toUtf8())
                            << QString::fromLatin1(engine) << user << int(road.road) << road.reads << spelling.text;
            }
    }
    void eachRoadRunsOneUnit()
    {
        QFETCH(QString, engine);
        QFETCH(QString, user);
        QFETCH(int, road);
        QFETCH(bool, reads);
        QFETCH(QString, text);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int admin = LoginOnWire(kAdmin, QStringLiteral("619"));
        QVERIFY(admin > 0);
        QString reseting = QStringLiteral("delete from UT; insert into UT values (1,'a'), (2,'b'); "
                                          "delete from TheTrigger where ID=%1").arg(kTriggerWindow);
        if (road == Trigger)
            reseting += QStringLiteral("; insert into TheTrigger(ID,CtrlName,STime,Name,SQLText) values(%1,'UT',%2,'t',%3)")
                            .arg(kTriggerWindow)
                            .arg(int(TM_AFTER_INSERT))
                            .arg(SqlStringLiteral(text));
        const auto reset = SendSqlAsSession(admin, REQ_EXECUTE_SQL, reseting);
        QVERIFY2(reset && reset->Status == REPLY_OK, qPrintable(reset ? reset->Message : QString()));
        const int token = user == kAdmin ? admin : LoginOnWire(user, user);
        QVERIFY(token > 0);

        const auto reply = SendAsSession(token, requestOn(Road(road), text));
        QVERIFY(reply);
        const QString names = namesOf(admin);
        const QString said = QStringLiteral("status %1, names %2, message %3").arg(reply->Status).arg(names, reply->Message);
        if (reads || user == kClerk) {
            // Nothing of it is written: it was refused, it failed whole, or it only read.
            QVERIFY2(names == QLatin1String("a,b"), qPrintable(said));
        } else if (reply->Status != REPLY_OK) {
            // A designer's failed text keeps nothing, or says what stayed.
            QVERIFY2(names == QLatin1String("a,b") || reply->Message.contains(kWhatStayed), qPrintable(said));
        }
        // The server's connections are idle for the next request: 管理员 writes at once.
        const auto after = SendSqlAsSession(admin, REQ_EXECUTE_SQL, QStringLiteral("update UT set Name='a' where ID=1"));
        QVERIFY2(after && after->Status == REPLY_OK, qPrintable(after ? after->Message : QString()));
    }

    // PostgreSQL lets a read-only transaction make large objects: on the roads that only read,
    // none stays.
    void readingRoadsMakeNoLargeObject_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("text");
        for (const auto &road : kRoads)
            if (road.reads && road.road != Trigger)
                for (const QString &user : {kClerk, kAdmin})
                    for (const QString &text : {QStringLiteral("select lo_create(0)"),
                                                QStringLiteral("select lo_from_bytea(0, 'x'::bytea)")})
                        QTest::newRow(QStringLiteral("%1 %2 %3").arg(user, QLatin1String(road.name), text).toUtf8())
                            << user << int(road.road) << text;
    }
    void readingRoadsMakeNoLargeObject()
    {
        QFETCH(QString, user);
        QFETCH(int, road);
        QFETCH(QString, text);
        EngineServer *server = serverFor(QStringLiteral("postgres"));
        if (!server)
            SERVER_OR_END(m_servers.failed(QStringLiteral("postgres")));
        UseServer(server->server.port());
        const int admin = LoginOnWire(kAdmin, QStringLiteral("619"));
        QVERIFY(admin > 0);
        const int token = user == kAdmin ? admin : LoginOnWire(user, user);
        QVERIFY(token > 0);
        const auto reply = SendAsSession(token, requestOn(Road(road), text));
        QVERIFY(reply);
        const auto count = SendSqlAsSession(admin, REQ_QUERY, QStringLiteral("select count(*) from pg_largeobject_metadata"));
        QVERIFY(count && count->Status == REPLY_OK);
        QString objects;
        QXmlStreamReader reader(count->DataXml);
        while (!reader.atEnd() && objects.isEmpty())
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("ROW")
                && reader.readNextStartElement())
                objects = reader.readElementText();
        QVERIFY2(objects == QLatin1String("0"),
                 qPrintable(objects + QStringLiteral(" large objects after status %1: %2").arg(reply->Status).arg(reply->Message)));
    }

    // A pragma that SQLite reads as a table may write (pragma_optimize makes sqlite_stat1): on the
    // roads that only read it is refused with the reason, and nothing is written.
    void readingRoadsRunNoPragmaTable_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("road");
        for (const auto &road : kRoads)
            if (road.reads && road.road != Trigger)
                for (const QString &user : {kClerk, kAdmin})
                    QTest::newRow(QStringLiteral("%1 %2").arg(user, QLatin1String(road.name)).toUtf8())
                        << user << int(road.road);
    }
    void readingRoadsRunNoPragmaTable()
    {
        QFETCH(QString, user);
        QFETCH(int, road);
        EngineServer *server = serverFor(QStringLiteral("sqlite"));
        if (!server)
            SERVER_OR_END(m_servers.failed(QStringLiteral("sqlite")));
        UseServer(server->server.port());
        const int admin = LoginOnWire(kAdmin, QStringLiteral("619"));
        QVERIFY(admin > 0);
        const int token = user == kAdmin ? admin : LoginOnWire(user, user);
        QVERIFY(token > 0);
        // The planner's use of the key's index first: what the pragma then analyses; a reading
        // statement after it, so that the pragma is not the text's last.
        const QString text = Road(road) == QueryRo ? QStringLiteral("select * from pragma_optimize")
                                                   : QStringLiteral("select count(*) from UT where ID = 5; "
                                                                    "select * from pragma_optimize; select 1");
        const auto reply = SendAsSession(token, requestOn(Road(road), text));
        QVERIFY(reply);
        QCOMPARE(reply->Status, 0);
        const auto stats = SendSqlAsSession(admin, REQ_QUERY,
                                            QStringLiteral("select count(*) as V from sqlite_master where name like 'sqlite_stat%'"));
        QVERIFY(stats && stats->Status == REPLY_OK);
        QVERIFY2(stats->DataXml.contains(QStringLiteral("<V>0</V>")), qPrintable(stats->DataXml + reply->Message));
    }

    // A user without the design right is refused with the reason, never with another's: maintenance
    // is maintenance, a procedure body is a procedure body, a trigger body's END is no transaction
    // control, and a role's settings are not his to store.
    void refusalsNameTheirReason_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        const QString maintenance = QStringLiteral("不能执行数据库维护或设置语句");
        const QString schema = QStringLiteral("您没有管理员权限,不能创建、修改或删除表、视图、规则、触发器或索引,也不能设定序列的值");
        for (const char *engine : {"sqlite", "postgres"}) {
            const auto row = [engine](const char *name, const QString &text, const QString &reason) {
                QTest::newRow(QByteArray(engine) + ' ' + name) << QString::fromLatin1(engine) << text << reason;
            };
            row("vacuum", QStringLiteral("vacuum"), maintenance + QStringLiteral("(VACUUM)"));
            row("analyze", QStringLiteral("analyze UT"), maintenance + QStringLiteral("(ANALYZE)"));
            row("bracketed vacuum", QStringLiteral("[vacuum]"), maintenance + QStringLiteral("(VACUUM)"));
            row("bracketed commit", QStringLiteral("select 1; [commit]"), QStringLiteral("不能执行自行控制事务的语句(COMMIT)"));
        }
        // SQLite has no roles: it cannot prepare the text, which fails whole with its reason.
        QTest::newRow("postgres role settings bracketed")
            << "postgres" << "[alter] role current_user set work_mem = '8MB'"
            << QStringLiteral("不能修改角色或数据库保存的设置(ALTER ROLE)");
        // The same refusals behind a SQLite variable whose parenthesis holds a quote.
        QTest::newRow("sqlite commit after a variable")
            << "sqlite" << "select $a('x); commit" << QStringLiteral("不能执行自行控制事务的语句(COMMIT)");
        QTest::newRow("sqlite savepoint after a variable")
            << "sqlite" << "insert into UT values (5,':'); select @a('x); savepoint s"
            << QStringLiteral("不能执行自行控制事务的语句(SAVEPOINT)");
        QTest::newRow("sqlite pragma after a variable")
            << "sqlite" << "select #a('x), 1; pragma foreign_keys = on" << QStringLiteral("不能执行数据库维护或设置语句(PRAGMA)");
        QTest::newRow("sqlite pragma") << "sqlite" << "pragma foreign_keys = on" << maintenance + QStringLiteral("(PRAGMA)");
        QTest::newRow("sqlite attach") << "sqlite" << "attach database ':memory:' as x" << maintenance + QStringLiteral("(ATTACH)");
        // A pragma read as a table, or explained, is maintenance too; a table the sessions have no
        // grant on is refused as such.
        QTest::newRow("sqlite pragma table") << "sqlite" << "select * from pragma_optimize" << maintenance;
        QTest::newRow("sqlite explained pragma") << "sqlite" << "explain pragma foreign_keys = on" << maintenance;
        QTest::newRow("postgres ungranted table") << "postgres" << "select * from lumo_gate.tickets"
                                                  << QStringLiteral("不能读取或修改未授权的表或视图");
        QTest::newRow("sqlite trigger body")
            << "sqlite" << "create temp trigger t after insert on UT begin select 1; end" << schema;
        // The schema and the sequences, also of his own tables, are the designers': refused as
        // such, not as a system table; a system table's refusal stays its own.
        for (const char *engine : {"sqlite", "postgres"}) {
            QTest::newRow(QByteArray(engine) + " create table")
                << QString::fromLatin1(engine) << "create table UTNew (ID int)" << schema;
            QTest::newRow(QByteArray(engine) + " system table")
                << QString::fromLatin1(engine) << "update UserList set UserName=UserName"
                << QStringLiteral("您没有管理员权限,不能读取用户密码或修改系统表");
        }
        QTest::newRow("postgres setval") << "postgres" << "select setval(pg_get_serial_sequence('US', 'id'), 100)"
                                         << schema;
        QTest::newRow("postgres select into") << "postgres" << "select * into UTCopy from UT" << schema;
        QTest::newRow("postgres create rule")
            << "postgres" << "create rule ut_nothing as on delete to UT do instead nothing" << schema;
        QTest::newRow("postgres do block")
            << "postgres"
            << "do $$ begin execute 'alter role ' || quote_ident(current_user) || ' password ''x'''; end $$"
            << QStringLiteral("不能执行过程或匿名代码块(DO)");
        QTest::newRow("postgres call") << "postgres" << "call ut_commits()" << QStringLiteral("不能执行过程或匿名代码块(CALL)");
    }
    void refusalsNameTheirReason()
    {
        QFETCH(QString, engine);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int clerk = LoginOnWire(kClerk, kClerk);
        QVERIFY(clerk > 0);
        const auto reply = SendSqlAsSession(clerk, REQ_EXECUTE_SQL, text);
        QVERIFY(reply);
        QCOMPARE(reply->Status, 0);
        QVERIFY2(reply->Message.contains(reason), qPrintable(reply->Message));
    }

    // The login role the server uses for a user without the design right is the server's: a
    // changed password or stored setting (here by the engine's administrator, since no user's text
    // reaches it) is set back before the server logs in as it again. And after the engine ended
    // every connection of the server, every user's next requests and logins succeed.
    void serviceSurvivesEndedConnections()
    {
        EngineServer *server = serverFor(QStringLiteral("postgres"));
        if (!server)
            SERVER_OR_END(m_servers.failed(QStringLiteral("postgres")));
        UseServer(server->server.port());
        adodb::AdoConnection super;
        super.open(DbTestEngine::withCatalog(DbTestEngine::superuserConnectionString(), server->postgresDatabase));
        const auto restrictedRoles = QStringLiteral(
            "select m.rolname from pg_auth_members a join pg_roles m on m.oid = a.member "
            "where a.roleid = to_regrole(quote_ident('lumo_nodesign_' || lower(current_database())))");
        const auto terminate = [&](const QString &who) {
            super.executeBound(QStringLiteral("select pg_terminate_backend(pid, 10000) from pg_stat_activity where datname = "
                                              "current_database() and pid <> pg_backend_pid() and %1")
                                   .arg(who),
                               {});
        };
        const int clerk = LoginOnWire(kClerk, kClerk);
        QVERIFY(clerk > 0);
        // Every worker's restricted connection is in use at least once.
        for (int i = 0; i < 16; ++i)
            QCOMPARE(SendSqlAsSession(clerk, REQ_QUERY, QStringLiteral("select count(*) from UT"))->Status, REPLY_OK);

        // Passwords and settings of the login roles changed behind the server's back, their
        // sessions ended: a connection logging in again with the old password, or starting with
        // the setting (every statement cut after 1 ms), would fail the requests below.
        for (const adodb::Row &row : super.executeBound(restrictedRoles, {}).rows) {
            const QString role = row.value(0).toString();
            super.executeBound(QStringLiteral("alter role \"%1\" password 'changed'").arg(role), {});
            super.executeBound(QStringLiteral("alter role \"%1\" set statement_timeout = 1").arg(role), {});
        }
        terminate(QStringLiteral("usename in (%1)").arg(restrictedRoles));
        for (int i = 0; i < 16; ++i) {
            const auto reply = SendSqlAsSession(clerk, REQ_QUERY, QStringLiteral("select count(*) from pg_sleep(0.01)"));
            QVERIFY(reply);
            QVERIFY2(reply->Status == REPLY_OK, qPrintable(QStringLiteral("request %1: %2").arg(i).arg(reply->Message)));
        }
        // Every connection of the server ended, as by a restart of the database server.
        terminate(QStringLiteral("true"));
        for (int i = 0; i < 16; ++i) {
            const auto reply = SendSqlAsSession(clerk, REQ_QUERY, QStringLiteral("select count(*) from UT"));
            QVERIFY(reply);
            QVERIFY2(reply->Status == REPLY_OK, qPrintable(QStringLiteral("request %1: %2").arg(i).arg(reply->Message)));
        }
        terminate(QStringLiteral("true"));
        QVERIFY(LoginOnWire(kAdmin, QStringLiteral("619")) > 0);
        QVERIFY(LoginOnWire(kClerk, kClerk) > 0);
    }
};

QTEST_GUILESS_MAIN(TestStatementRoads)
#include "tst_statementroads.moc"
