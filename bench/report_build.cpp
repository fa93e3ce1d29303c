// Report page generation through REQ_BUILD_REPORT in process: a list report over 10,000 rows (8 mm
// detail band with page header, page footer, detail header and footer, about 29 rows a page) and
// a master-detail report of 1,000 orders with 10 lines each (one detail query per order), pages
// and page-list document included; printed beside the time to open the same rows with
// CADORecordset alone. Target: at least 1,000 pages/s for the list report.
// Usage: bench_report_build [rows] [postgres connection string]
#include "admin/core/SystemSchema.h"
#include "bench/BenchTiming.h"
#include "data/CADORecordset.h"
#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/RequestCode.h"
#include "report/core/BuildReportRequest.h"
#include "report/core/CReportPage.h"
#include "report/core/PageListDocument.h"
#include "report/core/ReportCodes.h"
#include "report/core/ReportTemplateStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Builds one cell at the top of its band. Rect is in hundredths of a millimetre with y negative
// downwards, so a bottom of -800 fills an 8 mm band. The source defaults to "G", the detail rows;
// callers pass {} for a cell tied to no control.
std::unique_ptr<CReportCell> cell(int type, const QString &field, int left, int width,
                                  const QString &source = QStringLiteral("G"))
{
    auto c = std::make_unique<CReportCell>();
    c->Type = type;
    c->Field = field;
    c->SourceCtrl = source;
    c->Rect = {left, 0, left + width, -800};
    return c;
}

// Appends a band and returns a reference for adding its cells. The page owns the band through a
// unique_ptr, so the reference stays good when later bands are appended, but not after the page is
// gone. Height is in whole millimetres, unlike the cells' Rect.
CReportBand &band(CReportPage &page, int kind, int height, const QString &rowCtrl = QString())
{
    auto b = std::make_unique<CReportBand>();
    b->Kind = kind;
    b->Height = height;
    b->RowCtrl = rowCtrl;
    page.Bands.push_back(std::move(b));
    return *page.Bands.back();
}

// Builds the list template, with control G as the master. Page number, page count and page sum get
// an empty source, while the detail cells and the closing total read from G.
std::unique_ptr<CReportPage> listTemplate()
{
    auto page = std::make_unique<CReportPage>();
    page->MasterCtrl = QStringLiteral("G");
    CReportBand &head = band(*page, BAND_PAGE_HEADER, 10);
    // The caption of a text cell goes into Name; Field stays empty because nothing is read from a
    // row.
    auto title = cell(CELL_TEXT, {}, 0, 6000, {});
    title->Name = QStringLiteral("销售清单");
    head.Cells.push_back(std::move(title));
    head.Cells.push_back(cell(CELL_PAGE_NO, {}, 6000, 2000, {}));
    head.Cells.push_back(cell(CELL_PAGE_COUNT, {}, 8000, 2000, {}));
    band(*page, BAND_PAGE_FOOTER, 8).Cells.push_back(cell(CELL_PAGE_SUM, QStringLiteral("Price"), 0, 4000, {}));
    band(*page, BAND_DETAIL_HEADER, 8).Cells.push_back(cell(CELL_TEXT, {}, 0, 3000, {}));
    // The columns touch without gaps: each left is the previous left plus its width, as in 0+2000,
    // 2000+4000, 6000+2500, 8500+2000, so changing one width means moving the columns to its
    // right.
    CReportBand &detail = band(*page, BAND_DETAIL, 8, QStringLiteral("G"));
    detail.Cells.push_back(cell(CELL_FIELD, QStringLiteral("ID"), 0, 2000));
    detail.Cells.push_back(cell(CELL_FIELD, QStringLiteral("Item"), 2000, 4000));
    detail.Cells.push_back(cell(CELL_FIELD, QStringLiteral("Price"), 6000, 2500));
    detail.Cells.push_back(cell(CELL_FIELD, QStringLiteral("Qty"), 8500, 2000));
    detail.Cells.push_back(cell(CELL_ROW_NO, {}, 10500, 1500));
    band(*page, BAND_DETAIL_FOOTER, 8).Cells.push_back(cell(CELL_TOTAL_SUM, QStringLiteral("Price"), 0, 4000));
    return page;
}

