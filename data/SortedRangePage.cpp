#include "data/SortedRangePage.h"

#include "data/PagedKeyCache.h"
#include "platform/db/AdoConnection.h"
#include "foundation/SafeLiteral.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace adodb;

namespace {

// Sampled rows aimed at, whatever the table's size.
constexpr double kSampleRows = 16384.0;
// The most rows a window keeps (keys and values of some 100 bytes each).
constexpr qint64 kMaxWindowRows = 50000;
// Rows read before a page's place on an index walk, to count the ties of its first value there.
constexpr qint64 kLookBack = 100;

// A value as an SQL literal of the same meaning; empty for NULL and for types whose text form
// could compare otherwise than the stored value.
QString valueLiteral(const QVariant &value)
{
    if (IsDbEmptyOrNull(value))
        return {};
    if (IsIntegerValue(value))
        return value.toString();
    return value.typeId() == QMetaType::QString ? SqlStringLiteral(value.toString()) : QString();
}

// The conditions of the sort order for one column, NULLs where each engine puts them: SQLite
// before every value in ascending order, PostgreSQL after.
class SortConditions {
public:
    SortConditions(const SortColumn &sort, Engine engine)
        : m_c(sort.Column), m_desc(sort.Descending),
          m_nullsFirst((engine != Engine::Postgres) != sort.Descending)
    {
    }
    // Rows that sort before every row whose value is v.
    QString Before(const QString &v) const
    {
        return u'(' + ValuesBefore(v) + (m_nullsFirst ? QStringLiteral(" or ") + Nulls() : QString()) + u')';
    }
    // Rows that sort after every row whose value is v.
    QString After(const QString &v) const
    {
        return u'(' + ValuesAfter(v) + (m_nullsFirst ? QString() : QStringLiteral(" or ") + Nulls()) + u')';
    }
    // Rows from the value v on.
    QString NotBefore(const QString &v) const
    {
        return u'(' + m_c + (m_desc ? QStringLiteral(" <= ") : QStringLiteral(" >= ")) + v
            + (m_nullsFirst ? QStringLiteral(")") : QStringLiteral(" or ") + m_c + QStringLiteral(" is null)"));
    }
    // Rows up to the value v.
    QString NotAfter(const QString &v) const
    {
        return u'(' + m_c + (m_desc ? QStringLiteral(" >= ") : QStringLiteral(" <= ")) + v
            + (m_nullsFirst ? QStringLiteral(" or ") + m_c + QStringLiteral(" is null)") : QStringLiteral(")"));
    }
    // Rows with a value that sorts after (before) v, NULLs not included: a range an index on the
    // column answers.
    QString ValuesAfter(const QString &v) const
    {
        return m_c + (m_desc ? QStringLiteral(" < ") : QStringLiteral(" > ")) + v;
    }
    QString ValuesBefore(const QString &v) const
    {
        return m_c + (m_desc ? QStringLiteral(" > ") : QStringLiteral(" < ")) + v;
    }
    QString Ties(const QString &v) const { return m_c + QStringLiteral(" = ") + v; }
    QString Nulls() const { return m_c + QStringLiteral(" is null"); }
    bool NullsFirst() const { return m_nullsFirst; }
    // The order reversed, NULLs included: each engine moves them to the other end with DESC.
    QString ReversedOrder(const QString &key) const
    {
        return m_c + (m_desc ? QStringLiteral(" asc, ") : QStringLiteral(" desc, ")) + key
            + QStringLiteral(" desc");
    }

private:
    QString m_c;
    bool m_desc;
    bool m_nullsFirst;
};

QString whereOf(const KeyListStatement &parts, const QString &condition)
{
    QString sql = QStringLiteral(" from ") + parts.From + QStringLiteral(" where ");
    if (!parts.Where.isEmpty())
        sql += u'(' + parts.Where + QStringLiteral(") and ");
    return sql + condition;
}

// The rows of a statement of key and value (from `column` on) appended to keys and values
// (reversed first when `reversed`); false when a key has no literal. A value without one is kept
// empty: it only stops seeking from that row.
bool takeRows(const QueryResult &result, bool reversed, QStringList *keys, QStringList *values,
              int column = 0)
{
    QStringList k, v;
    k.reserve(result.rows.size());
    v.reserve(result.rows.size());
    for (const Row &row : result.rows) {
        const QString literal = valueLiteral(row.value(column));
        if (literal.isEmpty())
            return false;
        k.append(literal);
        v.append(valueLiteral(row.value(column + 1)));
    }
    if (reversed) {
        std::reverse(k.begin(), k.end());
        std::reverse(v.begin(), v.end());
    }
    keys->append(k);
    values->append(v);
    return true;
}

QString keyAndValue(const QString &key, const SortColumn &sort)
{
    return QStringLiteral("select ") + key + QStringLiteral(", ") + sort.Column;
}

// An empty window of consecutive rows from `base` on.
void startWindow(PagedKeyList *window, bool indexed, qint64 base)
{
    window->Window = true;
    window->Numeric = false;
    window->Indexed = indexed;
    window->Base = base;
    window->Literals.clear();
    window->Values.clear();
    window->AtEnd = false;
}

// About how many rows the statement's table holds; 0 when unknown. The statement's own count
// (`rowCount`, -1 when unknown) is that number where the statement has no WHERE; on SQLite the
// largest rowid (`key`) tells it.
double tableRows(AdoConnection &connection, const KeyListStatement &parts, const QString &key,
                 qint64 rowCount)
{
    if (rowCount > 0 && parts.Where.isEmpty())
        return double(rowCount);
    if (connection.engine() == Engine::Postgres) {
        const QueryResult r = connection.execute(
            QStringLiteral("select reltuples from pg_class where oid = to_regclass(%1)")
                .arg(SqlStringLiteral(CatalogName(parts.Table))));
        const double rows = r.rows.value(0).value(0).toDouble();
        if (rows > 0)
            return rows;
        return connection.execute(QStringLiteral("select count(*) from ") + parts.From)
            .rows.value(0).value(0).toDouble();
    }
    return connection
        .execute(QStringLiteral("select max(") + key + QStringLiteral(") from ") + parts.From)
        .rows.value(0).value(0).toDouble();
}

} // namespace

