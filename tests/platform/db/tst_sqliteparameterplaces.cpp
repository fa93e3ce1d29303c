// What SQLite's compiled program of a statement gives each parameter, read from a real file's
// statements: the designers' idioms (columns, coalesce/ifnull/nullif/case branches, functions,
// views, subqueries, CTEs, unions, in lists, between, arithmetic, assignments, index seeks) each
// with the kind PostgreSQL gives the parameter there, and the places where the kinds disagree.
#include "platform/db/SqliteParameterPlaces.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace adodb;

namespace {

// One letter per parameter: N number, T text, D date or time, B yes/no, F free, U unsettled.
QString letters(const std::vector<ParameterKind> &kinds)
{
    // The result has one letter per entry, in parameter order, so ?1 is the first letter. An empty
    // list gives an empty string, which matches no row of this file, so a statement that failed to
    // prepare also fails its comparison.
    QString out;
    for (const ParameterKind &kind : kinds) {
        switch (kind.kind) {
        case ValueKind::Number: out += u'N'; break;
        case ValueKind::Text: out += u'T'; break;
        case ValueKind::Temporal: out += u'D'; break;
        case ValueKind::Boolean: out += u'B'; break;
        case ValueKind::Free: out += u'F'; break;
        // No row here expects C, so it can only turn up in the output of a failing comparison.
        case ValueKind::NumberOrDate: out += u'C'; break;
        case ValueKind::Unsettled: out += u'U'; break;
        }
    }
    return out;
}

} // namespace