// Turns the list template into a master-detail one: G moves from master to detail control, M
// becomes the master, and a report header shows the order's fields. That band is appended last, so
// its role comes from its Kind and not from its place in Bands.
std::unique_ptr<CReportPage> masterDetailTemplate()
{
    auto page = listTemplate();
    page->ReportType = REPORT_MASTER_DETAIL;
    page->MasterCtrl = QStringLiteral("M");
    page->DetailCtrls = QStringLiteral("G");
    CReportBand &header = band(*page, BAND_REPORT_HEADER, 8, QStringLiteral("M"));
    header.Cells.push_back(cell(CELL_FIELD, QStringLiteral("No"), 0, 3000, QStringLiteral("M")));
    header.Cells.push_back(cell(CELL_FIELD, QStringLiteral("Customer"), 3000, 4000, QStringLiteral("M")));
    return page;
}

// Stores the template under a fixed ID in two steps: plain SQL makes a row without ShowObject,
// then a recordset opens that row and writes the design object into it. Deleting first lets a
// database used before take the same ID again.
bool store(CDbConnection &db, int id, const CReportPage &page)
{
    db.Execute(QStringLiteral("delete from model where ID=%1").arg(id));
    db.Execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(%1,0,'r',4,0)").arg(id));
    CADORecordset rs(&db);
    if (!rs.OpenQuery(QStringLiteral("select ID,ShowObject from model where ID=%1").arg(id)))
        return false;
    rs.Edit();
    return rs.SetFieldObject(DesignFromPage(page).get(), QStringLiteral("ShowObject")) && rs.Update();
}

