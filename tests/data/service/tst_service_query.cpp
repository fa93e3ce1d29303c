// The query step and the query and statement requests, on both engines; the engine-paged page
// of REQ_QUERY against the whole-record-set page.
#include "data/AdoFilterSql.h"
#include "data/CADORecordset.h"
#include "data/EnginePagedQuery.h"
#include "data/QueryRequests.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoTypes.h"
#include "data/QueryStep.h"
#include "tests/common/StatementUnitCases.h"
#include "tests/data/service/ServiceDb.h"
#include "tests/data/service/ServiceTestText.h"

#include <QDate>
#include <atomic>
#include <thread>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Runs a setup statement and shows the engine's error with the SQL when it fails. The check
// returns from this helper alone, so the calling test continues after a recorded failure.
void exec(CLocalDataService *svc, const QString &sql)
{
    QVERIFY2(svc->Connection().Execute(sql), qPrintable(svc->Connection().GetLastError() + sql));
}

// Collects the text of each element with the given name at any depth, so the same helper reads a
// column of a data document and the ITEM values of a totals document. A missing column and an
// empty document both give an empty list.
QStringList cells(const QString &document, const QString &column)
{
    QStringList out;
    QXmlStreamReader reader(document);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == column)
            out << reader.readElementText();
    return out;
}

// The CNT attribute of each ROW, in order.
QStringList childCounts(const QString &document)
{
    QStringList out;
    QXmlStreamReader reader(document);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"ROW")
            out << reader.attributes().value(QStringLiteral("CNT")).toString();
    return out;
}

// Builds the key document of a request from lists of name, type number and value. Only the value
// is escaped, so names and types must be plain text. The three-argument arg fills all places in
// one pass, so a value containing %1 is not replaced again.
QString keyItems(const QList<QStringList> &items)
{
    QString doc = QStringLiteral("<Contents>");
    for (const QStringList &item : items)
        doc += QStringLiteral("<ITEM KEY=\"%1\" TYPE=\"%2\">%3</ITEM>")
                   .arg(item.at(0), item.at(1), item.at(2).toHtmlEscaped());
    return doc + QStringLiteral("</Contents>");
}

} // namespace

// Covers the query and statement requests at two levels: the text functions, which need no
// database, and whole requests through the dispatcher. Tests on a database drop and create their
// own tables, so leftovers of an earlier run do not matter.
class TestServiceQuery : public QObject {
    Q_OBJECT
    ServiceDb m_db;

    // Table P: 41 rows with a key, a unique text with one NULL, numbers, money and a blob.
    void createPaged(CLocalDataService *svc, bool postgres)
    {
        exec(svc, QStringLiteral("drop table if exists P"));
        // Only the blob type differs between the engines here. The other declarations are given to
        // both as they stand.
        exec(svc, QStringLiteral("create table P (ID int primary key, NAME varchar(20), QTY int, "
                                 "AMOUNT float, PRICE money, PIC %1)")
                      .arg(postgres ? "bytea" : "LongBinary"));
        QStringList rows;
        // 7 and 41 have no common factor, so (i * 7) % 41 gives each number from 0 to 40 once: ID
        // 1 gets n007, ID 6 gets n001, ID 41 gets n000. Names are therefore unique and out of step
        // with the ids, and sorting by NAME gives one fixed order that differs from sorting by ID.
        // ID 17 has NULL in place of n037.
        for (int i = 1; i <= 41; ++i)
            rows << QStringLiteral("(%1,%2,%3,%4,%5,NULL)")
                        .arg(i)
                        .arg(i == 17 ? QStringLiteral("NULL")
                                     : QStringLiteral("'n%1'").arg((i * 7) % 41, 3, 10, QChar(u'0')))
                        .arg(i * 3 - 50)
                        .arg(i * 0.25 + 0.1)
                        .arg(i % 5 ? QStringLiteral("%1.5").arg(i) : QStringLiteral("NULL"));
        exec(svc, QStringLiteral("insert into P values ") + rows.join(u','));
        // The blob is bound as a parameter because the engines write binary literals differently,
        // and the driver is asked for its own placeholder form. ID 3 is the first row that passes
        // the filter ID>2 of the paging tests, so their first page by ID carries a blob.
        auto connection = svc->Connection().GetConnection();
        connection->executeBound(QStringLiteral("update P set PIC=%1 where ID=3")
                                     .arg(connection->driver()->placeholder(1)),
                                 {QByteArray("pic")});
    }

