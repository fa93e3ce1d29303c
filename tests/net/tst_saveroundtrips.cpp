// What a record save through lumo-server costs the engine, counted by PostgreSQL itself: the
// statements the server's sessions run for one add and one update of a business row (from
// pg_stat_statements of the suite's own database), how many of them look a table up in the
// catalogue, and which requests are followed by a session reset. The server runs one worker, so that every save uses the one pooled connection.
#include "platform/db/AdoConnection.h"
#include "tests/common/DbTestEngines.h"
#include "tests/net/EngineServers.h"

#include <QTest>

namespace {

CSendData save(int command, const QString &keyValue, const QString &contents)
{
    CSendData send;
    send.Command = command;
    send.TableName = QStringLiteral("Stock");
    send.KeyField = QStringLiteral("ID");
    send.KeyValue = keyValue;
    send.Contents = contents;
    return send;
}

QString contents(const QString &name, int qty)
{
    return QStringLiteral("<Contents><ITEM KEY=\"NAME\">%1</ITEM><ITEM KEY=\"QTY\">%2</ITEM></Contents>")
        .arg(name)
        .arg(qty);
}

} // namespace

class TestSaveRoundTrips : public QObject {
    Q_OBJECT

    EngineServers m_servers;
    std::unique_ptr<adodb::AdoConnection> m_watch; // the superuser, in the server's database
    int m_admin = -1;

    // Statements run in the server's database by anyone but the watching superuser, and of
    // those the catalogue lookups of a request's table; the reset the server sends after a
    // request's reply is left out (it may finish before or after the count is read), as is the
    // question whether the database holds code a save or a query could run (asked at most once a
    // second).
    struct Counts {
        qint64 statements = 0;
        qint64 lookups = 0;
    };
    Counts counts()
    {
        const adodb::QueryResult found = m_watch->execute(QStringLiteral(
            "select coalesce(sum(calls), 0), coalesce(sum(calls) filter (where query like '%to_regclass%'), 0) "
            "from pg_stat_statements where dbid = (select oid from pg_database where datname = current_database()) "
            "and userid <> (select oid from pg_roles where rolname = current_user) and query <> 'DISCARD ALL' "
            "and query not like 'select (select exists(select from pg_trigger where not tgisinternal)%'"));
        return {found.rows.first().value(0).toLongLong(), found.rows.first().value(1).toLongLong()};
    }

    // The session resets the server's sessions ran in the server's database.
    qint64 resets()
    {
        return m_watch->execute(QStringLiteral(
                                    "select coalesce(sum(calls), 0) from pg_stat_statements where dbid = (select oid "
                                    "from pg_database where datname = current_database()) and query = 'DISCARD ALL'"))
            .rows.first()
            .value(0)
            .toLongLong();
    }

    // The statements one save costs: the save sent, and the counts before and after.
    Counts costOf(const CSendData &request)
    {
        const Counts before = counts();
        const auto reply = SendWithToken(m_admin, request);
        if (!reply || reply->Status != 1) {
            qWarning("save failed: %s", reply ? qPrintable(reply->Message) : "no reply");
            return {-1, -1};
        }
        const Counts after = counts();
        return {after.statements - before.statements, after.lookups - before.lookups};
    }

private slots:
    void initTestCase()
    {
        EngineServer *server = m_servers.get(
            QStringLiteral("postgres"), {QStringLiteral("--threads"), QStringLiteral("1")},
            {QStringLiteral("create table Stock(ID int primary key, NAME varchar(40), QTY int)"),
             QStringLiteral("insert into Stock values (1, 'bolt', 5)")});
        if (!server)
            SERVER_OR_END(m_servers.failed(QStringLiteral("postgres")));
        m_watch = std::make_unique<adodb::AdoConnection>();
        try {
            m_watch->open(DbTestEngine::withCatalog(DbTestEngine::superuserConnectionString(),
                                                    server->postgresDatabase));
            m_watch->execute(QStringLiteral("create extension if not exists pg_stat_statements"));
            m_watch->execute(QStringLiteral("select count(*) from pg_stat_statements"));
        } catch (const adodb::DbError &error) {
            QFAIL(qPrintable(QStringLiteral("pg_stat_statements: ") + error.description()));
        }
        m_admin = LoginAs(QStringLiteral("管理员"), QStringLiteral("619"));
        QVERIFY(m_admin > 0);
    }

    // An update and an add after the table has been saved into once: no more statements than
    // the server spent before it looked request tables up in the catalogue (23 and 18), and no
    // lookup at all while the schema stays.
    void savesCostNoMoreThanBefore()
    {
        QVERIFY(costOf(save(REQ_UPDATE_RECORD, QStringLiteral("1"), contents(QStringLiteral("nut"), 6))).statements > 0);
        const Counts update = costOf(save(REQ_UPDATE_RECORD, QStringLiteral("1"), contents(QStringLiteral("pin"), 7)));
        const Counts add = costOf(save(REQ_ADD_RECORD, QString(),
                                       QStringLiteral("<Contents><ITEM KEY=\"ID\">2</ITEM><ITEM KEY=\"NAME\">cog"
                                                      "</ITEM><ITEM KEY=\"QTY\">3</ITEM></Contents>")));
        qInfo("update: %lld statements, %lld lookups; add: %lld statements, %lld lookups", update.statements,
              update.lookups, add.statements, add.lookups);
        QVERIFY(update.statements > 0 && add.statements > 0);
        QVERIFY2(update.statements <= 23, qPrintable(QString::number(update.statements)));
        QVERIFY2(add.statements <= 18, qPrintable(QString::number(add.statements)));
        QCOMPARE(update.lookups, 0);
        QCOMPARE(add.lookups, 0);
    }

