// Deep pages of self-paged grid statements from the service's ordered key lists, on both engines:
// the same page rows, counts and totals as the statement run by the engine, ties broken by the key
// on both; saves and statements through the service drop the lists; changes made by any other
// connection are seen at once.
#include "data/CGetData.h"
#include "data/KeyListPage.h"
#include "data/PagedKeyCache.h"
#include "data/SortedRangePage.h"
#include "data/RequestCode.h"
#include "tests/data/service/SavesFixture.h"
#include "tests/data/service/StoredValueCases.h"

#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

using namespace saves;

namespace {

const QString kPaged = QStringLiteral(
    "%1 WhereFilter() OrderFilter(ID) LIMIT PageSize() OFFSET (PageIndex()-1)*PageSize()");
constexpr int kRows = 230;
constexpr int kPageSize = 20;

// Rows of a page document, each as its cells joined.
QStringList pageRows(const QString &document)
{
    QStringList rows;
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"ROW")
            continue;
        QString row;
        while (reader.readNextStartElement())
            row += reader.name().toString() + u'=' + reader.readElementText() + u';';
        rows << row;
    }
    return rows;
}

} // namespace

class TestServiceKeyList : public QObject {
    Q_OBJECT
    ServiceDb m_db;

    // Table K: ties, NULLs and mixed case in NAME, ties in QTY.
    bool createTable(CLocalDataService *svc)
    {
        if (!exec(svc, QStringLiteral("drop table if exists K"))
            || !exec(svc, QStringLiteral("create table K (ID int primary key, NAME varchar(20), "
                                         "QTY int, NOTE varchar(20))")))
            return false;
        static const char *const names[] = {"abc", "ABC", "Abc", "b", "B", "zeta", "Zeta", "a b",
                                            "a'b", "", "mix", "MIX"};
        QStringList rows;
        for (int i = 1; i <= kRows; ++i) {
            const int pick = (i * 7) % 13;
            const QString name = pick == 12 ? QStringLiteral("NULL")
                                            : u'\'' + QString::fromLatin1(names[pick]).replace(
                                                  u'\'', QStringLiteral("''")) + u'\'';
            rows << QStringLiteral("(%1,%2,%3,%4)")
                        .arg((i * 37) % 1009) // keys not in insertion order
                        .arg(name)
                        .arg(i % 9 == 0 ? QStringLiteral("NULL") : QString::number(i % 5))
                        .arg(i % 4 ? QStringLiteral("'n%1'").arg(i % 17) : QStringLiteral("NULL"));
        }
        return exec(svc, QStringLiteral("insert into K values ") + rows.join(u','));
    }

    // Table T: the same rows under a text key.
    bool createTextKeyed(CLocalDataService *svc)
    {
        return createTable(svc) && exec(svc, QStringLiteral("drop table if exists T"))
            && exec(svc, QStringLiteral("create table T (CODE varchar(12) primary key, "
                                        "NAME varchar(20), QTY int)"))
            && exec(svc, QStringLiteral("insert into T select 'c''' || ID, NAME, QTY from K"));
    }

