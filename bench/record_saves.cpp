// Record saves on an SQLite file: an add without and with the refreshing query over a table of
// N rows, an update, and the cascade delete of a tree of about 1,000 rows (collection and
// execution). Usage: bench_record_saves [rows]   (default 100000).
#include "bench/BenchTiming.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "foundation/Session.h"
#include "foundation/ProcessFacts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The benchmark's one database connection, for the error text of a failed step.
CDbConnection *g_benchDb = nullptr;

// Ends the program with status 1 when a step failed, naming the step and adding the connection's
// last error. The error part is empty while g_benchDb is still null. Set-up statements and timed
// requests both pass through here, so a failed save cannot end up in a median.
void must(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", what, g_benchDb ? qPrintable(g_benchDb->GetLastError()) : "");
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    g_process.ProgramDir = dir.path();
    CLocalDataService service;
    // A reference to the service's own connection, so the set-up below and the timed requests work
    // on the same database. g_benchDb is pointed at it before the first check, so that even a
    // failed open can report its error text.
    CDbConnection &db = service.Connection();
    g_benchDb = &db;
    const QString connection =
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + dir.filePath("b.dvi");
    adodb::AdoConnection::createDatabase(connection);
    must(db.Open(connection), "open");
    // This program inserts nothing into TheTrigger or SQLCal, so the saves are measured without
    // trigger or calculation rows.
    must(db.Execute("create table TheTrigger(ID Int default 0,CtrlName Text(100) default '',STime int "
                    "default 0,Name Text(100) default '',SQLText Memo default '')"),
         "triggers");
    must(db.Execute("create table SQLCal(ID Int,CtrlName Text(100),STime int,Name Text(100),Command "
                    "Memo,Shift Text(100),Result Text(100))"),
         "calculations");
    // In SQLite an integer PRIMARY KEY is assigned when an insert leaves it out, which both the
    // fill below and the timed adds do.
    must(db.Execute("create table Bill (ID integer PRIMARY KEY, Name varchar(50), Total float)"), "bill");
    // Counts from 1 up to the requested number, so row 7 gets ID 7, Name n7 and Total 7. With rows
    // = 1 the recursion adds nothing to the starting row.
    must(db.Execute(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where "
                                   "i<%1) insert into Bill(Name, Total) select 'n' || i, i from n")
                        .arg(rows)),
         "fill");
    must(db.Execute("create table Node (ID int PRIMARY KEY, ParentID int)"), "node");

    // Shared by the adds and the updates. Each add gets a name of its own (a1, a2 and so on), and
    // each update writes a Total different from the one before.
    int next = 0;
    // Sends one add through the service, with sql as the refreshing query; an empty string means
    // no refresh. The request is built anew in each call, so that small cost is inside the timing.
    // Added rows are not removed, so Bill keeps growing through the three measurements.
    auto add = [&](const QString &sql) {
        CSendData request;
        request.Command = REQ_ADD_RECORD;
        request.TableName = "Bill";
        request.KeyField = "ID";
        request.Contents = QStringLiteral("<Contents><ITEM KEY=\"Name\">a%1</ITEM><ITEM "
                                          "KEY=\"Total\">1.5</ITEM></Contents>")
                               .arg(++next);
        request.Sql = sql;
        request.Totals = "T-Total";
        request.PageSize = 20;
        must(service.ExecuteRequest(&request, {})->Status == 1, "add");
    };
    std::printf("rows %d\n", rows);
    std::printf("add, no refresh:            %8.2f ms\n", medianMs(21, [&] { add({}); }));
    // The ID bound keeps this refresh at 20 rows however large the table is, unlike the next one,
    // which grows with it.
    std::printf("add, refresh of 20 rows:    %8.2f ms\n",
                medianMs(21, [&] { add("select * from Bill where ID<=20"); }));
    std::printf("add, refresh of all rows:   %8.2f ms\n",
                medianMs(5, [&] { add("select * from Bill"); }));
    // Changes just the Total of the row with ID 7 and sets no Sql, so no refreshing query is
    // timed.
    std::printf("update:                     %8.2f ms\n", medianMs(21, [&] {
        CSendData request;
        request.Command = REQ_UPDATE_RECORD;
        request.TableName = "Bill";
        request.KeyField = "ID";
        request.KeyValue = "7";
        request.Contents =
            QStringLiteral("<Contents><ITEM KEY=\"Total\">%1</ITEM></Contents>").arg(++next);
        must(service.ExecuteRequest(&request, {})->Status == 1, "update");
    }));
    // A tree of 1,000 rows: ten children per node, three levels below the root.
    const double cascade = medianMs(5, [&] {
        // The insert below reuses IDs 1 to 1111, so any row left in Node would break the primary
        // key.
        must(db.Execute("delete from Node"), "clear");
        // Integer division gives each parent ten consecutive children: IDs 2 to 11 get (i-2)/10+1
        // = 1, ID 12 gets 2, and ID 1111 gets 111. The levels hold 1 + 10 + 100 + 1000 = 1111
        // rows. The root's parent is 0, an ID that no row has.
        must(db.Execute("with recursive n(i) as (select 1 union all select i+1 from n where i<1111) "
                        "insert into Node select i, case when i=1 then 0 else (i-2)/10+1 end from n"),
             "tree");
        CSendData request;
        request.Command = REQ_CASCADE_DELETE;
        request.TableName = "Node";
        request.KeyField = "ID";
        // Starting at the root makes the delete cover the whole tree. Text6 and Text7 name the key
        // column and the column that points to the parent.
        request.KeyValue = "1";
        request.Text6 = "ID";
        request.Text7 = "ParentID";
        must(service.ExecuteRequest(&request, {})->Status == 1, "cascade");
    });
    std::printf("cascade delete of 1111 rows: %7.2f ms (with the tree's insert)\n", cascade);
    return 0;
}
