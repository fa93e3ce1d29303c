/*
 * Reads a filter text by recursive descent: parseOr calls parseAnd, which calls parseFactor, which
 * either enters parseOr again for a parenthesised part or reads a single clause. The steps share
 * one cursor, m_pos, which only moves forward, so an alternative has to be ruled out before its
 * characters are consumed. Column names are resolved to indexes while reading, so a tree is valid
 * only with the column list it was parsed against. A text that does not fit ends in a thrown
 * DbError, not in a partial tree.
 */
#include "platform/db/AdoFilterExpr.h"

#include "platform/db/AdoFilter.h"
#include "platform/db/AdoTypes.h"
#include "platform/db/DbValue.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace adodb {

namespace {

const QString kRecordsetSource = QStringLiteral("ADODB.Recordset");

// Serves one parse: m_pos and m_depth are not reset, and the text and columns are held by
// reference, so both must outlive the object.
class Parser {
public:
    Parser(const QString &text, const QList<ColumnDesc> &columns)
        : m_text(text), m_columns(columns)
    {
    }

    AdoFilterExpr parse()
    {
        AdoFilterExpr expr = parseOr();
        skipBlanks();
        // parseOr stops at the first thing it cannot join. In "a = 1 b = 2" it returns after the
        // 1, and the leftover "b = 2" is refused here, as is a stray ")".
        if (m_pos != m_text.size())
            ThrowBadFilterArguments();
        return expr;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    // Consumes the word only where it stands whole. Asked for "or" in front of "order", the
    // letters match, but the "d" that follows rejects it. A miss consumes leading blanks only, so
    // callers can go on to try another word.
    bool keyword(const char *word)
    {
        skipBlanks();
        const QLatin1String w(word);
        if (m_text.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = m_pos + w.size();
        if (end < m_text.size() && (m_text.at(end).isLetterOrNumber() || m_text.at(end) == u'_'))
            return false;
        m_pos = end;
        return true;
    }

    // AND binds tighter because each member is read by parseAnd: "a = 1 or b = 2 and c = 3"
    // becomes an Or of the clause on a and an And of the other two.
    AdoFilterExpr parseOr()
    {
        AdoFilterExpr group;
        group.kind = AdoFilterExpr::Or;
        group.members.push_back(parseAnd());
        while (keyword("or"))
            group.members.push_back(parseAnd());
        return group;
    }

    AdoFilterExpr parseAnd()
    {
        AdoFilterExpr first = parseFactor();
        if (!keyword("and"))
            return first;
        AdoFilterExpr all;
        all.kind = AdoFilterExpr::And;
        all.members.push_back(std::move(first));
        do
            all.members.push_back(parseFactor());
        while (keyword("and"));
        return all;
    }

    AdoFilterExpr parseFactor()
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == u'(') {
            ++m_pos;
            // The parser and every reader of its tree recurse once per level: a bound keeps a
            // request's text from exhausting a thread's stack.
            if (++m_depth > AdoFilterExpr::kMaxDepth)
                ThrowFilterTooDeep();
            AdoFilterExpr inner = parseOr();
            // The depth counts parentheses open at the moment, not those seen so far: "(a = 1) and
            // (b = 2)" reaches 1 twice, never 2.
            --m_depth;
            skipBlanks();
            if (m_pos >= m_text.size() || m_text.at(m_pos) != u')')
                ThrowBadFilterArguments();
            ++m_pos;
            return inner;
        }
        return parseClause();
    }

