#include "platform/db/SqliteParameterPlaces.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <sqlite3.h>

namespace adodb {

namespace {

// One instruction of the program as EXPLAIN lists it.
struct Op {
    QByteArray code;
    int p1 = 0;
    int p2 = 0;
    int p3 = 0;
    QByteArray p4;
    int p5 = 0;
};

// SQLite's affinity letters (SQLITE_AFF_NUMERIC, _INTEGER, _REAL) and the mask of a comparison's P5.
bool numberAffinity(char affinity)
{
    return affinity == 'C' || affinity == 'D' || affinity == 'E';
}
constexpr int kAffinityMask = 0x47;

QList<Op> program(sqlite3 *db, sqlite3_stmt *stmt)
{
    QList<Op> ops;
    const char *sql = sqlite3_sql(stmt);
    if (!sql || sqlite3_stmt_isexplain(stmt))
        return ops;
    const QByteArray explain = QByteArrayLiteral("EXPLAIN ") + sql;
    sqlite3_stmt *listing = nullptr;
    if (sqlite3_prepare_v2(db, explain.constData(), int(explain.size()) + 1, &listing, nullptr) != SQLITE_OK || !listing) {
        sqlite3_finalize(listing);
        return ops;
    }
    while (sqlite3_step(listing) == SQLITE_ROW) {
        Op op;
        op.code = reinterpret_cast<const char *>(sqlite3_column_text(listing, 1));
        op.p1 = sqlite3_column_int(listing, 2);
        op.p2 = sqlite3_column_int(listing, 3);
        op.p3 = sqlite3_column_int(listing, 4);
        if (const auto *p4 = reinterpret_cast<const char *>(sqlite3_column_text(listing, 5)))
            op.p4 = p4;
        op.p5 = sqlite3_column_int(listing, 6);
        ops.append(op);
    }
    sqlite3_finalize(listing);
    return ops;
}

} // namespace

QSet<int> SqliteNumberParameters(sqlite3 *db, sqlite3_stmt *stmt)
{
    const QList<Op> ops = program(db, stmt);
    // The parameters each register holds: loaded by Variable, then copied or moved on.
    QHash<int, QSet<int>> held;
    for (const Op &op : ops)
        if (op.code == "Variable")
            held[op.p2].insert(op.p1);
    for (bool grew = true; grew && !held.isEmpty();) {
        grew = false;
        const auto pass = [&](int from, int to) {
            const auto it = held.constFind(from);
            if (it == held.constEnd())
                return;
            const QSet<int> params = *it;
            QSet<int> &into = held[to];
            const qsizetype before = into.size();
            into.unite(params);
            grew = grew || into.size() != before;
        };
        for (const Op &op : ops) {
            if (op.code == "SCopy" || op.code == "IntCopy")
                pass(op.p1, op.p2);
            else if (op.code == "Copy")
                for (int i = 0; i <= op.p3; ++i)
                    pass(op.p1 + i, op.p2 + i);
            else if (op.code == "Move")
                for (int i = 0; i < op.p3; ++i)
                    pass(op.p1 + i, op.p2 + i);
        }
    }
    QSet<int> numbers;
    if (held.isEmpty())
        return numbers;
    const auto mark = [&](int reg) {
        if (const auto it = held.constFind(reg); it != held.constEnd())
            numbers.unite(*it);
    };
    for (const Op &op : ops) {
        if (op.code == "Eq" || op.code == "Ne" || op.code == "Lt" || op.code == "Le" || op.code == "Gt"
            || op.code == "Ge") {
            // The comparison's affinity: the column's, when one side is a column.
            if (numberAffinity(char(op.p5 & kAffinityMask))) {
                mark(op.p1);
                mark(op.p3);
            }
        } else if (op.code == "Affinity" || op.code == "MakeRecord") {
            // One affinity letter for each register from P1 on (a record's may be missing).
            for (int i = 0; i < op.p2 && i < op.p4.size(); ++i)
                if (numberAffinity(op.p4.at(i)))
                    mark(op.p1 + i);
        } else if (op.code == "SeekRowid" || op.code == "NotExists") {
            mark(op.p3); // the rowid sought
        } else if (op.code == "MustBeInt") {
            mark(op.p1);
        }
    }
    return numbers;
}

} // namespace adodb
