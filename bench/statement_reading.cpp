// How the statements of a SQLite text are read and judged as it grows: a trigger body of N ";"
// (which SQLite stops reading at the first), a text of N statements read, and the same text run
// inside the program's transaction (each statement judged before it runs). Each at two sizes a
// factor 4 apart, with the ratio of their times: about 4 when the work is linear, 16 when not.
// usage: bench_statement_reading
#include "bench/BenchTiming.h"
#include "platform/db/AdoConnection.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const QString kFile = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=bench.db");

QString triggerBody(int semicolons)
{
    return QStringLiteral("create trigger r after insert on T begin") + QString(semicolons, u';');
}

QString statements(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("select $a('x), %1;").arg(i);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    adodb::AdoConnection::createDatabase(kFile, dir.path());
    adodb::AdoConnection db;
    db.open(kFile, dir.path());
    db.execute(QStringLiteral("create table T(x int)"));
    measureGrowth(out, QStringLiteral("trigger body of N ';' read"), 50000, [&](int n) { db.readStatements(triggerBody(n)); });
    measureGrowth(out, QStringLiteral("trigger body of N ';' run"), 50000, [&](int n) {
        try {
            db.execute(triggerBody(n));
        } catch (const adodb::DbError &) {
        }
    });
    measureGrowth(out, QStringLiteral("N statements read"), 10000, [&](int n) { db.readStatements(statements(n)); });
    measureGrowth(out, QStringLiteral("N statements judged and run"), 10000, [&](int n) {
        db.beginTrans();
        db.execute(statements(n));
        db.rollbackTrans();
    });
    return 0;
}