    // Takes the request by non-const reference because the service writes into it: it expands
    // built-ins in Sql and CountSql. Tests that look at the request afterwards rely on this.
    std::unique_ptr<CGetData> run(CLocalDataService *svc, CSendData &request,
                                  const SessionContext &session = {})
    {
        return svc->ExecuteRequest(&request, session);
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void cleanupTestCase() { m_db.reset(); }

    // Codes below zero, beyond the table and in its gaps. All of them must get the same neutral
    // reply.
    void dispatchEmptyReply_data()
    {
        QTest::addColumn<int>("code");
        for (int code : {-1, 9, 10, 12, 17, 33, 49, 53, 55, 74, 88, 1000, -7})
            QTest::newRow(qPrintable(QString::number(code))) << code;
    }
    void dispatchEmptyReply()
    {
        // The engine name is fetched by hand, since this test opens no database through the macro.
        // One engine row is enough for code that never reaches an engine.
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("engine-independent");
        QFETCH(int, code);
        CLocalDataService service; // no database: a handler would fail, the empty reply does not
        CSendData request;
        request.Command = code;
        request.Sql = QStringLiteral("select 1");
        auto first = service.ExecuteRequest(&request, {});
        QCOMPARE(first->Status, 0);
        QCOMPARE(first->Message, QString());
        QCOMPARE(first->DataXml, QString());
        QVERIFY(first->Buffers.empty());
        QCOMPARE(first->ServerDate, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        // The first reply is still alive here, so different addresses prove that each call creates
        // its own object and that no shared empty reply is handed out.
        auto second = service.ExecuteRequest(&request, {});
        QVERIFY(first.get() != second.get());
        QCOMPARE(second->ServerDate, first->ServerDate);
        // Without a request the reply does not even get the date.
        QVERIFY(service.ExecuteRequest(nullptr, {})->ServerDate.isEmpty());
    }

    // Samples both sides of the table's edges: 0 and 87 have a handler, -1 and 88 have none. 14
    // lies inside the range and is a gap, so being within range does not mean that a code is
    // handled.
    void handlerTable()
    {
        CLocalDataService service;
        for (int code : {0, 1, 2, 13, 83, 86, 87})
            QVERIFY2(service.Handler(code), qPrintable(QString::number(code)));
        QVERIFY(!service.Handler(-1));
        QVERIFY(!service.Handler(88));
        QVERIFY(!service.Handler(14));
    }

    void prepareStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("sortOrder");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("pending");
        // OrderFilter stands twice here, in the inner and the outer select, and both must receive
        // the same order, or the rows left out would not be the rows of the earlier pages. The 20
        // is fixed text in this query and is not computed from the page index.
        const QString topQuery = QStringLiteral(
            "select top PageSize() * from T where ID not in (select top 20 ID from T OrderFilter(ID)) OrderFilter(ID)");
        QTest::newRow("order filter default")
            << topQuery << "" << ""
            << "select top 10 * from T where ID not in (select top 20 ID from T Order by ID) Order by ID" << "";
        // A sort order in the request replaces the default inside the parentheses; the default ID
        // is used when there is none.
        QTest::newRow("order filter sort order")
            << topQuery << "Name desc" << ""
            << "select top 10 * from T where ID not in (select top 20 ID from T Order by Name desc) Order by Name desc"
            << "";
        // Without its closing parenthesis the macro is left in the text as it is, while PageSize()
        // in the same text is still replaced.
        QTest::newRow("order filter without close") << "select * from T limit PageSize() OrderFilter(ID"
                                                    << "" << "" << "select * from T limit 10 OrderFilter(ID" << "";
        // The text has no place for the filter, so it is not added to the SQL. It is handed back
        // as pending, to be applied to the result. Losing it here would return too many rows.
        QTest::newRow("pending filter") << "select * from T" << "" << "A=1" << "select * from T" << "A=1";
        QTest::newRow("where placeholder") << "select * from T WhereFilter()" << "" << "A=1"
                                           << "select * from T Where A=1" << "";
        // Filter() puts in a bare condition after a where that the text already holds, so an empty
        // filter needs a condition that is true. WhereFilter() brings the word Where with it.
        QTest::newRow("empty condition") << "select * from T where Filter()" << "" << ""
                                         << "select * from T where (1=1)" << "";
        // A macro at the very start of the text does not count: nothing is replaced and the text
        // comes back unchanged.
        QTest::newRow("paging macro first is no paging") << "PageSize() x" << "" << "" << "PageSize() x" << "";
        // The spaces around the filter are trimmed before it is put in. The filter is used up in
        // the SQL, so nothing stays pending.
        QTest::newRow("self-paged filter") << "select * from T WhereFilter() limit PageSize()" << "" << " A=1 "
                                           << "select * from T Where A=1 limit 10" << "";
    }
    void prepareStatement()
    {
        QFETCH(QString, sql);
        QFETCH(QString, sortOrder);
        QFETCH(QString, filter);
        QFETCH(QString, statement);
        QFETCH(QString, pending);
        CSendData request;
        request.Sql = sql;
        request.PageSize = 10;
        request.PageIndex = 3;
        request.SortOrder = sortOrder;
        request.Filter = filter;
        const PreparedQuery query = PrepareQueryStatement(request, {});
        QCOMPARE(query.Statement, statement);
        QCOMPARE(query.PendingFilter, pending);
        // Sql in the request stays as it was sent, and the expanded text is found only in the
        // result. CountSql is treated differently, see sessionBuiltIns.
        QCOMPARE(request.Sql, sql);
    }

    // The built-ins are replaced inside the quotes of the literal, so the quote in the user name
    // has to be doubled or it would end the literal early. MayDesign() stands outside quotes and
    // becomes the number 1.
    void sessionBuiltIns()
    {
        CSendData request;
        request.Sql = QStringLiteral("select * from t where Name='UserName()' and Lvl like 'CurLevel()%' "
                                     "and d=MayDesign() limit PageSize()");
        request.CountSql = QStringLiteral("select count(*) as Count from t where g='GroupName()' AndFilter()");
        request.PageSize = 5;
        request.Filter = QStringLiteral("x=1");
        SessionContext session;
        session.UserName = QStringLiteral("O'li");
        session.UserLevel = QStringLiteral("0101");
        session.GroupName = QStringLiteral("销售部");
        session.MayDesign = 1;
        const PreparedQuery query = PrepareQueryStatement(request, session);
        QCOMPARE(query.Statement, QStringLiteral("select * from t where Name='O''li' and Lvl like '0101%' "
                                                 "and d=1 limit 5"));
        // Unlike Sql, the count query is rewritten in the request itself. It gets the same filter
        // as the main query, since the count would otherwise not belong to the rows shown.
        QCOMPARE(request.CountSql, QStringLiteral("select count(*) as Count from t where g='销售部' And x=1"));
    }

    void keyConditions_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("condition");
        // Each item becomes a comparison by its type, they are joined with and, and the request's
        // own filter comes last. Type 3 writes the bare number 5; type 7 writes a date between #
        // signs, and an empty date becomes 1900-01-01 00:00:00.
        QTest::newRow("number and empty date")
            << keyItems({{"ID", "3", "5"}, {"D", "7", ""}}) << "X>0" << "ID=5 and D=#1900-01-01 00:00:00# and X>0";
        QTest::newRow("empty text") << keyItems({{"NAME", "202", ""}}) << "" << "NAME=''";
        // An empty value still gives a condition, with a default for its type: the first of
        // January 1900 as quoted text for type 135, and 0 for type 5.
        QTest::newRow("timestamp and empty number")
            << keyItems({{"T", "135", ""}, {"N", "5", ""}}) << "" << "T='1900-01-01 00:00:00' and N=0";
        QTest::newRow("quote in a text value") << keyItems({{"NAME", "202", "O'Brien"}}) << ""
                                               << "NAME='O''Brien'";
        // A value that does not read as a number is written as quoted text even for a number key.
        // It stays one value, and the words after it do not become part of the condition.
        QTest::newRow("no number in a number key") << keyItems({{"ID", "3", "1 or 1=1"}}) << ""
                                                   << "ID='1 or 1=1'";
        // The same holds for dates: a text that is no date is quoted and not placed between #
        // signs, where its own # would have ended the literal.
        QTest::newRow("no date in a date key") << keyItems({{"D", "7", "1#) or (1=1"}}) << ""
                                               << "D='1#) or (1=1'";
        // Keys that cannot be read are dropped and the request's filter stands alone. The outcome
        // is then wider than the keys would have made it.
        QTest::newRow("unreadable document") << "<Contents><ITEM" << "A=1" << "A=1";
    }
    void keyConditions()
    {
        QFETCH(QString, keys);
        QFETCH(QString, filter);
        QFETCH(QString, condition);
        CSendData request;
        request.KeyConditions = keys;
        request.Filter = filter;
        QCOMPARE(BuildKeyConditionFilter(request), condition);
    }

    // Totals lists sums and Text12 averages, both as entries of output key, dash and field,
    // separated by semicolons. Amount adds up to 1.5 + 2.0 = 3.500000 and averages 1.750000; Qty
    // adds up to 2 + 5 = 7 and is written without decimals, because the column is an integer.
    void totalsDocument()
    {
        SERVICE_OR_SKIP(m_db, svc);
        exec(svc, QStringLiteral("drop table if exists TT"));
        exec(svc, QStringLiteral("create table TT (Amount float, Qty int)"));
        exec(svc, QStringLiteral("insert into TT values (1.5, 2), (2.0, 5)"));
        CADORecordset rs(&svc->Connection());
        QVERIFY(rs.OpenQuery(QStringLiteral("select * from TT")));
        CSendData request;
        // The last two entries are incomplete on purpose: one has no key, the other has no dash.
        // Both are passed over without spoiling the rest.
        request.Totals = QStringLiteral("SUMA-Amount;SUMB-Qty;-Amount;Amount");
        request.Text12 = QStringLiteral("AVGA-Amount");
        QCOMPARE(BuildTotalsXml(request, rs),
                 QStringLiteral("<DATA><ITEM KEY=\"SUMA\">3.500000</ITEM><ITEM KEY=\"SUMB\">7</ITEM>"
                                "<ITEM KEY=\"AVGA\">1.750000</ITEM></DATA>"));
        request.Totals.clear();
        request.Text12.clear();
        // With nothing asked for the result is an empty string and not an empty DATA element.
        QCOMPARE(BuildTotalsXml(request, rs), QString());
    }