    // A bracketed name runs to the first "]" and may hold blanks or operators. A bare name ends
    // before a blank, an operator or a parenthesis, so "price>=10" gives "price" and leaves the
    // cursor on ">".
    QString fieldName()
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == u'[') {
            const qsizetype close = m_text.indexOf(u']', m_pos);
            if (close < 0)
                ThrowBadFilterArguments();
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

    QDateTime date(const QString &inside)
    {
        QDateTime dt = ParseDbDateTime(inside);
        if (dt.isValid())
            return dt;
        // m/d/yyyy, as ADO reads dates in filters
        static const QRegularExpression us(QStringLiteral(
            "^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
        const auto m = us.match(inside);
        if (!m.hasMatch())
            ThrowBadFilterArguments();
        // The captures come as month, day, year, while QDate takes year, month, day. Parts of the
        // time that are absent convert to 0, so "3/15/2024" means midnight. "2/30/2024" fits the
        // pattern but makes no valid date, hence the check below.
        dt = QDateTime(QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt()),
                       QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()));
        if (!dt.isValid())
            ThrowBadFilterArguments();
        return dt;
    }

    // Reads the value into the clause's valueKind and value.
    void value(AdoFilterExpr &clause)
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            ThrowBadFilterArguments();
        const QChar c = m_text.at(m_pos);
        if (c == u'\'' || c == u'"') {
            QString s;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    ThrowBadFilterArguments();
                // A doubled quote stands for one character of the text: 'it''s' reads as it's.
                // Only the kind of quote that opened the value counts, so the other kind needs no
                // doubling.
                if (m_text.at(m_pos) == c) {
                    if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == c) {
                        s += c;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    clause.valueKind = AdoFilterExpr::Text;
                    clause.value = s;
                    return;
                }
                s += m_text.at(m_pos++);
            }
        }
        if (c == u'#') {
            const qsizetype close = m_text.indexOf(u'#', m_pos + 1);
            if (close < 0)
                ThrowBadFilterArguments();
            const QString inside = m_text.mid(m_pos + 1, close - m_pos - 1).trimmed();
            m_pos = close + 1;
            clause.valueKind = AdoFilterExpr::Date;
            clause.value = date(inside);
            return;
        }
        // Tested before the number, which would refuse the word. parseClause turns this kind into
        // IsNull or IsNotNull after = and <>, and refuses it after the ordering operators; after
        // LIKE it stays as it is.
        if (keyword("null")) {
            clause.valueKind = AdoFilterExpr::Null;
            clause.value = DbNull();
            return;
        }
        const qsizetype start = m_pos;
        // Stopping at ")" leaves the closing parenthesis of "(a = 5)" for parseFactor. An empty
        // run fails the conversion and is refused too.
        while (m_pos < m_text.size() && !m_text.at(m_pos).isSpace() && m_text.at(m_pos) != u')')
            ++m_pos;
        bool ok = false;
        const double number = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            ThrowBadFilterArguments();
        clause.valueKind = AdoFilterExpr::Number;
        clause.value = number;
    }

    AdoFilterExpr parseClause()
    {
        AdoFilterExpr clause;
        clause.column = FindColumn(m_columns, fieldName());
        if (clause.column < 0)
            ThrowBadFilterArguments();
        skipBlanks();
        if (keyword("is")) {
            const bool negate = keyword("not");
            if (!keyword("null"))
                ThrowBadFilterArguments();
            clause.op = negate ? AdoFilterExpr::IsNotNull : AdoFilterExpr::IsNull;
            return clause;
        }
        if (keyword("like")) {
            clause.op = AdoFilterExpr::Like;
            value(clause);
            return clause;
        }
        // The whole run of operator characters is taken before comparing, so "<=" is not read as
        // "<" with a stray "=". A run such as "=>", or none at all, equals no operator text and is
        // refused.
        QString op;
        while (m_pos < m_text.size() && QStringLiteral("=<>").contains(m_text.at(m_pos)))
            op += m_text.at(m_pos++);
        static const AdoFilterExpr::Op comparisons[] = {
            AdoFilterExpr::Equal, AdoFilterExpr::NotEqual, AdoFilterExpr::Less,
            AdoFilterExpr::Greater, AdoFilterExpr::LessEqual, AdoFilterExpr::GreaterEqual};
        const auto found = std::find_if(std::begin(comparisons), std::end(comparisons),
                                        [&](AdoFilterExpr::Op c) { return ComparisonText(c) == op; });
        if (found == std::end(comparisons))
            ThrowBadFilterArguments();
        clause.op = *found;
        value(clause);
        if (clause.valueKind == AdoFilterExpr::Null) {
            if (clause.op != AdoFilterExpr::Equal && clause.op != AdoFilterExpr::NotEqual)
                ThrowBadFilterArguments();
            clause.op = clause.op == AdoFilterExpr::Equal ? AdoFilterExpr::IsNull
                                                          : AdoFilterExpr::IsNotNull;
            // Leaves the clause in the same form as a written IS NULL, so that readers of the tree
            // have one case to handle.
            clause.valueKind = AdoFilterExpr::NoValue;
            clause.value = QVariant();
        }
        return clause;
    }

    const QString &m_text;
    const QList<ColumnDesc> &m_columns;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

} // namespace

AdoFilterExpr AdoFilterExpr::parse(const QString &filter, const QList<ColumnDesc> &columns)
{
    return Parser(filter, columns).parse();
}

// Like, IsNull and IsNotNull give an empty string. parseClause also uses this to recognise
// operators, so each of the six texts must stay distinct and non-empty.
QString ComparisonText(AdoFilterExpr::Op op)
{
    switch (op) {
    case AdoFilterExpr::Equal:
        return QStringLiteral("=");
    case AdoFilterExpr::NotEqual:
        return QStringLiteral("<>");
    case AdoFilterExpr::Less:
        return QStringLiteral("<");
    case AdoFilterExpr::Greater:
        return QStringLiteral(">");
    case AdoFilterExpr::LessEqual:
        return QStringLiteral("<=");
    case AdoFilterExpr::GreaterEqual:
        return QStringLiteral(">=");
    default:
        return {};
    }
}

// Carries the same error code as ThrowBadFilterArguments; only the message tells the two apart.
void ThrowFilterTooDeep()
{
    throw DbError(HRESULT(0x800A0BB9u), kRecordsetSource,
                  QStringLiteral("筛选条件的括号嵌套超过%1层的上限,没有执行").arg(AdoFilterExpr::kMaxDepth));
}

void ThrowBadFilterArguments()
{
    throw DbError(HRESULT(0x800A0BB9u), kRecordsetSource,
                  QStringLiteral("Arguments are of the wrong type, are out of acceptable range, "
                                 "or are in conflict with one another."));
}

} // namespace adodb
