// Every request through lumo-server starts from the session its pooled connection opened with:
// what one user's statements changed on the session (settings, set_config, roles, prepared
// statements, listen channels, session locks, temporary tables; on SQLite pragmas and attached
// files) reaches no later request, of the same user, of another user of his department, of
// another department, of a designer or of 管理员; nor does what code of the database (a
// designer's trigger, rule or column default) changed while a record save ran it, or what a
// query changed through code it ran (a function, a view, an operator, a trigger); nor does a
// setting stored for the restricted login role reach a later session of it. The server runs one worker thread, so that the
// requests of each road share one pooled connection.
#include "admin/digest/CMd5Digest.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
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

QString digestOf(const QString &password)
{
    return CMd5Digest().HexDigest(password);
}

// A query's answer as a later request sees it: its status and the first value of its first row.
QString answerOf(int token, const QString &sql)
{
    const auto reply = SendSqlAsSession(token, REQ_QUERY, sql);
    if (!reply)
        return QStringLiteral("<no reply>");
    QXmlStreamReader reader(reply->DataXml);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("ROW"))
            return QStringLiteral("%1:%2").arg(reply->Status).arg(reader.readNextStartElement() ? reader.readElementText()
                                                                                                  : QString());
    return QStringLiteral("%1:%2").arg(reply->Status).arg(reply->Message);
}

// The users of the table below: two of one department and one of another without the design
// right, a designer of a fourth department, and 管理员.
struct User {
    const char *name;
    const char *department;
    int mayDesign;
};
const User kUsers[] = {
    {"clerk", "0S1", 0},
    {"mate", "0S1", 0},
    {"other", "0S2", 0},
    {"maker", "0S3", 1},
};

// A DO block of the owner that applies the ALTER ROLE clause (e.g. "reset all") to every login
// role of this database's sessions without the design right, in every database and in this one.
QString storeOnRestrictedRoles(const QString &clause)
{
    return QStringLiteral(
               "do $$declare r text; begin for r in select m.rolname from pg_auth_members a join pg_roles m "
               "on m.oid = a.member where a.roleid = to_regrole(quote_ident('lumo_nodesign_' || "
               "lower(current_database()))) loop execute format('alter role %I %1', r); "
               "execute format('alter role %I in database %I %1', r, current_database()); end loop; end$$")
        .arg(clause);
}

// A save of a user without the design right, into the business table the server's fixture makes.
const QString kSave = QStringLiteral("insert into ResetNotes(ID) values(1)");

} // namespace

class TestSessionReset : public QObject {
    Q_OBJECT

    EngineServers m_servers;
    // The same users on a PostgreSQL server of the default eight worker threads.
    EngineServers m_defaultThreads;
    ScriptedPrompt m_prompt;

