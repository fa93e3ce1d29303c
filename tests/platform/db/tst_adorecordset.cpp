// The ADO stand-in on both engines: write-back without a key, filters, threads, types, the largest
// result a statement may fetch, texts of several statements.
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoRecordset.h"
#include "tests/common/DatabaseUnavailable.h"

#include <QTest>

#include <map>
#include <thread>

using namespace adodb;

// Runs the same checks of AdoConnection and AdoRecordset against SQLite and PostgreSQL, with the
// engine name as a global data column. A test function first asks connection() for a new
// connection on its row's engine and returns at once when it gets null. The engines are kept in a
// map shared by the whole run, so tables outlive the function that made them; this is why a
// function drops its table before creating it. Changes made through a record set are mostly
// checked by a separate query on the connection, which shows what the database holds rather than
// what the record set remembers.
class TestAdoRecordset : public QObject {
    Q_OBJECT

    std::map<QString, std::unique_ptr<DbTestEngine>> m_engines;

    // A connection on the row's engine; null, with the test's end recorded, when the engine's
    // database was not made (RecordDatabaseUnavailable).
    std::shared_ptr<AdoConnection> connection()
    {
        // The name comes from the global row, so this helper can only be called from a running
        // test function, after initTestCase_data has made the column.
        QFETCH_GLOBAL(QString, engine);
        // operator[] puts in a null pointer for a name not met before, so an engine is made at its
        // first use and reused by later calls.
        auto &slot = m_engines[engine];
        if (!slot)
            slot = std::make_unique<DbTestEngine>(engine);
        // An engine that failed stays in the map, so the functions that follow report the same
        // reason without trying to make it again.
        if (!slot->isValid()) {
            RecordDatabaseUnavailable(slot->isMissing(), slot->reason(), __FILE__, __LINE__);
            // This return leaves only the helper; the test function goes on unless it tests for
            // null itself.
            return nullptr;
        }
        auto c = std::make_shared<AdoConnection>();
        c->open(slot->connectionString());
        return c;
    }

private slots:
    // Qt Test runs the test functions once for each row made here, and a function with its own
    // data once for each pair of global and own row.
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }
    // Destroys the engines while the test run is still going on, not later with the test object.
    void cleanupTestCase() { m_engines.clear(); }

    void writeBackWithoutKey()
    {
        auto c = connection();
        if (!c)
            return;
        c->execute(QStringLiteral("drop table if exists NoKey"));
        c->execute(QStringLiteral("create table NoKey (A int, B varchar(10))"));
        c->execute(QStringLiteral("insert into NoKey values (1, 'x')"));
        c->execute(QStringLiteral("insert into NoKey values (2, 'y')"));
        // The repeated insert is intended: without a key, rows 2 and 3 are equal in all their
        // columns.
        c->execute(QStringLiteral("insert into NoKey values (2, 'y')"));
        AdoRecordset rs;
        rs.open(QStringLiteral("select A, B from NoKey order by A"), c);
        QCOMPARE(rs.recordCount(), 3);
        // The record set stands on its first row after open, and the order by makes that row (1,
        // 'x'), the one row that its values alone can identify.
        rs.setValue(1, QStringLiteral("z"));
        rs.update();
        QCOMPARE(c->execute(QStringLiteral("select count(*) from NoKey where B='z'")).rows.first().first().toInt(), 1);
        // Two equal rows cannot be told apart: the update is refused, nothing changes.
        rs.moveNext();
        rs.setValue(1, QStringLiteral("w"));
        QVERIFY_THROWS_EXCEPTION(DbError, rs.update());
        // Drops the refused 'w', so that the delete below is tried on the row as it was read.
        rs.cancelUpdate();
        QCOMPARE(c->execute(QStringLiteral("select count(*) from NoKey where B='w'")).rows.first().first().toInt(), 0);
        // A delete meets the same doubt as the update: its values fit two rows. The count of 3
        // afterwards shows that neither was removed.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.deleteCurrent());
        QCOMPARE(c->execute(QStringLiteral("select count(*) from NoKey")).rows.first().first().toInt(), 3);
    }

    // A caller's row condition is columns equal to bound values, placed after the values the
    // update sets; a bound text with a zero byte is refused on PostgreSQL, which would read it
    // only up to that byte (and so compare another value), and compared whole on SQLite.
    void rowConditionAndZeroByte()
    {
        auto c = connection();
        if (!c)
            return;
        QFETCH_GLOBAL(QString, engine);
        c->execute(QStringLiteral("drop table if exists rc"));
        c->execute(QStringLiteral("create table rc (a int, b varchar(20))"));
        c->execute(QStringLiteral("insert into rc values (1, 'x'), (2, 'O''B'), (3, 'x')"));
        AdoRecordset rs;
        rs.open(QStringLiteral("select a, b from rc where a = 2"), c);
        // The column comes already quoted as an identifier, while the value is plain text with a
        // single quote, because it is bound and not written into the SQL.
        rs.setRowCondition({QStringLiteral("\"b\"")}, {QStringLiteral("O'B")});
        rs.setValue(0, 5);
        rs.update();
        QCOMPARE(c->execute(QStringLiteral("select sum(a) from rc where b = 'O''B'")).rows.first().first().toInt(), 5);
        // 1 + 5 + 3 = 9 shows that just the one row changed; an update of all three rows would
        // give 15, and none at all 6.
        QCOMPARE(c->execute(QStringLiteral("select sum(a) from rc")).rows.first().first().toInt(), 9);

        const QString sql = QStringLiteral("select count(*) from rc where b = %1").arg(c->driver()->placeholder(1));
        // Three characters, the middle one zero. Cut at the zero it would be 'x', which two rows
        // hold, so a count of 0 on SQLite proves that the whole value was compared.
        const QString zero = QStringLiteral("x") + QChar(0) + QStringLiteral("y");
        if (engine == QLatin1String("postgres"))
            QVERIFY_THROWS_EXCEPTION(DbError, c->executeOne(sql, {zero}));
        else
            QCOMPARE(c->executeOne(sql, {zero}).rows.first().first().toInt(), 0);
        // The same statement with a plain value finds rows 1 and 3, and shows that the connection
        // still works after the refusal.
        QCOMPARE(c->executeOne(sql, {QStringLiteral("x")}).rows.first().first().toInt(), 2);
    }

    // Writes texts with quotes through both paths of update(), the change of an existing row and
    // the insert after addNew(), and reads them back unchanged.
    void quotesAndNamesAreBound()
    {
        auto c = connection();
        if (!c)
            return;
        c->execute(QStringLiteral("drop table if exists Q"));
        c->execute(QStringLiteral("create table Q (ID int primary key, T varchar(50))"));
        c->execute(QStringLiteral("insert into Q values (1, 'a')"));
        AdoRecordset rs;
        rs.open(QStringLiteral("Q"), c, true);
        // Pasted into a statement, its quote would end the literal and the rest would drop the
        // table; bound, it is just a value to store.
        const QString hostile = QStringLiteral("x'); drop table Q; --");
        rs.setValue(1, hostile);
        rs.update();
        rs.addNew();
        rs.setValue(0, 2);
        rs.setValue(1, QStringLiteral("O'Brien"));
        rs.update();
        AdoRecordset check;
        check.open(QStringLiteral("select T from Q order by ID"), c);
        QCOMPARE(check.value(0).toString(), hostile);
        check.moveNext();
        QCOMPARE(check.value(0).toString(), QStringLiteral("O'Brien"));
    }

    // The counts refer to the four rows that filterGrammar() inserts: alpha, beta, gamma and o'k,
    // numbered 1 to 4, the last without a date.
    void filterGrammar_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("count");
        QTest::newRow("equals text, any case") << QStringLiteral("Name = 'ALPHA'") << 1;
        QTest::newRow("quote doubled") << QStringLiteral("Name = 'o''k'") << 1;
        // alpha, beta and gamma contain an a; o'k does not.
        QTest::newRow("like both ends") << QStringLiteral("Name like '%a%'") << 3;
        QTest::newRow("numbers and or") << QStringLiteral("N > 1 and N <= 3 or N = 10") << 2;
        QTest::newRow("parentheses") << QStringLiteral("(N = 1 or N = 2) and Name <> 'beta'") << 1;
        // Takes both ways of writing a date. The second must be read as 1 March, which leaves the
        // row of 15 February; read as 3 January, the range would be empty.
        QTest::newRow("dates") << QStringLiteral("D >= #2024-02-01# and D < #3/1/2024#") << 1;
        QTest::newRow("null") << QStringLiteral("D is null") << 1;
        QTest::newRow("bracketed field") << QStringLiteral("[N] = 2") << 1;
        QTest::newRow("empty clears") << QString() << 4;
    }
    void filterGrammar()
    {
        QFETCH(QString, filter);
        QFETCH(int, count);
        auto c = connection();
        if (!c)
            return;
        c->execute(QStringLiteral("drop table if exists F"));
        c->execute(QStringLiteral("create table F (N int, Name varchar(20), D timestamp)"));
        c->execute(QStringLiteral("insert into F values (1, 'alpha', '2024-01-15 00:00:00')"));
        c->execute(QStringLiteral("insert into F values (2, 'beta', '2024-02-15 00:00:00')"));
        c->execute(QStringLiteral("insert into F values (3, 'gamma', '2024-03-15 00:00:00')"));
        c->execute(QStringLiteral("insert into F values (4, 'o''k', null)"));
        AdoRecordset rs;
        rs.open(QStringLiteral("select * from F"), c);
        // The filter is set on a record set that is already open, and recordCount() then counts
        // the rows that pass it.
        rs.setFilter(filter);
        QCOMPARE(rs.recordCount(), count);
    }

    void badFilters()
    {
        auto c = connection();
        if (!c)
            return;
        AdoRecordset rs;
        rs.open(QStringLiteral("select 1 as N"), c);
        // In turn: a missing value, an unknown operator, an open parenthesis, a field the result
        // does not have, and a text without its closing quote.
        for (const char *bad : {"N = ", "N ~ 1", "(N = 1", "Missing = 1", "N = 'open"})
            QVERIFY_THROWS_EXCEPTION(DbError, rs.setFilter(QString::fromLatin1(bad)));
        // After the refused filters the record set still shows its row, so a failed setFilter()
        // leaves no half-applied filter behind.
        QCOMPARE(rs.recordCount(), 1);
    }

    void openOnOneThreadUseOnAnother()
    {
        auto c = connection();
        if (!c)
            return;
        int value = 0;
        // The record set lives and dies on the worker, while the connection was opened on the
        // test's thread. The result is handed out in a variable and compared after join(), which
        // also makes the read of it well ordered.
        std::thread worker([&] {
            AdoRecordset rs;
            rs.open(QStringLiteral("select 41 + 1 as N"), c);
            value = rs.value(0).toInt();
        });
        worker.join();
        QCOMPARE(value, 42);
        // Back on the first thread, the connection must still answer after its use on the other
        // one.
        QCOMPARE(c->execute(QStringLiteral("select 1 as N")).rows.size(), 1);
    }

    void transactionLevels()
    {
        auto c = connection();
        if (!c)
            return;
        // With no transaction open, a commit is an error and not a silent no-op.
        QVERIFY_THROWS_EXCEPTION(DbError, c->commitTrans());
        QCOMPARE(c->beginTrans(), 1);
        QCOMPARE(c->beginTrans(), 2);
        QCOMPARE(c->beginTrans(), 3);
        // A rollback ends just the innermost level, 3 to 2, and the two commits then take it to 1
        // and 0.
        c->rollbackTrans();
        c->commitTrans();
        c->commitTrans();
        QCOMPARE(c->transactionLevel(), 0);
    }

    void typesOfExpressions()
    {
        auto c = connection();
        if (!c)
            return;
        c->execute(QStringLiteral("drop table if exists C"));
        c->execute(QStringLiteral("create table C (N int)"));
        c->execute(QStringLiteral("insert into C values (40000)"));
        // PostgreSQL itself gives bigint for both of these over an int column; callers are still
        // to see adInteger, as on SQLite. The 40000 is past what 16 bits hold.
        const QueryResult counts = c->execute(QStringLiteral("select count(*), sum(N) from C"));
        QCOMPARE(counts.columns.at(0).type, int(adInteger));
        QCOMPARE(counts.columns.at(1).type, int(adInteger));
        QCOMPARE(counts.rows.first().at(1).toInt(), 40000);
        const QueryResult r = c->execute(QStringLiteral("select 1 as I, 1.5 as R, 'x' as T"));
        QCOMPARE(r.columns.at(0).type, int(adInteger));
        // The literal 1.5 is numeric in PostgreSQL and a floating-point value in SQLite, so either
        // type is accepted.
        QVERIFY(r.columns.at(1).type == adDouble || r.columns.at(1).type == adNumeric);
        QVERIFY(IsTextType(r.columns.at(2).type));
        QCOMPARE(r.rows.first().at(0).toInt(), 1);
        QCOMPARE(r.rows.first().at(1).toDouble(), 1.5);
    }

    // SQLite keeps any number in a column declared integer: the column keeps its declared type on
    // every page, whatever its values, and every value comes as stored (none cut, no fraction made
    // whole); an expression column's type is what its values fit.
    void integerColumnsHoldWhatTheyHold_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("values"); // of N, in key order
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("read"); // each value as its QVariant text
        // The NULL is read as an empty text, hence the comma at the end of the expected list.
        QTest::newRow("32 bits") << "integer" << "5, -2147483648, NULL" << int(adInteger) << "5,-2147483648,";
        QTest::newRow("past 32 bits") << "integer" << "5, 2147483648" << int(adInteger) << "5,2147483648";
        QTest::newRow("a fraction") << "integer" << "5, 368.5" << int(adInteger) << "5,368.5";
        // 9007199254740993 is 2^53 + 1, which a double cannot hold; a detour through double,
        // tempting beside a fraction, would give ...992.
        QTest::newRow("past 2^53 beside a fraction") << "int" << "9007199254740993, 0.5" << int(adInteger)
                                                     << "9007199254740993,0.5";
        QTest::newRow("smallint past 32 bits") << "smallint" << "70000, 13800138000" << int(adSmallInt)
                                               << "70000,13800138000";
        QTest::newRow("a text") << "integer" << "'12abc', 7" << int(adInteger) << "12abc,7";
        // No declared type, so the values decide: 2147483648 is one more than a 32-bit integer
        // holds, and the leading NULL must not settle the type.
        QTest::newRow("expression past 32 bits") << "" << "NULL, 1, 2147483648" << int(adBigInt) << ",1,2147483648";
    }
    void integerColumnsHoldWhatTheyHold()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("PostgreSQL keeps a column's values in its type");
        QFETCH(QString, declared);
        QFETCH(QString, values);
        QFETCH(int, type);
        QFETCH(QString, read);
        auto c = connection();
        if (!c)
            return;
        c->execute(QStringLiteral("drop table if exists W"));
        c->execute(QStringLiteral("create table W (K integer primary key, N %1)").arg(declared));
        // K is left out, so SQLite numbers the rows itself; ordering by K then returns the values
        // in the order of this list.
        for (const QString &value : values.split(QStringLiteral(", ")))
            c->execute(QStringLiteral("insert into W (N) values (%1)").arg(value));
        AdoRecordset rs;
        rs.open(QStringLiteral("select N from W order by K"), c);
        QCOMPARE(rs.field(0).type, type);
        QStringList texts;
        for (rs.moveFirst(); !rs.isEOF(); rs.moveNext())
            texts << (IsDbNull(rs.value(0)) ? QString() : rs.value(0).toString());
        QCOMPARE(texts.join(u','), read);
    }

    // The engine's own numbering past 32 bits, and the record set's sort of whole numbers that a
    // double cannot tell apart.
    void wholeNumbersPast32Bits()
    {
        QFETCH_GLOBAL(QString, engine);
        auto c = connection();
        if (!c)
            return;
        c->execute(QStringLiteral("drop table if exists B"));
        // In SQLite only the exact type name integer makes a primary key the rowid; int8 would
        // give an ordinary column.
        c->execute(QStringLiteral("create table B (K %1 primary key, N int8)")
                       .arg(engine == QLatin1String("sqlite") ? QStringLiteral("integer") : QStringLiteral("int8")));
        c->execute(QStringLiteral("insert into B values (4294967296, 9007199254740993), "
                                  "(4294967297, 9007199254740992)"));
        AdoRecordset rs;
        rs.open(QStringLiteral("select K, N from B"), c);
        // SQLite's rowid keeps its declared integer type; its values come whole.
        QCOMPARE(rs.field(0).type, engine == QLatin1String("sqlite") ? int(adInteger) : int(adBigInt));
        // The values are 2^53 + 1 and 2^53, equal once turned into doubles. Only a comparison as
        // integers moves the second row to the front.
        rs.setSort(QStringLiteral("N"));
        QCOMPARE(rs.value(0).toLongLong(), Q_INT64_C(4294967297));
        // Given as text, and again a number that no double holds: it would round to ...996, and
        // the count below would be 0.
        rs.setValue(1, QStringLiteral("9007199254740995"));
        rs.update();
        QCOMPARE(c->execute(QStringLiteral("select count(*) from B where N = 9007199254740995 and K = 4294967297"))
                     .rows.first().first().toInt(),
                 1);
    }

    // A result past the limit fails with the limit's text, also one that never ends; the
    // connection goes on, and a transaction around it keeps what it did before.
    void resultLimit_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<int>("rows"); // -1: refused
        // Counts up from 1. With %1 empty it never ends; with " where x < 1000" the last row made
        // is 1000, so it gives 1,000 rows.
        const QString counted = QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c%1) select x from c");
        QTest::newRow("endless") << counted.arg(QString()) << false << -1;
        QTest::newRow("endless in a transaction") << counted.arg(QString()) << true << -1;
        QTest::newRow("200,000 rows") << counted.arg(QStringLiteral(" where x < 200000")) << false << -1;
        QTest::newRow("1,000 rows") << counted.arg(QStringLiteral(" where x < 1000")) << false << 1000;
        QTest::newRow("1,000 rows in a transaction") << counted.arg(QStringLiteral(" where x < 1000")) << true << 1000;
    }

    void resultLimit()
    {
        QFETCH(QString, sql);
        QFETCH(bool, inTransaction);
        QFETCH(int, rows);
        auto c = connection();
        if (!c)
            return;
        // 1,048,576 bytes: about 5 for each of 200,000 rows, which is refused, but over 1,000 for
        // each of 1,000 rows, which passes.
        c->setMaxResultBytes(1 << 20);
        c->execute(QStringLiteral("drop table if exists Kept"));
        c->execute(QStringLiteral("create table Kept (N int)"));
        if (inTransaction)
            c->beginTrans();
        c->execute(QStringLiteral("insert into Kept values (1)"));
        if (rows < 0) {
            QString failure;
            // Caught by hand because the message matters. If nothing is thrown, failure stays
            // empty and the check after it fails.
            try {
                c->execute(sql);
            } catch (const DbError &e) {
                failure = e.description();
            }
            QVERIFY2(failure.contains(QStringLiteral("1MB的上限")), qPrintable(failure));
        } else {
            QCOMPARE(c->execute(sql).rows.size(), rows);
        }
        // PostgreSQL normally gives up a transaction once a statement in it fails, and a commit
        // would then discard the insert. The count of 1 below proves that the refused query did
        // not do that.
        if (inTransaction)
            c->commitTrans();
        QCOMPARE(c->execute(QStringLiteral("select count(*) from Kept")).rows.first().first().toInt(), 1);
    }

    // A text of several statements gives the result of its last one; a failure in any of them
    // fails the text, and the connection goes on.
    void statementTexts_data()
    {
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres");
        QTest::addColumn<QString>("column"); // empty: the text fails
        QTest::addColumn<int>("value");
        const auto both = [](const char *name, const QString &sql, const QString &column, int value) {
            QTest::newRow(name) << sql << sql << column << value;
        };
        both("two queries", QStringLiteral("select 1 as A; select 2 as B"), QStringLiteral("B"), 2);
        // Texts is empty before this, so the one row with 7 comes from the insert in the same
        // text.
        both("a change, then its query", QStringLiteral("insert into Texts values (7); select N from Texts"),
             QStringLiteral("N"), 7);
        both("a failure after a query", QStringLiteral("select 1 as A; select * from NoSuchTable"), QString(), 0);
        // The first row is sent before the second one fails.
        QTest::newRow("a failure after rows have come")
            << QStringLiteral("select json(x) as J from (select '1' as x union all select '[')")
            << QStringLiteral("select 10 / (2 - x) as Q from (select 1 as x union all select 2) t") << QString() << 0;
    }

    void statementTexts()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        const QString sql = engine == QLatin1String("postgres") ? postgres : sqlite;
        QFETCH(QString, column);
        QFETCH(int, value);
        auto c = connection();
        if (!c)
            return;
        c->execute(QStringLiteral("drop table if exists Texts"));
        c->execute(QStringLiteral("create table Texts (N int)"));
        if (column.isEmpty()) {
            // In the PostgreSQL text with the division, x = 1 gives 10 and x = 2 divides by zero;
            // the row already received must not make the text count as a success.
            QVERIFY_THROWS_EXCEPTION(DbError, c->execute(sql));
        } else {
            const QueryResult result = c->execute(sql);
            // One column with the last query's name and one row: nothing of the earlier
            // statement's result is mixed in.
            QCOMPARE(result.columns.size(), 1);
            QCOMPARE(result.columns.first().name, column);
            QCOMPARE(result.rows.size(), 1);
            QCOMPARE(result.rows.first().first().toInt(), value);
        }
        QCOMPARE(c->execute(QStringLiteral("select 5 as N")).rows.first().first().toInt(), 5);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAdoRecordset)
#include "tst_adorecordset.moc"