// Fills one database, stores both templates and times both reports. The requests and the bare
// recordset queries share the service's connection, so the two times printed together come from
// the same database and data.
void run(const QString &label, const QString &connection, bool postgres, int rows)
{
    CLocalDataService service;
    InstallReportHandlers(service);
    CDbConnection &db = service.Connection();
    if (!db.Open(connection)) {
        std::printf("%s: cannot open\n", qPrintable(label));
        return;
    }
    for (const QString &statement : postgres ? SqlServerSchemaStatements() : AccessSchemaStatements())
        db.Execute(statement);
    // The results of these drops are not looked at: a new database has no such tables, while a
    // reused PostgreSQL database may still hold them from an interrupted run.
    db.Execute(QStringLiteral("drop table BenchLine"));
    db.Execute(QStringLiteral("drop table BenchOrder"));
    db.Execute(QStringLiteral("create table BenchLine (ID int primary key, OrderNo varchar(20), "
                              "Item varchar(50), Price float, Qty int)"));
    db.Execute(QStringLiteral("create table BenchOrder (No varchar(20) primary key, Customer varchar(50))"));
    db.Execute(postgres
                   ? QStringLiteral("insert into BenchLine select g, 'O' || (g / 10), '品名' || g, g * 1.25, g % 7 "
                                    "from generate_series(0,%1) g").arg(rows - 1)
                   : QStringLiteral("with recursive g(n) as (select 0 union all select n+1 from g where n<%1) "
                                    "insert into BenchLine select n, 'O' || (n / 10), '品名' || n, n * 1.25, n % 7 from g")
                         .arg(rows - 1));
    // The order numbers must be spelled as in BenchLine, 'O' plus a number from 0 to rows/10-1, or
    // the detail queries find no lines.
    db.Execute(postgres ? QStringLiteral("insert into BenchOrder select 'O' || g, '客户' || g from generate_series(0,%1) g")
                              .arg(rows / 10 - 1)
                        : QStringLiteral("with recursive g(n) as (select 0 union all select n+1 from g where n<%1) "
                                         "insert into BenchOrder select 'O' || n, '客户' || n from g")
                              .arg(rows / 10 - 1));
    // Both the report and its baseline look up lines by OrderNo once per order; without the index
    // each lookup would scan the whole table and the scans would swamp the page building.
    db.Execute(QStringLiteral("create index BenchLineOrder on BenchLine(OrderNo)"));
    // The IDs 900 and 901 must match those given to build below, which sends them as the request's
    // Param.
    store(db, 900, *listTemplate());
    store(db, 901, *masterDetailTemplate());

    const QString lines = QStringLiteral("select ID,Item,Price,Qty from BenchLine order by ID");
    const double open = medianMs(5, [&] {
        CADORecordset rs(&db);
        rs.OpenQuery(lines);
    });
    int pages = 0;
    qsizetype documentSize = 0;
    QString document;
    // Only the request is timed; the pages of its document are counted afterwards.
    const auto build = [&](int id, const CSendData &base) {
        // Works on a copy, so the caller's request keeps its queries and can be sent again in the
        // next round.
        CSendData request = base;
        request.Command = REQ_BUILD_REPORT;
        request.Param = id;
        document = service.ExecuteRequest(&request, SessionContext())->DataXml;
    };
    // Reads the document left by the last timed build, so it has to run before the next report
    // overwrites it.
    const auto count = [&] {
        pages = PageListPageCount(document);
        documentSize = document.size();
    };
    CSendData list;
    list.AutoRule = lines;
    const double listMs = medianMs(5, [&] { build(900, list); });
    count();
    // Pages per millisecond times 1000 gives the rate: 345 pages in 300 ms are 1,150 pages/s.
    std::printf("%s list report, %d rows: %d pages in %.1f ms = %.0f pages/s (%lld characters); "
                "open of the same rows with CADORecordset alone %.1f ms\n",
                qPrintable(label), rows, pages, listMs, pages / listMs * 1000.0,
                static_cast<long long>(documentSize), open);

    // AutoRule selects the orders and Sql the lines of one order. KeyConditions ties the order's
    // No to the ?OrderNo reference in Sql.
    CSendData orders;
    orders.AutoRule = QStringLiteral("select * from BenchOrder order by No");
    orders.Sql = QStringLiteral("select ID,Item,Price,Qty from BenchLine where OrderNo=?OrderNo order by ID");
    orders.KeyConditions = QStringLiteral("No=OrderNo");
    // The baseline does the same reading by hand: one query for the orders and one more per order,
    // 1,001 in all for 10,000 rows. The key can be put straight into the text because the
    // generated numbers hold no quotes.
    const double ordersOpen = medianMs(3, [&] {
        CADORecordset rs(&db);
        rs.OpenQuery(orders.AutoRule);
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
            CADORecordset detail(&db);
            detail.OpenQuery(QStringLiteral("select ID,Item,Price,Qty from BenchLine where OrderNo='%1' order by ID")
                                 .arg(rs.GetFieldText(QStringLiteral("No"), 0, 1)));
        }
    });
    const double masterDetailMs = medianMs(3, [&] { build(901, orders); });
    count();
    std::printf("%s master-detail report, %d orders of 10 lines: %d pages in %.1f ms = %.0f pages/s; "
                "open of the orders and each order's lines with CADORecordset alone %.1f ms\n",
                qPrintable(label), rows / 10, pages, masterDetailMs, pages / masterDetailMs * 1000.0,
                ordersOpen);
    // Removes the two bench tables, which matters for a PostgreSQL database that outlives the run.
    // The template rows 900 and 901 stay, and the next run replaces them.
    db.Execute(QStringLiteral("drop table BenchLine"));
    db.Execute(QStringLiteral("drop table BenchOrder"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is no number converts to 0 and is raised to 10, the smallest count that still
    // gives one whole order.
    const int rows = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 10000;
    QTemporaryDir dir;
    const QString file = QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("bench.dvi"));
    adodb::AdoConnection::createDatabase(file);
    run(QStringLiteral("sqlite"), file, false, rows);
    // SQLite is measured in every run, PostgreSQL only when a connection string follows. The
    // arguments go by position, so the row count has to be given before it.
    if (argc > 2)
        run(QStringLiteral("postgres"), QString::fromLocal8Bit(argv[2]), true, rows);
    return 0;
}