    QStringList usersSetUp() const
    {
        QStringList setup = {QStringLiteral("create table ResetNotes(ID int)")};
        for (const User &user : kUsers) {
            const QString name = QString::fromLatin1(user.name);
            const QString department = QString::fromLatin1(user.department);
            setup << QStringLiteral("delete from UserOption where GroupLevel='%1'").arg(department)
                  << QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) "
                                    "values('%1','%1','00',%2)").arg(department).arg(user.mayDesign)
                  << QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('%1','%2','%3')")
                         .arg(name, department, digestOf(name));
        }
        return setup;
    }

    // The engine's server of one worker thread with the users, created on first use; null when it
    // cannot run.
    EngineServer *serverFor(const QString &engine)
    {
        return m_servers.get(engine, {QStringLiteral("--threads"), QStringLiteral("1")}, usersSetUp());
    }

    // 管理员 makes the code on the PostgreSQL server, then every user logs in and reads the
    // probe: *tokens and *before get each user's token and answer. Check QTest::currentTestFailed.
    // threads: the server's worker threads, one or the default eight.
    void makeCodeAndProbe(const QStringList &code, const QString &probe, std::map<QString, int> *tokens,
                          std::map<QString, QString> *before, int threads = 1)
    {
        EngineServer *server = threads == 1 ? serverFor(QStringLiteral("postgres"))
                                            : m_defaultThreads.get(QStringLiteral("postgres"), {}, usersSetUp());
        if (!server)
            SERVER_OR_END((threads == 1 ? m_servers : m_defaultThreads).failed(QStringLiteral("postgres")));
        UseServer(server->server.port());
        const int admin = LoginOnWire(kAdmin, QStringLiteral("619"));
        QVERIFY(admin > 0);
        for (const QString &statement : code) {
            const auto done = SendSqlAsSession(admin, REQ_EXECUTE_SQL, statement);
            QVERIFY(done);
            QVERIFY2(done->Status == REPLY_OK, qPrintable(statement + u' ' + done->Message));
        }
        (*tokens)[kAdmin] = admin;
        for (const User &user : kUsers)
            (*tokens)[QString::fromLatin1(user.name)] =
                LoginOnWire(QString::fromLatin1(user.name), QString::fromLatin1(user.name));
        for (const auto &[name, token] : *tokens) {
            QVERIFY2(token > 0, qPrintable(name));
            (*before)[name] = answerOf(token, probe);
        }
    }

    // Every user's next request sees the server's session: the probe answers as before.
    static void everyoneSeesTheServersSession(const std::map<QString, int> &tokens, const QString &probe,
                                              const std::map<QString, QString> &before)
    {
        for (const auto &[name, token] : tokens)
            QCOMPARE(name + u' ' + answerOf(token, probe), name + u' ' + before.at(name));
    }

