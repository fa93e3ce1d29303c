// A data grid paging through a 1,000,000-row table by the data service (stand-alone request
// path): the first, middle and last page, sorted by the key, by an indexed column and by a
// non-indexed column, on SQLite and on PostgreSQL, beside the raw engine time of the same page
// and count statements run on the bare driver connection. "first" is the page asked for with
// nothing kept by the service (its key lists and page windows dropped first), "repeat" the same
// page asked again, "next" and "prev" the page after this one asked right after this one, and
// this one asked right after it (each with nothing else kept), and "np/p1" the slower of the two
// against a first ask of page 1 in the same round; each the median of seven rounds that time
// every one of them and the raw engine in turn ("ratio": the slower of first and repeat against
// the raw time of the same round, the median over the rounds). A summary line per engine gives the worst ratios
// and the slowest deep page sorted by the column without an index. The peak resident memory of
// the process follows each engine's pages.
// Then the panel road: a designed window (CSheetFormView) holding the grid, opened as the
// program opens a tab, and its grid asked for page 1 again; and a save through the grid's edit
// (the update and the refresh of counts and totals) beside the same update and the count and sum
// statements of the grid's query run alone.
// Usage: bench_grid_paging [rows] [panel]   (default 1000000; "panel": the panel road alone).
// PostgreSQL runs when LUMO_PG_CONNECTION holds a server connection string
// (Provider=SQLOLEDB;Data Source=...;User ID=...;Password=...).
#include "bench/BenchTiming.h"
#include "admin/core/SystemDatabase.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "grid/CGridCtrl.h"
#include "panel/CSheetFormView.h"
#include "platform/Messages.h"
#include "platform/db/AdoConnection.h"
#include "foundation/MessageType.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"
#include "foundation/ProcessFacts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QString withCatalog(const QString &server, const QString &catalog)
{
    QStringList parts;
    for (const QString &part : server.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!part.trimmed().startsWith(QLatin1String("Initial Catalog"), Qt::CaseInsensitive))
            parts.append(part);
    parts.append(QStringLiteral("Initial Catalog=") + catalog);
    return parts.join(QLatin1Char(';'));
}

// A window whose one grid shows big by the statement, with the key ID, totals of QTY and an
// edit window; stored as the design of the model node.
bool storeGridWindow(CDbConnection &db, int id, const QString &sql, const QString &countSql,
                     const QString &sum)
{
    CDlgFile1 root;
    root.Kind = 0;
    root.Str1 = QStringLiteral("W");
    root.Width = 900;
    root.Height = 625;
    root.Int5 = 2;
    auto grid = std::make_unique<CDlgFile1>();
    grid->Kind = 8;
    grid->Str1 = QStringLiteral("Grid0");
    grid->Left = 10;
    grid->Top = 10;
    grid->Width = 860;
    grid->Height = 560;
    grid->Str2 = sql;
    grid->Str3 = QStringLiteral("big");
    grid->Str4 = QStringLiteral("ID");
    grid->Str7 = sum;
    grid->Str10 = QStringLiteral("edit-9");
    grid->Str35 = countSql;
    grid->Int5 = 100;
    root.Children.push_back(std::move(grid));
    if (!db.Execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                                   "values(%1,0,'N%1',2,0)").arg(id)))
        return false;
    CADORecordset rs(&db);
    if (!rs.OpenQuery(QStringLiteral("select ID,ShowObject from model where ID=%1").arg(id)))
        return false;
    rs.Edit();
    return rs.SetFieldObject(&root, QStringLiteral("ShowObject")) && rs.Update();
}

double medianOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The median of the times each against the raw time of the same round: a slow moment of the
// machine weighs on both sides of a round alike.
double medianRatio(const std::vector<double> &times, const std::vector<double> &raws)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < times.size(); ++i)
        ratios.push_back(times[i] / raws[i]);
    return medianOf(ratios);
}

CGridCtrl *gridOf(CSheetFormView &view)
{
    for (const CtrlEntry &entry : view.Panel().AllControls)
        if (auto *grid = qobject_cast<CGridCtrl *>(entry.control.data()))
            return grid;
    return nullptr;
}