    // Table `table` of `rows` rows, row i holding the expressions `values` of i; with an index on
    // the sort column, analysed, where `sort` ends with " index" (taken off it).
    bool createNumbered(CLocalDataService *svc, const QString &engine, const QString &table,
                        const QString &columns, const QString &values, int rows, QString *sort)
    {
        const QString fill = m_db.isPostgres(engine)
            ? QStringLiteral("insert into %1 select %2 from generate_series(1, %3) as g(i)")
            : QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %3) "
                             "insert into %1 select %2 from n");
        if (!exec(svc, QStringLiteral("drop table if exists ") + table)
            || !exec(svc, QStringLiteral("create table %1 (%2)").arg(table, columns))
            || !exec(svc, fill.arg(table, values).arg(rows)))
            return false;
        if (!sort->endsWith(QLatin1String(" index")))
            return true;
        sort->chop(6);
        return exec(svc, QStringLiteral("create index %1_%2 on %1 (%2)").arg(table, sort->section(u' ', 0, 0)))
            && exec(svc, QStringLiteral("analyze"));
    }

    std::unique_ptr<CGetData> page(CLocalDataService *svc, const QString &select,
                                   const QString &sort, int index, const QString &filter = {})
    {
        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = kPaged.arg(select);
        request.CountSql = QStringLiteral("select count(*) as Count, sum(QTY) as QTY from %1 "
                                          "WhereFilter()")
                               .arg(select.endsWith(QLatin1String(" from T")) ? QStringLiteral("T")
                                                                               : QStringLiteral("K"));
        request.Totals = QStringLiteral("T1-QTY");
        request.PageSize = kPageSize;
        request.PageIndex = index;
        request.SortOrder = sort;
        request.Filter = filter;
        return svc->ExecuteRequest(&request, {});
    }

    // Every page of both paths, compared exactly: both break ties by the key.
    void comparePaths(CLocalDataService *svc, const QString &select, const QString &sort,
                      const QString &filter)
    {
        QStringList allKeyed;
        const int pages = kRows / kPageSize + 2;
        for (int index = 1; index <= pages; ++index) {
            svc->KeyCache().SetEnabled(true);
            const auto keyed = page(svc, select, sort, index, filter);
            // A sorted page leaves its statement's key list, or the window of its own keys that
            // the next and the previous page are sought from.
            if (!sort.isEmpty())
                QVERIFY2(svc->KeyCache().Count() == 1, qPrintable(select + u' ' + sort));
            svc->KeyCache().SetEnabled(false);
            const auto engine = page(svc, select, sort, index, filter);
            QCOMPARE(keyed->Status, 1);
            QCOMPARE(keyed->RecordCount, engine->RecordCount);
            QCOMPARE(keyed->PageCount, engine->PageCount);
            QCOMPARE(keyed->TotalsXml, engine->TotalsXml);
            QCOMPARE(keyed->DataXml, engine->DataXml);
            allKeyed << pageRows(keyed->DataXml);
        }
        svc->KeyCache().SetEnabled(true);
        // Every row once over all pages.
        QCOMPARE(QSet<QString>(allKeyed.begin(), allKeyed.end()).size(), allKeyed.size());
        QCOMPARE(allKeyed.size(), filter.isEmpty() ? kRows : allKeyed.size());
    }

    // The service's requests as the shared cases ask them.
    static storedvalues::Ask askService(CLocalDataService *svc)
    {
        return [svc](CSendData &request) { return svc->ExecuteRequest(&request, {}); };
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void cleanupTestCase() { m_db.reset(); }

    void bothPathsAgree_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("indexFilter"); // SQLite reads the rows through an index
        const QString all = QStringLiteral("select * from K");
        QTest::newRow("key") << all << QString() << QString() << false;
        QTest::newRow("name") << all << "NAME" << QString() << false;
        QTest::newRow("name desc") << all << "NAME desc" << QString() << false;
        QTest::newRow("qty, note desc") << all << "QTY, NOTE desc" << QString() << false;
        QTest::newRow("name, key") << all << "NAME desc, ID" << QString() << false;
        QTest::newRow("filtered") << all << "NOTE" << "QTY >= 2" << false;
        QTest::newRow("columns, alias") << "select k.ID, k.Name, Qty from K k" << "Name desc"
                                        << QString() << false;
        QTest::newRow("bracketed") << "select [ID], [NAME] from [K]" << "[NAME]" << "ID > 100" << true;
    }

    void bothPathsAgree()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, select);
        QFETCH(QString, sort);
        QFETCH(QString, filter);
        QVERIFY(createTable(svc));
        svc->KeyCache().SetMinOffset(0);
        comparePaths(svc, select, sort, filter);
    }

    // A text key: the list holds literals, quotes doubled.
    void textKeys()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createTextKeyed(svc));
        svc->KeyCache().SetMinOffset(0);
        comparePaths(svc, QStringLiteral("select * from T"), QStringLiteral("NAME desc"),
                     QStringLiteral("QTY <> 1"));
    }

    // Saves and statements through the service drop the lists; a list built before a change does
    // not answer after it.
    void changesDropTheLists()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createTable(svc));
        const int kept = 1;
        svc->KeyCache().SetMinOffset(0);
        const QString all = QStringLiteral("select * from K");
        const QString kZ = QStringLiteral("NAME like 'z%'");
        auto first = page(svc, all, QStringLiteral("NAME desc, ID"), 1, kZ);
        QCOMPARE(svc->KeyCache().Count(), kept);
        QVERIFY(!first->DataXml.contains(QLatin1String("zzz")));

        CSendData update;
        update.Command = REQ_UPDATE_RECORD;
        update.TableName = QStringLiteral("K");
        update.KeyField = QStringLiteral("ID");
        update.KeyValue = QStringLiteral("37");
        update.Contents = contents({{"NAME", "zzz"}});
        QCOMPARE(svc->ExecuteRequest(&update, {})->Status, 1);
        QCOMPARE(svc->KeyCache().Count(), 0);
        auto after = page(svc, all, QStringLiteral("NAME desc, ID"), 1, kZ);
        QVERIFY(pageRows(after->DataXml).value(0).contains(QLatin1String("NAME=zzz;")));
        QCOMPARE(svc->KeyCache().Count(), kept);

        // A statement by REQ_EXECUTE_SQL, and a query that is not a plain SELECT.
        CSendData statement;
        statement.Command = REQ_EXECUTE_SQL;
        statement.Sql = QStringLiteral("update K set NAME='zzzz' where ID=74");
        QCOMPARE(svc->ExecuteRequest(&statement, {})->Status, 1);
        QCOMPARE(svc->KeyCache().Count(), 0);
        page(svc, all, QStringLiteral("NAME desc, ID"), 1, kZ);
        CSendData write;
        write.Command = REQ_QUERY;
        write.Sql = QStringLiteral("update K set NAME='zzzzz' where ID=111");
        svc->ExecuteRequest(&write, {});
        QCOMPARE(svc->KeyCache().Count(), 0);
        after = page(svc, all, QStringLiteral("NAME desc, ID"), 1, kZ);
        QVERIFY(pageRows(after->DataXml).value(0).contains(QLatin1String("NAME=zzzzz;")));

        // A change made on the connection outside the service shows at once.
        QVERIFY(exec(svc, QStringLiteral("update K set NAME='zzzzzz' where ID=148")));
        after = page(svc, all, QStringLiteral("NAME desc, ID"), 1, kZ);
        QVERIFY(pageRows(after->DataXml).value(0).contains(QLatin1String("NAME=zzzzzz;")));
    }

    // Another connection (another server worker or process) inserts rows while a client pages
    // deep: the next deep page holds them and agrees with the count beside it.
    void otherWritersShowAtOnce()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createTable(svc));
        svc->KeyCache().SetMinOffset(0);
        CLocalDataService other;
        QVERIFY(other.Connection().Open(svc->Connection().GetConnectionString()));
        const QString all = QStringLiteral("select * from K");
        const int pages = kRows / kPageSize + 1;
        const auto readAll = [&](QStringList *ids) {
            for (int index = 1; index <= pages; ++index) {
                const auto reply = page(svc, all, QStringLiteral("NAME"), index);
                QCOMPARE(reply->Status, 1);
                *ids << elementTexts(reply->DataXml, QStringLiteral("ID"));
                QCOMPARE(reply->RecordCount, kRows);
            }
        };
        QStringList before;
        readAll(&before);
        QCOMPARE(before.size(), kRows);
        QCOMPARE(svc->KeyCache().Count(), 1);
        QVERIFY(other.Connection().Execute(
            QStringLiteral("insert into K values (2001,'b',1,NULL),(2002,'mix',1,NULL)")));
        QStringList after;
        int counted = 0;
        for (int index = 1; index <= pages + 1; ++index) {
            const auto reply = page(svc, all, QStringLiteral("NAME"), index);
            counted = reply->RecordCount;
            after << elementTexts(reply->DataXml, QStringLiteral("ID"));
        }
        QCOMPARE(counted, kRows + 2);
        QCOMPARE(after.size(), kRows + 2);
        QCOMPARE(QSet<QString>(after.begin(), after.end()).size(), kRows + 2);
        QVERIFY(after.contains(QStringLiteral("2001")) && after.contains(QStringLiteral("2002")));
    }

    // The key a page's ties are broken by is read from the catalogue once per table and kept on
    // the connection; a change of the table's key by another connection is seen. SQLite: a new
    // column named "rowid" hides the rowid under that name. PostgreSQL: a key moved to another
    // column by a statement of this process is seen at once; one renamed by a function (which
    // this process cannot see, as a change by another program) fails the page's tie-break once,
    // the page still comes, and the next page asks the catalogue again; a key added to a table
    // without one is used at once.
    void keptKeysFollowTheSchema()
    {
        SERVICE_OR_SKIP(m_db, svc);
        const bool postgres = m_db.isPostgres(engine);
        QVERIFY(exec(svc, QStringLiteral("drop table if exists KS")));
        QVERIFY(exec(svc, QStringLiteral("drop table if exists KN")));
        QVERIFY(exec(svc, QStringLiteral("create table KS (ID int primary key, CODE varchar(10) not null, "
                                         "NAME varchar(20))")));
        QVERIFY(exec(svc, QStringLiteral("insert into KS values (3,'c','x'),(1,'a','x'),(2,'b','y')")));
        QVERIFY(exec(svc, QStringLiteral("create table KN (ID int not null, NAME varchar(20))")));
        QVERIFY(exec(svc, QStringLiteral("insert into KN values (1,'x'),(2,'x')")));
        adodb::AdoConnection &connection = *svc->Connection().GetConnection();
        const QString statement = QStringLiteral("select * from %1 order by NAME limit 20 offset 0");
        const auto tieBreak = [&](const QString &table) {
            const QString tied = WithKeyTieBreak(connection, statement.arg(table));
            const qsizetype comma = tied.lastIndexOf(u',');
            return comma < 0 ? QString() : tied.mid(comma + 1).section(QLatin1String(" limit"), 0, 0).trimmed();
        };
        QCOMPARE(tieBreak(QStringLiteral("KS")), postgres ? QStringLiteral("KS.\"id\"") : QStringLiteral("KS.rowid"));
        QCOMPARE(tieBreak(QStringLiteral("KS")), postgres ? QStringLiteral("KS.\"id\"") : QStringLiteral("KS.rowid"));
        QCOMPARE(tieBreak(QStringLiteral("KN")), postgres ? QString() : QStringLiteral("KN.rowid"));

        CLocalDataService other;
        QVERIFY(other.Connection().Open(svc->Connection().GetConnectionString()));
        if (!postgres) {
            QVERIFY(other.Connection().Execute(QStringLiteral("alter table KS add column rowid int")));
            QCOMPARE(tieBreak(QStringLiteral("KS")), QStringLiteral("KS._rowid_"));
            return;
        }
        QVERIFY(other.Connection().Execute(QStringLiteral(
            "create or replace function lumo_test_rename() returns int language plpgsql as "
            "$$ begin alter table KS rename column CODE to CODE2; alter table KN add primary key (ID); "
            "return 1; end $$")));
        QVERIFY(other.Connection().Execute(QStringLiteral("alter table KS drop constraint ks_pkey")));
        QVERIFY(other.Connection().Execute(QStringLiteral("alter table KS add primary key (CODE)")));
        QCOMPARE(tieBreak(QStringLiteral("KS")), QStringLiteral("KS.\"code\""));

        QVERIFY(other.Connection().Execute(QStringLiteral("select lumo_test_rename()")));
        QCOMPARE(tieBreak(QStringLiteral("KN")), QStringLiteral("KN.\"id\""));
        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = QStringLiteral("select * from KS WhereFilter() OrderFilter(NAME) LIMIT PageSize() "
                                     "OFFSET (PageIndex()-1)*PageSize()");
        request.PageSize = kPageSize;
        request.PageIndex = 1;
        const auto reply = svc->ExecuteRequest(&request, {});
        QCOMPARE(reply->Status, 1);
        QCOMPARE(elementTexts(reply->DataXml, QStringLiteral("ID")).size(), 3);
        QCOMPARE(tieBreak(QStringLiteral("KS")), QStringLiteral("KS.\"code2\""));
        QVERIFY(other.Connection().Execute(QStringLiteral("drop function lumo_test_rename()")));
    }

    // Pages over a column of ties, read one by one across the offset where deep pages begin,
    // hold every row exactly once, on both engines.
    void tiesAcrossTheDeepOffset()
    {
        SERVICE_OR_SKIP(m_db, svc);
        constexpr int kTies = 2500;
        QVERIFY(exec(svc, QStringLiteral("drop table if exists TIES")));
        QVERIFY(exec(svc, QStringLiteral("create table TIES (ID int primary key, GRADE varchar(4))")));
        QStringList values;
        for (int i = 1; i <= kTies; ++i)
            values << QStringLiteral("(%1,'%2')").arg((i * 7919) % 100003).arg(QLatin1String(i % 3 ? "b" : "B"));
        QVERIFY(exec(svc, QStringLiteral("insert into TIES values ") + values.join(u',')));
        svc->KeyCache().SetMinOffset(PagedKeyCache::kMinOffset);
        QStringList ids;
        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = QStringLiteral("select * from TIES WhereFilter() OrderFilter(GRADE) LIMIT "
                                     "PageSize() OFFSET (PageIndex()-1)*PageSize()");
        request.SortOrder = QStringLiteral("GRADE");
        request.PageSize = 100;
        for (int index = 1; index <= kTies / 100; ++index) {
            request.PageIndex = index;
            const auto reply = svc->ExecuteRequest(&request, {});
            QCOMPARE(reply->Status, 1);
            ids << elementTexts(reply->DataXml, QStringLiteral("ID"));
        }
        QCOMPARE(ids.size(), kTies);
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), kTies);
    }

    // Pages asked one after another with page sizes that change, each inside, beside or around
    // the rows kept from the pages before it; sort columns whose equal values print differently;
    // tables with columns named like the rowid. Every page is the engine's own "order by sort,
    // key limit ... offset ..." run on another connection.
    void pagesOfChangingSizes_data()
    {
        QTest::addColumn<QString>("engines"); // "both", or the one engine the row is for
        QTest::addColumn<QString>("setup");   // run first
        QTest::addColumn<QString>("columns"); // of table P
        QTest::addColumn<QString>("values");  // of row i
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("sort");    // " index": with an index on the column
        QTest::addColumn<QString>("key");     // breaks the ties; its values are compared
        QTest::addColumn<QString>("pages");   // "size/index ...", or "walk FROM COUNT"
        const QString both = QStringLiteral("both");
        const QString plain = QStringLiteral("ID integer primary key, NAME varchar(20), QTY int");
        const QString ties = QStringLiteral("(i * 7919) % 100003, case when i % 97 = 0 then NULL "
                                            "else 'n' || (i * 7 % 3000) end, i % 7");
        // A page that covers the window kept from the one before on both sides.
        QTest::newRow("around the window") << both << QString() << plain << ties << 20000
                                           << "NAME index" << "ID" << "20/102 50/41 20/102";
        QTest::newRow("around the window desc") << both << QString() << plain << ties << 20000
                                                << "NAME desc index" << "ID" << "20/102 50/41";
        QTest::newRow("around, not indexed") << both << QString() << plain << ties << 20000
                                             << "NAME" << "ID" << "20/102 50/41";
        QTest::newRow("next page around") << both << QString() << plain << ties << 20000
                                          << "NAME index" << "ID" << "250/6 250/7 1006/2 1006/3";
        // Walks of changing sizes near the rows of the page before.
        QTest::newRow("walk") << both << QString() << plain << ties << 20000 << "NAME index"
                              << "ID" << "walk 3000 60";
        QTest::newRow("walk desc") << both << QString() << plain << ties << 20000
                                   << "NAME desc index" << "ID" << "walk 17000 60";
        QTest::newRow("walk, not indexed") << both << QString() << plain << ties << 20000 << "NAME"
                                           << "ID" << "walk 9000 60";
        QTest::newRow("walk of ties") << both << QString() << plain << ties << 20000 << "QTY index"
                                      << "ID" << "walk 5000 40";
        // Equal values that print differently: the engine's equality counts the ties.
        const QString postgres = QStringLiteral("postgres");
        const QString twoSpellings = QStringLiteral(
            "i, case when i / 7 % 2 = 0 then 'name' || (i % 300) else 'NAME' || (i % 300) end");
        const QString spans = QStringLiteral("ID integer primary key, SPAN interval");
        QTest::newRow("interval")
            << postgres << QString() << spans
            << "i, case when i / 7 % 2 = 0 then make_interval(days => i % 300) "
               "else make_interval(hours => 24 * (i % 300)) end"
            << 6000 << "SPAN index" << "ID" << "10/202 10/203 10/201 25/80";
        QTest::newRow("interval desc")
            << postgres << QString() << spans
            << "i, make_interval(days => i % 300, hours => 24 * (i % 2))" << 6000
            << "SPAN desc index" << "ID" << "10/202 10/203 10/201";
        QTest::newRow("citext") << postgres << "create extension if not exists citext"
                                << "ID integer primary key, NAME citext" << twoSpellings << 6000
                                << "NAME index" << "ID" << "10/202 10/203 10/201 25/80";
        QTest::newRow("case-blind collation")
            << postgres
            << "create collation if not exists lumo_blind (provider = icu, locale = "
               "'und-u-ks-level2', deterministic = false)"
            << "ID integer primary key, NAME varchar(20) collate lumo_blind" << twoSpellings << 6000
            << "NAME index" << "ID" << "10/202 10/203 10/201 25/80";
        // Columns that take the rowid's names: the rowid under a free one, or the engine's page.
        const QString unique = QStringLiteral("'n' || (10000 + (i * 7919) % 6000)");
        QTest::newRow("column named rowid") << both << QString()
                                            << "rowid int, TAG varchar(16), NAME varchar(20)"
                                            << "i % 4, 't' || (i % 5), " + unique << 6000
                                            << "NAME index" << "NAME" << "20/60 20/61 20/59 100/10";
        QTest::newRow("rowid taken, a key")
            << both << QString() << "ID integer primary key, rowid int, NAME varchar(20)"
            << "(i * 7919) % 100003, i % 4, 'n' || (i % 300)" << 6000 << "NAME" << "ID"
            << "20/60 20/61 100/10 walk 2000 20";
        QTest::newRow("every rowid name taken")
            << both << QString() << "rowid int, _rowid_ int, oid int, NAME varchar(20)"
            << "i % 4, i % 3, i % 2, " + unique << 6000 << "NAME index" << "NAME"
            << "20/60 20/61 100/10";
    }

    void pagesOfChangingSizes()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, engines);
        QFETCH(QString, setup);
        QFETCH(QString, columns);
        QFETCH(QString, values);
        QFETCH(int, rows);
        QFETCH(QString, sort);
        QFETCH(QString, key);
        QFETCH(QString, pages);
        if (engines != QLatin1String("both") && engines != engine)
            return; // a row written for the other engine: nothing to run here
        if (!setup.isEmpty())
            QVERIFY2(svc->Connection().Execute(setup), qPrintable(svc->Connection().GetLastError()));
        QVERIFY(createNumbered(svc, engine, QStringLiteral("P"), columns, values, rows, &sort));

        // The pages to ask: those listed, and walks of changing sizes, each page near the rows of
        // the one before it.
        QList<QPair<int, int>> asks; // size, index
        const QStringList words = pages.split(u' ');
        for (qsizetype w = 0; w < words.size(); ++w) {
            const QString &word = words.at(w);
            if (word != QLatin1String("walk")) {
                asks.append({word.section(u'/', 0, 0).toInt(), word.section(u'/', 1).toInt()});
                continue;
            }
            static const int sizes[] = {100, 20, 50, 1006, 7, 250, 1, 33, 500, 64};
            qint64 at = words.value(w + 1).toLongLong();
            const int count = words.value(w + 2).toInt();
            w += 2;
            for (int step = 0; step < count; ++step) {
                const int size = sizes[step % 10];
                asks.append({size, int(at / size) + 1});
                at = qBound<qint64>(0, at + (step * 7919) % 1201 - 600, qint64(rows - 1));
            }
        }

        CDbConnection other;
        QVERIFY(other.Open(svc->Connection().GetConnectionString()));
        svc->KeyCache().SetMinOffset(0);
        svc->KeyCache().Invalidate();
        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = QStringLiteral("select * from P WhereFilter() OrderFilter(%1) LIMIT PageSize() "
                                     "OFFSET (PageIndex()-1)*PageSize()").arg(key);
        request.SortOrder = sort;
        for (const auto &[size, index] : asks) {
            request.PageSize = size;
            request.PageIndex = index;
            const auto reply = svc->ExecuteRequest(&request, {});
            QCOMPARE(reply->Status, 1);
            const QStringList expected = servicetest::rows(
                other, QStringLiteral("select %1 from P order by %2, %1 limit %3 offset %4")
                           .arg(key, sort).arg(size).arg(qint64(index - 1) * size), 0);
            const QStringList found = elementTexts(reply->DataXml, key);
            if (found != expected)
                QFAIL(qPrintable(QStringLiteral("page %1 of %2 rows: %3 rows, %4 expected; "
                                                "first %5, %6 expected")
                                     .arg(index).arg(size).arg(found.size()).arg(expected.size())
                                     .arg(found.value(0), expected.value(0))));
        }
    }

    // A table big enough that deep pages are found by a sample of the sort column: every page
    // asked directly, and its neighbours walked forward and back from it, equals the engine's
    // page, over ties, NULLs at either end, both directions and a filter.
    void sampledAndSoughtPages_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("walk"); // pages walked forward from the index, then back as far
        QTest::addColumn<QString>("count"); // the grid's count statement, if any
        QTest::newRow("middle") << "GRADE" << QString() << 201 << 40000 << 2 << QString();
        QTest::newRow("middle desc") << "GRADE desc" << QString() << 150 << 40000 << 2 << QString();
        QTest::newRow("at the NULLs") << "GRADE" << QString() << 3 << 40000 << 2 << QString();
        QTest::newRow("at the NULLs desc") << "GRADE desc" << QString() << 3 << 40000 << 2 << QString();
        QTest::newRow("near the end") << "GRADE" << QString() << 398 << 40000 << 2 << QString();
        QTest::newRow("near the end desc") << "GRADE desc" << QString() << 398 << 40000 << 2 << QString();
        QTest::newRow("filtered") << "GRADE desc" << "QTY > 3" << 120 << 40000 << 2 << QString();
        QTest::newRow("ties only") << "QTY" << QString() << 77 << 40000 << 2 << QString();
        // An index on the column: the page's place is read from the index.
        QTest::newRow("indexed") << "GRADE index" << QString() << 201 << 40000 << 2 << QString();
        QTest::newRow("indexed desc") << "GRADE desc index" << QString() << 3 << 40000 << 2 << QString();
        QTest::newRow("indexed near the end") << "GRADE index" << "QTY <> 2" << 341 << 40000 << 2 << QString();
        QTest::newRow("indexed ties only") << "QTY index" << QString() << 200 << 40000 << 2 << QString();
        // Walks out of the rows kept around the first page, past both of its ends.
        QTest::newRow("walk") << "GRADE" << QString() << 30 << 6000 << 14 << QString();
        QTest::newRow("walk desc") << "GRADE desc" << "QTY <> 4" << 25 << 6000 << 14 << QString();
        QTest::newRow("walk indexed") << "GRADE desc index" << QString() << 30 << 6000 << 14 << QString();
        // The page's place in the sample is taken from the grid's count where it sends one; a
        // count of something else only makes the search miss and page another way.
        QTest::newRow("counted") << "GRADE" << "QTY > 1" << 150 << 40000 << 2
                                 << "select count(*) as Count from S WhereFilter()";
        QTest::newRow("miscounted") << "GRADE desc" << QString() << 201 << 40000 << 2
                                    << "select count(*) / 3 as Count from S";
        // Numbers past 32 bits (phone numbers) and halves in a column declared integer (numeric
        // on PostgreSQL): pages are sought from the values as stored.
        QTest::newRow("phones indexed") << "PHONE index" << QString() << 201 << 40000 << 2 << QString();
        QTest::newRow("phones desc") << "PHONE desc" << QString() << 150 << 40000 << 2 << QString();
        QTest::newRow("halves desc") << "SHARE desc" << QString() << 120 << 40000 << 2 << QString();
        QTest::newRow("walk halves desc indexed") << "SHARE desc index" << QString() << 30 << 6000 << 14
                                                  << QString();
    }

    void sampledAndSoughtPages()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, sort);
        QFETCH(QString, filter);
        QFETCH(int, index);
        QFETCH(int, rows);
        QFETCH(int, walk);
        QFETCH(QString, count);
        const bool postgres = m_db.isPostgres(engine);
        // About 1% NULLs, the rest in groups of eight ties; keys not in insertion order. Eleven-digit
        // phone numbers in PHONE; whole numbers and halves, in groups of 80 ties, in SHARE.
        const QString row = QStringLiteral(
            "(i * 7919) % 1000003, case when i % 97 = 0 then NULL else 'g' || ((i * 1049) % 4900) end, i % 7, "
            "13800000000 + ((i * 7919) % 1000003) * 1000, (i % 500) + case when i % 3 = 0 then 0.5 else 0 end");
        QVERIFY(createNumbered(svc, engine, QStringLiteral("S"),
                               QStringLiteral("ID int primary key, GRADE varchar(12), QTY int, PHONE %1, SHARE %2")
                                   .arg(postgres ? QStringLiteral("int8") : QStringLiteral("integer"),
                                        postgres ? QStringLiteral("numeric") : QStringLiteral("integer")),
                               row, rows, &sort));
        svc->KeyCache().SetMinOffset(0);
        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = QStringLiteral("select * from S WhereFilter() OrderFilter(ID) LIMIT PageSize() "
                                     "OFFSET (PageIndex()-1)*PageSize()");
        request.SortOrder = sort;
        request.Filter = filter;
        request.PageSize = 100;
        request.CountSql = count;
        const auto ask = [&](int page, bool lists) {
            svc->KeyCache().SetEnabled(lists);
            CSendData copy = request;
            copy.PageIndex = page;
            auto reply = svc->ExecuteRequest(&copy, {});
            svc->KeyCache().SetEnabled(true);
            return reply;
        };
        svc->KeyCache().Invalidate();
        QList<int> pages;
        for (int step = 0; step <= walk; ++step)
            pages << index + step;
        for (int step = walk - 1; step >= -walk && index + step >= 1; --step)
            pages << index + step;
        for (const int page : pages) {
            const auto found = ask(page, true);
            const auto engine = ask(page, false);
            QCOMPARE(found->Status, 1);
            QCOMPARE(found->DataXml, engine->DataXml);
            QCOMPARE(found->RecordCount, engine->RecordCount);
            QVERIFY(page >= found->PageCount || elementTexts(found->DataXml, QStringLiteral("ID")).size() == 100);
        }
    }

    // Numbers of integer columns reach replies and pages as stored, and a save of another field
    // keeps them.
    void valuesAsStored_data() { storedvalues::addRows(); }

    void valuesAsStored()
    {
        SERVICE_OR_SKIP(m_db, svc);
        svc->KeyCache().SetMinOffset(0);
        storedvalues::check(askService(svc), [svc](bool on) { svc->KeyCache().SetEnabled(on); },
                            m_db.isPostgres(engine));
    }

    // What a user types into a number field is stored exactly by an update, an add and an
    // import, or refused with the reason, nothing written.
    void valuesAsSaved_data() { storedvalues::addSaveRows(); }

    void valuesAsSaved()
    {
        SERVICE_OR_SKIP(m_db, svc);
        storedvalues::checkSave(askService(svc), m_db.isPostgres(engine));
    }

    // Values the readers cannot convert are shown as the engine's text; a NULL number empty.
    void valuesAsShown_data() { storedvalues::addShownRows(); }

    void valuesAsShown()
    {
        SERVICE_OR_SKIP(m_db, svc);
        storedvalues::checkShown(askService(svc), m_db.isPostgres(engine));
    }

    // Numerics longer than a double holds keep their digits in replies and Word data.
    void longNumbersKeepTheirDigits_data() { storedvalues::addLongNumberRows(); }

    void longNumbersKeepTheirDigits()
    {
        SERVICE_OR_SKIP(m_db, svc);
        storedvalues::checkLongNumber(askService(svc), m_db.isPostgres(engine));
    }

    void sortColumns_data()
    {
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<QString>("column"); // empty: not one column
        QTest::addColumn<bool>("descending");
        QTest::newRow("plain") << "NAME" << "NAME" << false;
        QTest::newRow("desc") << "NAME  DESC" << "NAME" << true;
        QTest::newRow("qualified asc") << "k.NAME asc" << "k.NAME" << false;
        QTest::newRow("bracketed") << "[NAME] desc" << "[NAME]" << true;
        QTest::newRow("two columns") << "NAME, ID" << QString() << false;
        QTest::newRow("expression") << "lower(NAME)" << QString() << false;
        QTest::newRow("nulls last") << "NAME desc nulls last" << QString() << false;
        QTest::newRow("collate") << "NAME collate nocase" << QString() << false;
        QTest::newRow("position") << "2" << QString() << false;
    }

    void sortColumns()
    {
        QFETCH(QString, orderBy);
        QFETCH(QString, column);
        QFETCH(bool, descending);
        SortColumn sort;
        QCOMPARE(ParseSortColumn(orderBy, &sort), !column.isEmpty());
        if (!column.isEmpty()) {
            QCOMPARE(sort.Column, column);
            QCOMPARE(sort.Descending, descending);
        }
    }

    // Statements the key lists cannot answer are left to the engine.
    void statementShapes_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("answered");
        QTest::newRow("plain") << "select * from K order by NAME limit 20 offset (3-1)*20" << true;
        QTest::newRow("where, alias") << "select k.* from K as k where k.QTY > 2 and NAME like '%(%' "
                                         "order by k.NAME desc limit 20 offset 40" << true;
        QTest::newRow("no order") << "select * from K limit 20 offset 40" << false;
        QTest::newRow("join") << "select * from K join K2 on K.ID=K2.ID order by NAME limit 2 offset 4"
                              << false;
        QTest::newRow("two tables") << "select * from K, K2 order by NAME limit 2 offset 4" << false;
        QTest::newRow("aggregate") << "select count(*) from K order by 1 limit 2 offset 4" << false;
        QTest::newRow("alias") << "select NOTE as NAME from K order by NAME limit 2 offset 4" << false;
        QTest::newRow("distinct") << "select distinct NAME from K order by NAME limit 2 offset 4"
                                  << false;
        QTest::newRow("group") << "select NAME from K group by NAME order by NAME limit 2 offset 4"
                               << false;
        QTest::newRow("position") << "select * from K order by 2 limit 2 offset 4" << false;
        QTest::newRow("union") << "select ID from K union select ID from K order by ID limit 2 offset 4"
                               << false;
        QTest::newRow("offset expression") << "select * from K order by NAME limit 2 offset (select 4)"
                                           << false;
        QTest::newRow("two statements") << "select * from K order by NAME limit 2 offset 4; delete from K"
                                        << false;
    }

    void statementShapes()
    {
        QFETCH(QString, statement);
        QFETCH(bool, answered);
        QCOMPARE(ParseKeyListStatement(statement).IsValid(), answered);
    }
};

QTEST_GUILESS_MAIN(TestServiceKeyList)
#include "tst_service_keylist.moc"