    // Saves run only the program's own statements: on a table without code of the database
    // (triggers, rules, defaults or checks that call functions) they change nothing of the
    // session, and no reset (DISCARD ALL) follows them. The reset after a save would run before
    // the next save's first statement, so each save but the last one would show its own.
    void savesLeaveTheSessionUnreset()
    {
        const qint64 before = resets();
        for (int i = 0; i < 3; ++i) {
            const auto reply = SendWithToken(m_admin, save(REQ_UPDATE_RECORD, QStringLiteral("1"),
                                                           contents(QStringLiteral("gear"), 10 + i)));
            QVERIFY(reply && reply->Status == 1);
            const auto added = SendWithToken(
                m_admin, save(REQ_ADD_RECORD, QString(),
                              QStringLiteral("<Contents><ITEM KEY=\"ID\">%1</ITEM><ITEM KEY=\"NAME\">axle</ITEM>"
                                             "<ITEM KEY=\"QTY\">1</ITEM></Contents>").arg(10 + i)));
            QVERIFY(added && added->Status == 1);
        }
        QCOMPARE(resets() - before, 0);
    }

    // Each row: a text as 高级查询 sends it, and whether the session is reset after it. A query
    // the engine ran as such (rows and a SELECT's tag) that names no function able to change the
    // session is not reset; any other statement, a failure, or a query naming such a function is.
    void queriesAreResetOnlyWhenTheyCouldChangeTheSession_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reset");
        QTest::newRow("plain select") << QStringLiteral("select NAME, QTY from Stock where ID = 1") << false;
        QTest::newRow("engine functions that change nothing")
            << QStringLiteral("select upper(NAME) as N, now() as T, count(*) over () as C from Stock where QTY > 0")
            << false;
        QTest::newRow("values") << QStringLiteral("values (1) union all select 2") << false;
        QTest::newRow("a name in a string or comment")
            << QStringLiteral("select 'set_config' as V /* nextval */") << false;
        QTest::newRow("set_config") << QStringLiteral("select set_config('DateStyle', 'SQL, DMY', false) as V") << true;
        QTest::newRow("quoted set_config")
            << QStringLiteral("select pg_catalog.\"set_config\"('DateStyle', 'SQL, DMY', false) as V") << true;
        QTest::newRow("select into") << QStringLiteral("select 1 as X into temp ProbeInto") << true;
        QTest::newRow("set") << QStringLiteral("set datestyle = 'SQL, DMY'") << true;
        QTest::newRow("failed query") << QStringLiteral("select 1 / 0 as V") << true;
        QTest::newRow("query after a setting")
            << QStringLiteral("set datestyle = 'SQL, DMY'; select NAME from Stock") << true;
    }
    void queriesAreResetOnlyWhenTheyCouldChangeTheSession()
    {
        QFETCH(QString, text);
        QFETCH(bool, reset);
        const auto query = [](const QString &sql) {
            CSendData send;
            send.Command = REQ_QUERY;
            send.Sql = sql;
            return send;
        };
        const QString plain = QStringLiteral("select count(*) as V from Stock");
        QVERIFY(SendWithToken(m_admin, query(plain)));
        const qint64 before = resets();
        for (int i = 0; i < 3; ++i)
            QVERIFY(SendWithToken(m_admin, query(text)));
        // The one connection reads the last reset's answer before it runs the next query.
        const auto after = SendWithToken(m_admin, query(plain));
        QVERIFY(after && after->Status == 1);
        QCOMPARE(resets() - before, reset ? 3 : 0);
    }

    // The first save after a schema change looks its table up once, not once per step.
    void aSchemaChangeCostsOneLookup()
    {
        CSendData alter;
        alter.Command = REQ_EXECUTE_SQL;
        alter.Sql = QStringLiteral("alter table Stock add column NOTE varchar(20)");
        const auto altered = SendWithToken(m_admin, alter);
        QVERIFY(altered && altered->Status == 1);
        const Counts update = costOf(save(REQ_UPDATE_RECORD, QStringLiteral("1"), contents(QStringLiteral("cam"), 8)));
        QCOMPARE(update.lookups, 1);
        const adodb::QueryResult stored = m_watch->execute(QStringLiteral("select NAME, QTY from Stock where ID = 1"));
        QCOMPARE(stored.rows.first().value(0).toString(), QStringLiteral("cam"));
        QCOMPARE(stored.rows.first().value(1).toInt(), 8);
    }
};

QTEST_MAIN(TestSaveRoundTrips)
#include "tst_saveroundtrips.moc"