private slots:
    // Each row: the engine, the user who changes his session and the statement he runs (as
    // 高级查询 sends it), and a query whose answer tells the state it changed.
    void laterRequestsSeeTheServersSession_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("changer");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("probe");
        const auto rowOf = [](const char *engine) {
            return [engine](const char *name, const char *changer, const QString &change, const QString &probe) {
                QTest::newRow(QByteArray(engine) + ' ' + changer + ' ' + name)
                    << QString::fromLatin1(engine) << QString::fromUtf8(changer) << change << probe;
            };
        };
        const auto pg = rowOf("postgres");
        const auto setting = [](const char *name) {
            return QStringLiteral("select current_setting('%1') as V").arg(QLatin1String(name));
        };
        for (const char *changer : {"clerk", "管理员"}) {
            pg("date style", changer, QStringLiteral("set datestyle = 'SQL, DMY'"), setting("DateStyle"));
            pg("time zone", changer, QStringLiteral("set timezone = 'Pacific/Kiritimati'"), setting("TimeZone"));
            pg("float digits", changer, QStringLiteral("set extra_float_digits = -15"), setting("extra_float_digits"));
            pg("search path", changer, QStringLiteral("set search_path = pg_temp, public"), setting("search_path"));
            pg("string escapes", changer, QStringLiteral("set standard_conforming_strings = off"),
               setting("standard_conforming_strings"));
            pg("set_config", changer,
               QStringLiteral("select set_config('default_transaction_read_only', 'on', false)"),
               setting("default_transaction_read_only"));
            pg("session characteristics", changer,
               QStringLiteral("set session characteristics as transaction read only"),
               setting("default_transaction_read_only"));
            pg("prepared statement", changer, QStringLiteral("prepare probe_statement as select 1"),
               QStringLiteral("select count(*) as V from pg_prepared_statements"));
            pg("listen", changer, QStringLiteral("listen probe_channel"),
               QStringLiteral("select count(*) as V from pg_listening_channels()"));
            // A user's own reset or discard leaves the server's settings as they are.
            pg("reset", changer, QStringLiteral("reset all"), setting("DateStyle"));
            pg("discard", changer, QStringLiteral("discard all"), setting("standard_conforming_strings"));
            // A lock of each changer's own: another's lock left held would make it wait.
            pg("advisory lock", changer, QStringLiteral("select pg_advisory_lock(%1)").arg(qHash(QString::fromUtf8(changer)) % 1000),
               QStringLiteral("select count(*) as V from pg_locks where locktype = 'advisory' and pid = pg_backend_pid()"));
        }
        // The role of the sessions without the design right, of which every restricted login is a
        // member; only the owner may make temporary tables.
        pg("role", "clerk", QStringLiteral("set role <nodesign role>"), QStringLiteral("select current_user as V"));
        pg("temporary table", "管理员", QStringLiteral("create temp table probe_temp(x int)"),
           QStringLiteral("select count(to_regclass('pg_temp.probe_temp')) as V"));

        // On SQLite only a session with the design right may set pragmas, attach files or make
        // temporary objects.
        const auto lite = rowOf("sqlite");
        const auto pragma = [](const char *name) {
            return QStringLiteral("select * from pragma_%1").arg(QLatin1String(name));
        };
        for (const char *changer : {"maker", "管理员"}) {
            lite("case-sensitive like", changer, QStringLiteral("pragma case_sensitive_like = 1"),
                 QStringLiteral("select count(*) as V from UserOption where 'a' like 'A'"));
            lite("query only", changer, QStringLiteral("pragma query_only = 1"), pragma("query_only"));
        }
        // Pragmas 管理员 sets, each read back by its table function.
        const struct {
            const char *name;
            const char *pragma;
            const char *value;
        } pragmas[] = {{"foreign keys", "foreign_keys", "1"},
                       {"recursive triggers", "recursive_triggers", "1"},
                       {"reverse order", "reverse_unordered_selects", "1"},
                       {"check constraints", "ignore_check_constraints", "1"},
                       {"busy time-out", "busy_timeout", "1"},
                       {"temporary store", "temp_store", "2"}};
        for (const auto &setting : pragmas)
            lite(setting.name, "管理员",
                 QStringLiteral("pragma %1 = %2").arg(QLatin1String(setting.pragma), QLatin1String(setting.value)),
                 pragma(setting.pragma));
        lite("attached file", "管理员", QStringLiteral("attach database ':memory:' as probe_extra"),
             QStringLiteral("select count(*) as V from pragma_database_list where name = 'probe_extra'"));
        lite("temporary table", "管理员", QStringLiteral("create temp table probe_temp(x int)"),
             QStringLiteral("select count(*) as V from temp.sqlite_master where name = 'probe_temp'"));
    }
    void laterRequestsSeeTheServersSession()
    {
        QFETCH(QString, engine);
        QFETCH(QString, changer);
        QFETCH(QString, change);
        QFETCH(QString, probe);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        change.replace(QStringLiteral("<nodesign role>"),
                       u'"' + QStringLiteral("lumo_nodesign_") + server->postgresDatabase.toLower() + u'"');

        std::map<QString, int> tokens;
        tokens[kAdmin] = LoginOnWire(kAdmin, QStringLiteral("619"));
        for (const User &user : kUsers)
            tokens[QString::fromLatin1(user.name)] = LoginOnWire(QString::fromLatin1(user.name), QString::fromLatin1(user.name));
        std::map<QString, QString> before;
        // A user whose connection refuses the probe (a pragma of a restricted SQLite session) is
        // refused the same way afterwards.
        for (const auto &[name, token] : tokens) {
            QVERIFY2(token > 0, qPrintable(name));
            before[name] = answerOf(token, probe);
        }
        QVERIFY2(before.at(changer).startsWith(QLatin1String("1:")), qPrintable(before.at(changer)));

        const auto changed = SendSqlAsSession(tokens.at(changer), REQ_QUERY, change);
        QVERIFY(changed);
        QVERIFY2(changed->Status == REPLY_OK, qPrintable(changed->Message));

        // The changer's own next request first, then every other user's.
        QCOMPARE(answerOf(tokens.at(changer), probe), before.at(changer));
        for (const auto &[name, token] : tokens)
            QCOMPARE(name + u' ' + answerOf(token, probe), name + u' ' + before.at(name));
    }

    // Each row: code of the database that 管理员 makes (a trigger's function, a rule, a column
    // default) and that changes the session whenever a row is added to the table, and a query
    // whose answer tells the state it changed. A record save of his own through the server (the
    // program's own statements only) runs it; every user's next request still sees the server's
    // session.
    void codeRunBySavesReachesNoLaterRequest_data()
    {
        QTest::addColumn<QStringList>("code");
        QTest::addColumn<QString>("probe");
        const auto setting = [](const char *name) {
            return QStringLiteral("select current_setting('%1') as V").arg(QLatin1String(name));
        };
        // A trigger whose function runs the body on every added row.
        const auto trigger = [](const QString &body) {
            return QStringList{QStringLiteral("create or replace function probe_code() returns trigger language plpgsql "
                                              "as $$begin %1; return new; end$$").arg(body),
                               QStringLiteral("create trigger probe_code before insert on CodeNotes for each row "
                                              "execute function probe_code()")};
        };
        QTest::newRow("trigger: set_config")
            << trigger(QStringLiteral("perform set_config('datestyle', 'SQL, DMY', false)")) << setting("DateStyle");
        QTest::newRow("trigger: set")
            << trigger(QStringLiteral("set timezone = 'Pacific/Kiritimati'")) << setting("TimeZone");
        QTest::newRow("trigger: temporary table")
            << trigger(QStringLiteral("create temp table if not exists probe_temp(x int)"))
            << QStringLiteral("select count(to_regclass('pg_temp.probe_temp')) as V");
        QTest::newRow("trigger: prepared statement")
            << trigger(QStringLiteral("execute 'prepare probe_statement as select 1'"))
            << QStringLiteral("select count(*) as V from pg_prepared_statements");
        QTest::newRow("trigger: listen")
            << trigger(QStringLiteral("execute 'listen probe_channel'"))
            << QStringLiteral("select count(*) as V from pg_listening_channels()");
        QTest::newRow("trigger: advisory lock")
            << trigger(QStringLiteral("perform pg_advisory_lock(4242)"))
            << QStringLiteral("select count(*) as V from pg_locks where locktype = 'advisory' and pid = pg_backend_pid()");
        QTest::newRow("rule")
            << QStringList{QStringLiteral("create rule probe_code as on insert to CodeNotes do also "
                                          "select set_config('search_path', 'pg_temp, public', false)")}
            << setting("search_path");
        QTest::newRow("column default")
            << QStringList{QStringLiteral("alter table CodeNotes add column Zone text "
                                          "default set_config('extra_float_digits', '-15', false)")}
            << setting("extra_float_digits");
    }
    void codeRunBySavesReachesNoLaterRequest()
    {
        QFETCH(QStringList, code);
        QFETCH(QString, probe);
        std::map<QString, int> tokens;
        std::map<QString, QString> before;
        makeCodeAndProbe(QStringList{QStringLiteral("drop table if exists CodeNotes cascade"),
                                     QStringLiteral("create table CodeNotes(ID int primary key, NOTE varchar(20))")}
                             + code,
                         probe, &tokens, &before);
        if (QTest::currentTestFailed())
            return;
        const int admin = tokens.at(kAdmin);

        CSendData save;
        save.Command = REQ_ADD_RECORD;
        save.TableName = QStringLiteral("CodeNotes");
        save.KeyField = QStringLiteral("ID");
        save.Contents = QStringLiteral("<Contents><ITEM KEY=\"ID\">1</ITEM><ITEM KEY=\"NOTE\">x</ITEM></Contents>");
        const auto saved = SendAsSession(admin, save);
        QVERIFY(saved);
        QVERIFY2(saved->Status == REPLY_OK, qPrintable(saved->Message));

        // The first request after the save tells: the probe changes nothing of the session.
        everyoneSeesTheServersSession(tokens, probe, before);
        QCOMPARE(answerOf(admin, QStringLiteral("select count(*) as V from CodeNotes")), QStringLiteral("1:1"));
    }

    // Each row: code 管理员 makes first, a query of a user that changes the session only through
    // code it runs (a function it names, quoted or qualified, or one of the engine's; a view, an
    // operator, or a trigger its own insert fires), and a query whose answer tells the state it
    // changed. Every user's next request sees the server's session. Rows that leave code a later
    // row would also meet (the view, the operator) come last.
    void queriesThatRunSessionCodeReachNoLaterRequest_data()
    {
        QTest::addColumn<QString>("changer");
        QTest::addColumn<QStringList>("code");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("probe");
        const auto setting = [](const char *name) {
            return QStringLiteral("select current_setting('%1') as V").arg(QLatin1String(name));
        };
        const QString setsDateStyle = QStringLiteral("perform set_config('DateStyle', 'SQL, DMY', false)");
        const QStringList function{QStringLiteral("create or replace function probe_fn() returns int language plpgsql "
                                                  "as $$begin %1; return 1; end$$").arg(setsDateStyle)};
        QTest::newRow("function") << QStringLiteral("clerk") << function << QStringLiteral("select probe_fn() as V")
                                  << setting("DateStyle");
        QTest::newRow("function in from, quoted") << QStringLiteral("clerk") << function
                                                  << QStringLiteral("select * from \"probe_fn\"() as V")
                                                  << setting("DateStyle");
        QTest::newRow("engine function, qualified")
            << QStringLiteral("clerk") << QStringList()
            << QStringLiteral("select pg_catalog.set_config('TimeZone', 'Pacific/Kiritimati', false) as V")
            << setting("TimeZone");
        QTest::newRow("text run by the engine")
            << QStringLiteral("clerk") << QStringList()
            << QStringLiteral("select query_to_xml('select set_config(''DateStyle'', ''SQL, DMY'', false)', true, "
                              "false, '') as V")
            << setting("DateStyle");
        QTest::newRow("sequence") << kAdmin
                                  << QStringList{QStringLiteral("drop sequence if exists probe_seq"),
                                                 QStringLiteral("create sequence probe_seq")}
                                  << QStringLiteral("select nextval('probe_seq') as V")
                                  << QStringLiteral("select lastval() as V");
        QTest::newRow("trigger of its insert")
            << kAdmin
            << QStringList{QStringLiteral("drop table if exists CodeNotes cascade"),
                           QStringLiteral("create table CodeNotes(ID int primary key, NOTE varchar(20))"),
                           QStringLiteral("create or replace function probe_code() returns trigger language plpgsql "
                                          "as $$begin %1; return new; end$$").arg(setsDateStyle),
                           QStringLiteral("create trigger probe_code before insert on CodeNotes for each row "
                                          "execute function probe_code()")}
            << QStringLiteral("with n as (insert into CodeNotes(ID, NOTE) values (1, 'x') returning ID) "
                              "select ID as V from n")
            << setting("DateStyle");
        QTest::newRow("view") << kAdmin
                              << QStringList{QStringLiteral("create or replace view probe_view as select "
                                                            "set_config('DateStyle', 'SQL, DMY', false) as V")}
                              << QStringLiteral("select * from probe_view") << setting("DateStyle");
        QTest::newRow("operator")
            << kAdmin
            << QStringList{QStringLiteral("create or replace function probe_op(int, int) returns boolean language "
                                          "plpgsql as $$begin %1; return true; end$$").arg(setsDateStyle),
                           QStringLiteral("drop operator if exists === (int, int)"),
                           QStringLiteral("create operator === (leftarg = int, rightarg = int, function = probe_op)")}
            << QStringLiteral("select 1 === 1 as V") << setting("DateStyle");
    }
    void queriesThatRunSessionCodeReachNoLaterRequest()
    {
        QFETCH(QString, changer);
        QFETCH(QStringList, code);
        QFETCH(QString, change);
        QFETCH(QString, probe);
        std::map<QString, int> tokens;
        std::map<QString, QString> before;
        makeCodeAndProbe(code, probe, &tokens, &before);
        if (QTest::currentTestFailed())
            return;
        const auto changed = SendSqlAsSession(tokens.at(changer), REQ_QUERY, change);
        QVERIFY(changed);
        QVERIFY2(changed->Status == REPLY_OK, qPrintable(changed->Message));
        QCOMPARE(answerOf(tokens.at(changer), probe), before.at(changer));
        everyoneSeesTheServersSession(tokens, probe, before);
    }

    // Each row: the server's worker threads (one, or the default eight), code 管理员 makes first,
    // a clerk's query that changes the session through code under a spelling of its own (a
    // function's name in Unicode escapes, with or without UESCAPE, in FROM, in a subquery; a
    // domain's check; a view; a session lock), and a probe of the state it changed. The reset
    // follows every text the program did not build, whatever it names: the other clerk's next
    // requests (the pool hands the connection just given back to the next request), his
    // department's and every other user's see the server's session.
    void spellingsOfSessionCodeReachNoOtherClerk_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<QStringList>("code");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("probe");
        const auto setting = [](const char *name) {
            return QStringLiteral("select current_setting('%1') as V").arg(QLatin1String(name));
        };
        const QString locks = QStringLiteral("select count(*) as V from pg_locks where locktype = 'advisory' and "
                                             "database = (select oid from pg_database where datname = current_database())");
        for (const int threads : {1, 8}) {
            const auto row = [threads](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(QStringLiteral("%1 threads: %2").arg(threads).arg(QLatin1String(name))))
                       << threads;
            };
            row("unicode escapes") << QStringList()
                                   << QStringLiteral("select U&\"set_confi\\0067\"('application_name', 'LEAK', false) as x")
                                   << setting("application_name");
            row("uescape") << QStringList()
                           << QStringLiteral("select U&\"set!005fconfig\" UESCAPE '!'('DateStyle', 'SQL, DMY', false) as x")
                           << setting("DateStyle");
            row("in from") << QStringList()
                           << QStringLiteral("select * from U&\"set_confi\\0067\"('extra_float_digits', '-15', false) as x")
                           << setting("extra_float_digits");
            row("in a subquery")
                << QStringList()
                << QStringLiteral("select (select U&\"set_confi\\0067\"('statement_timeout', '12345', false)) as x")
                << setting("statement_timeout");
            row("read only") << QStringList()
                             << QStringLiteral("select x from (select U&\"set_confi\\0067\"("
                                               "'default_transaction_read_only', 'on', false) as x) s")
                             << setting("default_transaction_read_only");
            row("session lock") << QStringList() << QStringLiteral("select U&\"pg_advisory_loc\\006B\"(4242) as x")
                                << locks;
            row("domain check")
                << QStringList{QStringLiteral("drop domain if exists probe_domain"),
                               QStringLiteral("create domain probe_domain as text check "
                                              "(set_config('search_path', 'pg_catalog', false) is not null)")}
                << QStringLiteral("select 'x'::probe_domain as x") << setting("search_path");
            row("view calling nextval")
                << QStringList{QStringLiteral("drop view if exists probe_numbers"),
                               QStringLiteral("drop sequence if exists probe_numbers_seq"),
                               QStringLiteral("create sequence probe_numbers_seq"),
                               QStringLiteral("create view probe_numbers as select nextval('probe_numbers_seq') as n")}
                << QStringLiteral("select n as x from probe_numbers") << QStringLiteral("select lastval() as V");
        }
    }
    void spellingsOfSessionCodeReachNoOtherClerk()
    {
        QFETCH(int, threads);
        QFETCH(QStringList, code);
        QFETCH(QString, change);
        QFETCH(QString, probe);
        std::map<QString, int> tokens;
        std::map<QString, QString> before;
        makeCodeAndProbe(code, probe, &tokens, &before, threads);
        if (QTest::currentTestFailed())
            return;
        const auto changed = SendSqlAsSession(tokens.at(QStringLiteral("clerk")), REQ_QUERY, change);
        QVERIFY(changed);
        QVERIFY2(changed->Status == REPLY_OK, qPrintable(changed->Message));
        const int mate = tokens.at(QStringLiteral("mate"));
        for (int i = 0; i < 24; ++i)
            QCOMPARE(QStringLiteral("mate %1: ").arg(i) + answerOf(mate, probe),
                     QStringLiteral("mate %1: ").arg(i) + before.at(QStringLiteral("mate")));
        everyoneSeesTheServersSession(tokens, probe, before);
    }

    // Each row: a statement of a user without the design right that would store a setting for
    // later sessions of his connection's login role, and a query whose answer shows it. The
    // clerk then ends his own backend, so that the server opens a new session of that role for
    // the next request; every user's requests still see the server's session.
    void storedSettingsReachNoLaterSession_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<bool>("refused");
        const auto setting = [](const char *name) {
            return QStringLiteral("select current_setting('%1') as V").arg(QLatin1String(name));
        };
        QTest::newRow("read only") << QStringLiteral("alter role current_user set default_transaction_read_only = on")
                                   << setting("default_transaction_read_only") << true;
        QTest::newRow("search path") << QStringLiteral("alter user session_user set search_path = pg_temp")
                                     << setting("search_path") << true;
        QTest::newRow("time zone") << QStringLiteral("ALTER ROLE current_user SET TimeZone = 'Pacific/Kiritimati'")
                                   << setting("TimeZone") << true;
        QTest::newRow("in this database")
            << QStringLiteral("alter role current_user in database <database> set statement_timeout = 1")
            << setting("statement_timeout") << true;
        QTest::newRow("behind a comment")
            << QStringLiteral("/* x */ alter /* y */ role current_user set default_transaction_read_only = on")
            << setting("default_transaction_read_only") << true;
        QTest::newRow("after a query")
            << QStringLiteral("select 1; alter role current_user set default_transaction_read_only = on")
            << setting("default_transaction_read_only") << true;
        // The engine runs what a DO block holds as the role's own statement: the server clears
        // the role's stored settings before a new session of it serves a request.
        QTest::newRow("in a DO block")
            << QStringLiteral("do $$begin execute 'alter role current_user set default_transaction_read_only = on'; "
                              "end$$")
            << setting("default_transaction_read_only") << false;
        QTest::newRow("in a DO block, in this database")
            << QStringLiteral("do $$begin execute format('alter role current_user in database %I set "
                              "search_path = pg_temp', current_database()); end$$")
            << setting("search_path") << false;
    }
    void storedSettingsReachNoLaterSession()
    {
        QFETCH(QString, change);
        QFETCH(QString, probe);
        QFETCH(bool, refused);
        EngineServer *server = serverFor(QStringLiteral("postgres"));
        if (!server)
            SERVER_OR_END(m_servers.failed(QStringLiteral("postgres")));
        UseServer(server->server.port());
        change.replace(QStringLiteral("<database>"), u'"' + server->postgresDatabase + u'"');
        std::map<QString, int> tokens;
        for (const User &user : kUsers)
            if (user.mayDesign == 0)
                tokens[QString::fromLatin1(user.name)] = LoginOnWire(QString::fromLatin1(user.name), QString::fromLatin1(user.name));
        std::map<QString, QString> before;
        for (const auto &[name, token] : tokens) {
            QVERIFY2(token > 0, qPrintable(name));
            before[name] = answerOf(token, probe);
        }
        const int clerk = tokens.at(QStringLiteral("clerk"));
        const auto changed = SendSqlAsSession(clerk, REQ_QUERY, change);
        QVERIFY(changed);
        SendSqlAsSession(clerk, REQ_QUERY, QStringLiteral("select pg_terminate_backend(pg_backend_pid())"));
        for (const auto &[name, token] : tokens)
            QCOMPARE(name + u' ' + answerOf(token, probe), name + u' ' + before.at(name));
        if (refused) {
            QCOMPARE(changed->Status, REPLY_FAILED);
            QVERIFY2(changed->Message.contains(QStringLiteral("您没有管理员权限"))
                         && changed->Message.contains(QStringLiteral("ALTER")),
                     qPrintable(changed->Message));
        }
        // A record is saved through the new session.
        const auto saved = SendSqlAsSession(tokens.at(QStringLiteral("mate")), REQ_EXECUTE_SQL, kSave);
        QVERIFY(saved);
        QVERIFY2(saved->Status == REPLY_OK, qPrintable(saved->Message));
    }

    // Settings stored for the server's restricted roles before it started (by an owner, or by an
    // earlier run) are gone when it prepares them: a restart on the same database and home uses
    // the same roles.
    void restartClearsStoredSettingsOfTheRoles()
    {
        EngineServer *server = serverFor(QStringLiteral("postgres"));
        if (!server)
            SERVER_OR_END(m_servers.failed(QStringLiteral("postgres")));
        UseServer(server->server.port());
        const int admin = LoginOnWire(kAdmin, QStringLiteral("619"));
        const auto stored = SendSqlAsSession(admin, REQ_EXECUTE_SQL, storeOnRestrictedRoles(
            QStringLiteral("set default_transaction_read_only = on")));
        QVERIFY(stored);
        QVERIFY2(stored->Status == REPLY_OK, qPrintable(stored->Message));
        QCOMPARE(answerOf(admin, QStringLiteral("select count(*) as V from pg_db_role_setting s join pg_roles r "
                                                "on r.oid = s.setrole join pg_auth_members a on a.member = r.oid where a.roleid = "
                                                "to_regrole(quote_ident('lumo_nodesign_' || lower(current_database())))")),
                 QStringLiteral("1:2"));

        StopReconnecting();
        QCOMPARE(server->server.stop(), 0);
        QVERIFY2(server->server.start(server->connectionString, server->home.path(),
                                      {QStringLiteral("--threads"), QStringLiteral("1")}),
                 qPrintable(server->server.failure()));
        UseServer(server->server.port());
        const int clerk = LoginOnWire(QStringLiteral("clerk"), QStringLiteral("clerk"));
        QVERIFY(clerk > 0);
        QCOMPARE(answerOf(clerk, QStringLiteral("select current_setting('default_transaction_read_only') as V")),
                 QStringLiteral("1:off"));
        const auto saved = SendSqlAsSession(clerk, REQ_EXECUTE_SQL, kSave);
        QVERIFY(saved);
        QVERIFY2(saved->Status == REPLY_OK, qPrintable(saved->Message));
    }

    void cleanup()
    {
        // What a failed row stored for the restricted roles would reach the next rows: cleared,
        // and the restricted connection opened again without it.
        EngineServer *postgres = m_servers.started(QStringLiteral("postgres"));
        if (QByteArray(QTest::currentTestFunction()) != "laterRequestsSeeTheServersSession" && postgres
            && postgres->server.isRunning()) {
            UseServer(postgres->server.port());
            SendSqlAsSession(LoginOnWire(kAdmin, QStringLiteral("619")), REQ_EXECUTE_SQL,
                   storeOnRestrictedRoles(QStringLiteral("reset all")));
            SendSqlAsSession(LoginOnWire(QStringLiteral("clerk"), QStringLiteral("clerk")), REQ_QUERY,
                   QStringLiteral("select pg_terminate_backend(pg_backend_pid())"));
        }
        StopReconnecting();
        QCOMPARE(m_prompt.offInterfaceThread, 0);
    }

    void cleanupTestCase()
    {
        for (EngineServers *servers : {&m_servers, &m_defaultThreads}) {
            for (auto &[engine, server] : servers->all())
                if (server->failure.isEmpty())
                    QCOMPARE(server->server.stop(), 0);
            servers->clear();
        }
    }
};

QTEST_MAIN(TestSessionReset)
#include "tst_sessionreset.moc"