    void queryPageCounts_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("pageCount");
        // 41 rows at 20 need a third page for the single row left over; 40 rows fill two pages
        // exactly. Page size 0 stands for no paging, and then the page count is 0.
        QTest::newRow("41 at 20") << 41 << 20 << 3;
        QTest::newRow("40 at 20") << 40 << 20 << 2;
        QTest::newRow("page size 0") << 41 << 0 << 0;
    }
    void queryPageCounts()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(int, rows);
        QFETCH(int, pageSize);
        QFETCH(int, pageCount);
        createPaged(svc, m_db.isPostgres(engine));
        // Ids run without gaps from 1, so cutting above the wanted number leaves exactly that many
        // rows.
        exec(svc, QStringLiteral("delete from P where ID>%1").arg(rows));
        // A query that pages itself, with its count query.
        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = QStringLiteral("select ID from P WhereFilter() order by ID limit PageSize() "
                                     "offset (PageIndex()-1)*PageSize()");
        request.CountSql = QStringLiteral("select count(*) as Count, sum(QTY) as QTY from P WhereFilter()");
        request.Totals = QStringLiteral("S-QTY");
        // This query puts the page size into its own limit, and a limit of 0 would return no rows.
        // The unpaged case uses 1000 here, and its real page size is tried with the second query
        // below.
        request.PageSize = pageSize == 0 ? 1000 : pageSize;
        request.PageIndex = 2;
        request.Filter = QStringLiteral("ID>0");
        auto reply = run(svc, request);
        QCOMPARE(reply->Status, 1);
        // The page holds at most pageSize rows, so the full number can only come from the count
        // query.
        QCOMPARE(reply->RecordCount, rows);
        // In the unpaged case page 2 begins at offset 1000 and is empty, so there is no first cell
        // to read. At 20 rows a page the offset is (2-1)*20 and the first id is 21.
        if (pageSize) {
            QCOMPARE(reply->PageCount, pageCount);
            QCOMPARE(cells(reply->DataXml, "ID").first(), QString::number(pageSize + 1));
        }
        // QTY is 3 * ID - 50, so the sum over n rows is 3 * n(n+1)/2 - 50n. For 41 rows that is
        // 2583 - 2050 = 533. Page 2 alone would give another number, so this shows that totals
        // cover all pages.
        QCOMPARE(cells(reply->TotalsXml, "ITEM"), QStringList{QString::number(rows * (rows + 1) / 2 * 3 - 50 * rows)});
        QCOMPARE(request.CountSql, QStringLiteral("select count(*) as Count, sum(QTY) as QTY from P Where ID>0"));

        // A query that does not page itself.
        CSendData plain;
        plain.Command = REQ_QUERY;
        plain.Sql = QStringLiteral("select ID from P order by ID");
        plain.PageSize = pageSize;
        // Index 0 is asked for and 1 is reported: page numbers start at 1, and a smaller one is
        // raised.
        plain.PageIndex = 0;
        reply = run(svc, plain);
        QCOMPARE(reply->Status, 1);
        QCOMPARE(reply->RecordCount, rows);
        QCOMPARE(reply->PageCount, pageCount);
        QCOMPARE(reply->PageIndex, 1);
        // With page size 0 the whole result is written; otherwise the first page, which is full in
        // both paged cases.
        QCOMPARE(cells(reply->DataXml, "ID").size(), pageSize ? pageSize : rows);
    }

    // A failing query gives Status 0 and the engine's reason, including the table name. An empty
    // statement is no failure: it succeeds with an empty document.
    void queryFailure()
    {
        SERVICE_OR_SKIP(m_db, svc);
        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = QStringLiteral("select * from NoSuchTable");
        request.PageSize = 10;
        auto reply = run(svc, request);
        QCOMPARE(reply->Status, 0);
        QVERIFY(reply->Message.startsWith(QStringLiteral("CADORecordset Error")));
        QVERIFY(reply->Message.contains(QStringLiteral("NoSuchTable")));
        request.Sql.clear();
        reply = run(svc, request);
        QCOMPARE(reply->Status, 1);
        QCOMPARE(reply->DataXml, QString());
    }

    // The engine-paged page against the page cut out of the whole record set: same rows, count,
    // pages and totals.
    void enginePagedMatchesWholeRecordset_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<QString>("sortOrder");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("enginePaged");
        // The two texts test different roads for the filter. In the first it goes into the SQL.
        // The second has no place for it, so engine paging has to translate the pending filter
        // before it can count and cut the rows.
        const QString where = QStringLiteral("select * from P WhereFilter()");
        const QString plain = QStringLiteral("select * from P");
        // ID>2 leaves 39 of the 41 rows: three pages of 10 and a fourth of 9.
        QTest::newRow("first page") << 10 << 1 << "" << where << "ID>2" << true;
        QTest::newRow("last page") << 10 << 4 << "" << where << "ID>2" << true;
        QTest::newRow("past the end") << 10 << 9 << "" << where << "ID>2" << true;
        QTest::newRow("page index 0") << 7 << 0 << "" << where << "ID>2" << true;
        QTest::newRow("by text") << 10 << 2 << "NAME" << where << "ID>2" << true;
        // The sort order may put the name in brackets or use another letter case. The row with
        // NULL in NAME tests that both roads place NULL at the same end, since an engine's own
        // habit may differ from the record set's.
        QTest::newRow("by text descending, NULL last") << 10 << 4 << "[NAME] desc" << where << "ID>2" << true;
        QTest::newRow("by text, NULL first") << 10 << 1 << "name asc" << where << "ID>2" << true;
        QTest::newRow("two keys") << 6 << 3 << "QTY desc, ID" << where << "ID>2" << true;
        // Sorting by a field that does not exist must not fail the paged road; it has to give what
        // the whole record set gives.
        QTest::newRow("unknown sort field") << 10 << 2 << "NOPE desc" << where << "ID>2" << true;
        QTest::newRow("one page") << 100 << 1 << "AMOUNT desc" << where << "ID>2" << true;
        QTest::newRow("the query's own order") << 10 << 2 << "" << where + " order by NAME desc" << "ID>2" << true;
        // The order in the request takes precedence over the one written in the query, so both
        // roads have to agree which rows page 3 holds.
        QTest::newRow("sort order over the query's order")
            << 10 << 3 << "QTY" << where + " order by NAME desc" << "ID>2" << true;
        QTest::newRow("record-set filter: number") << 10 << 2 << "NAME" << plain << "ID > 2" << true;
        QTest::newRow("record-set filter: text in any case")
            << 10 << 1 << "" << plain << "NAME = 'N005' or NAME='n010'" << true;
        QTest::newRow("record-set filter: like and null")
            << 10 << 1 << "QTY desc" << plain << "QTY >= -20 and (NAME like '*1%' or NAME is null)" << true;
        QTest::newRow("record-set filter: real and not null")
            << 5 << 2 << "" << plain << "(AMOUNT < 5.35) AND NAME <> NULL" << true;
        QTest::newRow("record-set filter: underscore is no wildcard")
            << 10 << 1 << "" << plain << "NAME like 'n_1*' or ID < 4" << true;
        // From here on the last column is false: the engine would not surely judge these filters
        // as the record set does, so they are not translated. The rows keep such filters on the
        // road through the whole record set.
        QTest::newRow("record-set filter: fraction on an integer")
            << 10 << 1 << "" << plain << "QTY > 1.5" << false;
        QTest::newRow("record-set filter: money") << 10 << 1 << "" << plain << "PRICE > 3" << false;
        QTest::newRow("record-set filter: text against a number")
            << 10 << 1 << "" << plain << "QTY = '7'" << false;
        QTest::newRow("record-set filter: unknown field") << 10 << 1 << "" << plain << "NOPE = 1" << false;
    }
    void enginePagedMatchesWholeRecordset()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(int, pageSize);
        QFETCH(int, pageIndex);
        QFETCH(QString, sortOrder);
        QFETCH(QString, sql);
        QFETCH(QString, filter);
        QFETCH(bool, enginePaged);
        createPaged(svc, m_db.isPostgres(engine));
        // Fills two requests alike. One cannot serve both runs, because preparing and running
        // write into the request, for example the page index.
        auto fill = [&](CSendData &r) {
            r.Command = REQ_QUERY;
            r.Sql = sql;
            r.PageSize = pageSize;
            r.PageIndex = pageIndex;
            r.SortOrder = sortOrder;
            r.Filter = filter;
            r.BinaryAsBuffers = 1;
            // Next to numbers the totals name a text column and a column that does not exist, so
            // that both roads are compared on those as well. What they write for them is not fixed
            // here, only that it is the same.
            r.Totals = QStringLiteral("SQ-QTY;SA-AMOUNT;SP-PRICE;SN-NAME;SX-MISSING");
            r.Text12 = QStringLiteral("AQ-QTY;AA-AMOUNT;AP-PRICE");
        };
        CSendData paged;
        fill(paged);
        CGetData pagedReply;
        const PreparedQuery query = PrepareQueryStatement(paged, {});
        QCOMPARE(RunEnginePagedQuery(*svc, query, paged, pagedReply) == EnginePaging::Done, enginePaged);
        // Without engine paging there is no second result to compare. The test checks that the
        // full request still answers: it fails for the unknown field NOPE and succeeds for the
        // other filters.
        if (!enginePaged) {
            // REQ_QUERY answers it over the whole record set.
            auto reply = run(svc, paged);
            QCOMPARE(reply->Status, filter.startsWith(QLatin1String("NOPE")) ? 0 : 1);
            return;
        }

        CSendData whole;
        fill(whole);
        CGetData wholeReply;
        // Calls the slower road directly. Going through the dispatcher might choose engine paging
        // again and compare that road with itself.
        RunWholeRecordsetQuery(*svc, PrepareQueryStatement(whole, {}), whole, wholeReply);

        QCOMPARE(pagedReply.Status, 1);
        QCOMPARE(pagedReply.DataXml, wholeReply.DataXml);
        // Two empty results would pass the comparisons around this line, so the data must really
        // select something.
        QVERIFY(pagedReply.RecordCount > 0);
        QCOMPARE(pagedReply.RecordCount, wholeReply.RecordCount);
        QCOMPARE(pagedReply.PageCount, wholeReply.PageCount);
        QCOMPARE(pagedReply.PageIndex, wholeReply.PageIndex);
        QCOMPARE(pagedReply.TotalsXml, wholeReply.TotalsXml);
        // The roads may correct the page index in the request, for an index of 0 or past the end.
        // The caller sees that value, so it has to match too.
        QCOMPARE(paged.PageIndex, whole.PageIndex);
        QCOMPARE(pagedReply.Buffers.size(), wholeReply.Buffers.size());
    }

    void filterToSql_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres");
        QTest::newRow("number") << "ID >= 3" << "(\"ID\" >= 3)" << "(c1 >= 3)";
        // The record set compares text without regard to case, and each engine needs its own means
        // for it: a nocase collation on SQLite, lower() on both sides on PostgreSQL. The quote
        // stays doubled in the output.
        QTest::newRow("text, quote doubled") << "[NAME]='O''b'" << "(\"NAME\" = 'O''b' collate nocase)"
                                             << "(lower(c2) COLLATE \"C\" = lower('O''b'))";
        // In the filter * and % are both wildcards and become %, so the ending *% turns into %%.
        // The underscore is an ordinary character there but a wildcard in SQL, hence the escape.
        QTest::newRow("like") << "NAME like 'a_b*%'" << "(\"NAME\" like 'a\\_b%%' escape '\\')"
                              << "(c2 ilike 'a\\_b%%' escape '\\')";
        // Comparing with = NULL never holds in SQL, so it is rewritten as is null. The parentheses
        // of the filter are kept, which keeps the grouping of and and or.
        QTest::newRow("null and nesting") << "ID = NULL or (NAME is not null and ID<>-2)"
                                          << "(\"ID\" is null or (\"NAME\" is not null and \"ID\" <> -2))"
                                          << "(c1 is null or (c2 is not null and c1 <> -2))";
        // An empty result means that the filter cannot be translated. Callers must not read it as
        // a filter that matches everything. The same goes for the two rows that follow.
        QTest::newRow("date") << "D > #2026-01-01#" << "" << "";
        QTest::newRow("not a filter") << "ID = " << "" << "";
        QTest::newRow("text on a number") << "ID = 'x'" << "" << "";
    }
    void filterToSql()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("engine-independent");
        QFETCH(QString, filter);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        QList<adodb::ColumnDesc> columns(3);
        columns[0].name = QStringLiteral("ID");
        columns[0].type = adodb::adInteger;
        columns[1].name = QStringLiteral("NAME");
        columns[1].type = adodb::adVarWChar;
        columns[2].name = QStringLiteral("D");
        columns[2].type = adodb::adDBTimeStamp;
        // The column reference is supplied by the caller, which gets the column's index. SQLite is
        // tried with quoted names, PostgreSQL with positional names counted from 1, so index 0
        // becomes c1.
        const auto quoted = [&](int i) { return adodb::DbDriver::quoteIdentifier(columns.at(i).name); };
        const auto positional = [](int i) { return QStringLiteral("c%1").arg(i + 1); };
        QCOMPARE(AdoFilterToSql(filter, columns, quoted, adodb::Engine::Sqlite), sqlite);
        QCOMPARE(AdoFilterToSql(filter, columns, positional, adodb::Engine::Postgres), postgres);
    }

    // Texts that cannot be wrapped as one select. They must be turned down before anything is run
    // or written to the reply.
    void enginePagingLeavesOtherQueries_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("two statements") << "select * from P; select * from P";
        QTest::newRow("a table name") << "P";
        QTest::newRow("no select") << "update P set QTY=1";
    }
    void enginePagingLeavesOtherQueries()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, sql);
        CSendData request;
        request.Sql = sql;
        request.PageSize = 10;
        CGetData reply;
        const PreparedQuery query = PrepareQueryStatement(request, {});
        QCOMPARE(int(RunEnginePagedQuery(*svc, query, request, reply)), int(EnginePaging::NotApplicable));
        // The reply still holds its initial status, so the caller can go on and fill it by the
        // other road.
        QCOMPARE(reply.Status, 0);
    }

    // The lists of a window in one request: they only read, all together; the first that fails
    // fails the request with its name and the engine's reason, and a write stays in none of them.
    void multiQuery_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // words the message holds, "|"-separated
        QTest::addColumn<QString>("data");
        // The first list selects ID and NAME, yet the expected document holds only the ids: a list
        // returns its first column. A list without rows still appears, as an empty element, so
        // that the window can tell it from a list that was not answered.
        const QString ids = QStringLiteral("<ITEM NAME=\"ids\">select ID, NAME from P where ID&lt;4 order by ID</ITEM>"
                                           "<ITEM NAME=\"none\">select ID from P where ID=0</ITEM>");
        const QString bad = QStringLiteral("<ITEM NAME=\"bad\">select * from NoSuchTable</ITEM>");
        const QString write = QStringLiteral("<ITEM NAME=\"w\">update P set NAME='w' where ID=1</ITEM>");
        QTest::newRow("every list reads") << ids << 1 << QString()
                                          << QStringLiteral("<Contents><ITEM NAME=\"ids\"><ITEM>1</ITEM><ITEM>2</ITEM>"
                                                            "<ITEM>3</ITEM></ITEM><ITEM NAME=\"none\"/></Contents>");
        // The failing list is tried in first and in last place. The lists that succeeded are not
        // sent along in either case; the data is empty.
        QTest::newRow("a list fails") << bad + ids << 0 << QStringLiteral("\"bad\"|nosuchtable") << QString();
        QTest::newRow("a list fails after others") << ids + bad << 0 << QStringLiteral("\"bad\"|nosuchtable")
                                                   << QString();
        // The write comes first and is the one named in the message, so the failing list behind it
        // does not hide the reason.
        QTest::newRow("a write, then a failing list") << write + bad << 0 << QStringLiteral("\"w\"|您的权限不允许修改")
                                                      << QString();
        QTest::newRow("a write") << ids + write << 0 << QStringLiteral("\"w\"|您的权限不允许修改") << QString();
        // If the lists run inside a protected transaction, a commit would end it and the update
        // behind it would be stored. The comment in front makes sure that the check does not go by
        // the first word of the text alone.
        QTest::newRow("a commit behind a comment")
            << QStringLiteral("<ITEM NAME=\"c\">/* c */ commit; update P set NAME='w' where ID=1</ITEM>") + ids << 0
            << QStringLiteral("您的权限不允许修改") << QString();
    }
    void multiQuery()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, items);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, data);
        createPaged(svc, m_db.isPostgres(engine));
        // Reads row 1 outside the tested request, before and after it. A failed read gives a text
        // of its own, so it cannot pass for a stored name.
        const auto firstName = [&] {
            CADORecordset rows(&svc->Connection());
            return rows.OpenQuery(QStringLiteral("select NAME from P where ID=1")) ? rows.GetFieldTextAt(0, 0, 0)
                                                                                  : QStringLiteral("<failed>");
        };
        const QString before = firstName();
        CSendData request;
        request.Command = REQ_MULTI_QUERY;
        request.Sql = QStringLiteral("<Q>") + items + QStringLiteral("</Q>");
        auto reply = run(svc, request);
        QVERIFY2(reply->Status == status, qPrintable(reply->Message + u'|' + reply->DataXml));
        for (const QString &word : message.split(u'|', Qt::SkipEmptyParts))
            QVERIFY2(reply->Message.contains(word, Qt::CaseInsensitive), qPrintable(reply->Message));
        QCOMPARE(reply->DataXml, data);
        QCOMPARE(firstName(), before);
        // The request may not leave a transaction behind, whether it succeeded or failed, because
        // the next request uses the same connection.
        QCOMPARE(int(svc->Connection().GetConnection()->transactionState()), int(adodb::TransactionState::Idle));

        // A document that cannot be parsed fails without a message, unlike a list that the engine
        // refuses.
        request.Sql = QStringLiteral("<Q><ITEM>");
        reply = run(svc, request);
        QCOMPARE(reply->Status, 0);
        QCOMPARE(reply->Message, QString());
    }

    // The request reads main rows and writes on each the number of its child rows as CNT. KeyField
    // names the key in the main query, Text6 the matching column of the child query, and KeyValue
    // holds the child query itself.
    void queryByKeys()
    {
        SERVICE_OR_SKIP(m_db, svc);
        exec(svc, QStringLiteral("drop table if exists KP"));
        exec(svc, QStringLiteral("drop table if exists KC"));
        exec(svc, QStringLiteral("create table KP (ID int, CODE varchar(10))"));
        exec(svc, QStringLiteral("create table KC (PID int, PCODE varchar(10))"));
        exec(svc, QStringLiteral("insert into KP values (1,'a'),(2,'b''q'),(3,'c')"));
        // Key 1 has two children and key 2 has one. Key 3 has none and must still be written, with
        // 0. The child with 9 belongs to no main row and must not appear anywhere.
        exec(svc, QStringLiteral("insert into KC values (1,'a'),(1,'a'),(2,'b''q'),(9,'zz')"));
        CSendData request;
        request.Command = REQ_QUERY_BY_KEYS;
        request.Sql = QStringLiteral("select * from KP order by ID");
        request.PageSize = 1; // every row is written whatever the page says
        request.KeyField = QStringLiteral("ID");
        request.Text6 = QStringLiteral("PID");
        request.KeyValue = QStringLiteral("select * from KC WhereFilter()");
        auto reply = run(svc, request);
        QCOMPARE(reply->Status, 1);
        QCOMPARE(reply->RecordCount, 3);
        QVERIFY2(reply->DataXml.contains(QStringLiteral("<ROW CNT=\"2\"><ID>1</ID><CODE>a</CODE></ROW>"
                                                        "<ROW CNT=\"1\"><ID>2</ID><CODE>b'q</CODE></ROW>"
                                                        "<ROW CNT=\"0\"><ID>3</ID><CODE>c</CODE></ROW>")),
                 qPrintable(reply->DataXml));
        // A text key is quoted, its quotes doubled.
        request.KeyField = QStringLiteral("CODE");
        request.Text6 = QStringLiteral("PCODE");
        // The child query may also use Filter() behind its own where; both forms receive the
        // condition on the keys.
        request.KeyValue = QStringLiteral("select * from KC where Filter()");
        reply = run(svc, request);
        QVERIFY(reply->DataXml.contains(QStringLiteral("<ROW CNT=\"2\"><ID>1</ID>")));
        QVERIFY(reply->DataXml.contains(QStringLiteral("<ROW CNT=\"1\"><ID>2</ID>")));
        request.Sql = QStringLiteral("select * from NoSuchTable");
        reply = run(svc, request);
        QCOMPARE(reply->Status, 0);
        QVERIFY(!reply->Message.isEmpty());
    }

    // The child counts meet their rows by value, whatever the types of the key and the parent
    // column: an integer 1 meets a numeric or double parent 1 (written "1.000000") and a text "1".
    void queryByKeysChildCountTypes_data()
    {
        QTest::addColumn<QString>("idType");
        QTest::addColumn<QString>("parentType");
        QTest::addColumn<bool>("quoted");
        QTest::newRow("integer parent") << "int" << "int" << false;
        QTest::newRow("numeric parent") << "int" << "numeric(10,2)" << false;
        QTest::newRow("double parent") << "int" << "float" << false;
        QTest::newRow("text parent") << "int" << "varchar(10)" << true;
        QTest::newRow("numeric key, integer parent") << "numeric(10,2)" << "int" << false;
        QTest::newRow("double key, numeric parent") << "float" << "numeric(12,4)" << false;
    }
    void queryByKeysChildCountTypes()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, idType);
        QFETCH(QString, parentType);
        QFETCH(bool, quoted);
        exec(svc, QStringLiteral("drop table if exists KT"));
        exec(svc, QStringLiteral("drop table if exists KTC"));
        exec(svc, QStringLiteral("create table KT (ID %1, NAME varchar(10))").arg(idType));
        exec(svc, QStringLiteral("create table KTC (PID %1, NAME varchar(10))").arg(parentType));
        exec(svc, QStringLiteral("insert into KT values (1,'a'),(2,'b'),(3,'c'),(12,'d')"));
        // The values are the same in each case, but a text column gets them as quoted literals.
        const QString q = quoted ? QStringLiteral("'") : QString();
        // %1 stands twice, so key 1 has two children. Keys 2 and 12 have one each, 3 has none and
        // 9 has no main row. 12 is there because it begins with 1: a comparison by prefix would
        // count it wrongly.
        exec(svc, QStringLiteral("insert into KTC values (%1,'x'),(%1,'y'),(%2,'z'),(%3,'w'),(%4,'v')")
                      .arg(q + "1" + q, q + "2" + q, q + "9" + q, q + "12" + q));
        CSendData request;
        request.Command = REQ_QUERY_BY_KEYS;
        request.Sql = QStringLiteral("select * from KT order by ID");
        request.KeyField = QStringLiteral("ID");
        request.Text6 = QStringLiteral("PID");
        request.KeyValue = QStringLiteral("select * from KTC WhereFilter()");
        auto reply = run(svc, request);
        QCOMPARE(reply->Status, 1);
        QCOMPARE(childCounts(reply->DataXml), (QStringList{"2", "1", "0", "1"}));
    }

    // REQ_QUERY waits for the service's mutex while it opens its query, and a single statement of
    // REQ_EXECUTE_SQL while it runs (else it would run inside another request's transaction on
    // the shared connection); REQ_LIST_USERS takes none.
    void mutexAroundQueries()
    {
        SERVICE_OR_SKIP(m_db, svc);
        if (m_db.isPostgres(engine))
            QSKIP("engine-independent");
        exec(svc, QStringLiteral("drop table if exists MX"));
        exec(svc, QStringLiteral("create table MX (N int)"));
        // Each holds the reply's status plus one: 0 means no reply yet, 1 a failure and 2 a
        // success. Without the shift a failed request would look like one still waiting. They are
        // atomic because the threads write them while this one reads.
        std::atomic<int> listed{0}, queried{0}, executed{0};
        // Taken before the threads start, so none of them can get through before the transaction
        // below is open.
        svc->Mutex().lock();
        // Every request takes the lock, also one that only reads the user list: the connection's
        // own state (last statement, the driver's table cache) is shared.
        std::thread lister([&] {
            CSendData request;
            request.Command = REQ_LIST_USERS;
            listed = svc->ExecuteRequest(&request, {})->Status + 1;
        });
        std::thread querier([&] {
            CSendData request;
            request.Command = REQ_QUERY;
            request.Sql = QStringLiteral("select * from UserList");
            request.PageSize = 10;
            queried = svc->ExecuteRequest(&request, {})->Status + 1;
        });
        std::thread executor([&] {
            CSendData request;
            request.Command = REQ_EXECUTE_SQL;
            request.Sql = QStringLiteral("insert into MX values (1)");
            executed = svc->ExecuteRequest(&request, {})->Status + 1;
        });
        // Another request's transaction, rolled back while both wait.
        QVERIFY(svc->Connection().BeginTrans() > 0);
        exec(svc, QStringLiteral("insert into MX values (2)"));
        // Gives the threads time to reach the lock. Zeros afterwards show that all three are
        // waiting, the user list included.
        QTest::qWait(200);
        QCOMPARE(listed.load(), 0);
        QCOMPARE(queried.load(), 0);
        QCOMPARE(executed.load(), 0);
        // The rollback must come before the unlock. In the other order the waiting insert could
        // run inside this transaction and be rolled back with it.
        svc->Connection().RollbackTrans();
        svc->Mutex().unlock();
        lister.join();
        querier.join();
        executor.join();
        QCOMPARE(listed.load(), 2);
        QCOMPARE(queried.load(), 2);
        QCOMPARE(executed.load(), 2);
        // Exactly one row with 1 remains: the 2 went with the rollback, and the insert of the
        // request ran after it and was kept.
        CADORecordset rows(&svc->Connection());
        QVERIFY(rows.OpenQuery(QStringLiteral("select N from MX")));
        QCOMPARE(rows.GetRecordCount(), 1);
        QCOMPARE(rows.GetFieldTextAt(0, 0, 0), QStringLiteral("1"));
    }

    void executeStatements()
    {
        SERVICE_OR_SKIP(m_db, svc);
        exec(svc, QStringLiteral("drop table if exists EX"));
        exec(svc, QStringLiteral("create table EX (N varchar(20))"));
        CSendData request;
        request.Command = REQ_EXECUTE_SQL;
        // A line with go separates two statements, and the user name is put into the first of them
        // as text.
        request.Sql = QStringLiteral("insert into EX values ('UserName()')\r\ngo\r\ninsert into EX values ('b')");
        SessionContext session;
        session.UserName = QStringLiteral("it's me");
        QCOMPARE(run(svc, request, session)->Status, 1);
        // The expanded text is written back into the request, with the quote of the name doubled.
        // The 31 characters reach just past that quote.
        QCOMPARE(request.Sql.left(31), QStringLiteral("insert into EX values ('it''s m"));
        request.Sql = QStringLiteral("insert into NoSuchTable values (1)");
        auto reply = run(svc, request);
        QCOMPARE(reply->Status, 0);
        QVERIFY2(reply->Message.contains(QLatin1String("NoSuchTable")), qPrintable(reply->Message));
        // A text of blanks has nothing to run and counts as success.
        request.Sql = QStringLiteral("   ");
        QCOMPARE(run(svc, request)->Status, 1);

        request.Command = REQ_EXECUTE_COUNT;
        request.Sql = QStringLiteral("delete from EX where N='b'");
        QCOMPARE(run(svc, request)->Status, 1);
        // Done by the time the reply is there.
        CADORecordset rs(&svc->Connection());
        QVERIFY(rs.OpenQuery(QStringLiteral("select N from EX")));
        // One of the two rows was deleted by the request, so the row with the user name is left.
        QCOMPARE(rs.GetRecordCount(), 1);
    }

    // Which texts of REQ_EXECUTE_SQL run all or nothing, and which run as written, as each engine
    // reads them: SQLite has no CREATE DATABASE nor CREATE INDEX CONCURRENTLY (a text that holds
    // one fails whole), and reads a variable with a parenthesis ("$a('x)") as one word.
    void oneTransactionTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("oneTransaction");
        QTest::addColumn<bool>("onSqlite");
        // For texts that both engines are expected to judge alike; rows where they differ are
        // added in full.
        const auto both = [](const char *name, const char *text, bool one) {
            QTest::newRow(name) << QString::fromUtf8(text) << one << one;
        };
        // A single statement is already all or nothing by itself, so no transaction is put around
        // it.
        both("one statement", "insert into A values(1)", false);
        both("two by semicolon", "insert into A values(1); insert into B values(1)", true);
        both("two by go", "insert into A values(1)\r\ngo\r\ninsert into B values(1)", true);
        // The semicolon inside the quotes separates nothing and the last one has no statement
        // after it, so this is one statement. Cutting at each semicolon would get it wrong.
        both("semicolon in a literal", "insert into A values('x;y');", false);
        // A text that controls its own transaction or sets a savepoint is run as written; a second
        // transaction around it would get in its way.
        both("own transaction", "begin; insert into A values(1); commit", false);
        both("own savepoint", "insert into A values(1); SAVEPOINT s", false);
        // VACUUM is refused inside a transaction on both engines, so a text that contains it
        // cannot be wrapped.
        both("vacuum", "delete from A; vacuum", false);
        QTest::newRow("create database") << "create table T(x int);\ngo\nCREATE DATABASE x" << false << true;
        QTest::newRow("index concurrently") << "drop table T; create index concurrently i on A(x)" << false << true;
        both("pragma", "pragma foreign_keys=on; delete from A", false);
        // On SQLite the quote belongs to the variable's name, so the semicolon after it does
        // separate two statements. On PostgreSQL the same quote opens a literal that swallows the
        // rest, which leaves one.
        QTest::newRow("a variable, then a write") << "select $a('x); insert into A values(1)" << false << true;
    }
    void oneTransactionTexts()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, text);
        QFETCH(bool, oneTransaction);
        QFETCH(bool, onSqlite);
        exec(svc, QStringLiteral("drop table if exists A"));
        exec(svc, QStringLiteral("drop table if exists B"));
        exec(svc, QStringLiteral("create table A (x int)"));
        exec(svc, QStringLiteral("create table B (x int)"));
        auto connection = svc->Connection().GetConnection();
        // Only the decision is compared; the text is not sent as a request. The expected value is
        // picked by engine from the two columns.
        QCOMPARE(RunsAsOneTransaction(*connection, text), m_db.isPostgres(engine) ? oneTransaction : onSqlite);
    }

    // A text of several statements leaves nothing behind when one fails; one that vacuums runs
    // as written.
    void executeAllOrNothing()
    {
        SERVICE_OR_SKIP(m_db, svc);
        exec(svc, QStringLiteral("drop table if exists XA"));
        exec(svc, QStringLiteral("drop table if exists XB"));
        exec(svc, QStringLiteral("create table XA (K int primary key)"));
        exec(svc, QStringLiteral("create table XB (K int primary key)"));
        // Key 1 is already taken, so in the texts below the first insert succeeds and the second
        // breaks the primary key.
        exec(svc, QStringLiteral("insert into XB values (1)"));
        CSendData request;
        request.Command = REQ_EXECUTE_SQL;
        // Both ways of separating statements must give the same protection.
        for (const char *separator : {"; ", "\ngo\n"}) {
            request.Sql = QStringLiteral("insert into XA values (1)%1insert into XB values (1)")
                              .arg(QLatin1String(separator));
            auto failed = run(svc, request);
            QCOMPARE(failed->Status, 0);
            QVERIFY2(!failed->Message.isEmpty(), qPrintable(separator));
            CADORecordset none(&svc->Connection());
            QVERIFY(none.OpenQuery(QStringLiteral("select K from XA")));
            // The insert into XA worked on its own. An empty table shows that it was undone
            // together with the failed one.
            QCOMPARE(none.GetRecordCount(), 0);
        }
        request.Sql = QStringLiteral("insert into XA values (2); insert into XB values (2)");
        QCOMPARE(run(svc, request)->Status, 1);
        // The vacuum would fail inside a transaction, so Status 1 shows that the text ran without
        // one.
        request.Sql = QStringLiteral("delete from XA where K=2\ngo\nvacuum");
        QCOMPARE(run(svc, request)->Status, 1);
        CADORecordset rows(&svc->Connection());
        QVERIFY(rows.OpenQuery(QStringLiteral("select K from XB")));
        // The row from the setup and the one from the successful text, nothing from the failed
        // attempts.
        QCOMPARE(rows.GetRecordCount(), 2);
        QCOMPARE(svc->Connection().GetConnection()->transactionLevel(), 0);
    }

    // The statements of one request are one unit on every road that runs a text, a button's
    // statement runs only with all its values, and a window opened read-only writes nothing
    // (StatementUnitCases.h). The connection is idle afterwards and writes again.
    void statementTextIsOneUnit_data() { statementunit::AddRows(); }
    void statementTextIsOneUnit()
    {
        SERVICE_OR_SKIP(m_db, svc);
        statementunit::Row row = statementunit::Fetch();
        exec(svc, QStringLiteral("drop table if exists UT"));
        exec(svc, statementunit::kCreateTable);
        exec(svc, statementunit::kFillTable);
        const auto reply = run(svc, row.request);
        QCOMPARE(reply->Status, row.status);
        // A message is present exactly when the case expects a failure, so a success with a
        // leftover message fails here as well.
        QCOMPARE(reply->Message.isEmpty(), row.status == 1);
        QVERIFY2(reply->Message.contains(row.message), qPrintable(reply->Message));
        CADORecordset rows(&svc->Connection());
        QVERIFY(rows.OpenQuery(statementunit::kNamesQuery));
        QStringList names;
        // Stops early if the record set cannot move to a row; the joined names then differ from
        // the expected text.
        for (int r = 0; r < rows.GetRecordCount() && rows.MoveTo(r); ++r)
            names << rows.GetFieldTextAt(0, 0, 0);
        QCOMPARE(names.join(u','), row.stored);
        QCOMPARE(int(svc->Connection().GetConnection()->transactionState()), int(adodb::TransactionState::Idle));
        // Shows that the connection accepts a write right after the request, whatever its outcome
        // was.
        exec(svc, QStringLiteral("delete from UT"));
    }

    // What a request changes on its connection's session lasts only to its end, stand-alone as
    // through the server: the next request finds the session as the connection opened.
    void sessionChangesEndWithTheRequest_data()
    {
        QTest::addColumn<QString>("only"); // the engine the row is for
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("probe");
        // The engine goes in front of the name because both engines have a row called temporary
        // table, and the names should stay distinct.
        const auto add = [](const char *name, const char *only, const char *change, const char *probe) {
            QTest::newRow(QByteArray(only) + ' ' + name) << QString::fromLatin1(only) << QString::fromLatin1(change) << QString::fromLatin1(probe);
        };
        add("date style", "postgres", "set datestyle = 'SQL, DMY'", "select current_setting('DateStyle') as V");
        add("string escapes", "postgres", "set standard_conforming_strings = off",
            "select current_setting('standard_conforming_strings') as V");
        add("prepared statement", "postgres", "prepare probe_statement as select 1",
            "select count(*) as V from pg_prepared_statements");
        // to_regclass gives NULL for a table that does not exist, and count leaves NULL out. The
        // probe answers 0 or 1 and does not fail when the table is absent.
        add("temporary table", "postgres", "create temp table probe_temp(x int)",
            "select count(to_regclass('pg_temp.probe_temp')) as V");
        add("case-sensitive like", "sqlite", "pragma case_sensitive_like = 1", "select 'a' like 'A' as V");
        add("query only", "sqlite", "pragma query_only = 1", "select query_only as V from pragma_query_only");
        add("attached file", "sqlite", "attach database ':memory:' as probe_extra",
            "select count(*) as V from pragma_database_list where name = 'probe_extra'");
        add("temporary table", "sqlite", "create temp table probe_temp(x int)",
            "select count(*) as V from temp.sqlite_master where name = 'probe_temp'");
    }
    void sessionChangesEndWithTheRequest()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, only);
        QFETCH(QString, change);
        QFETCH(QString, probe);
        if (only != engine)
            return; // a row written for the other engine: nothing to run here
        // Joins the status with the values, so a probe that fails gives a different text from one
        // that finds nothing.
        const auto answer = [&] {
            CSendData request;
            request.Command = REQ_QUERY;
            request.Sql = probe;
            const auto reply = run(svc, request);
            return QString::number(reply->Status) + u':' + cells(reply->DataXml, QStringLiteral("V")).join(u',');
        };
        const QString before = answer();
        // The probe itself has to work before any change; otherwise the comparisons below could
        // match one failure with another.
        QVERIFY2(before.startsWith(QLatin1String("1:")), qPrintable(before));
        // Sends the change as an ordinary query request and requires success, since a change that
        // was refused would leave nothing to undo and the test would pass without testing
        // anything.
        const auto changeSession = [&] {
            CSendData request;
            request.Command = REQ_QUERY;
            request.Sql = change;
            const auto changed = run(svc, request);
            QVERIFY2(changed->Status == 1, qPrintable(changed->Message));
        };
        changeSession();
        QCOMPARE(answer(), before);
        // A request that runs no statement in between (a window's list request without lists).
        changeSession();
        CSendData lists;
        lists.Command = REQ_MULTI_QUERY;
        lists.Sql = QStringLiteral("<Contents/>");
        QCOMPARE(run(svc, lists)->Status, 1);
        QCOMPARE(answer(), before);
        // The statement of the connection cancelled right after the request, while its session
        // may still be being reset: the next request still finds the session as it opened.
        changeSession();
        // The interrupt must hit neither the reset of the session nor the request that follows:
        // the answer has to be complete and unchanged.
        svc->Connection().GetConnection()->interrupt();
        QCOMPARE(answer(), before);
    }

    // A window's list request without lists sends nothing to the engine: the backend's last
    // statement stays where the request before left it (PostgreSQL's own record of it).
    void listRequestWithoutListsSendsNothing()
    {
        SERVICE_OR_SKIP(m_db, svc);
        if (!m_db.isPostgres(engine))
            QSKIP("PostgreSQL records each backend's last statement; SQLite has no such record");
        CSendData probe;
        probe.Command = REQ_QUERY;
        probe.Sql = QStringLiteral("select pg_backend_pid() as V");
        const QString pid = cells(run(svc, probe)->DataXml, QStringLiteral("V")).value(0);
        QVERIFY(!pid.isEmpty());
        // A second connection does the looking. Asked over the observed one, the question itself
        // would be the last statement of that backend.
        CLocalDataService other;
        QVERIFY(other.Connection().Open(svc->Connection().GetConnectionString()));
        // The time of the last state change is read along with the text, so running the same
        // statement again is noticed too.
        const auto lastStatement = [&] {
            const QStringList found = servicetest::rows(
                other.Connection(),
                QStringLiteral("select query, state_change from pg_stat_activity where pid = %1").arg(pid), 2);
            return found.value(0);
        };
        // A query that could change nothing of the session is not reset, so nothing of the
        // probe's request is still under way: its last statement (the probe, or the question
        // whether the database holds code, asked at most once a second) stays.
        run(svc, probe);
        CSendData lists;
        lists.Command = REQ_MULTI_QUERY;
        lists.Sql = QStringLiteral("<Contents/>");
        // One list request goes first and the state is read after it. The second one is then
        // compared with a backend that has settled.
        const auto warm = run(svc, lists);
        QCOMPARE(warm->Status, 1);
        const QString before = lastStatement();
        QVERIFY(!before.isEmpty());
        const auto reply = run(svc, lists);
        QCOMPARE(reply->Status, 1);
        QCOMPARE(reply->DataXml, QStringLiteral("<Contents/>"));
        QCOMPARE(lastStatement(), before);
    }

    // A read that may be answered again (a window's design, read at every open) gives what the
    // engine holds after every kind of change: another connection's update, this connection's
    // own update and a column added by this connection, which changes no row.
    void reusedReplyFollowsEveryChange()
    {
        SERVICE_OR_SKIP(m_db, svc);
        exec(svc, QStringLiteral("drop table if exists W"));
        exec(svc, QStringLiteral("create table W(ID int primary key, NAME varchar(20))"));
        exec(svc, QStringLiteral("insert into W values(1,'a')"));
        CSendData read;
        read.Command = REQ_QUERY;
        read.Sql = QStringLiteral("select * from W where ID=1");
        // Allows the service to answer this read from an earlier reply. The rest of the test tries
        // to catch it giving a reply that is out of date.
        read.ReusesReply = true;
        // Returns the reply's message when the read fails, so a failure shows its reason in the
        // comparison and is not taken for an empty cell.
        const auto column = [&](const QString &name) {
            const auto reply = run(svc, read);
            return reply->Status == 1 ? cells(reply->DataXml, name).value(0) : reply->Message;
        };
        QCOMPARE(column(QStringLiteral("NAME")), QStringLiteral("a"));
        // The same read again with nothing changed in between, where an earlier reply may be used.
        // The changes that follow then start from a read that has been repeated.
        QCOMPARE(column(QStringLiteral("NAME")), QStringLiteral("a"));
        CLocalDataService other;
        QVERIFY(other.Connection().Open(svc->Connection().GetConnectionString()));
        // This change does not pass through the tested service, so the service cannot learn of it
        // from its own requests.
        QVERIFY(other.Connection().Execute(QStringLiteral("update W set NAME='b' where ID=1")));
        QCOMPARE(column(QStringLiteral("NAME")), QStringLiteral("b"));
        exec(svc, QStringLiteral("update W set NAME='c' where ID=1"));
        QCOMPARE(column(QStringLiteral("NAME")), QStringLiteral("c"));
        // Adding a column touches no existing row, but select * now has one column more. A check
        // that looks only at changed rows would miss it.
        exec(svc, QStringLiteral("alter table W add column NOTE varchar(10) default 'n'"));
        QCOMPARE(column(QStringLiteral("NOTE")), QStringLiteral("n"));
        // Inside a transaction (a read run by a request inside another's unit of work) nothing is
        // kept: after the change is rolled back the read gives what the engine holds.
        QVERIFY(svc->Connection().BeginTrans() > 0);
        exec(svc, QStringLiteral("update W set NAME='d' where ID=1"));
        CGetData inside;
        // The handler is called directly. A request through the dispatcher would first roll back
        // the transaction it finds open, and the value d could not be read.
        HandleQuery(*svc, read, inside, {});
        QCOMPARE(cells(inside.DataXml, QStringLiteral("NAME")).value(0), QStringLiteral("d"));
        QVERIFY(svc->Connection().RollbackTrans());
        // If the reply read inside the transaction had been kept, d would come back here although
        // it was never stored.
        QCOMPARE(column(QStringLiteral("NAME")), QStringLiteral("c"));
        // Rows deleted by the other connection are gone.
        QVERIFY(other.Connection().Execute(QStringLiteral("delete from W")));
        // No row means no cell, so value(0) gives an empty string.
        QCOMPARE(column(QStringLiteral("NAME")), QString());
    }

    // A request leaves its connection as it found it: a transaction that its statement text began
    // and did not end is rolled back when it ends, and the reply says so; the shared connection
    // then serves the next save, and another connection reads and writes the row.
    void transactionLeftOpenIsRolledBack_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("sql");
        const QString change = QStringLiteral("begin; update TX set V=99 where K=1");
        // The key 1 exists already, so the insert fails after the begin has opened the
        // transaction. On PostgreSQL the transaction is then in its failed state, which the
        // cleanup has to handle too.
        const QString failing = QStringLiteral("begin; insert into TX values (1, 5)");
        QTest::newRow("statement begins") << int(REQ_EXECUTE_SQL) << change;
        QTest::newRow("query begins") << int(REQ_QUERY) << change;
        QTest::newRow("begun and failed") << int(REQ_EXECUTE_SQL) << failing;
        QTest::newRow("query begun and failed") << int(REQ_QUERY) << failing;
    }
    void transactionLeftOpenIsRolledBack()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(int, command);
        QFETCH(QString, sql);
        exec(svc, QStringLiteral("drop table if exists TX"));
        exec(svc, QStringLiteral("create table TX (K int primary key, V int)"));
        exec(svc, QStringLiteral("insert into TX values (1, 1)"));
        CSendData request;
        request.Command = command;
        request.Sql = sql;
        const auto reply = run(svc, request);
        QCOMPARE(reply->Status, 0);
        QVERIFY2(reply->Message.endsWith(QStringLiteral("语句开启的事务没有结束,已回滚")), qPrintable(reply->Message));
        const auto connection = svc->Connection().GetConnection();
        // Asks the connection for its real state, so the check does not rest on the message alone.
        QCOMPARE(int(connection->transactionState()), int(adodb::TransactionState::Idle));
        // Another connection writes the row at once and reads the old value.
        CDbConnection other;
        QVERIFY(other.Open(svc->Connection().GetConnectionString()));
        other.SetConnectionTimeout(1);
        // The write succeeds only if the request holds no lock any more. V goes from 1 to 2; had
        // the 99 been stored, it would now be 100.
        QVERIFY2(other.Execute(QStringLiteral("update TX set V=V+1 where K=1")), qPrintable(other.GetLastError()));
        // A save of the shared connection begins its own transaction and commits it.
        request.Command = REQ_EXECUTE_SQL;
        // Takes the 2 written by the other connection to 20 and adds a second row.
        request.Sql = QStringLiteral("update TX set V=V*10 where K=1; insert into TX values (2, 2)");
        QCOMPARE(run(svc, request)->Status, 1);
        // Read over the other connection, which sees committed rows only, so 20 and two rows prove
        // that the save was committed.
        CADORecordset rows(&other);
        QVERIFY(rows.OpenQuery(QStringLiteral("select V from TX order by K")));
        QCOMPARE(rows.GetRecordCount(), 2);
        QCOMPARE(rows.GetFieldTextAt(0, 0, 0), QStringLiteral("20"));
    }

    // Work outside the requests that left the shared connection inside a transaction, in a failed
    // one, or cut off by the result limit inside one: the next request rolls it back first and runs.
    void connectionLeftInTransactionIsRestored_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<qint64>("maxResultBytes");
        QTest::newRow("open") << QStringList{QStringLiteral("begin"), QStringLiteral("update TY set V=9")} << qint64(0);
        // The insert repeats a key that exists, so it fails inside the open transaction.
        QTest::newRow("failed") << QStringList{QStringLiteral("begin"), QStringLiteral("insert into TY values (1, 1)")}
                                << qint64(0);
        QTest::newRow("result limit")
            << QStringList{QStringLiteral("begin"), QStringLiteral("select a.K, b.K, c.K from TY a, TY b, TY c")}
            << qint64(4096);
    }
    void connectionLeftInTransactionIsRestored()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QStringList, before);
        QFETCH(qint64, maxResultBytes);
        exec(svc, QStringLiteral("drop table if exists TY"));
        exec(svc, QStringLiteral("create table TY (K int primary key, V int)"));
        QStringList values;
        for (int k = 1; k <= 30; ++k)
            values << QStringLiteral("(%1, 1)").arg(k);
        exec(svc, QStringLiteral("insert into TY values ") + values.join(u','));
        const auto connection = svc->Connection().GetConnection();
        connection->setMaxResultBytes(maxResultBytes);
        {
            // Uses the shared connection directly, past the dispatcher, which would clean up after
            // itself. The block ends this use before the request needs the connection.
            const ConnectionUse use = svc->Shared().Use();
            for (const QString &statement : before)
                use->Execute(statement); // the failures are the point
        }
        // The limit was meant for the statements above. It is lifted so that it cannot cut the
        // reply of the request.
        connection->setMaxResultBytes(0);
        // Makes sure that there is something to restore. If the setup left the connection idle,
        // the checks below would prove nothing.
        QVERIFY(connection->transactionState() != adodb::TransactionState::Idle);
        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = QStringLiteral("select sum(V) from TY");
        const auto reply = run(svc, request);
        QCOMPARE(reply->Status, 1);
        // 30 rows with V=1 add up to 30. If the update of the first case had survived, the sum
        // would be 30 * 9 = 270.
        QVERIFY2(reply->DataXml.contains(QLatin1String(">30<")), qPrintable(reply->DataXml));
        QCOMPARE(int(connection->transactionState()), int(adodb::TransactionState::Idle));
    }
};

QTEST_GUILESS_MAIN(TestServiceQuery)
#include "tst_service_query.moc"
