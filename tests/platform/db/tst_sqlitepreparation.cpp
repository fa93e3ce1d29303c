// SQLite prepares each statement of a text once: the statements it prepared to read (and judge)
// a text are the ones that run, counted by the driver's preparations (the engine's own
// preparations again of stale statements included). What their preparation would have done had
// they run still happens: the access policy refuses, a session change is noted, a pragma takes
// effect; a statement on a table the text makes first, or one a schema change made stale, runs
// on the table as it is then.
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlNormaliser.h"
#include "platform/db/SqliteDriver.h"

#include <QTemporaryDir>
#include <QTest>

using namespace adodb;

class TestSqlitePreparation : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    AdoConnection m_db;

    QString connectionString() const
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + m_dir.filePath("p.dvi");
    }

    quint64 preparations(AdoConnection &db) const
    {
        return static_cast<SqliteDriver *>(db.driver())->preparations();
    }

    // The text read as a request's unit reads it (StatementUnit), then executed.
    QueryResult readThenExecute(AdoConnection &db, const QString &sql)
    {
        db.readStatements(NormaliseSql(sql, Engine::Sqlite));
        return db.execute(sql);
    }

private slots:
    void initTestCase()
    {
        AdoConnection::createDatabase(connectionString());
        m_db.open(connectionString());
        for (const char *sql : {"create table Goods (ID integer primary key, Name text, Qty int)",
                                "insert into Goods values (1, 'pen', 3)", "insert into Goods values (2, 'ink', 5)"})
            m_db.execute(QString::fromLatin1(sql));
    }

    void eachStatementIsPreparedOnce_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("statements");
        QTest::addColumn<QString>("result"); // the first value of the result
        QTest::newRow("query") << "select Name from Goods where ID = 2" << 1 << "ink";
        QTest::newRow("two queries") << "select 1; select Name from Goods order by ID" << 2 << "pen";
        QTest::newRow("write and read") << "update Goods set Qty = Qty + 1 where ID = 1; select Qty from Goods where ID = 1"
                                       << 2 << "";
        QTest::newRow("comments around") << "-- the names\nselect Name from Goods where ID = 1; /* end */" << 1 << "pen";
    }
    void eachStatementIsPreparedOnce()
    {
        QFETCH(QString, sql);
        QFETCH(int, statements);
        QFETCH(QString, result);
        // Read as a request's unit reads it, then run.
        quint64 before = preparations(m_db);
        QueryResult read = readThenExecute(m_db, sql);
        QCOMPARE(preparations(m_db) - before, quint64(statements));
        if (!result.isEmpty())
            QCOMPARE(read.rows.value(0).value(0).toString(), result);
        // Judged by the driver before any of it runs (inside the program's transaction).
        m_db.beginTrans();
        before = preparations(m_db);
        const QueryResult judged = m_db.execute(sql);
        const quint64 judgedPreparations = preparations(m_db) - before;
        m_db.rollbackTrans();
        QCOMPARE(judgedPreparations, quint64(statements));
        if (!result.isEmpty())
            QCOMPARE(judged.rows.value(0).value(0).toString(), result);
    }

    void statementOnATableTheTextMakes()
    {
        // Prepared only after the table is made: the engine could not prepare it while reading.
        const QString sql = QStringLiteral("create table Made (a int); insert into Made values (7); select a from Made");
        m_db.beginTrans();
        const quint64 before = preparations(m_db);
        const QueryResult result = m_db.execute(sql);
        const quint64 prepared = preparations(m_db) - before;
        m_db.rollbackTrans();
        QCOMPARE(prepared, quint64(3));
        QCOMPARE(result.rows.value(0).value(0).toInt(), 7);
    }

    void staleStatementRunsOnTheNewSchema()
    {
        // The query is prepared before the column exists; the engine prepares it again as it runs.
        m_db.execute(QStringLiteral("create table Widened (a int)"));
        m_db.execute(QStringLiteral("insert into Widened values (1)"));
        const quint64 before = preparations(m_db);
        const QueryResult result = readThenExecute(m_db, QStringLiteral("alter table Widened add column b int default 9; "
                                                                        "select * from Widened"));
        QCOMPARE(preparations(m_db) - before, quint64(2 + 1));
        QCOMPARE(result.columns.size(), 2);
        QCOMPARE(result.columns.at(1).name, QStringLiteral("b"));
        QCOMPARE(result.rows.value(0).value(1).toInt(), 9);
    }

    void pragmaReadRunsAsWritten()
    {
        // Read, a pragma prepares to nothing (it would take effect while prepared); run, it does.
        const QueryResult result = readThenExecute(m_db, QStringLiteral("pragma case_sensitive_like = 1; select 'a' like 'A'"));
        QCOMPARE(result.rows.value(0).value(0).toInt(), 0);
        // The pragma changed the session, which the reset gives back.
        m_db.resetSession();
        QCOMPARE(m_db.execute(QStringLiteral("select 'a' like 'A'")).rows.value(0).value(0).toInt(), 1);
    }

    void sessionChangeOfAReadStatementIsNoted()
    {
        readThenExecute(m_db, QStringLiteral("create temp table Scratch (a int)"));
        m_db.execute(QStringLiteral("select * from temp.Scratch"));
        m_db.resetSession();
        QVERIFY_THROWS_EXCEPTION(DbError, m_db.execute(QStringLiteral("select * from temp.Scratch")));
    }

    void numberPlacesOfAReadStatement()
    {
        // The value's place is read from the program of the statement that runs.
        m_db.execute(QStringLiteral("create table Numbers (n int)"));
        const QString sql = QStringLiteral("insert into Numbers values (?)");
        m_db.readStatements(sql);
        m_db.executeBound(sql, {QStringLiteral("１２")});
        const QueryResult stored = m_db.execute(QStringLiteral("select typeof(n), n from Numbers"));
        QCOMPARE(stored.rows.value(0).value(0).toString(), QStringLiteral("integer"));
        QCOMPARE(stored.rows.value(0).value(1).toInt(), 12);
    }

    void policyHoldsForAReadStatement()
    {
        AdoConnection restricted;
        auto policy = std::make_shared<AccessPolicy>();
        policy->protectedTables = {QStringLiteral("goods")};
        policy->refusal = QStringLiteral("refused");
        restricted.setAccessPolicy(policy);
        restricted.open(connectionString());
        const QString write = QStringLiteral("update Goods set Qty = 0");
        const QString read = QStringLiteral("select count(*) from Goods");
        // Read, and judged as read: the policy refuses it as it runs, as it refuses it unread.
        try {
            readThenExecute(restricted, write);
            QFAIL("the write ran");
        } catch (const DbError &e) {
            QCOMPARE(e.description(), QStringLiteral("refused (Goods)"));
        }
        // Read with the owner's rights, run without them: refused.
        restricted.setElevated(true);
        restricted.readStatements(write);
        restricted.setElevated(false);
        QVERIFY_THROWS_EXCEPTION(DbError, restricted.execute(write));
        // Read without them, run with them: it runs.
        restricted.readStatements(write);
        restricted.setElevated(true);
        restricted.execute(write);
        restricted.setElevated(false);
        QCOMPARE(readThenExecute(restricted, read).rows.value(0).value(0).toInt(), 2);
        QCOMPARE(m_db.execute(QStringLiteral("select sum(Qty) from Goods")).rows.value(0).value(0).toInt(), 0);
    }

    void readTextsAreBounded()
    {
        // Texts read but never run are kept prepared only up to the bound, and run as before.
        for (int i = 0; i < 3 * SqliteKeptStatements::kMaxTexts; ++i)
            m_db.readStatements(QStringLiteral("select %1").arg(i));
        QString many;
        for (int i = 0; i < SqliteKeptStatements::kMaxStatements + 10; ++i)
            many += QStringLiteral("select %1;").arg(i);
        m_db.readStatements(many);
        QCOMPARE(m_db.execute(many).rows.value(0).value(0).toInt(), SqliteKeptStatements::kMaxStatements + 9);
        QCOMPARE(m_db.execute(QStringLiteral("select 0")).rows.value(0).value(0).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSqlitePreparation)
#include "tst_sqlitepreparation.moc"