bool IsIntegerValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool ParseSortColumn(const QString &orderBy, SortColumn *sort)
{
    static const QRegularExpression item(
        QStringLiteral(R"(^((?:[\p{L}_][\p{L}\p{N}_]*\s*\.\s*)?(?:[\p{L}_][\p{L}\p{N}_]*|\[[^\]]+\]))(?:\s+(asc|desc))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = item.match(orderBy.trimmed());
    if (!m.hasMatch())
        return false;
    sort->Column = m.captured(1);
    sort->Descending = m.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
    return true;
}


namespace {

// The rows between the bracket's two values as the window (at most kMaxWindowRows of them around
// the page) and the count of the rows before them, in one scan of PostgreSQL's: the rows before
// are counted and the keys of the range gathered in order by aggregates of the same pass. Their
// sort values are left unknown (one ordered aggregate more would sort the range again); the
// window's edge values are looked up when a seek needs them.
bool rangeInOneScan(AdoConnection &connection, const KeyListStatement &parts, const QString &key,
                       const SortColumn &sort, qint64 offset, qint64 limit, const QString &low,
                       const QString &high, PagedKeyList *window)
{
    const SortConditions order(sort, connection.engine());
    const QString before = low.isEmpty() ? QStringLiteral("1=0") : order.Before(low);
    const QString inRange = low.isEmpty() ? QStringLiteral("1=1") : order.NotBefore(low);
    const QString from = whereOf(parts, high.isEmpty() ? QStringLiteral("1=1") : order.NotAfter(high));
    // s: the first row of the range kept, counted from 1; m: the rows in the range.
    const QString sql =
        QStringLiteral("select lumo_b.c, lumo_b.s, lumo_b.m, lumo_u.k from (select c, greatest(1, "
                       "%1 - c + 1 - %2) as s, coalesce(array_length(ka, 1), 0) as m, ka from "
                       "(select count(*) filter (where %3) as c, array_agg(%4 order by %5, %4) "
                       "filter (where %6) as ka%7) lumo_a) lumo_b left join lateral "
                       "unnest(lumo_b.ka) with ordinality as lumo_u(k, o) on lumo_u.o between "
                       "lumo_b.s and lumo_b.s + %8 - 1 order by lumo_u.o")
            .arg(offset)
            .arg(kMaxWindowRows / 2)
            .arg(before, key, parts.OrderBy, inRange, from)
            .arg(kMaxWindowRows);
    const QueryResult rows = connection.execute(sql);
    if (rows.rows.isEmpty())
        return false;
    const Row &head = rows.rows.first();
    const qint64 counted = head.value(0).toLongLong();
    if (counted > offset)
        return false;
    const qint64 start = head.value(1).toLongLong();
    const qint64 inside = head.value(2).toLongLong();
    window->Base = counted + start - 1;
    if (!IsDbEmptyOrNull(head.value(3))) {
        window->Literals.reserve(rows.rows.size());
        for (const Row &row : rows.rows) {
            const QString literal = valueLiteral(row.value(3));
            if (literal.isEmpty())
                return false;
            window->Literals.append(literal);
        }
        window->Values = QList<QString>(window->Literals.size());
    }
    // A short range is the end of the rows only when nothing was left above the high value.
    window->AtEnd = high.isEmpty() && start - 1 + window->Size() >= inside;
    return offset + limit <= window->Base + window->Size() || window->AtEnd;
}

// SampledWindow with `rate` the part of the rows sampled. Single rows are sampled (PostgreSQL's
// "bernoulli", SQLite's random()): a sample of whole blocks is quicker to read but strays far
// where the column's values follow the order of the rows in the table. False where the sample
// missed the page or a value has no literal.
bool sampledWindow(AdoConnection &connection, const KeyListStatement &parts, const QString &key,
                      const SortColumn &sort, qint64 offset, qint64 limit, double rate,
                      qint64 rowCount, PagedKeyList *window)
{
    const bool postgres = connection.engine() == Engine::Postgres;
    const SortConditions order(sort, connection.engine());
    QStringList conditions;
    if (!parts.Where.isEmpty())
        conditions.append(u'(' + parts.Where + u')');
    QString sample = QStringLiteral("select ") + sort.Column + QStringLiteral(" from ") + parts.From;
    if (rate < 1.0 && postgres)
        sample += QStringLiteral(" tablesample bernoulli (%1)").arg(rate * 100.0, 0, 'f', 6);
    else if (rate < 1.0)
        conditions.append(QStringLiteral("abs(random() % 1048576) < %1").arg(qint64(rate * 1048576.0)));
    if (!conditions.isEmpty())
        sample += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    const QueryResult values = connection.execute(sample + QStringLiteral(" order by ") + parts.OrderBy);
    const qint64 n = values.rows.size();
    if (n == 0)
        return false;
    // The page's place in the sample is its share of all the rows. A sampled quantile q of n
    // values strays by sqrt(n q (1 - q)) places: the bracket reaches four times that, and a few
    // places more, beyond the page on each side. Without a count the sample's own size tells the
    // row count.
    const double total = rowCount > 0 ? double(rowCount) : double(n) / rate;
    const auto place = [&](qint64 row, int side) {
        const double q = qBound(0.0, double(row) / total, 1.0);
        const double spread = 4.0 * std::sqrt(double(n) * q * (1.0 - q)) + 4.0;
        return side < 0 ? qint64(std::floor(double(n) * q - spread))
                        : qint64(std::ceil(double(n) * q + spread));
    };
    const qint64 first = qMin(place(offset, -1), n - 1);
    const qint64 last = place(offset + limit, 1);
    const QString low = first > 0 ? valueLiteral(values.rows.at(first).value(0)) : QString();
    const QString high = last < n ? valueLiteral(values.rows.at(last).value(0)) : QString();
    if ((first > 0 && low.isEmpty()) || (last < n && high.isEmpty()))
        return false;
    startWindow(window, false, 0);
    if (postgres)
        return rangeInOneScan(connection, parts, key, sort, offset, limit, low, high, window);

    qint64 before = 0;
    if (!low.isEmpty()) {
        before = connection.execute(QStringLiteral("select count(*)") + whereOf(parts, order.Before(low)))
                     .rows.value(0).value(0).toLongLong();
        if (before > offset)
            return false;
    }
    QStringList range;
    if (!low.isEmpty())
        range.append(order.NotBefore(low));
    if (!high.isEmpty())
        range.append(order.NotAfter(high));
    const QString condition = range.isEmpty() ? QStringLiteral("1=1") : range.join(QStringLiteral(" and "));
    // The rows between the two values are kept as the window, at most kMaxWindowRows of them
    // around the page.
    const qint64 from = qMax<qint64>(0, offset - before - kMaxWindowRows / 2);
    const QueryResult rows = connection.execute(
        keyAndValue(key, sort) + whereOf(parts, condition) + QStringLiteral(" order by ")
        + parts.OrderBy + QStringLiteral(", ") + key
        + QStringLiteral(" limit %1 offset %2").arg(kMaxWindowRows).arg(from));
    window->Base = before + from;
    if (!takeRows(rows, false, &window->Literals, &window->Values))
        return false;
    // A short read is the end of the rows only when nothing was left above the high value.
    window->AtEnd = high.isEmpty() && rows.rows.size() < kMaxWindowRows;
    return offset + limit <= window->Base + window->Size() || window->AtEnd;
}

// Up to `limit` rows (key and value) right after (forward) or right before the row of sort value
// `value` and key `edgeKey`, in the statement's order; with no edge key, the rows from the first
// one of `value` on, the first `skip` of them left out. `split`: the conditions are asked one
// range at a time (the rows tied with the value, the values beyond it, the NULLs), each of which
// an index on the column answers with a seek; otherwise in one scan. False when a key has no
// literal.
bool seekRows(AdoConnection &connection, const KeyListStatement &parts, const QString &key,
              const SortColumn &sort, const QString &value, const QString &edgeKey, bool forward,
              qint64 skip, qint64 limit, bool split, QStringList *keys, QStringList *values)
{
    keys->clear();
    values->clear();
    const SortConditions order(sort, connection.engine());
    const QString keyOrder = key + (forward ? QStringLiteral(" asc") : QStringLiteral(" desc"));
    const QString valueOrder = forward ? parts.OrderBy + QStringLiteral(", ") + key
                                       : order.ReversedOrder(key);
    QString ties = order.Ties(value);
    if (!edgeKey.isEmpty())
        ties += QStringLiteral(" and ") + key + (forward ? QStringLiteral(" > ") : QStringLiteral(" < ")) + edgeKey;
    struct Part {
        QString condition;
        QString orderBy;
        qint64 skip;
    };
    QList<Part> steps;
    if (split) {
        steps = {{ties, keyOrder, skip},
                 {forward ? order.ValuesAfter(value) : order.ValuesBefore(value), valueOrder, 0}};
        // The NULLs come after every value forward where the engine puts them last, backward
        // where it puts them first.
        if (forward != order.NullsFirst())
            steps.append({order.Nulls(), keyOrder, 0});
    } else {
        steps = {{u'(' + ties + QStringLiteral(" or ")
                      + (forward ? order.After(value) : order.Before(value)) + u')',
                  valueOrder, skip}};
    }
    for (const Part &step : steps) {
        if (keys->size() >= limit)
            break;
        const QueryResult rows = connection.execute(
            keyAndValue(key, sort) + whereOf(parts, step.condition) + QStringLiteral(" order by ")
            + step.orderBy + QStringLiteral(" limit %1 offset %2").arg(limit - keys->size()).arg(step.skip));
        QStringList k, v;
        if (!takeRows(rows, !forward, &k, &v))
            return false;
        // Read backward, each farther part goes before the nearer ones.
        *keys = forward ? *keys + k : k + *keys;
        *values = forward ? *values + v : v + *values;
    }
    return true;
}

} // namespace

bool SampledWindow(AdoConnection &connection, const KeyListStatement &parts, const QString &key,
                   const SortColumn &sort, qint64 offset, qint64 limit, qint64 rowCount,
                   PagedKeyList *window)
{
    const double rows = tableRows(connection, parts, key, rowCount);
    const double rate = rows > kSampleRows ? kSampleRows / rows : 1.0;
    return sampledWindow(connection, parts, key, sort, offset, limit, rate, rowCount, window);
}

bool EngineWindow(AdoConnection &connection, const KeyListStatement &parts, const QString &key,
                  const SortColumn &sort, qint64 offset, qint64 limit, PagedKeyList *window)
{
    startWindow(window, true, offset);
    QString from = QStringLiteral(" from ") + parts.From;
    if (!parts.Where.isEmpty())
        from += QStringLiteral(" where ") + parts.Where;
    const auto enginePage = [&] {
        const QueryResult rows = connection.execute(
            keyAndValue(key, sort) + from + QStringLiteral(" order by ") + parts.OrderBy
            + QStringLiteral(", ") + key + QStringLiteral(" limit %1 offset %2").arg(limit).arg(offset));
        window->AtEnd = rows.rows.size() < limit;
        return takeRows(rows, false, &window->Literals, &window->Values);
    };
    // SQLite's index holds the rowid after the column, so that the walk gives the ties in key
    // order: the engine pages the key and the column in one walk.
    if (connection.engine() != Engine::Postgres)
        return enginePage();
    // PostgreSQL would sort each group of ties on the way: the values from a little before the
    // page's first place up to it are read from the index alone; the ties of the page's first
    // value among them are the rows of that value before the page, and the page is read from that
    // value on, ties broken by the key. The engine tells which of them equal the last one: values
    // that print differently may be equal (intervals, citext, case-blind collations).
    const qint64 back = qMin(offset, kLookBack);
    const QueryResult walk = connection.execute(
        QStringLiteral("select lumo_w.v, lumo_w.v = last_value(lumo_w.v) over () from (select ")
        + sort.Column + QStringLiteral(" as v") + from + QStringLiteral(" order by ") + parts.OrderBy
        + QStringLiteral(" limit %1 offset %2) lumo_w").arg(back + 1).arg(offset - back));
    if (walk.rows.size() <= back) { // past the last row
        window->AtEnd = true;
        return true;
    }
    const QString first = valueLiteral(walk.rows.at(back).value(0));
    if (first.isEmpty()) // NULL, or a value of no literal form
        return enginePage();
    qint64 ties = 0;
    while (ties < back && walk.rows.at(back - 1 - ties).value(1).toBool())
        ++ties;
    if (ties == back && back < offset) {
        // The ties run on before the rows read: the rows before the value are counted, each
        // range by itself so that the index answers it.
        const SortConditions order(sort, connection.engine());
        QString count = QStringLiteral("select (select count(*)") + whereOf(parts, order.ValuesBefore(first)) + u')';
        if (order.NullsFirst())
            count += QStringLiteral(" + (select count(*)") + whereOf(parts, order.Nulls()) + u')';
        ties = offset - connection.execute(count).rows.value(0).value(0).toLongLong();
        if (ties < 0)
            return enginePage();
    }
    if (!seekRows(connection, parts, key, sort, first, {}, true, ties, limit, true,
                  &window->Literals, &window->Values))
        return false;
    window->AtEnd = window->Size() < limit;
    return true;
}

QStringList WindowSlice(const PagedKeyList &window, qint64 offset, qint64 limit)
{
    const qint64 from = qMax<qint64>(offset - window.Base, 0);
    const qint64 to = qMin<qint64>(offset + limit - window.Base, window.Size());
    return from < to ? window.Literals.mid(from, to - from) : QStringList();
}

bool WindowPageKeys(AdoConnection &connection, const KeyListStatement &parts, const QString &key,
                    const SortColumn &sort, const PagedKeyList &window, qint64 offset, qint64 limit,
                    QStringList *keys, std::shared_ptr<PagedKeyList> *grown)
{
    grown->reset();
    if (!window.Window)
        return false;
    const qint64 end = window.Base + window.Size();
    if (offset >= window.Base && (offset + limit <= end || window.AtEnd)) {
        *keys = WindowSlice(window, offset, limit);
        return true;
    }
    // The page overlaps or borders the window; what it holds beyond either edge is sought from
    // that edge's row, on both sides where the page runs past both.
    if (offset > end || offset + limit < window.Base || window.Size() == 0)
        return false;
    const qint64 before = qMax<qint64>(window.Base - offset, 0);
    const qint64 after = window.AtEnd ? 0 : qMax<qint64>(offset + limit - end, 0);
    auto next = std::make_shared<PagedKeyList>(window);
    const auto seekBeside = [&](bool forward, qint64 wanted) {
        const qsizetype edge = forward ? window.Size() - 1 : 0;
        const QString edgeKey = window.Literals.at(edge);
        QString value = window.Values.at(edge);
        if (value.isEmpty()) // not read with the window, or a value of no literal form
            value = valueLiteral(connection
                                     .execute(QStringLiteral("select ") + sort.Column
                                              + whereOf(parts, key + QStringLiteral(" = ") + edgeKey))
                                     .rows.value(0).value(0));
        QStringList k, v;
        if (value.isEmpty()
            || !seekRows(connection, parts, key, sort, value, edgeKey, forward, 0, wanted,
                         window.Indexed, &k, &v))
            return false;
        if (forward) {
            next->Literals += k;
            next->Values += v;
            next->AtEnd = k.size() < wanted;
            return true;
        }
        if (k.size() < wanted) // fewer rows before the window than its place says
            return false;
        next->Literals = k + next->Literals;
        next->Values = v + next->Values;
        next->Base = offset;
        return true;
    };
    if ((before > 0 && !seekBeside(false, before)) || (after > 0 && !seekBeside(true, after)))
        return false;
    *keys = WindowSlice(*next, offset, limit);
    if (next->Size() > kMaxWindowRows) {
        // Too large to keep: the page alone stays.
        const qint64 from = offset - next->Base;
        next->AtEnd = next->AtEnd && from + limit >= next->Size();
        next->Literals = next->Literals.mid(from, limit);
        next->Values = next->Values.mid(from, limit);
        next->Base = offset;
    }
    *grown = next;
    return true;
}