// The panel road: the window of each node opened as a tab, then its grid asked for page 1 again
// through the window's routing, each with no key list kept; beside the raw count and page.
void benchPanelRoad(CDataGateway &gateway, adodb::AdoConnection &raw, int rows)
{
    CDbConnection &db = gateway.DataService().Connection();
    const QString paged = QStringLiteral(
        "select * from big WhereFilter() OrderFilter(%1) LIMIT PageSize() OFFSET (PageIndex()-1)*PageSize()");
    const QString count = QStringLiteral("select count(*) as Count from big WhereFilter()");
    if (!storeGridWindow(db, 2, paged.arg(QStringLiteral("ID")), count, QString())
        || !storeGridWindow(db, 3, paged.arg(QStringLiteral("NAME")), count, QString())
        || !storeGridWindow(db, 4, QStringLiteral("select * from big"), QString(),
                            QStringLiteral("合计-QTY"))) {
        std::printf("cannot store the designs: %s\n", qPrintable(db.GetLastError()));
        return;
    }
    std::printf("\npanel road, page 1\n%-12s %10s %10s %10s %8s %8s\n", "sort", "open ms",
                "page1 ms", "raw ms", "open/raw", "page/raw");
    for (const auto &[id, order] : {std::pair{2, "ID"}, std::pair{3, "NAME"}}) {
        std::vector<double> opens, asks, raws;
        for (int run = 0; run < 7; ++run) {
            raws.push_back(medianMs(1, [&] {
                raw.execute(QStringLiteral("select * from big Order by %1 LIMIT 100 OFFSET 0").arg(QLatin1String(order)));
                raw.execute(QStringLiteral("select count(*) as Count from big "));
            }));
            CSheetFormView view;
            view.resize(1000, 700);
            SheetRecord record;
            record.moduleId = id;
            gateway.DataService().KeyCache().Invalidate();
            QElapsedTimer timer;
            timer.start();
            SendMessage(&view, WM_REFRESHVIEW, 0, LPARAM(&record));
            QCoreApplication::sendPostedEvents();
            opens.push_back(double(timer.nsecsElapsed()) / 1e6);
            CGridCtrl *grid = gridOf(view);
            if (!grid || grid->GetRowCount() != 101) {
                std::printf("the window did not show page 1\n");
                return;
            }
            gateway.DataService().KeyCache().Invalidate();
            MessageArgs args;
            args.Target = QStringLiteral("Grid0");
            timer.restart();
            SendMessage(&view, WM_SENDTOWND, MT_REFRESH, LPARAM(&args));
            asks.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("%-12s %10.1f %10.1f %10.1f %8.2f %8.2f\n", order, medianOf(opens),
                    medianOf(asks), medianOf(raws), medianRatio(opens, raws), medianRatio(asks, raws));
        std::fflush(stdout);
    }

    // A save through the grid's edit window: the update and the refresh of the query's count and
    // totals, against the same update and the count and sum statements run alone.
    CSheetFormView view;
    SheetRecord record;
    record.moduleId = 4;
    SendMessage(&view, WM_REFRESHVIEW, 0, LPARAM(&record));
    QCoreApplication::sendPostedEvents();
    CGridCtrl *grid = gridOf(view);
    if (!grid || grid->GetRowCount() != 101) {
        std::printf("the save window did not show page 1\n");
        return;
    }
    int edit = 0;
    grid->Services().OpenWindow = [&edit](CGridCtrl *, int, const QString &, QString *result,
                                        const GridServices::WindowAcceptor &) {
        *result = QStringLiteral("<Contents><NOTE>saved %1</NOTE></Contents>").arg(++edit);
        return 1;
    };
    grid->SetFocusCell(50, 1);
    const double saveMs = medianMs(5, [&] {
        MessageArgs args;
        SendMessage(grid, WM_DATACHANGE, MT_EDIT, LPARAM(&args));
    });
    const QString id = grid->GetFieldValue(QStringLiteral("ID"), 50);
    int rawEdit = 0;
    const double aloneMs = medianMs(5, [&] {
        raw.execute(QStringLiteral("update big set NOTE='alone %1' where ID=%2").arg(++rawEdit).arg(id));
        raw.execute(QStringLiteral("select count(*) from big"));
        raw.execute(QStringLiteral("select sum(QTY) from big"));
    });
    std::printf("\nsave and refresh, %d rows: grid edit %.1f ms, update+count+sum alone %.1f ms, "
                "ratio %.2f\n",
                rows, saveMs, aloneMs, saveMs / aloneMs);
    std::fflush(stdout);
}

void benchEngine(const QString &label, const QString &connectionString, bool postgres, int rows,
                 bool panelOnly)
{
    adodb::AdoConnection raw;
    raw.open(connectionString);
    std::printf("\n%s, %d rows: creating the table...\n", qPrintable(label), rows);
    std::fflush(stdout);
    raw.execute(QStringLiteral("drop table if exists big"));
    raw.execute(QStringLiteral("create table big (ID integer primary key, NAME varchar(20), QTY integer, NOTE varchar(20))"));
    if (postgres)
        raw.execute(QStringLiteral("insert into big select i, 'N' || lpad(((i::bigint * 7919) % %1)::text, 7, '0'), i % 1000, "
                                   "'T' || lpad(((i::bigint * 104729) % %1)::text, 7, '0') from generate_series(1, %1) as s(i)")
                        .arg(rows));
    else
        raw.execute(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                   "insert into big select i, printf('N%07d', (i * 7919) % %1), i % 1000, "
                                   "printf('T%07d', (i * 104729) % %1) from n")
                        .arg(rows));
    raw.execute(QStringLiteral("create index big_name on big (NAME)"));
    // Vacuumed as well on PostgreSQL, so that no automatic vacuum of the new table runs while
    // the pages are timed.
    raw.execute(postgres ? QStringLiteral("vacuum analyze big") : QStringLiteral("analyze"));

    CDataGateway gateway;
    if (!gateway.UseConnection()->Open(connectionString)) {
        std::printf("cannot open: %s\n", qPrintable(gateway.UseConnection()->GetLastError()));
        return;
    }
    g_process.DbKind = postgres ? 1 : 0;
    SetRequestGateway(&gateway);
    // A connection's first full scan of a table costs the engine once what later scans do not
    // (SQLite: about 4x a count). The raw connection made the table; the service's connection
    // counts it once here, through the request road, so that both are timed in the same state.
    {
        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = QStringLiteral("select count(*) from big");
        CGetData reply;
        SendRequest(reply, request);
    }

    CGridCtrl grid(0, 0, 0, 0);
    grid.Name = QStringLiteral("big");
    grid.SQLText = QStringLiteral(
        "select * from big WhereFilter() OrderFilter(ID) LIMIT PageSize() OFFSET (PageIndex()-1)*PageSize()");
    grid.CountSQLText = QStringLiteral("select count(*) as Count from big WhereFilter()");
    grid.PageRecordCount = 100;
    grid.Create(QRect(0, 0, 800, 600), nullptr);

    if (panelOnly) {
        benchPanelRoad(gateway, raw, rows);
        SetRequestGateway(nullptr);
        raw.execute(QStringLiteral("drop table big"));
        return;
    }
    const int pages = (rows + 99) / 100;
    double worstRatio = 0, worstNeighbour = 0, slowestDeep = 0;
    std::printf("%-12s %6s %10s %10s %10s %8s %9s %9s %8s\n", "sort", "page", "first ms", "repeat ms",
                "raw ms", "ratio", "next ms", "prev ms", "np/p1");
    for (const QString &sort : {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("NOTE"),
                                QStringLiteral("NOTE desc")}) {
        for (int page : {1, pages / 2, pages}) {
            grid.SortText = sort == QLatin1String("ID") ? QString() : sort;
            const QString order = sort == QLatin1String("ID") ? QStringLiteral("ID") : sort;
            const auto askPage = [&](int index) {
                grid.CurrentPage = index;
                grid.RequestPending = 1;
                grid.RequestData();
            };
            const QString pageSql = QStringLiteral("select * from big  Order by %1 LIMIT 100 OFFSET (%2-1)*100")
                                        .arg(order)
                                        .arg(page);
            const int next = page < pages ? page + 1 : page - 1;
            // Seven rounds, each timing the raw engine and every ask once in turn, so that a slow
            // moment of the machine weighs on all of them alike; the medians are shown. A first
            // ask finds nothing kept from an earlier one; a repeat follows it; the next page is
            // asked right after this one was shown, and this one as the previous page of that.
            std::vector<double> raws, firsts, repeats, nexts, prevs, neighbours, page1s;
            for (int round = 0; round < 7; ++round) {
                raws.push_back(medianMs(1, [&] {
                    raw.execute(pageSql);
                    raw.execute(QStringLiteral("select count(*) as Count from big "));
                }));
                gateway.DataService().KeyCache().Invalidate();
                firsts.push_back(medianMs(1, [&] { askPage(page); }));
                repeats.push_back(medianMs(1, [&] { askPage(page); }));
                if (grid.GetRowCount() != 101 && page != pages)
                    std::printf("unexpected row count %d\n", grid.GetRowCount());
                gateway.DataService().KeyCache().Invalidate();
                askPage(page);
                nexts.push_back(medianMs(1, [&] { askPage(next); }));
                gateway.DataService().KeyCache().Invalidate();
                askPage(next);
                prevs.push_back(medianMs(1, [&] { askPage(page); }));
                neighbours.push_back(std::max(nexts.back(), prevs.back()));
                // Page 1 once more in the same round: the neighbours are measured against it.
                gateway.DataService().KeyCache().Invalidate();
                page1s.push_back(medianMs(1, [&] { askPage(1); }));
            }
            const double rawMs = medianOf(raws), firstMs = medianOf(firsts),
                         gridMs = medianOf(repeats), nextMs = medianOf(nexts), prevMs = medianOf(prevs);
            const double ratio = std::max(medianRatio(firsts, raws), medianRatio(repeats, raws));
            const double neighbourRatio = medianRatio(neighbours, page1s);
            std::printf("%-12s %6d %10.1f %10.1f %10.1f %8.2f %9.1f %9.1f %8.2f\n", qPrintable(sort),
                        page, firstMs, gridMs, rawMs, ratio, nextMs,
                        prevMs, neighbourRatio);
            std::fflush(stdout);
            worstRatio = std::max(worstRatio, ratio);
            worstNeighbour = std::max(worstNeighbour, neighbourRatio);
            if (sort.startsWith(QLatin1String("NOTE")) && page > 1)
                slowestDeep = std::max(slowestDeep, firstMs);
        }
    }
    std::printf("worst page / raw %.2f (goal 1.20), worst next or previous / page 1 %.2f (goal 1.20), "
                "slowest deep page by NOTE, first ask %.1f ms (goal 500)\n",
                worstRatio, worstNeighbour, slowestDeep);
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("peak resident memory so far: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    }
    benchPanelRoad(gateway, raw, rows);
    SetRequestGateway(nullptr);
    raw.execute(QStringLiteral("drop table big"));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const bool panelOnly = argc > 2 && qstrcmp(argv[2], "panel") == 0;
    // The program has its fonts loaded long before a grid asks for a page (the main window and the
    // login show text first): load them here too, so that no first ask pays for it.
    {
        CGridCtrl warm(2, 2, 1, 1);
        warm.SetItemText(1, 1, QStringLiteral("warm 字"));
        warm.AutoSizeRow(1);
    }
    QTemporaryDir dir;
    g_process.ProgramDir = dir.path();
    g_nNetSign = 0;
    // A system database, which the panel road needs for its designs.
    const QString file = dir.filePath(QStringLiteral("grid_paging.db"));
    const QString sqlite = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file;
    if (!CreateAccessDatabase(file)) {
        std::printf("cannot create %s\n", qPrintable(file));
        return 1;
    }
    benchEngine(QStringLiteral("SQLite"), sqlite, false, rows, panelOnly);

    const QString server = qEnvironmentVariable("LUMO_PG_CONNECTION");
    if (!server.isEmpty()) {
        adodb::AdoConnection master;
        master.open(server);
        master.execute(QStringLiteral("drop database if exists lumo_grid_bench"));
        if (!CreateSqlServerDatabase(QStringLiteral("lumo_grid_bench"), server)) {
            std::printf("cannot create the PostgreSQL database\n");
            return 1;
        }
        benchEngine(QStringLiteral("PostgreSQL"), withCatalog(server, QStringLiteral("lumo_grid_bench")), true, rows,
                    panelOnly);
        master.execute(QStringLiteral("drop database lumo_grid_bench"));
    } else {
        std::printf("\nPostgreSQL: LUMO_PG_CONNECTION not set, skipped\n");
    }
    return 0;
}
