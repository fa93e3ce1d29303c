// Page generation through REQ_BUILD_REPORT on SQLite and PostgreSQL: list reports over a grid's
// whole data, its focus row and a filter; details related by a "?" parameter and by a filter;
// master-detail reports; band kinds, tall bands and a template without bands. Every page list is
// compared with its committed golden.
#include "data/CGetData.h"
#include "data/RequestCode.h"
#include "foundation/SafeLiteral.h"
#include "report/core/DetailRelation.h"
#include "report/core/PageListDocument.h"
#include "tests/data/service/ValueSafetyCases.h"
#include "tests/report/ReportFixture.h"

#include <QTest>

using namespace report;

// Builds whole reports through the data service and checks the page lists that come back. The free
// functions below make templates in memory, and pageLists_data pairs them with requests. A report
// test installs the handlers, prepares its rows, stores a template under a number and sends a
// request with that number in Param, so handlers, data and template must be in place before the
// request. The relation test calls the text helpers directly on an open master row instead. All
// tests share the m_db fixture, and these two declarations let QTest carry templates and requests
// as data columns.
Q_DECLARE_METATYPE(std::shared_ptr<CReportPage>)
Q_DECLARE_METATYPE(CSendData)

namespace {

// These names tie a template together: a control set as MasterCtrl or DetailCtrls is named again
// by the bands and cells that read from it. Going through the constants keeps both ends equal.
const QString kGrid = QStringLiteral("G");
const QString kOrders = QStringLiteral("订单");
const QString kLines = QStringLiteral("明细");

// A list of the 50 lines: page header and footer with page numbers, a query cell and page
// totals; detail header, detail rows of field, ordinal and row cells, detail footer with totals
// in figures and capitals; a report footer.
std::unique_ptr<CReportPage> lineList()
{
    auto page = std::make_unique<CReportPage>();
    page->MasterCtrl = kGrid;
    CReportBand &pageHeader = AddBand(*page, BAND_PAGE_HEADER, 10);
    // The two numbers are a left offset and a width, so the cells of this band abut: 0 + 6000 =
    // 6000, then 8000, then 10000. Widening one cell means moving those after it.
    pageHeader.Cells.push_back(Text(QStringLiteral("销售清单"), 0, 6000));
    pageHeader.Cells.push_back(Cell(CELL_PAGE_NO, {}, 6000, 2000));
    pageHeader.Cells.push_back(Cell(CELL_PAGE_COUNT, {}, 8000, 2000));
    // The count comes from this cell's own statement, not from the grid's rows, so the line table
    // has to be seeded before the report is built.
    auto count = Cell(CELL_QUERY, {}, 10000, 2000);
    count->QuerySql = QStringLiteral("select count(*) from RptLine");
    pageHeader.Cells.push_back(std::move(count));
    CReportBand &pageFooter = AddBand(*page, BAND_PAGE_FOOTER, 8);
    auto pageSum = Cell(CELL_PAGE_SUM, QStringLiteral("Price"), 0, 4000);
    pageSum->Precision = 20; // out of range: 2 decimals
    pageFooter.Cells.push_back(std::move(pageSum));
    auto pageAverage = Cell(CELL_PAGE_AVG, QStringLiteral("Qty"), 4000, 4000);
    pageAverage->Precision = 1;
    pageFooter.Cells.push_back(std::move(pageAverage));
    CReportBand &header = AddBand(*page, BAND_DETAIL_HEADER, 8);
    header.Cells.push_back(Text(QStringLiteral("品名"), 0, 3000));
    header.Cells.push_back(Text(QStringLiteral("单价"), 3000, 2000));
    CReportBand &detail = AddBand(*page, BAND_DETAIL, 8, kGrid);
    detail.Cells.push_back(Cell(CELL_FIELD, QStringLiteral("Item"), 0, 3000, kGrid));
    detail.Cells.push_back(Cell(CELL_FIELD, QStringLiteral("Price"), 3000, 2000, kGrid));
    auto quantity = Cell(CELL_FIELD_VALUE_AT, QStringLiteral("Qty"), 5000, 1500, kGrid);
    // Column 3, counted from zero in the request's list ID, Item, Price, Qty, is Qty, the same
    // column the field name gives. A change to that select list has to keep the two in step.
    quantity->RefCol = 3;
    detail.Cells.push_back(std::move(quantity));
    detail.Cells.push_back(Cell(CELL_ROW_NO, {}, 6500, 1000, kGrid));
    // Rows count from zero as well: row 0 is the first line of the data, printed again on each
    // detail row. With 50 lines the last row that exists is 49, which is why the next cell's 50
    // lies just past the end.
    auto first = Cell(CELL_ROW_COL_VALUE, QStringLiteral("Item"), 7500, 2000, kGrid);
    first->RefRow = 0;
    detail.Cells.push_back(std::move(first));
    auto pastEnd = Cell(CELL_ROW_COL_VALUE, QStringLiteral("Item"), 9500, 2000, kGrid);
    pastEnd->RefRow = 50; // the record count: nothing
    detail.Cells.push_back(std::move(pastEnd));
    detail.Cells.push_back(Cell(CELL_LINE, {}, 11500, 500, kGrid));
    CReportBand &footer = AddBand(*page, BAND_DETAIL_FOOTER, 8);
    footer.Cells.push_back(Cell(CELL_TOTAL_SUM, QStringLiteral("Price"), 0, 2000));
    // The same sum as the cell before it, now as a money amount in capitals with precision 0, so
    // the golden holds both forms of one total side by side.
    auto money = Cell(CELL_TOTAL_SUM, QStringLiteral("Price"), 2000, 6000);
    money->Format = FORMAT_MONEY_CAPITALS;
    money->Precision = 0;
    footer.Cells.push_back(std::move(money));
    auto average = Cell(CELL_TOTAL_AVG, QStringLiteral("Qty"), 8000, 6000);
    average->Format = FORMAT_CAPITALS;
    footer.Cells.push_back(std::move(average));
    CReportBand &reportFooter = AddBand(*page, BAND_REPORT_FOOTER, 8);
    reportFooter.Cells.push_back(Text(QStringLiteral("完"), 0, 2000));
    return page;
}

std::unique_ptr<CReportPage> focusRowList()
{
    // Starting from the full list and changing one flag on the detail band keeps headers, footers
    // and totals the same, so a difference from the line list's golden comes from that flag alone.
    auto page = lineList();
    for (auto &band : page->Bands)
        if (band->Kind == BAND_DETAIL)
            band->RowFocusOnly = 1;
    return page;
}

// The lines of the master's focus order: a report header from the order row, detail rows of the
// detail grid with a cell of the master row and a display rule over the item.
std::unique_ptr<CReportPage> orderLines()
{
    auto page = std::make_unique<CReportPage>();
    page->MasterCtrl = kOrders;
    page->DetailCtrls = kLines;
    CReportBand &header = AddBand(*page, BAND_REPORT_HEADER, 10, kOrders);
    header.Cells.push_back(Cell(CELL_FIELD, QStringLiteral("No"), 0, 3000, kOrders));
    header.Cells.push_back(Cell(CELL_FIELD, QStringLiteral("Customer"), 3000, 3000, kOrders));
    CReportBand &detail = AddBand(*page, BAND_DETAIL, 8, kLines);
    auto item = Cell(CELL_FIELD, QStringLiteral("Item"), 0, 3000, kLines);
    item->Name = QStringLiteral("品名");
    // The rule refers to the cell by the Name set just above, so both must be spelled alike. The
    // value enters as a text literal: an item X comes out as [X].
    item->DisplayRule = QStringLiteral("'[' + ?品名 + ']'");
    detail.Cells.push_back(std::move(item));
    detail.Cells.push_back(Cell(CELL_FIELD, QStringLiteral("Qty"), 3000, 1500, kLines));
    // A cell of the master inside a band that runs over the detail grid: the band moves through
    // the lines while this cell repeats the one order's customer.
    detail.Cells.push_back(Cell(CELL_FIELD, QStringLiteral("Customer"), 4500, 3000, kOrders));
    return page;
}

// Each order with its lines: group 0 with header, detail and footer, group 1 (kind 13) repeating
// the lines, and bands of kinds 7 and 15 that generation ignores.
std::unique_ptr<CReportPage> ordersWithLines(bool properHeader)
{
    auto page = std::make_unique<CReportPage>();
    page->ReportType = REPORT_MASTER_DETAIL;
    page->MasterCtrl = kOrders;
    page->DetailCtrls = kLines;
    CReportBand &pageHeader = AddBand(*page, BAND_PAGE_HEADER, 10);
    pageHeader.Cells.push_back(Text(QStringLiteral("订单明细"), 0, 6000));
    pageHeader.Cells.push_back(Cell(CELL_PAGE_NO, {}, 6000, 2000));
    // Without a proper header the band has no control, although its cells still read from the
    // orders. The data table then expects 1 page in place of 4, so this argument decides how the
    // orders are laid out, not just how the header looks.
    CReportBand &header = AddBand(*page, BAND_REPORT_HEADER, 10, properHeader ? kOrders : QString());
    header.Cells.push_back(Cell(CELL_FIELD, QStringLiteral("No"), 0, 3000, kOrders));
    header.Cells.push_back(Cell(CELL_FIELD, QStringLiteral("Amount"), 3000, 3000, kOrders));
    AddBand(*page, 7, 8).Cells.push_back(Text(QStringLiteral("七"), 0, 1000));
    // Kind 13 splits into group 1 and base kind 3, a detail band. It is added ahead of the group 0
    // bands, so the order in the template differs from the order of the group numbers.
    CReportBand &group1 = AddBand(*page, 13, 8, kLines);
    group1.Cells.push_back(Text(QStringLiteral("组1"), 0, 1000));
    group1.Cells.push_back(Cell(CELL_FIELD, QStringLiteral("ID"), 1000, 1000, kLines));
    AddBand(*page, 15, 8).Cells.push_back(Text(QStringLiteral("十五"), 0, 1000));
    AddBand(*page, BAND_DETAIL_HEADER, 8).Cells.push_back(Text(QStringLiteral("品名"), 0, 3000));
    CReportBand &detail = AddBand(*page, BAND_DETAIL, 8, kLines);
    detail.Cells.push_back(Cell(CELL_FIELD, QStringLiteral("Item"), 0, 3000, kLines));
    detail.Cells.push_back(Cell(CELL_FIELD, QStringLiteral("Amount"), 3000, 3000, kOrders));
    AddBand(*page, BAND_DETAIL_FOOTER, 8).Cells.push_back(Cell(CELL_TOTAL_SUM, QStringLiteral("Qty"), 0, 2000));
    CReportBand &pageFooter = AddBand(*page, BAND_PAGE_FOOTER, 8);
    pageFooter.Cells.push_back(Cell(CELL_PAGE_COUNT, {}, 0, 2000));
    return page;
}

// A 50 mm detail band on a 40 mm body.
std::unique_ptr<CReportPage> tallBands()
{
    auto page = std::make_unique<CReportPage>();
    // The default margins take 20 mm at the top and 20 mm at the bottom: 80 - 40 leaves 40 mm,
    // less than the 50 mm band. No page can hold the band in full, so waiting for a page with
    // enough room would never end.
    page->PageHeight = 80;
    page->MasterCtrl = kGrid;
    AddBand(*page, BAND_DETAIL, 50, kGrid).Cells.push_back(Cell(CELL_FIELD, QStringLiteral("Item"), 0, 3000, kGrid));
    return page;
}

} // namespace

