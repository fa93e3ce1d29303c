// REQ_QUERY paging over a 1,000,000-row SQLite table: one page of 100 rows, sorted by the key and
// by an indexed text column, at the first, middle and last page, beside the raw engine time of
// the same LIMIT/OFFSET statement (and of the count the reply also needs), and the peak memory.
// Usage: bench_service_query [rows [--whole]]   (default 1000000). With --whole, the first page is
// also cut out of the whole record set, as REQ_QUERY does for queries the engine cannot page, for
// comparison (time and memory).
#include "bench/BenchTiming.h"
#include "data/CLocalDataService.h"
#include "data/EnginePagedQuery.h"
#include "data/QueryRequests.h"
#include "data/QueryStep.h"
#include "foundation/Session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The kernel keeps this as a high-water mark, in kB on Linux, and it does not fall when memory is
// freed. A difference of two readings therefore shows only growth beyond the earlier peak, so the
// order of the measured steps matters.
long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The statement on the bare engine: prepare, step through every row, reading each column.
void runRaw(sqlite3 *db, const QByteArray &sql)
{
    // Preparing and finalizing belong to each run, so the raw time includes compiling the
    // statement. Fetching each column as text makes the engine produce the value, which stepping
    // alone need not do.
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            sqlite3_column_text(stmt, c);
    sqlite3_finalize(stmt);
}

} // namespace

// The table is filled through a bare SQLite handle, then the service opens the same file on its
// own connection. Each case times the service first, then the page and count statements on the
// bare handle, so both sides read the same rows and indexes.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.dvi"));

    sqlite3 *raw = nullptr;
    sqlite3_open(file.toUtf8().constData(), &raw);
    // arg() reads at most two digits after a percent sign and replaces the lowest number, so only
    // the limit "%1)" is filled; "%1000003" and "%100" count as marker 10 and stay. The
    // multiplication scatters the names against the key: x=1 gives name00007919, x=127 gives
    // 1005713 mod 1000003, name00005710. Sorting by NAME thus visits rows out of key order.
    const QByteArray fill = QStringLiteral(
        "create table Big (ID integer primary key, NAME varchar(40), QTY int, AMOUNT float);"
        "with recursive c(x) as (select 1 union all select x+1 from c where x<%1) "
        "insert into Big select x, printf('name%08d', (x*7919)%1000003), x%100, x*0.5 from c;"
        "create index Big_Name on Big(NAME);")
                                .arg(rows)
                                .toUtf8();
    QElapsedTimer build;
    build.start();
    char *error = nullptr;
    if (sqlite3_exec(raw, fill.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "fill: %s\n", error);
        return 1;
    }
    std::printf("table Big: %d rows, built in %.0f ms\n", rows, double(build.nsecsElapsed()) / 1e6);

    CLocalDataService service;
    if (!service.Connection().Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file)) {
        std::fprintf(stderr, "open: %s\n", qPrintable(service.Connection().GetLastError()));
        return 1;
    }
    // Taken after the fill and the open, so what these needed is already in the baseline.
    const long rssBefore = peakRssKb();
    const int pageSize = 100;
    // Rounds up so that a partly filled page counts: 1000000 rows give 10000 pages, 250 rows give
    // 3.
    const int lastPage = (rows + pageSize - 1) / pageSize;
    std::printf("\n%-8s %-7s %10s %10s %10s %10s %8s\n", "sort", "page", "REQ_QUERY", "raw page",
                "raw count", "raw both", "ratio");
    struct Case {
        const char *sort;
        const char *filter;
    };
    for (const Case &c : {Case{"ID", ""}, Case{"NAME", ""}, Case{"NAME", "QTY < 50"}}) {
        const char *sort = c.sort;
        // QTY is x%100, so the filter keeps 50 rows of each full hundred and the page count is
        // halved: 10000 becomes 5000, and the pages asked for are 1, 2500 and 5000.
        const int last = c.filter[0] ? (lastPage + 1) / 2 : lastPage;
        for (int page : {1, last / 2, last}) {
            CSendData request;
            request.Command = REQ_QUERY;
            request.Sql = QStringLiteral("select * from Big");
            request.PageSize = pageSize;
            request.PageIndex = page;
            request.SortOrder = QString::fromLatin1(sort);
            request.Filter = QString::fromLatin1(c.filter);
            int status = 0;
            int count = 0;
            const double service_ms = medianMs(5, [&] {
                // ExecuteRequest gets a pointer it may write through, so each run works on a fresh
                // copy.
                CSendData copy = request;
                auto reply = service.ExecuteRequest(&copy, SessionContext());
                status = reply->Status;
                count = reply->RecordCount;
            });
            // RecordCount must be the size of the whole result, not of the page. With a filter
            // only the status is checked.
            if (status != 1 || (c.filter[0] == 0 && count != rows)) {
                std::fprintf(stderr, "REQ_QUERY failed: %s\n", qPrintable(service.Connection().GetLastError()));
                return 1;
            }
            CSendData copy = request;
            // The page statement comes from the service's own functions, so the raw time follows
            // any change in how the service pages.
            const PreparedQuery query = PrepareQueryStatement(copy, SessionContext());
            const QByteArray pageSql = EnginePageStatement(service, query, copy).toUtf8();
            // The count is written by hand. Its condition repeats the filter text of the case
            // table, so another filter there needs the same change here.
            QByteArray countSql = QByteArrayLiteral("select count(*) from (select * from Big) lumo_rows");
            if (c.filter[0])
                countSql += " where \"QTY\" < 50";
            const double page_ms = medianMs(5, [&] { runRaw(raw, pageSql); });
            const double count_ms = medianMs(5, [&] { runRaw(raw, countSql); });
            // The ratio sets the service against page plus count, as its reply needs both: 30 ms
            // against 12 + 8 ms prints 1.50x.
            std::printf("%-6s%-2s %-7d %8.2fms %8.2fms %8.2fms %8.2fms %7.2fx\n", sort,
                        c.filter[0] ? "*" : "", page, service_ms, page_ms, count_ms,
                        page_ms + count_ms, service_ms / (page_ms + count_ms));
            if (page == 1 && sort[0] == 'N')
                std::printf("       page statement: %s\n", pageSql.constData());
        }
    }
    std::printf("* with the record-set filter \"QTY < 50\" (half the rows)\n");
    std::printf("\npeak RSS: %ld kB before the queries, %ld kB after (%+ld kB)\n", rssBefore,
                peakRssKb(), peakRssKb() - rssBefore);
    // The row count must be given as well, since the flag is read from the second argument. This
    // part runs after the peak line above is printed, because loading every row would raise the
    // mark for good.
    if (argc > 2 && QByteArray(argv[2]) == "--whole") {
        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = QStringLiteral("select * from Big");
        request.PageSize = pageSize;
        request.PageIndex = 1;
        QElapsedTimer timer;
        timer.start();
        CGetData reply;
        // Calling this directly bypasses the engine paging. The request has no sort or filter, and
        // the time includes preparing the statement.
        RunWholeRecordsetQuery(service, PrepareQueryStatement(request, SessionContext()), request, reply);
        std::printf("first page cut out of the whole record set: %.0f ms, %d records, peak RSS %ld kB\n",
                    double(timer.nsecsElapsed()) / 1e6, reply.RecordCount, peakRssKb());
    }
    sqlite3_close(raw);
    return 0;
}
