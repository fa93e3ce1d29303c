// A data grid paging through a 1,000,000-row table by the data service (stand-alone request
// path): the first, middle and last page, sorted by the key, by an indexed column and by a
// non-indexed column, on SQLite and on PostgreSQL, beside the raw engine time of the same page
// and count statements run on the bare driver connection. "first" is the page asked for with no
// key list kept (the service's key lists dropped first), "repeat" the median of three more asks.
// Usage: bench_grid_paging [rows]   (default 1000000). PostgreSQL runs when LUMO_PG_CONNECTION
// holds a server connection string (Provider=SQLOLEDB;Data Source=...;User ID=...;Password=...).
#include "data/CDataGateway.h"
#include "data/RequestPath.h"
#include "grid/CGridCtrl.h"
#include "platform/db/AdoConnection.h"
#include "shell/core/Session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QString withCatalog(const QString &server, const QString &catalog)
{
    QStringList parts;
    for (const QString &part : server.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!part.trimmed().startsWith(QLatin1String("Initial Catalog"), Qt::CaseInsensitive))
            parts.append(part);
    parts.append(QStringLiteral("Initial Catalog=") + catalog);
    return parts.join(QLatin1Char(';'));
}

void benchEngine(const QString &label, const QString &connectionString, bool postgres, int rows)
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
    raw.execute(postgres ? QStringLiteral("analyze big") : QStringLiteral("analyze"));

    CDataGateway gateway;
    if (!gateway.Connection().Open(connectionString)) {
        std::printf("cannot open: %s\n", qPrintable(g_strLastDbError));
        return;
    }
    g_nDbKind = postgres ? 1 : 0;
    SetRequestGateway(&gateway);

    CGridCtrl grid(0, 0, 0, 0);
    grid.Name = QStringLiteral("big");
    grid.SQLText = QStringLiteral(
        "select * from big WhereFilter() OrderFilter(ID) LIMIT PageSize() OFFSET (PageIndex()-1)*PageSize()");
    grid.CountSQLText = QStringLiteral("select count(*) as Count from big WhereFilter()");
    grid.PageRecordCount = 100;
    grid.Create(QRect(0, 0, 800, 600), nullptr);

    const int pages = (rows + 99) / 100;
    std::printf("%-12s %6s %10s %10s %10s %8s\n", "sort", "page", "first ms", "repeat ms", "raw ms",
                "ratio");
    for (const QString &sort : {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("NOTE"),
                                QStringLiteral("NOTE desc")}) {
        for (int page : {1, pages / 2, pages}) {
            grid.SortText = sort == QLatin1String("ID") ? QString() : sort;
            const QString order = sort == QLatin1String("ID") ? QStringLiteral("ID") : sort;
            const auto ask = [&] {
                grid.CurrentPage = page;
                grid.RequestPending = 1;
                grid.RequestData();
            };
            gateway.DataService().KeyCache().Invalidate();
            const double firstMs = medianMs(1, ask);
            const double gridMs = medianMs(3, ask);
            if (grid.GetRowCount() != 101 && page != pages)
                std::printf("unexpected row count %d\n", grid.GetRowCount());
            const QString pageSql = QStringLiteral("select * from big  Order by %1 LIMIT 100 OFFSET (%2-1)*100")
                                        .arg(order)
                                        .arg(page);
            const double rawMs = medianMs(3, [&] {
                raw.execute(pageSql);
                raw.execute(QStringLiteral("select count(*) as Count from big "));
            });
            std::printf("%-12s %6d %10.1f %10.1f %10.1f %8.2f\n", qPrintable(sort), page, firstMs,
                        gridMs, rawMs, std::max(firstMs, gridMs) / rawMs);
            std::fflush(stdout);
        }
    }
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
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grid_paging.db"));
    const QString sqlite = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file;
    adodb::AdoConnection::createDatabase(sqlite);
    benchEngine(QStringLiteral("SQLite"), sqlite, false, rows);

    const QString server = qEnvironmentVariable("LUMO_PG_CONNECTION");
    if (!server.isEmpty()) {
        adodb::AdoConnection master;
        master.open(server);
        master.execute(QStringLiteral("drop database if exists lumo_grid_bench"));
        master.execute(QStringLiteral("create database lumo_grid_bench"));
        benchEngine(QStringLiteral("PostgreSQL"), withCatalog(server, QStringLiteral("lumo_grid_bench")), true, rows);
        master.execute(QStringLiteral("drop database lumo_grid_bench"));
    } else {
        std::printf("\nPostgreSQL: LUMO_PG_CONNECTION not set, skipped\n");
    }
    return 0;
}