// The tests share one database fixture, but each prepares the rows it reads, so none relies on
// what an earlier one left behind. QTest creates the object once and calls the slots on it.
class TestReportBuilder : public QObject {
    Q_OBJECT
    ServiceDb m_db;

    // The caller sets Command and Param first and owns the reply. The request is passed by
    // non-const reference because the service takes a pointer to it; the session is a default one.
    std::unique_ptr<CGetData> build(CLocalDataService *svc, CSendData &request)
    {
        return svc->ExecuteRequest(&request, SessionContext());
    }

private slots:
    // QTest treats this slot as global data: every test function runs once for each engine row,
    // multiplied by the rows of its own data table.
    void initTestCase_data() { addEngineRows(); }
    void cleanupTestCase() { m_db.reset(); }

    void pageLists_data()
    {
        QTest::addColumn<QString>("golden");
        QTest::addColumn<int>("pages");
        QTest::addColumn<std::shared_ptr<CReportPage>>("page");
        QTest::addColumn<CSendData>("request");
        CSendData lines;
        lines.AutoRule = QStringLiteral("select ID,Item,Price,Qty from RptLine order by ID");
        lines.Text5 = QStringLiteral("RptLine");
        lines.Text6 = QStringLiteral("ID");
        // Table, key column and key value name the focus row, here the line with ID 7. The value
        // is written as SQL text, so a number stands bare while a string key needs its quotes.
        lines.Text7 = QStringLiteral("7");
        QTest::newRow("50 lines") << "line-list" << 2 << std::shared_ptr<CReportPage>(lineList()) << lines;
        QTest::newRow("focus row only") << "focus-row" << 1 << std::shared_ptr<CReportPage>(focusRowList()) << lines;
        // Only the filter is added to a copy of the request. Fewer lines pass it, and the same
        // template shrinks from 2 pages to 1.
        CSendData filtered = lines;
        filtered.Filter = QStringLiteral("Qty > 8");
        QTest::newRow("master filter") << "master-filter" << 1 << std::shared_ptr<CReportPage>(lineList()) << filtered;
        // The lambda works on its own copy, so the rows below still get the unlimited statement.
        // The limit goes after "order by", where both engines accept it, and three rows of one
        // oversized band each make 3 pages.
        QTest::newRow("tall bands") << "tall-bands" << 3 << std::shared_ptr<CReportPage>(tallBands())
                                    << [&] { CSendData r = lines; r.AutoRule += QStringLiteral(" limit 3"); return r; }();
        // A default template has no bands at all; the build still succeeds and gives one page
        // instead of an empty list.
        QTest::newRow("no bands") << "no-bands" << 1 << std::make_shared<CReportPage>() << lines;

        // No AutoRule is set for this request: the master is the single order that Text5, Text6
        // and Text7 point to.
        CSendData order;
        order.Text5 = QStringLiteral("RptOrder");
        order.Text6 = QStringLiteral("No");
        // The key is a complete SQL literal with its quotes, and the apostrophe of O'Brien is
        // doubled inside it.
        order.Text7 = QStringLiteral("'O''Brien'");
        order.Sql = QStringLiteral("select * from RptLine where OrderNo=?OrderNo order by ID");
        // The master's column stands left of the equals sign, the name used on the detail side
        // right of it: the order's No supplies the value for OrderNo.
        order.KeyConditions = QStringLiteral("No=OrderNo");
        QTest::newRow("relation parameter") << "order-lines" << 1 << std::shared_ptr<CReportPage>(orderLines()) << order;
        CSendData byFilter = order;
        // Without a "?OrderNo" in the statement the relation has to act as a filter on the lines.
        // The row names the same golden as the one before, so both ways must give identical pages.
        byFilter.Sql = QStringLiteral("select * from RptLine order by ID");
        QTest::newRow("relation filter") << "order-lines" << 1 << std::shared_ptr<CReportPage>(orderLines()) << byFilter;

        CSendData orders = order;
        // The copy keeps the detail statement and the relation; the added master statement makes
        // all orders available, so the relation is applied for one order after another.
        orders.AutoRule = QStringLiteral("select * from RptOrder order by No");
        QTest::newRow("master-detail") << "master-detail" << 4 << std::shared_ptr<CReportPage>(ordersWithLines(true)) << orders;
        QTest::newRow("master-detail without header") << "master-detail-no-header" << 1
            << std::shared_ptr<CReportPage>(ordersWithLines(false)) << orders;
    }
    void pageLists()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, golden);
        QFETCH(int, pages);
        QFETCH(std::shared_ptr<CReportPage>, page);
        QFETCH(CSendData, request);
        // The handlers have to be known to the service before the request is sent, as
        // REQ_BUILD_REPORT is dispatched to them.
        InstallReportHandlers(*svc);
        QVERIFY(SeedOrders(svc->Connection()));
        QVERIFY(StoreTemplate(svc->Connection(), 40, *page));
        request.Command = REQ_BUILD_REPORT;
        // The number must match the one the template was stored under two lines above. Each data
        // row stores its template under 40 again.
        request.Param = 40;
        const auto reply = build(svc, request);
        QCOMPARE(reply->Status, 1);
        QVERIFY(MatchesGolden(golden, reply->DataXml));
        // The count stands beside the golden on purpose: a golden renewed with the wrong number of
        // pages would still fail here.
        QCOMPARE(PageListPageCount(reply->DataXml), pages);
    }

    // A detail's relation to the master row O'Brien: "?name" as whole words, values as literals.
    void relationTexts_data()
    {
        QTest::addColumn<QString>("relation");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected"); // the SQL text, or the filter for an empty sql
        QTest::newRow("bare text") << "No=OrderNo" << "select * from L where OrderNo=?OrderNo"
                                   << "select * from L where OrderNo='O''Brien'";
        // The quotes are already in the statement, so only the escaped value goes between them;
        // adding a second pair would break the literal.
        QTest::newRow("inside quotes") << "No=OrderNo" << "where OrderNo='?OrderNo'"
                                       << "where OrderNo='O''Brien'";
        // "?OrderNo2" begins with the name but is a longer word, so it stays as it is while
        // "?OrderNo" in the same text is replaced.
        QTest::newRow("not a prefix") << "No=OrderNo" << "where a=?OrderNo2 or b=?OrderNo"
                                      << "where a=?OrderNo2 or b='O''Brien'";
        // A numeric column is written without quotes and with six decimals: 20.25 becomes
        // 20.250000.
        QTest::newRow("number") << "Amount=A" << "where A>?A" << "where A>20.250000";
        // The empty statement sends this row to the filter builder. The two pairs, split at the
        // semicolon, become two conditions joined by "and", in the order given.
        QTest::newRow("filter") << "No=OrderNo;Amount=Amt" << ""
                                << "OrderNo='O''Brien' and Amt=20.250000";
    }
    void relationTexts()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, relation);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QVERIFY(SeedOrders(svc->Connection()));
        CADORecordset master(&svc->Connection());
        // The helpers take their values from the recordset's current row, so the query must have
        // found the order before either is called.
        QVERIFY(master.OpenQuery(QStringLiteral("select * from RptOrder where No='O''Brien'")));
        QCOMPARE(sql.isEmpty() ? BuildRelationFilter(relation, master)
                               : SubstituteRelation(sql, relation, master),
                 expected);
    }

    // The value-safety table on the report road: the master's statement as designed, with the
    // values of its "?NOTE" reference beside it (as a window or grid hands it on), both engines,
    // also after the session turned standard_conforming_strings off. The engine judges: the
    // report shows the value it answered, the canary row and the password digest are untouched.
    void masterStatementTakesValues_data() { addValueSafetySelectRows(designedTexts()); }
    void masterStatementTakesValues()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, select);
        QFETCH(QString, value);
        QFETCH(QString, answer);
        QFETCH(bool, settingOff);
        QFETCH(bool, postgres);
        // The value rows name their engine and are multiplied by the global engine rows, so about
        // each row meets the wrong engine too. Returning ends that run as passed rather than
        // skipped.
        if (postgres != m_db.isPostgres(engine))
            return; // a row written for the other engine: nothing to run here
        CDbConnection &db = svc->Connection();
        const QString digest = QStringLiteral("e10adc3949ba59abbe56e057f20f883e");
        // The order matters: the old table goes first, so the count can only be the one row
        // inserted here, and the user list is emptied so that the digest is its single entry. Both
        // are compared again after the build.
        for (const QString &sql :
             {QStringLiteral("drop table if exists Canary"), QStringLiteral("create table Canary (ID int)"),
              QStringLiteral("insert into Canary values (1)"), QStringLiteral("delete from UserList"),
              QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('管理员','00','%1')")
                  .arg(digest)})
            QVERIFY2(exec(db, sql), qPrintable(sql));
        InstallReportHandlers(*svc);
        CReportPage page;
        page.MasterCtrl = kGrid;
        // The one cell reads column V, so a row the statement answers shows on the page as exactly
        // one text.
        AddBand(page, BAND_DETAIL, 8, kGrid).Cells.push_back(Cell(CELL_FIELD, QStringLiteral("V"), 0, 3000, kGrid));
        QVERIFY(StoreTemplate(db, 44, page));
        // The setting changes only after tables and template are written, so it applies to the
        // report request and not to the preparation.
        if (settingOff && postgres)
            QVERIFY(exec(db, QStringLiteral("set standard_conforming_strings = off")));
        CSendData request;
        request.Command = REQ_BUILD_REPORT;
        request.Param = 44;
        request.AutoRule = select;
        // The value travels beside the statement under the name NOTE; AutoRule keeps the designed
        // text with its "?NOTE" unchanged.
        request.Contents = servicetest::contents({{QStringLiteral("NOTE"), value}});
        const auto reply = build(svc, request);
        // A value the engine cannot hold: the request is refused with the reason.
        if (HasLoneSurrogate(value))
            QVERIFY2(reply->Status == 0 && reply->Message.contains(QStringLiteral("代理")), qPrintable(reply->Message));
        else
            QCOMPARE(reply->Status, 1);
        // Read after a refused request as well as after a successful one: neither outcome may
        // change these two tables.
        QCOMPARE(servicetest::rows(db, QStringLiteral("select count(*) from Canary"), 0), QStringList{"1"});
        QCOMPARE(servicetest::rows(db, QStringLiteral("select TheOption from UserList"), 0), QStringList{digest});
        // An answer beginning with "!" stands for a page without texts; any other answer must be
        // the page's only text.
        if (!HasLoneSurrogate(value))
            QCOMPARE(PageListTexts(reply->DataXml, 1), answer.startsWith(u'!') ? QStringList() : QStringList{answer});
    }

    void missingOrDamagedTemplate()
    {
        SERVICE_OR_SKIP(m_db, svc);
        InstallReportHandlers(*svc);
        CDbConnection &db = svc->Connection();
        // Makes the insert repeatable when the rows are left from an earlier run. The result is
        // not checked, because the insert that follows is.
        exec(db, QStringLiteral("delete from model where ID in (41,42)"));
        QVERIFY(exec(db, QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                                        "values(41,1,'坏',4,0),(42,1,'空',4,0)")));
        CADORecordset rs(&db);
        QVERIFY(rs.OpenQuery(QStringLiteral("select ID,ShowObject from model where ID=41")));
        rs.Edit();
        // The tag names a real class with its length, 9 for CDlgFile1, but only seven bytes follow
        // where the object's fields should be. Reading gets past the class name and fails in the
        // body.
        const QByteArray damaged = QByteArray::fromHex("ffff01000900") + "CDlgFile1" + QByteArray(7, '\x01');
        QVERIFY(rs.SetFieldBlob(QStringLiteral("ShowObject"), damaged));
        QVERIFY(rs.Update());
        // Three different causes with one result: 41 holds the damaged object, 42 has a row
        // without any object, and 43 gets no row here. Each must answer with status 0 and no
        // partial page list.
        for (const int id : {41, 42, 43}) {
            CSendData request;
            request.Command = REQ_BUILD_REPORT;
            request.Param = id;
            const auto reply = build(svc, request);
            QCOMPARE(reply->Status, 0);
            QVERIFY(reply->DataXml.isEmpty());
        }
    }
};

// The test needs no window system, so it runs with a core application. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestReportBuilder)
#include "tst_reportbuilder.moc"
