// Compression of real replies: the old LZARI encoder (tests/common/LzariReference: the published
// binary-tree encoder, the program's until it searched its matches in hash chains) and the new one
// side by side on the same reply bodies, as the server packs them: a 65-row user list (the query
// of bench_net_load), grid pages of 100 and 1,000 rows, a 5,000-row report query, and 1 MB of
// text and of random bytes. Prints each encoder's compression throughput in MB/s of thread CPU
// time (alternated rounds, medians), the speed-up, both compressed sizes, and the expansion
// throughput of the new stream.
//
//   bench_reply_compression [--rounds R]     (default 7)
#include "bench/BenchInputs.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CLzariCodec.h"
#include "data/CSendData.h"
#include "data/ObjectArchive.h"
#include "data/RequestCode.h"
#include "foundation/Session.h"
#include "tests/common/LzariReference.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// CPU seconds per run of the work, repeated until it has taken at least 30 ms.
double secondsPerRun(const std::function<void()> &work)
{
    int runs = 0;
    const double start = threadCpuSeconds();
    double elapsed = 0;
    do {
        work();
        ++runs;
        elapsed = threadCpuSeconds() - start;
    } while (elapsed < 0.03);
    return elapsed / runs;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool fill(sqlite3 *db)
{
    // Names and remarks of a few words in Chinese, as business tables hold them.
    static const char *const fill =
        "create table UserList (UserName varchar(40), GroupLevel varchar(40), TheOption varchar(40));"
        "insert into UserList values ('管理员', '00', 'a4b3c2d1e0f9a8b7c6d5e4f3a2b1c0d9');"
        "with recursive c(x) as (select 1 union all select x+1 from c where x<64) "
        "insert into UserList select 'bench' || x, '0B1', '1c0f7e4a2b9d8c3e6f5a4b3c2d1e0f9a' from c;"
        "create table Orders (ID integer primary key, 客户 varchar(40), 日期 datetime, 数量 int, "
        "金额 decimal(12,2), 状态 varchar(10), 备注 varchar(200));"
        "with recursive c(x) as (select 1 union all select x+1 from c where x<5000) "
        "insert into Orders select x, "
        "  (case x % 7 when 0 then '北京华联商贸有限公司' when 1 then '上海东方贸易公司' when 2 then '广州南方物流' "
        "   when 3 then '深圳科技发展公司' when 4 then '成都西部商行' when 5 then '杭州丝绸进出口' else '天津港务集团' end) "
        "  || (x % 13), "
        "  date('2024-01-01', '+' || (x % 366) || ' days') || ' 00:00:00', (x * 7919) % 500, "
        "  ((x * 104729) % 1000000) / 100.0, (case x % 3 when 0 then '已发货' when 1 then '待审核' else '已完成' end), "
        "  (case when x % 4 = 0 then '加急订单,请尽快安排发货' when x % 4 = 1 then '' else '客户要求开具增值税发票' end) "
        "from c;";
    char *error = nullptr;
    if (sqlite3_exec(db, fill, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "fill: %s\n", error);
        return false;
    }
    return true;
}

// The reply body of a query as the server packs it (the archive of the reply record).
QByteArray replyBody(CLocalDataService &service, const QString &sql, int pageSize, int pageIndex)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = sql;
    request.PageSize = pageSize;
    request.PageIndex = pageIndex;
    const std::unique_ptr<CGetData> reply = service.ExecuteRequest(&request, SessionContext());
    if (!reply || reply->Status != 1) {
        std::fprintf(stderr, "query failed: %s\n", reply ? qPrintable(reply->Message) : "no reply");
        std::exit(1);
    }
    return ObjectToBytes(*reply);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 7;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: bench_reply_compression [--rounds R]\n");
            return 2;
        }
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.dvi"));
    sqlite3 *raw = nullptr;
    sqlite3_open(file.toUtf8().constData(), &raw);
    if (!fill(raw))
        return 1;
    sqlite3_close(raw);
    CLocalDataService service;
    if (!service.Connection().Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file)) {
        std::fprintf(stderr, "open: %s\n", qPrintable(service.Connection().GetLastError()));
        return 1;
    }
    struct Body {
        const char *name;
        QByteArray bytes;
    };
    const QString orders = QStringLiteral("select * from Orders");
    const std::vector<Body> bodies = {
        {"65-row user list", replyBody(service, QStringLiteral("select UserName, GroupLevel from UserList"), 0, 1)},
        {"grid page, 100 rows", replyBody(service, orders, 100, 3)},
        {"grid page, 1,000 rows", replyBody(service, orders, 1000, 2)},
        {"report query, 5,000 rows", replyBody(service, orders, 0, 1)},
        {"text, 1 MB", TextData(1 << 20)},
        {"random, 1 MB", RandomData(1 << 20)},
    };

    std::printf("LZARI compression, MB/s of thread CPU time (%d alternated rounds, medians)\n", rounds);
    std::printf("%-26s %10s %10s %10s %9s %10s %10s %12s\n", "body", "bytes", "old MB/s", "new MB/s",
                "speed-up", "old bytes", "new bytes", "expand MB/s");
    for (const Body &body : bodies) {
        const QByteArray old = lzari_reference::Compress(body.bytes);
        const QByteArray packed = CLzariCodec::CompressBytes(body.bytes);
        QByteArray back;
        if (!lzari_reference::Expand(packed, &back) || back != body.bytes) {
            std::fprintf(stderr, "%s: the old decoder does not read the new stream\n", body.name);
            return 1;
        }
        std::vector<double> oldRates, newRates, ratios, expandRates;
        const double mb = double(body.bytes.size()) / (1 << 20);
        for (int round = 0; round < rounds; ++round) {
            // The old encoder first in even rounds, the new one first in odd ones.
            double oldSeconds = 0;
            double newSeconds = 0;
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == (round % 2 == 0))
                    oldSeconds = secondsPerRun([&] { lzari_reference::Compress(body.bytes); });
                else
                    newSeconds = secondsPerRun([&] { CLzariCodec::CompressBytes(body.bytes); });
            }
            oldRates.push_back(mb / oldSeconds);
            newRates.push_back(mb / newSeconds);
            ratios.push_back(oldSeconds / newSeconds);
            expandRates.push_back(mb / secondsPerRun([&] { CLzariCodec::ExpandBytes(packed, &back); }));
        }
        std::printf("%-26s %10lld %10.1f %10.1f %8.2fx %10lld %10lld %12.1f\n", body.name,
                    qlonglong(body.bytes.size()), median(oldRates), median(newRates), median(ratios),
                    qlonglong(old.size()), qlonglong(packed.size()), median(expandRates));
        std::fflush(stdout);
    }
    return 0;
}
