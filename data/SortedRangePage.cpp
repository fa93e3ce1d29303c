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
        return u'(' + m_c + (m_desc ? QStringLiteral(" > ") : QStringLiteral(" < ")) + v
            + (m_nullsFirst ? QStringLiteral(" or ") + m_c + QStringLiteral(" is null)") : QStringLiteral(")"));
    }
    // Rows that sort after every row whose value is v.
    QString After(const QString &v) const
    {
        return u'(' + m_c + (m_desc ? QStringLiteral(" < ") : QStringLiteral(" > ")) + v
            + (m_nullsFirst ? QStringLiteral(")") : QStringLiteral(" or ") + m_c + QStringLiteral(" is null)"));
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

// The rows of a statement of key and value, as the page's keys; false when one has no literal.
bool takeKeys(const QueryResult &result, bool reversed, PageKeys *page)
{
    page->Keys.clear();
    QStringList values;
    for (const Row &row : result.rows) {
        const QString key = valueLiteral(row.value(0));
        if (key.isEmpty())
            return false;
        page->Keys.append(key);
        values.append(valueLiteral(row.value(1)));
    }
    if (reversed) {
        std::reverse(page->Keys.begin(), page->Keys.end());
        std::reverse(values.begin(), values.end());
    }
    // An edge row without a literal value only stops seeking from this page.
    page->FirstValue = values.value(0);
    page->LastValue = values.isEmpty() ? QString() : values.last();
    return true;
}

// About how many rows the statement's table holds; 0 when unknown.
double tableRows(AdoConnection &connection, const KeyListStatement &parts)
{
    if (connection.engine() == Engine::Postgres) {
        const QueryResult r = connection.execute(
            QStringLiteral("select reltuples from pg_class where oid = to_regclass(%1)")
                .arg(SqlStringLiteral(parts.Table)));
        const double rows = r.rows.value(0).value(0).toDouble();
        if (rows > 0)
            return rows;
        return connection.execute(QStringLiteral("select count(*) from ") + parts.From)
            .rows.value(0).value(0).toDouble();
    }
    return connection.execute(QStringLiteral("select max(rowid) from ") + parts.From)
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

enum class Bracket { Found, Missed, Refused };

// One try of SampledPageKeys with one way of sampling: on PostgreSQL "system" (whole blocks, read
// quickly) or "bernoulli" (single rows); on SQLite single rows by random().
Bracket sampledPage(AdoConnection &connection, const KeyListStatement &parts, const QString &key,
                    const SortColumn &sort, qint64 offset, qint64 limit, double rate,
                    const QString &method, PageKeys *page)
{
    const bool postgres = connection.engine() == Engine::Postgres;
    const SortConditions order(sort, connection.engine());
    // The sampled values from a little before the page's place in the sample to a little after:
    // the margin is four standard deviations of the sampled count of the rows before the page.
    const qint64 at = qint64(std::floor(double(offset) * rate));
    const qint64 margin = qint64(std::ceil(4.0 * std::sqrt(double(at)))) + 4;
    const qint64 first = qMax<qint64>(0, at - margin);
    const qint64 last = qint64(std::ceil(double(offset + limit) * rate)) + margin;
    QStringList conditions;
    if (!parts.Where.isEmpty())
        conditions.append(u'(' + parts.Where + u')');
    QString sample = QStringLiteral("select ") + sort.Column + QStringLiteral(" from ") + parts.From;
    if (rate < 1.0 && postgres)
        sample += QStringLiteral(" tablesample %1 (%2)").arg(method).arg(rate * 100.0, 0, 'f', 6);
    else if (rate < 1.0)
        conditions.append(QStringLiteral("abs(random() % 1048576) < %1").arg(qint64(rate * 1048576.0)));
    if (!conditions.isEmpty())
        sample += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    sample += QStringLiteral(" order by ") + parts.OrderBy
        + QStringLiteral(" limit %1 offset %2").arg(last - first + 1).arg(first);
    const QueryResult bracket = connection.execute(sample);
    if (bracket.rows.isEmpty())
        return Bracket::Missed;
    const QString low = first > 0 ? valueLiteral(bracket.rows.first().value(0)) : QString();
    const bool bounded = bracket.rows.size() == last - first + 1;
    const QString high = bounded ? valueLiteral(bracket.rows.last().value(0)) : QString();
    if ((first > 0 && low.isEmpty()) || (bounded && high.isEmpty()))
        return Bracket::Refused;

    qint64 before = 0;
    if (!low.isEmpty()) {
        before = connection.execute(QStringLiteral("select count(*)") + whereOf(parts, order.Before(low)))
                     .rows.value(0).value(0).toLongLong();
        if (before > offset)
            return Bracket::Missed;
    }
    QStringList range;
    if (!low.isEmpty())
        range.append(order.NotBefore(low));
    if (!high.isEmpty())
        range.append(order.NotAfter(high));
    const QString condition = range.isEmpty() ? QStringLiteral("1=1") : range.join(QStringLiteral(" and "));
    const QueryResult keys = connection.execute(
        QStringLiteral("select ") + key + QStringLiteral(", ") + sort.Column + whereOf(parts, condition)
        + QStringLiteral(" order by ") + parts.OrderBy + QStringLiteral(", ") + key
        + QStringLiteral(" limit %1 offset %2").arg(limit).arg(offset - before));
    // A short page is the end of the rows only when nothing was left above the high value.
    if (keys.rows.size() < limit && !high.isEmpty())
        return Bracket::Missed;
    return takeKeys(keys, false, page) ? Bracket::Found : Bracket::Refused;
}

} // namespace

bool SampledPageKeys(AdoConnection &connection, const KeyListStatement &parts, const QString &key,
                     const SortColumn &sort, qint64 offset, qint64 limit, PageKeys *page)
{
    const double rows = tableRows(connection, parts);
    const double rate = rows > kSampleRows ? kSampleRows / rows : 1.0;
    if (connection.engine() != Engine::Postgres)
        return sampledPage(connection, parts, key, sort, offset, limit, rate, {}, page) == Bracket::Found;
    // Whole blocks first: where the column's values cluster by block the sample may miss the
    // page, and a sample of single rows, read more slowly, is taken then.
    const Bracket blocks = sampledPage(connection, parts, key, sort, offset, limit, rate,
                                       QStringLiteral("system"), page);
    if (blocks != Bracket::Missed)
        return blocks == Bracket::Found;
    return sampledPage(connection, parts, key, sort, offset, limit, rate, QStringLiteral("bernoulli"),
                       page) == Bracket::Found;
}

bool EnginePageKeys(AdoConnection &connection, const KeyListStatement &parts, const QString &key,
                    const SortColumn &sort, qint64 offset, qint64 limit, PageKeys *page)
{
    QString from = QStringLiteral(" from ") + parts.From;
    if (!parts.Where.isEmpty())
        from += QStringLiteral(" where ") + parts.Where;
    // SQLite's index holds the rowid after the column, so that the walk gives the ties in key
    // order: the engine pages the key and the column in one walk.
    if (connection.engine() != Engine::Postgres)
        return takeKeys(connection.execute(QStringLiteral("select ") + key + QStringLiteral(", ")
                                           + sort.Column + from + QStringLiteral(" order by ")
                                           + parts.OrderBy + QStringLiteral(", ") + key
                                           + QStringLiteral(" limit %1 offset %2").arg(limit).arg(offset)),
                        false, page);
    // PostgreSQL would sort each group of ties on the way: the value at the page's first place is
    // read from the index alone, the rows before that value counted, and the page read from it
    // on, ties broken by the key.
    const QueryResult at = connection.execute(QStringLiteral("select ") + sort.Column + from
                                              + QStringLiteral(" order by ") + parts.OrderBy
                                              + QStringLiteral(" limit 1 offset %1").arg(offset));
    const QString low = valueLiteral(at.rows.value(0).value(0));
    if (!at.rows.isEmpty() && !low.isEmpty()) {
        const SortConditions order(sort, connection.engine());
        const qint64 before =
            connection.execute(QStringLiteral("select count(*)") + whereOf(parts, order.Before(low)))
                .rows.value(0).value(0).toLongLong();
        if (before <= offset)
            return takeKeys(connection.execute(
                                QStringLiteral("select ") + key + QStringLiteral(", ") + sort.Column
                                + whereOf(parts, order.NotBefore(low)) + QStringLiteral(" order by ")
                                + parts.OrderBy + QStringLiteral(", ") + key
                                + QStringLiteral(" limit %1 offset %2").arg(limit).arg(offset - before)),
                            false, page);
    }
    // Past the last row, or a value of no literal form: the engine pages the key and the column.
    return takeKeys(connection.execute(QStringLiteral("select ") + key + QStringLiteral(", ") + sort.Column
                                       + from + QStringLiteral(" order by ") + parts.OrderBy
                                       + QStringLiteral(", ") + key
                                       + QStringLiteral(" limit %1 offset %2").arg(limit).arg(offset)),
                    false, page);
}

bool SeekPageKeys(AdoConnection &connection, const KeyListStatement &parts, const QString &key,
                  const SortColumn &sort, const PagedKeyList &window, bool forward, qint64 limit,
                  PageKeys *page)
{
    if (!window.Window || window.Size() == 0)
        return false;
    const SortConditions order(sort, connection.engine());
    const QString value = forward ? window.LastValue : window.FirstValue;
    if (value.isEmpty())
        return false;
    const QString edgeKey = window.Literal(forward ? window.Size() - 1 : 0);
    // The edge value's rows bound the range first, so that an index on the column can seek to it.
    const QString condition = forward
        ? order.NotBefore(value) + QStringLiteral(" and (") + order.After(value) + QStringLiteral(" or ")
            + key + QStringLiteral(" > ") + edgeKey + u')'
        : order.NotAfter(value) + QStringLiteral(" and (") + order.Before(value) + QStringLiteral(" or ")
            + key + QStringLiteral(" < ") + edgeKey + u')';
    const QString orderBy = forward ? parts.OrderBy + QStringLiteral(", ") + key
                                    : order.ReversedOrder(key);
    const QueryResult keys = connection.execute(
        QStringLiteral("select ") + key + QStringLiteral(", ") + sort.Column + whereOf(parts, condition)
        + QStringLiteral(" order by ") + orderBy + QStringLiteral(" limit %1").arg(limit));
    return takeKeys(keys, !forward, page);
}