// The tests share one database file, filled once by initTestCase. Each hands a statement to
// kindsOf, which compiles it, lists its program and works out the parameter kinds, and letters
// turns those into a short string to compare. kindsOf itself never steps a statement, so the
// deletes and updates among the rows need no undoing and the tests do not depend on each other's
// order.
class TestSqliteParameterPlaces : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    sqlite3 *m_db = nullptr;
    // Kept for the whole run and asked by each kindsOf call with the same "1". The schema does not
    // change after initTestCase, so what it answered for one statement still holds for the next.
    SqliteCursorSources m_sources;

    // The entries of bound follow parameter order: {Free, Number} says nothing of ?1 and makes ?2
    // a number. Left empty, the kinds come from the statement alone. A statement that does not
    // compile gives a warning and an empty list, since a helper that returns a value cannot use
    // QVERIFY or QCOMPARE.
    std::vector<ParameterKind> kindsOf(const QString &sql, const std::vector<ValueKind> &bound = {})
    {
        sqlite3_stmt *stmt = nullptr;
        // The bytes need a name of their own so that the pointer stays valid through the prepare
        // call, and the length passed there counts UTF-8 bytes, not QString characters.
        const QByteArray utf8 = sql.toUtf8();
        // With no tail pointer, whatever follows the first statement would be dropped silently, so
        // a row must hold a single statement. On an error SQLite leaves stmt null, so the early
        // return has nothing to finalize.
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
            qWarning() << sqlite3_errmsg(m_db);
            return {};
        }
        bool complete = false;
        const QList<ProgramOp> program = SqliteProgram(m_db, stmt, &complete);
        // A listing cut short only warns. The kinds are still worked out from the part that was
        // read, so this line in the log explains a mismatch that follows.
        if (!complete)
            qWarning() << "the program was not listed to its end";
        // SQLite's count is the highest parameter number, not how many are written: a lone ?3
        // would count as 3. The statement must therefore still be alive here.
        const auto kinds = ProgramParameterKinds(program, sqlite3_bind_parameter_count(stmt),
                                                 [this](int database, int root) {
                                                     // A program names a table or index only by database
                                                     // number and root page. This lookup leads from those
                                                     // back to the schema, where the declared column
                                                     // types are.
                                                     return m_sources.source(m_db, QStringLiteral("1"), database, root);
                                                 }, bound);
        // Finalized on this path before returning, because sqlite3_close refuses to close a
        // connection that still has statements.
        sqlite3_finalize(stmt);
        return kinds;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QCOMPARE(sqlite3_open(qPrintable(m_dir.filePath(QStringLiteral("places.db"))), &m_db), SQLITE_OK);
        // SQLite gives date, timestamp, time, boolean and numeric columns the same numeric
        // affinity, so only the declared type tells D from TS, B or PRICE. RL.ID is "int primary
        // key", an ordinary column with its own index, while RID.ID is "integer primary key" and
        // so the rowid itself, which compiles to a different seek. The indexes on D and CODE let
        // comparisons with them become index seeks; TXL has no index. Changing these declarations
        // changes which programs the rows cover.
        const char *schema =
            "create table RL(ID int primary key, N int, Q int, CODE varchar(20), D date, TS timestamp, B boolean, "
            "T time, PRICE numeric(10,2), AMT real);"
            "create index RL_D on RL(D); create index RL_CODE on RL(CODE);"
            "create view RLV as select ID, N * 2 as N2, CODE from RL;"
            "create view V as select CODE, sum(N) as AMT from RL group by CODE;"
            "create table TXL(ID int, K varchar(10));"
            "create table RID(ID integer primary key, NAME text);";
        QCOMPARE(sqlite3_exec(m_db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void cleanupTestCase() { sqlite3_close(m_db); }

    void kinds_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("kinds");
        // The letter at position i belongs to parameter i: "update RL set CODE = ?1 where ID = ?2"
        // gives "TN", a varchar and then an int column. U is expected where the places disagree,
        // as in N < nullif(?1, 'x'), where a number column and a text literal both claim the
        // value. F is expected where nothing typed meets it, as in "select ?1 as V".
        const QList<std::pair<const char *, const char *>> rows = {
            {"delete from RL where coalesce(N, 0) < ?1", "N"},
            {"delete from RL where ifnull(N, 0) < ?1", "N"},
            {"delete from RL where N < coalesce(nullif(?1, ''), 0)", "U"},
            {"delete from RL where N < nullif(?1, 'x')", "U"},
            {"update RL set Q = nullif(?1, 'x')", "U"},
            {"delete from RL where ID in (select ID from RLV where N2 < ?1)", "N"},
            {"with x as (select ?1 as v) delete from RL where abs(N) < (select v from x)", "N"},
            {"delete from RL where N < (select ?1 union all select 100 order by 1 limit 1)", "N"},
            {"select count(*) from V where AMT < ?1", "N"},
            {"select count(*) from RL where ?1 between 1 and 10", "N"},
            {"delete from RL where trim(CODE) <> ?1", "T"},
            {"delete from RL where strftime('%Y', D) <> ?1", "T"},
            {"delete from RL where substr(D, 1, 4) <> ?1", "T"},
            {"delete from RL where upper(CODE) not in (?1, ?2)", "TT"},
            {"delete from TXL where trim(K) <> ?1", "T"},
            {"select ?1 = '6'", "T"},
            {"select case when ?1 in ('6', '007', '06') then 1 end", "T"},
            {"select case ?1 when '6' then 'six' when '007' then 'bond' else 'other' end", "T"},
            {"select coalesce(?1, 'none')", "T"},
            {"select max(?1, '5')", "T"},
            {"select ?1 || '-x'", "T"},
            {"insert into RL(ID, CODE, N) values (9, 'c', coalesce(?1, 0))", "N"},
            {"select max(?1, 1) * 2", "N"},
            {"select count(*) from RL where julianday(D) < julianday(date('now')) - ?1", "N"},
            {"select ID from RL order by ID limit ?1", "N"},
            {"select ID from RL order by ID limit 2 offset ?1", "N"},
            {"select count(*) from RL where N < ?1", "N"},
            {"select count(*) from RL where ID < ?1", "N"},
            {"select count(*) from RID where ID = ?1", "N"},
            {"update RL set Q = ?1 where ID = 1", "N"},
            {"update RL set CODE = ?1 where ID = ?2", "TN"},
            {"select count(*) from RL where CODE < ?1", "T"},
            {"select count(*) from RL where CODE = ?1", "T"},
            {"insert into RL(ID, D) values (1, ?1)", "D"},
            {"update RL set D = ?1", "D"},
            {"select count(*) from RL where D = ?1", "D"},
            {"select count(*) from RL where TS >= ?1", "D"},
            {"select count(*) from RL where B = ?1", "B"},
            {"select count(*) from RL where T = ?1", "D"},
            {"select round(PRICE, ?1) from RL", "N"},
            {"select count(*) from RL where N < case when 1 = 1 then ?1 end", "N"},
            {"select count(*) from RL where N in (select ?1)", "N"},
            {"with x as (select ?1 as v) select count(*) from RL, x where Q > x.v", "N"},
            {"select 1 where 1 in (?1, ?2, ?3)", "NNN"},
            {"select count(*) from RL where CODE like ?1", "T"},
            {"select abs(?1)", "N"},
            {"select count(*) from RL where D >= date('now', ?1)", "T"},
            {"select count(*) from RL where N = ?1 and CODE = ?2 and D = ?3", "NTD"},
            {"select ?1 as V", "F"},
            {"select count(*) from RL where ?1 is null", "F"},
            {"select count(*) from RL where N * Q >= ?1", "N"},
            {"select count(*) from RL where N < (select max(N) from RL where CODE = ?1)", "T"},
            {"select count(*) from (select N from RL union select ?1) where N > 3", "N"},
            {"select count(*) from (select N as X from RL limit 10) where X < ?1", "N"},
            {"select count(*) from RL where coalesce(CODE, 0) = ?1", "U"},
            {"select count(*) from RL where iif(N > 0, N, ?1) < 5", "N"},
            {"select count(*) from RL where CODE = ?1 || ?2", "TT"},
            {"select count(*) from RL where cast(?1 as integer) < N", "N"},
            // Everyday texts settle.
            {"insert into TXL(ID, K) select ?1, CODE from RL", "N"},
            {"update RL set CODE = CODE || ?1", "T"},
            {"select count(*) from RL where CODE like '%' || ?1 || '%'", "T"},
            {"select count(*) from RL where (?1 is null or CODE = ?2)", "FT"},
            {"select count(*) from RL where D between ?1 and ?2", "DD"},
            {"select count(*) from RL where N in (?1, ?2, 3)", "NN"},
            {"select count(*) from RL where CODE in (select CODE from TXL, RL where N > ?1)", "N"},
            {"select CODE from RL group by CODE having sum(N) > ?1", "N"},
            {"select N from RL order by case when ?1 = 'a' then N end", "T"},
            {"select count(*) from RL where date(D) >= date(?1)", "D"},
            {"update RL set Q = Q + ?1", "N"},
            {"select count(*) from RL a join TXL b on a.ID = b.ID where b.K = ?1", "T"},
            {"select ?1 + ?2", "NN"},
            {"select count(*) from RL where N = ?1 or N = ?2", "NN"},
            {"select count(*) from RL where ?1 = 1", "N"},
            {"select count(*) from RL where CODE = ?1 collate nocase", "T"},
            {"select N from RL limit ?1 offset ?2", "NN"},
            {"select count(*) from RL where instr(CODE, ?1) > 0", "T"},
            {"select count(*) from RL where length(?1) > 0", "T"},
            {"select replace(CODE, ?1, ?2) from RL", "TT"},
            {"select count(*) from RL where N > (select avg(N) from RL) - ?1", "N"},
            {"select count(*) from RL where coalesce(?1, '0') = '1'", "T"},
            {"select count(*) from RL where ifnull(CODE, '') = ifnull(?1, '')", "T"},
            {"select count(*) from RL where N = cast(?1 as integer)", "N"},
            {"select count(*) from RL where D > datetime('now', '-' || ?1 || ' days')", "T"},
            {"insert into RL(ID, N) values (?1, ?2) on conflict(ID) do update set N = ?3", "NNN"},
            {"select count(*) from RL where N = (case ?1 when 'a' then 1 else 2 end)", "T"},
            {"select count(*) from (select CODE, count(*) as C from RL group by CODE) where C > ?1", "N"},
            {"select count(*) from RL where N > ?1 and exists (select 1 from TXL where K = ?2)", "NT"},
        };
        // The statement doubles as the row's name, so a failure shows it in full and a single row
        // can be run by its text.
        for (const auto &[sql, kinds] : rows)
            QTest::newRow(sql) << QString::fromUtf8(sql) << QString::fromUtf8(kinds);
    }
    void kinds()
    {
        QFETCH(QString, sql);
        QFETCH(QString, kinds);
        QCOMPARE(letters(kindsOf(sql)), kinds);
    }

    // Values compared only with one another form one group, whatever else the statement holds.
    void comparedWithEachOther()
    {
        // The 1 and 0 are results of the case, not values compared with ?1 or ?2, so they give
        // those no kind. ?3 stands alone to show that free values do not all fall into one group.
        const auto kinds = kindsOf(QStringLiteral("select case when ?1 > ?2 then 1 else 0 end, ?3 as V"));
        QCOMPARE(letters(kinds), QStringLiteral("FFF"));
        // Indexing is safe because the comparison above has already left the test unless there are
        // exactly three entries.
        QCOMPARE(kinds[0].group, kinds[1].group);
        QVERIFY(kinds[2].group != kinds[0].group);
    }

    // A value bound with its own type (a record's number field) types what it meets.
    void boundValueTypesItsPeer()
    {
        // Nothing in the text types either side, so the N of ?1 can only come from the kind bound
        // to ?2.
        QCOMPARE(letters(kindsOf(QStringLiteral("select ?1 > ?2"), {ValueKind::Free, ValueKind::Number})),
                 QStringLiteral("NN"));
        // The same shape with a date shows that the bound kind itself is passed on, not a number
        // by default.
        QCOMPARE(letters(kindsOf(QStringLiteral("select ?1 = ?2"), {ValueKind::Free, ValueKind::Temporal})),
                 QStringLiteral("DD"));
    }

    // The place named for a refusal is the column the value meets.
    void placeNamesTheColumn()
    {
        const auto kinds = kindsOf(QStringLiteral("update RL set Q = ?1 where ID = 1"));
        // The parameter is assigned to Q, and the where clause compares ID with a literal, so
        // RL.ID must not be named. at() throws on an empty list, should the statement not compile.
        QCOMPARE(kinds.at(0).place, QStringLiteral("RL.Q"));
    }

    // Every value of a long list gets the kind of the value it meets. How the reading's time
    // grows with the list is measured by bench_value_filling.
    void longListEveryValueTyped()
    {
        // Must stay below SQLite's limit on parameter numbers, or the statement does not compile
        // and the list comes back empty.
        constexpr int n = 10'000;
        QStringList items;
        // SQLite numbers parameters from 1 and rejects ?0.
        for (int i = 1; i <= n; ++i)
            items << QStringLiteral("?%1").arg(i);
        // The literal 1 on the left is the one typed value here, so each N has to come from it.
        const auto kinds = kindsOf(QStringLiteral("select 1 where 1 in (%1)").arg(items.join(u',')));
        QCOMPARE(int(kinds.size()), n);
        QCOMPARE(letters(kinds), QString(n, u'N'));
    }
};

QTEST_GUILESS_MAIN(TestSqliteParameterPlaces)
#include "tst_sqliteparameterplaces.moc"
