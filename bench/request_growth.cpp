// Requests whose texts grow, each sent at two sizes a factor 4 apart to lumo-server by a user
// without the design right: the texts the server reads (nested filters, Word markup, wide
// documents) and fills (unfilled references, many-argument calls, references in one string, runs
// of "_", long Chinese references, text-message names, filters put in many times). Prints per case
// the times and the growth of the server's peak memory at both sizes and their ratios: work linear
// in the request gives about 4 (or less, where a bound refuses the request early), not 16.
//
//   bench_request_growth [--server PATH] [--connect "CONNECTION"] [--case TEXT]
//
// Without --connect the server runs on a new SQLite system database in a temporary folder; with it,
// --init first creates the system database the string names (a new Initial Catalog on PostgreSQL).
// --case runs only the cases whose name holds the text.
// Exit code 1 when the server stopped answering.
#include "tests/net/FrameFuzzer.h"
#include "tests/net/GrowthRequests.h"
#include "tests/net/NetClient.h"
#include "tests/net/ServerProcess.h"
#include "tests/net/ServerUsers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// One kind of growing request. The name is printed and matched against --case; the builder is
// called with the size and with four times the size, and must put all its growth into that one
// number.
struct GrowthCase {
    const char *name;
    int size; // the smaller size; the larger is four times it
    std::function<CSendData(int)> request;
};

// Joins item(0) to item(n-1). With n = 3, the item "?a%1=1" and the separator " and " it gives
// "?a0=1 and ?a1=1 and ?a2=1"; n = 0 gives an empty text.
QString joined(int n, const std::function<QString(int)> &item, const QString &separator)
{
    QStringList items;
    items.reserve(n);
    for (int i = 0; i < n; ++i)
        items << item(i);
    return items.join(separator);
}

// Values for the cases that repeat ?zz: a single item, so the number of references grows while the
// number of values stays at one.
const QString kValueZz = QStringLiteral("<Contents><ITEM KEY=\"zz\">1</ITEM></Contents>");

// The table of cases. What n counts differs from case to case: nesting depth, references,
// arguments, characters or attributes. The queries use the table T that main creates.
QList<GrowthCase> growthCases()
{
    return {
        {"filter nested in parentheses", 5000,
         [](int n) { return GrowthQuery(QStringLiteral("select ID from T"), QString(n, u'(') + QStringLiteral("ID=1") + QString(n, u')')); }},
        {"Word grids nested", 500,
         [](int n) {
             return GrowthWordData(QStringLiteral("<Word>")
                             + QStringLiteral("<GRID FIELD=\"ID\" CTRL=\"select ID from T\" Related=\"ID=ID\">").repeated(n)
                             + QStringLiteral("</GRID>").repeated(n) + QStringLiteral("</Word>"));
         }},
        {"Word markup <a> nested", 50000,
         [](int n) { return GrowthWordData(QStringLiteral("<a>").repeated(n) + QStringLiteral("</a>").repeated(n)); }},
        {"unfilled ?a0 ... references", 50000,
         [](int n) {
             // Every reference has its own name and no values are sent, so each of the n lookups
             // ends without a match.
             return GrowthQuery(QStringLiteral("select ID from T where ")
                          + joined(n, [](int i) { return QStringLiteral("?a%1=1").arg(i); }, QStringLiteral(" and ")));
         }},
        {"concat(?zz, ...) arguments", 5000,
         [](int n) {
             return GrowthQuery(QStringLiteral("select concat(") + joined(n, [](int) { return QStringLiteral("?zz"); }, QStringLiteral(", "))
                              + QStringLiteral(") as C"),
                          {}, kValueZz);
         }},
        {"references in one E'' string", 5000,
         [](int n) {
             return GrowthQuery(QStringLiteral("select E'") + QStringLiteral("?zz ").repeated(n) + QStringLiteral("' as C"), {}, kValueZz);
         }},
        {"run of _ in a Word expression", 20000,
         [](int n) {
             return GrowthWordData(QStringLiteral("<Word><GRID FIELD=\"ID\" CTRL=\"select ID from T\"><FIELDSET><ID>'")
                             + QString(n, u'_') + QStringLiteral("v' + ?ID</ID></FIELDSET></GRID></Word>"));
         }},
        {"?name of Chinese text without a value", 5000,
         [](int n) {
             // The name itself is n characters long, and the only value sent has another key, so
             // the reference stays unfilled.
             return GrowthQuery(QStringLiteral("select ID from T where N=?") + QString(n, QChar(0x4E2D)), {},
                          QStringLiteral("<Contents><ITEM KEY=\"other\">1</ITEM></Contents>"));
         }},
        {"Filter() 100 times", 20000,
         [](int n) {
             // Here the count of Filter() is fixed at 100 and the filter grows by trailing blanks.
             // Put in at every place, 20,000 blanks become about 2 million characters, and 8
             // million at the larger size.
             return GrowthQuery(QStringLiteral("select ID from T where ") + QStringList(100, QStringLiteral("Filter()")).join(QStringLiteral(" and ")),
                          QStringLiteral("ID = 1") + QString(n, u' '));
         }},
        {"text-message names", 50000,
         [](int n) {
             CSendData send;
             send.Command = REQ_SEND_SMS_LIST;
             send.Sql = QStringLiteral("select '0' as M, N from T");
             // The query returns the columns M and N, so none of the names n0, n1 and so on is one
             // of its columns.
             send.KeyField = QStringLiteral("M@") + joined(n, [](int i) { return QStringLiteral("?n%1").arg(i); }, QStringLiteral(" "));
             return send;
         }},
        {"attributes of one import row", 50000,
         [](int n) {
             CSendData send;
             send.Command = REQ_IMPORT_ROWS;
             send.TableName = QStringLiteral("T");
             send.KeyField = QStringLiteral("ID");
             // The attributes are numbered because XML forbids the same attribute name twice in
             // one element. The row's real data stays a single ID.
             send.Contents = QStringLiteral("<Contents><FIELD><COL>ID</COL></FIELD><ROW")
                 + joined(n, [](int i) { return QStringLiteral(" a%1=\"\"").arg(i); }, QString())
                 + QStringLiteral("><ID>1</ID></ROW></Contents>");
             return send;
         }},
        {"attributes of one value item", 50000,
         [](int n) {
             return GrowthQuery(QStringLiteral("select ID from T where ID=?v"), {},
                          QStringLiteral("<Contents><ITEM KEY=\"v\"")
                              + joined(n, [](int i) { return QStringLiteral(" a%1=\"\"").arg(i); }, QString())
                              + QStringLiteral(">1</ITEM></Contents>"));
         }},
    };
}

} // namespace

