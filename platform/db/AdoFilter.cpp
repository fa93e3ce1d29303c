/*
 * Turns a filter text into a predicate over one row, and a sort text into a new order of row
 * indices. For a filter, the text is parsed into a tree of clauses, and the tree is compiled once
 * into nested closures that then run for each row. Sorting and the ordering operators of a filter
 * share compareValues, so both rank values alike. Rows are read by column position, so they must
 * have the layout of the column list given at compile or sort time.
 */
#include "platform/db/AdoFilter.h"

#include "platform/db/AdoFilterExpr.h"
#include "platform/db/AdoTypes.h"
#include "platform/db/DbValue.h"

#include <QRegularExpression>

#include <algorithm>

namespace adodb {

namespace {

using Predicate = std::function<bool(const Row &)>;

// The closures keep copies of the column index and the value, so they outlive the expression and
// the column list.
Predicate compileClause(const AdoFilterExpr &clause, const QList<ColumnDesc> &columns)
{
    const int column = clause.column;
    switch (clause.op) {
    case AdoFilterExpr::IsNull:
    case AdoFilterExpr::IsNotNull: {
        const bool negate = clause.op == AdoFilterExpr::IsNotNull;
        return [column, negate](const Row &r) { return IsDbEmptyOrNull(r.at(column)) != negate; };
    }
    case AdoFilterExpr::Like: {
        // Escaping first makes regex characters in the value literal; the escaped wildcards are
        // then turned into ".*". For example "a.b*" becomes "a\.b.*", which matches "A.B1" but not
        // "axb1". The pattern is anchored, so without a wildcard the whole text must match.
        QString p = QRegularExpression::escape(clause.value.toString());
        p.replace(QLatin1String("\\*"), QLatin1String(".*"));
        p.replace(QLatin1String("\\%"), QLatin1String(".*"));
        p.replace(QLatin1String("%"), QLatin1String(".*"));
        const QRegularExpression re(QRegularExpression::anchoredPattern(p),
                                    QRegularExpression::CaseInsensitiveOption
                                        | QRegularExpression::DotMatchesEverythingOption);
        return [column, re](const Row &r) {
            const QVariant &v = r.at(column);
            return !IsDbEmptyOrNull(v) && re.match(v.toString()).hasMatch();
        };
    }
    default:
        break;
    }
    // Converted once to the column's type, not again for each row.
    const QVariant typed = ToFieldValue(clause.value, columns.at(column).type);
    const AdoFilterExpr::Op op = clause.op;
    return [column, typed, op](const Row &r) {
        const QVariant &v = r.at(column);
        // A null field fails each comparison, "<>" too: "x <> 5" leaves out rows where x is null.
        if (IsDbEmptyOrNull(v))
            return false;
        const int c = AdoFilter::compareValues(v, typed);
        switch (op) {
        case AdoFilterExpr::Equal:
            return c == 0;
        case AdoFilterExpr::NotEqual:
            return c != 0;
        case AdoFilterExpr::Less:
            return c < 0;
        case AdoFilterExpr::Greater:
            return c > 0;
        case AdoFilterExpr::LessEqual:
            return c <= 0;
        default:
            return c >= 0;
        }
    };
}

Predicate compileExpr(const AdoFilterExpr &expr, const QList<ColumnDesc> &columns)
{
    if (expr.kind == AdoFilterExpr::Clause)
        return compileClause(expr, columns);
    // A group of one needs no list or loop around it, whichever way it joins.
    if (expr.members.size() == 1)
        return compileExpr(expr.members.front(), columns);
    QList<Predicate> members;
    for (const AdoFilterExpr &member : expr.members)
        members.append(compileExpr(member, columns));
    if (expr.kind == AdoFilterExpr::And)
        return [members](const Row &r) {
            return std::all_of(members.begin(), members.end(), [&](const Predicate &p) { return p(r); });
        };
    return [members](const Row &r) {
        return std::any_of(members.begin(), members.end(), [&](const Predicate &p) { return p(r); });
    };
}

} // namespace

// Names are compared trimmed on both sides; among equal names the first column wins.
int FindColumn(const QList<ColumnDesc> &columns, const QString &name)
{
    const QString wanted = name.trimmed();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int AdoFilter::compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = IsDbEmptyOrNull(a), bn = IsDbEmptyOrNull(b);
    // Two nulls are equal, which sorting needs to treat them as a tie.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const int ta = a.metaType().id(), tb = b.metaType().id();
    auto numeric = [](int t) {
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double
            || t == QMetaType::Bool || t == QMetaType::Float;
    };
    // Whole numbers as such: a double cannot tell those past 2^53 apart.
    auto whole = [](int t) { return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Bool; };
    // 9007199254740993 and 9007199254740992 differ here, but would be equal as doubles.
    if (whole(ta) && whole(tb)) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A decimal longer than a double holds is kept as its text (DbValue.h): it compares as the
    // number it is (to a double's 15 digits).
    auto number = [&](const QVariant &v, int t, double *d) {
        bool ok = numeric(t);
        *d = ok ? v.toDouble() : (t == QMetaType::QString ? v.toString().toDouble(&ok) : 0);
        return ok;
    };
    double x = 0, y = 0;
    // At least one side must be of a numeric type: 10 against the text "9" compares as numbers,
    // while two texts are compared as text, "10" before "9". Text that is no number falls through
    // to the text comparison.
    if ((numeric(ta) || numeric(tb)) && number(a, ta, &x) && number(b, tb, &y))
        return x < y ? -1 : (x > y ? 1 : 0);
    if (ta == QMetaType::QDateTime && tb == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta == QMetaType::QByteArray && tb == QMetaType::QByteArray)
        return a.toByteArray().compare(b.toByteArray());
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

std::function<bool(const Row &)> AdoFilter::compile(const QString &filter,
                                                    const QList<ColumnDesc> &columns)
{
    return compileExpr(AdoFilterExpr::parse(filter, columns), columns);
}

// Only the indices in view move, never the rows. All keys are resolved before sorting, so an
// unknown field throws with view unchanged.
void AdoFilter::sort(QList<int> &view, const QList<Row> &rows, const QString &sortText,
                     const QList<ColumnDesc> &columns)
{
    QList<QPair<int, bool>> keys; // column, descending
    for (const QString &part : sortText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString item = part.trimmed();
        bool descending = false;
        // The direction needs white space before it and must end the item, so a field named "desc"
        // is still a field, and "[Total desc]" keeps its whole name.
        static const QRegularExpression dir(QStringLiteral("\\s+(asc|desc)$"),
                                            QRegularExpression::CaseInsensitiveOption);
        const auto m = dir.match(item);
        if (m.hasMatch()) {
            descending = m.captured(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
            item = item.left(m.capturedStart()).trimmed();
        }
        if (item.startsWith(QLatin1Char('[')) && item.endsWith(QLatin1Char(']')))
            item = item.mid(1, item.size() - 2);
        const int column = FindColumn(columns, item);
        if (column < 0)
            ThrowBadFilterArguments();
        keys.append({column, descending});
    }
    if (keys.isEmpty())
        return;
    // x and y are row indices, not positions in view. The first key that differs decides; full
    // ties keep their earlier order. Descending reverses the nulls too, putting them last.
    std::stable_sort(view.begin(), view.end(), [&](int x, int y) {
        for (const auto &[column, descending] : keys) {
            const int c = compareValues(rows.at(x).at(column), rows.at(y).at(column));
            if (c != 0)
                return descending ? c > 0 : c < 0;
        }
        return false;
    });
}

} // namespace adodb
