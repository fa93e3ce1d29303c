// How a designer's statement with N "?name" values is filled and bound as N grows: the filling for
// each engine (an in list and a function call of N values), and on SQLite the run of the bound
// statement, which reads the places from the engine's compiled program. Each at two sizes a factor
// 4 apart, with the ratio of their times: about 4 when the work is linear, 16 when not.
// usage: bench_value_filling
#include "bench/BenchTiming.h"
#include "foundation/SafeLiteral.h"
#include "platform/db/AdoConnection.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const QString kFile = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=bench.db");

QString statement(const QString &form, int count)
{
    return form.arg(QStringList(count, QStringLiteral("?zz")).join(QStringLiteral(", ")));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    NamedValues values;
    values.insert(QStringLiteral("zz"), QStringLiteral("1"));
    const ReferenceSources sources{values.lookup(), {}, {}};
    const QStringList forms = {QStringLiteral("select 1 as a where 1 in (%1)"), QStringLiteral("select concat(%1) as a")};
    for (const QString &form : forms)
        for (const ParamLiteral kind : {ParamLiteral::SqliteSql, ParamLiteral::PostgresSql})
            measureGrowth(out,
                    QStringLiteral("fill %1 (%2)")
                        .arg(form.left(22), kind == ParamLiteral::SqliteSql ? QStringLiteral("SQLite")
                                                                            : QStringLiteral("PostgreSQL")),
                    10000, [&](int n) { BindReferences(statement(form, n), sources, kind); });
    QTemporaryDir dir;
    adodb::AdoConnection::createDatabase(kFile, dir.path());
    adodb::AdoConnection db;
    db.open(kFile, dir.path());
    measureGrowth(out, QStringLiteral("fill and run on SQLite (in list)"), 10000, [&](int n) {
        const BoundText bound = BindReferences(statement(forms.first(), n), sources, ParamLiteral::SqliteSql);
        db.executeDesigned(bound.text, bound.values);
    });
    return 0;
}
