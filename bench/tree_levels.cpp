// A data-bound tree loading one level of 2,000 children through the panel road (the tree's level
// request, REQ_QUERY_BY_KEYS through the stand-alone request path and the data service, the
// reply read into nodes with their expand buttons) beside the raw engine time of the level query
// plus one grouped count of children, on SQLite and on PostgreSQL in the same run.
// Usage: bench_tree_levels [children] [runs]   (defaults 2000, 7). PostgreSQL runs when
// LUMO_PG_CONNECTION holds a server connection string.
#include "bench/BenchTiming.h"
#include "admin/core/SystemDatabase.h"
#include "controls/CTreeCtrlCh.h"
#include "data/CDataGateway.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/db/AdoConnection.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "tests/common/DbTestEngines.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds the table dept on a raw connection, opens a gateway on the same database and lets a real
// tree control load through it. It then times three things: the tree's level load, the bare
// request, and the raw statements. The gateway is a local that is registered globally, so every
// return after SetRequestGateway must first reset it to nullptr.
void benchEngine(const QString &label, const QString &connectionString, bool postgres, int children,
                 int runs)
{
    adodb::AdoConnection raw;
    raw.open(connectionString);
    raw.execute(QStringLiteral("drop table if exists dept"));
    raw.execute(QStringLiteral("create table dept (ID integer primary key, PID integer, NAME varchar(20))"));
    raw.execute(QStringLiteral("insert into dept values (1, 0, 'root')"));
    // The children of node 1; every third child has two children of its own.
    const int last = children + 1;
    // Children take the IDs 2 to last, grandchildren follow from last + 1. With 2000 children last
    // is 2001 and i runs from 0 to 2 * 666 - 1 = 1331: i = 0 and 1 go under node 2, i = 2 and 3
    // under node 5, i = 1331 under 1997. Both branches must produce the same rows for the engines
    // to be comparable.
    if (postgres) {
        raw.execute(QStringLiteral("insert into dept select i, 1, 'N' || i from generate_series(2, %1) as s(i)").arg(last));
        raw.execute(QStringLiteral("insert into dept select %1 + i, 2 + (i / 2) * 3, 'G' || i from generate_series(0, %2) as s(i)")
                        .arg(last + 1).arg(2 * (children / 3) - 1));
    } else {
        raw.execute(QStringLiteral("with recursive n(i) as (select 2 union all select i + 1 from n where i < %1) "
                                   "insert into dept select i, 1, 'N' || i from n").arg(last));
        // Here %2 stands before %1 in the text; arg() fills by number, so the first value is still
        // the ID base and the second the last i.
        raw.execute(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %2) "
                                   "insert into dept select %1 + i, 2 + (i / 2) * 3, 'G' || i from n")
                        .arg(last + 1).arg(2 * (children / 3) - 1));
    }
    // The index serves the search for one PID and the grouping by PID. The statistics are gathered
    // after the fill so that the planner knows the real row counts.
    raw.execute(QStringLiteral("create index dept_pid on dept (PID)"));
    raw.execute(postgres ? QStringLiteral("analyze dept") : QStringLiteral("analyze"));

    CDataGateway gateway;
    if (!gateway.UseConnection()->Open(connectionString)) {
        std::printf("cannot open: %s\n", qPrintable(gateway.UseConnection()->GetLastError()));
        return;
    }
    g_process.DbKind = postgres ? 1 : 0;
    SetRequestGateway(&gateway);

    QWidget window;
    window.resize(400, 600);
    auto *tree = new CTreeCtrlCh;
    tree->Name = QStringLiteral("Tree");
    // WhereFilter() marks where a level's condition goes; the request built by hand below has
    // "Where PID=1" in that place.
    tree->DataCommand = QStringLiteral("select ID,PID,NAME from dept WhereFilter() order by ID");
    tree->DataListName = QStringLiteral("dept");
    tree->RootNodeName = QStringLiteral("全部");
    tree->AutoIDField = QStringLiteral("ID");
    tree->ParentIDField = QStringLiteral("PID");
    tree->NodeNameField = QStringLiteral("NAME");
    tree->KeyFields = QStringLiteral("ID");
    tree->AutoIDFieldType = tree->ParentIDFieldType = 3;
    tree->CreateCtrl(QRect(0, 0, 400, 600), &window);
    QTreeWidgetItem *root = tree->RootItem();
    // Only row 1 has PID 0, so a loaded first level is exactly one child under the root node. That
    // child is the node whose level is measured.
    QTreeWidgetItem *head = root && root->childCount() == 1 ? root->child(0) : nullptr;
    if (!head) {
        std::printf("%s: the first level did not load\n", qPrintable(label));
        SetRequestGateway(nullptr);
        return;
    }
    // Each run is a first expansion: the level loaded before is removed untimed.
    int loaded = 0;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        qDeleteAll(head->takeChildren());
        // A single timed call per run keeps the removal of the old nodes outside the clock. The
        // median is therefore taken here by sorting; with an even number of runs it is the upper
        // middle one, such as the fifth of 8.
        times.push_back(medianMs(1, [&] {
            tree->LoadChildNodes(head);
            loaded = head->childCount();
        }));
    }
    std::sort(times.begin(), times.end());
    const double panelMs = times[times.size() / 2];
    // The same level without building nodes, so the gap to the panel time shows what the control
    // itself costs. KeyValue carries the command with its marker, Sql the filled statement.
    CSendData level;
    level.Command = REQ_QUERY_BY_KEYS;
    level.KeyField = QStringLiteral("ID");
    level.KeyValue = tree->DataCommand;
    level.Text6 = QStringLiteral("PID");
    level.Sql = QStringLiteral("select ID,PID,NAME from dept Where PID=1 order by ID");
    const double requestMs = medianMs(runs, [&] {
        CGetData reply;
        SendRequest(reply, level);
    });
    // The grouped count covers the whole table, not just this level: with 2000 children it reads
    // 3333 rows and returns 668 groups.
    const double rawMs = medianMs(runs, [&] {
        raw.execute(QStringLiteral("select ID,PID,NAME from dept Where PID=1 order by ID"));
        raw.execute(QStringLiteral("select T.PID, count(*) from (select ID,PID,NAME from dept  order by ID) T group by T.PID"));
    });
    // The child count is the last run's, so a load that came back short shows in the line. A panel
    // time of 12 ms against 5 ms raw gives 2.40.
    std::printf("%-10s children %5d  panel road %8.1f ms (the request alone %8.1f ms)  raw level + grouped count %8.1f ms  ratio %5.2f (target 3 or less)\n",
                qPrintable(label), loaded, panelMs, requestMs, rawMs, panelMs / rawMs);
    std::fflush(stdout);
    SetRequestGateway(nullptr);
    raw.execute(QStringLiteral("drop table dept"));
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks the platform plugin while QApplication is constructed, so this must come first. A
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least 3 children, so that one has children of its own. Below that the PostgreSQL series
    // would be empty while the SQLite recursion still gives its first row. Text that is no number
    // counts as 0 and is raised to the minimum.
    const int children = argc > 1 ? std::max(3, std::atoi(argv[1])) : 2000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    QTemporaryDir dir;
    g_process.ProgramDir = dir.path();
    g_nNetSign = 0;
    const QString file = dir.filePath(QStringLiteral("tree_levels.db"));
    if (!CreateAccessDatabase(file)) {
        std::printf("cannot create %s\n", qPrintable(file));
        return 1;
    }
    benchEngine(QStringLiteral("SQLite"), QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file,
                false, children, runs);
    const QString server = qEnvironmentVariable("LUMO_PG_CONNECTION");
    // Without a server the SQLite result stands alone and the run still counts as a success.
    if (server.isEmpty()) {
        std::printf("PostgreSQL: LUMO_PG_CONNECTION not set, skipped\n");
        return 0;
    }
    // PostgreSQL cannot drop the database a session is connected to, so creating and dropping go
    // through this separate connection. The first drop clears what an interrupted run left behind.
    adodb::AdoConnection master;
    master.open(server);
    master.execute(QStringLiteral("drop database if exists lumo_tree_bench"));
    if (!CreateSqlServerDatabase(QStringLiteral("lumo_tree_bench"), server)) {
        std::printf("cannot create the PostgreSQL database\n");
        return 1;
    }
    benchEngine(QStringLiteral("PostgreSQL"), DbTestEngine::withCatalog(server, QStringLiteral("lumo_tree_bench")), true,
                children, runs);
    // PostgreSQL refuses this while other sessions use the database, so it has to wait until
    // benchEngine has returned and its local connections are gone.
    master.execute(QStringLiteral("drop database lumo_tree_bench"));
    return 0;
}