// Starts a server on its own database, logs in as a user without the design right and sends each
// chosen case at both sizes. Returns 2 for wrong arguments or a failed set-up and 1 when the
// server stops answering; a refused request is printed and the run goes on.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString server = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/lumo-server");
    QString connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=growth.dvi");
    QString only;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // An option standing last without its value falls through to the usage message.
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--server") && hasValue) {
            server = args[++i];
        } else if (args[i] == QLatin1String("--connect") && hasValue) {
            connection = args[++i];
        } else if (args[i] == QLatin1String("--case") && hasValue) {
            only = args[++i];
        } else {
            std::fprintf(stderr, "usage: bench_request_growth [--server PATH] [--connect \"CONNECTION\"] [--case TEXT]\n");
            return 2;
        }
    }
    // The calls to init and start take no program path, so the folder of --server is handed on
    // through this variable, which must be set before both.
    qputenv("LUMO_BIN_DIR", QFileInfo(server).absolutePath().toUtf8());
    // Declared before the server process, so it is destroyed after it and the folder is not
    // removed while the process object still exists.
    QTemporaryDir home;
    QString output;
    if (!ServerProcess::init(connection, home.path(), &output)) {
        std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(output));
        return 2;
    }
    ServerProcess process;
    process.setLogFile(home.filePath(QStringLiteral("server.log")));
    if (!process.start(connection, home.path(), {QStringLiteral("--threads"), QStringLiteral("2")})) {
        std::fprintf(stderr, "lumo-server did not start: %s\n", qPrintable(process.failure()));
        return 2;
    }
    // The port is known only after the start, and the set-up statements and logins below need it.
    UseServer(process.port());
    QString failure;
    if (!RunAsAdmin(QStringList{QStringLiteral("create table T(ID int, N varchar(20))"),
                                QStringLiteral("insert into T(ID, N) values(1, 'a')")}
                        + NoDesignUsersSql({QStringLiteral("clerk")}),
                    &failure)) {
        std::fprintf(stderr, "set-up failed: %s\n", qPrintable(failure));
        return 2;
    }
    // This one session sends all measured requests.
    const int clerk = LoginAs(QStringLiteral("clerk"), QStringLiteral("clerk"));
    std::printf("%-40s %8s %10s %10s %6s %10s %10s %6s\n", "case", "n", "ms(n)", "ms(4n)", "ratio", "MB(n)",
                "MB(4n)", "ratio");
    int failed = 0;
    for (const GrowthCase &growth : growthCases()) {
        // Without --case the text is empty, which every name contains, so all cases run. The match
        // is case-sensitive.
        if (!QString::fromLatin1(growth.name).contains(only))
            continue;
        double ms[2] = {0, 0};
        double mb[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            // The request is built before the clock starts, so the cost of making a long text here
            // is not counted.
            const CSendData request = growth.request(k == 0 ? growth.size : 4 * growth.size);
            // The peak is reset before each request; otherwise a large earlier case would hide the
            // growth of this one. Growth is the new peak less the memory held just before sending:
            // 51,200 KB before and a peak of 71,680 KB print as 20 MB.
            fuzz::ResetPeakResident(process.pid());
            const long before = fuzz::ResidentKilobytes(process.pid());
            QElapsedTimer timer;
            timer.start();
            const auto reply = SendWithToken(clerk, request);
            ms[k] = double(timer.nsecsElapsed()) / 1e6;
            mb[k] = double(fuzz::PeakResidentKilobytes(process.pid()) - before) / 1024.0;
            // A reply alone is not enough: a fresh login, made after the time and memory are
            // taken, shows that the server still serves others.
            if (!reply || LoginAs(QStringLiteral("clerk"), QStringLiteral("clerk")) < 0) {
                std::printf("%s: the server stopped answering\n", growth.name);
                return 1;
            }
            // A refusal at the larger size is reported because it explains a ratio well below 4:
            // the server may have stopped early instead of doing the work.
            if (k == 1 && reply->Status != 1)
                std::printf("  (%s refused: %s)\n", growth.name, qPrintable(reply->Message.left(120)));
        }
        // Both divisors are raised to at least 1 ms and 1 MB, so tiny or zero first values do not
        // blow up the ratio. Times of 0.2 and 0.8 ms therefore print as 0.8, not 4; read the ratio
        // together with the values beside it.
        std::printf("%-40s %8d %10.1f %10.1f %6.1f %10.1f %10.1f %6.1f\n", growth.name, growth.size, ms[0], ms[1],
                    ms[1] / qMax(ms[0], 1.0), mb[0], mb[1], mb[1] / qMax(mb[0], 1.0));
        // Shows each finished line at once, even when the output goes to a file and a later case
        // takes long.
        std::fflush(stdout);
    }
    process.stop();
    return failed;
}
