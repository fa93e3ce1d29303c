#include "platform/db/AdoFilter.h"

#include "platform/db/AdoTypes.h"
#include "platform/db/DbValue.h"

#include <QRegularExpression>

#include <algorithm>

namespace adodb {

namespace {

const QString kRecordsetSource = QStringLiteral("ADODB.Recordset");

[[noreturn]] void badArguments()
{
    throw DbError(HRESULT(0x800A0BB9u), kRecordsetSource,
                  QStringLiteral("Arguments are of the wrong type, are out of acceptable range, "
                                 "or are in conflict with one another."));
}

using Predicate = std::function<bool(const Row &)>;

class Parser {
public:
    Parser(const QString &text, const QList<ColumnDesc> &columns)
        : m_text(text), m_columns(columns)
    {
    }

    Predicate parse()
    {
        Predicate p = parseOr();
        skipBlanks();
        if (m_pos != m_text.size())
            badArguments();
        return p;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    bool keyword(const char *word)
    {
        skipBlanks();
        const QLatin1String w(word);
        if (m_text.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = m_pos + w.size();
        if (end < m_text.size() && (m_text.at(end).isLetterOrNumber() || m_text.at(end) == QLatin1Char('_')))
            return false;
        m_pos = end;
        return true;
    }

    Predicate parseOr()
    {
        Predicate left = parseAnd();
        while (keyword("or")) {
            Predicate right = parseAnd();
            left = [left, right](const Row &r) { return left(r) || right(r); };
        }
        return left;
    }

    Predicate parseAnd()
    {
        Predicate left = parseFactor();
        while (keyword("and")) {
            Predicate right = parseFactor();
            left = [left, right](const Row &r) { return left(r) && right(r); };
        }
        return left;
    }

    Predicate parseFactor()
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('(')) {
            ++m_pos;
            Predicate inner = parseOr();
            skipBlanks();
            if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char(')'))
                badArguments();
            ++m_pos;
            return inner;
        }
        return parseClause();
    }

    QString fieldName()
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('[')) {
            const qsizetype close = m_text.indexOf(QLatin1Char(']'), m_pos);
            if (close < 0)
                badArguments();
            const QString name = m_text.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            return name;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !m_text.at(m_pos).isSpace()
               && !QStringLiteral("=<>()").contains(m_text.at(m_pos)))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    QVariant value()
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            badArguments();
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString s;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    badArguments();
                if (m_text.at(m_pos) == c) {
                    if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == c) {
                        s += c;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    return s;
                }
                s += m_text.at(m_pos++);
            }
        }
        if (c == QLatin1Char('#')) {
            const qsizetype close = m_text.indexOf(QLatin1Char('#'), m_pos + 1);
            if (close < 0)
                badArguments();
            QString inside = m_text.mid(m_pos + 1, close - m_pos - 1).trimmed();
            m_pos = close + 1;
            QDateTime dt = ParseDbDateTime(inside);
            if (!dt.isValid()) {
                // m/d/yyyy, as ADO reads dates in filters
                static const QRegularExpression us(QStringLiteral(
                    "^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
                const auto m = us.match(inside);
                if (!m.hasMatch())
                    badArguments();
                dt = QDateTime(QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt()),
                               QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()));
                if (!dt.isValid())
                    badArguments();
            }
            return dt;
        }
        if (keyword("null"))
            return DbNull();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !m_text.at(m_pos).isSpace() && m_text.at(m_pos) != QLatin1Char(')'))
            ++m_pos;
        bool ok = false;
        const double number = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            badArguments();
        return number;
    }

    Predicate parseClause()
    {
        const QString name = fieldName();
        const int column = FindColumn(m_columns, name);
        if (column < 0)
            badArguments();
        skipBlanks();
        if (keyword("is")) {
            const bool negate = keyword("not");
            if (!keyword("null"))
                badArguments();
            return [column, negate](const Row &r) { return IsDbEmptyOrNull(r.at(column)) != negate; };
        }
        if (keyword("like")) {
            const QVariant pattern = value();
            QString p = QRegularExpression::escape(pattern.toString());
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
        QString op;
        while (m_pos < m_text.size() && QStringLiteral("=<>").contains(m_text.at(m_pos)))
            op += m_text.at(m_pos++);
        static const QStringList ops{QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                                     QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>")};
        if (!ops.contains(op))
            badArguments();
        const QVariant operand = value();
        if (IsDbNull(operand)) {
            if (op != QLatin1String("=") && op != QLatin1String("<>"))
                badArguments();
            const bool negate = op == QLatin1String("<>");
            return [column, negate](const Row &r) { return IsDbEmptyOrNull(r.at(column)) != negate; };
        }
        const int type = m_columns.at(column).type;
        const QVariant typed = ToFieldValue(operand, type);
        return [column, typed, op](const Row &r) {
            const QVariant &v = r.at(column);
            if (IsDbEmptyOrNull(v))
                return false;
            const int c = AdoFilter::compareValues(v, typed);
            if (op == QLatin1String("="))
                return c == 0;
            if (op == QLatin1String("<>"))
                return c != 0;
            if (op == QLatin1String("<"))
                return c < 0;
            if (op == QLatin1String(">"))
                return c > 0;
            if (op == QLatin1String("<="))
                return c <= 0;
            return c >= 0;
        };
    }

    const QString &m_text;
    const QList<ColumnDesc> &m_columns;
    qsizetype m_pos = 0;
};

} // namespace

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
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const int ta = a.metaType().id(), tb = b.metaType().id();
    auto numeric = [](int t) {
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double
            || t == QMetaType::Bool || t == QMetaType::Float;
    };
    if (numeric(ta) && numeric(tb)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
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
    Parser parser(filter, columns);
    return parser.parse();
}

void AdoFilter::sort(QList<int> &view, const QList<Row> &rows, const QString &sortText,
                     const QList<ColumnDesc> &columns)
{
    QList<QPair<int, bool>> keys; // column, descending
    for (const QString &part : sortText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString item = part.trimmed();
        bool descending = false;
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
            badArguments();
        keys.append({column, descending});
    }
    if (keys.isEmpty())
        return;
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
