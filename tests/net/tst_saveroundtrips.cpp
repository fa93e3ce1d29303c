// What a record save through lumo-server costs the engine, counted by PostgreSQL itself: the
// statements the server's sessions run for one add and one update of a business row (from
// pg_stat_statements of the suite's own database), how many of them look a table up in the
// catalogue, and that every request that ran a statement is followed by a session reset. The server runs one worker, so that every save uses the one pooled connection.
// pg_stat_statements drops its least used entries when it is full (the suite's databases share one
// cluster), which makes its sums go down: a count taken while it dropped any is taken again.
#include "platform/db/AdoConnection.h"
#include "tests/common/DbTestEngines.h"
#include "tests/net/EngineServers.h"

#include <QTest>

#include <functional>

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
    // request's reply is left out (it may finish before or after the count is read).
    struct Counts {
        qint64 statements = 0;
        qint64 lookups = 0;
    };
    Counts counts()
    {
        const adodb::QueryResult found = m_watch->execute(QStringLiteral(
            "select coalesce(sum(calls), 0), coalesce(sum(calls) filter (where query like '%to_regclass%'), 0) "
            "from pg_stat_statements where dbid = (select oid from pg_database where datname = current_database()) "
            "and userid <> (select oid from pg_roles where rolname = current_user) and query <> 'DISCARD ALL'"));
        return {found.rows.first().value(0).toLongLong(), found.rows.first().value(1).toLongLong()};
    }

    // The session resets the server's sessions ran in the server's database, asked through the
    // server's one connection of 管理员: it reads the answer of the reset after his last request
    // before it runs the question, so that every reset before it is counted, and the question's
    // own reset is counted by the next one.
    qint64 resets()
    {
        bool read = false;
        const QString answer = QueryFirstValue(m_admin, QStringLiteral(
                                 "select coalesce(sum(calls), 0)::bigint as V from pg_stat_statements where dbid = (select "
                                 "oid from pg_database where datname = current_database()) and query = 'DISCARD ALL'"));
        const qint64 count = answer.toLongLong(&read);
        if (!read)
            qWarning("resets: %s", qPrintable(answer));
        return read ? count : -1;
    }

    // How many times pg_stat_statements has dropped entries.
    qint64 drops()
    {
        return m_watch->execute(QStringLiteral("select dealloc from pg_stat_statements_info")).rows.first().value(0).toLongLong();
    }

    // Runs a measurement (given its try's number) until pg_stat_statements dropped no entry
    // during it, five tries at most; false when it dropped entries during every try. A measurement
    // that returns false failed by itself and is not tried again.
    bool measuredWithoutDrops(const std::function<bool(int)> &measure)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const qint64 before = drops();
            if (!measure(attempt) || drops() == before)
                return true;
        }
        qWarning("pg_stat_statements dropped entries during every try");
        return false;
    }

    // The statements one save costs: the save sent, and the counts before and after. The request
    // is made for each try (an add needs a new key).
    Counts costOf(const std::function<CSendData(int)> &request)
    {
        Counts cost{-1, -1};
        const bool measured = measuredWithoutDrops([&](int attempt) {
            const Counts before = counts();
            const auto reply = SendWithToken(m_admin, request(attempt));
            if (!reply || reply->Status != 1) {
                qWarning("save failed: %s", reply ? qPrintable(reply->Message) : "no reply");
                cost = {-1, -1};
                return false;
            }
            const Counts after = counts();
            cost = {after.statements - before.statements, after.lookups - before.lookups};
            return true;
        });
        return measured ? cost : Counts{-1, -1};
    }
    Counts costOf(const CSendData &request)
    {
        return costOf([&](int) { return request; });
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
        const Counts add = costOf([](int attempt) {
            return save(REQ_ADD_RECORD, QString(),
                        QStringLiteral("<Contents><ITEM KEY=\"ID\">%1</ITEM><ITEM KEY=\"NAME\">cog"
                                       "</ITEM><ITEM KEY=\"QTY\">3</ITEM></Contents>").arg(2 + attempt));
        });
        qInfo("update: %lld statements, %lld lookups; add: %lld statements, %lld lookups", update.statements,
              update.lookups, add.statements, add.lookups);
        QVERIFY(update.statements > 0 && add.statements > 0);
        QVERIFY2(update.statements <= 23, qPrintable(QString::number(update.statements)));
        QVERIFY2(add.statements <= 18, qPrintable(QString::number(add.statements)));
        QCOMPARE(update.lookups, 0);
        QCOMPARE(add.lookups, 0);
    }

    // Every request that ran a statement is followed by one reset of its session, whatever ran:
    // a save (the program's own statements run the database's code, a sequence's next value among
    // it), a plain query, a query naming a function in any spelling, a failure. Nothing tells the
    // engine's session unchanged; the reset goes after the reply, at no cost to the request.
    void everyRequestIsFollowedByOneReset_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("text");
        const auto add = [](const char *name, int command, const QString &text) {
            QTest::newRow(name) << command << text;
        };
        add("update", REQ_UPDATE_RECORD, contents(QStringLiteral("gear"), 10));
        add("add", REQ_ADD_RECORD, QString());
        add("plain select", REQ_QUERY, QStringLiteral("select NAME, QTY from Stock where ID = 1"));
        add("values", REQ_QUERY, QStringLiteral("values (1) union all select 2"));
        add("a name in a string", REQ_QUERY, QStringLiteral("select 'set_config' as V /* nextval */"));
        add("unicode escapes", REQ_QUERY,
            QStringLiteral("select U&\"set_confi\\0067\"('DateStyle', 'SQL, DMY', false) as V"));
        add("set", REQ_QUERY, QStringLiteral("set datestyle = 'SQL, DMY'"));
        add("failed query", REQ_QUERY, QStringLiteral("select 1 / 0 as V"));
    }
    void everyRequestIsFollowedByOneReset()
    {
        QFETCH(int, command);
        QFETCH(QString, text);
        static int nextId = 100;
        const auto request = [&] {
            CSendData send;
            if (command == REQ_QUERY) {
                send.Command = REQ_QUERY;
                send.Sql = text;
                return send;
            }
            return save(command, command == REQ_UPDATE_RECORD ? QStringLiteral("1") : QString(),
                        command == REQ_UPDATE_RECORD
                            ? text
                            : QStringLiteral("<Contents><ITEM KEY=\"ID\">%1</ITEM><ITEM KEY=\"NAME\">axle"
                                             "</ITEM><ITEM KEY=\"QTY\">1</ITEM></Contents>").arg(nextId++));
        };
        QString failure;
        qint64 counted = -1;
        QVERIFY(measuredWithoutDrops([&](int) {
            const qint64 before = resets();
            if (before < 0) {
                failure = QStringLiteral("the resets were not counted");
                return false;
            }
            for (int i = 0; i < 3; ++i)
                if (!SendWithToken(m_admin, request())) {
                    failure = QStringLiteral("a request had no reply");
                    return false;
                }
            counted = resets() - before;
            return true;
        }));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The question before, and the three requests.
        QCOMPARE(counted, 4);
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
