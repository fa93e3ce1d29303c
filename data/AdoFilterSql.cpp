#include "data/AdoFilterSql.h"

#include "platform/db/AdoFilter.h"
#include "platform/db/AdoTypes.h"

#include <cmath>
#include <optional>

using namespace adodb;

namespace {

// A value of the filter text.
struct FilterValue {
    enum Kind { Text, Number, Null, Other } kind = Other;
    QString text;
    double number = 0;
};

class Translator {
public:
    Translator(const QString &text, const QList<ColumnDesc> &columns,
               const std::function<QString(int)> &columnRef, Engine engine)
        : m_text(text), m_columns(columns), m_ref(columnRef), m_engine(engine)
    {
    }

    std::optional<QString> translate()
    {
        auto condition = parseOr();
        skipBlanks();
        if (!condition || m_pos != m_text.size())
            return std::nullopt;
        return condition;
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
        if (end < m_text.size() && (m_text.at(end).isLetterOrNumber() || m_text.at(end) == u'_'))
            return false;
        m_pos = end;
        return true;
    }

    std::optional<QString> parseOr()
    {
        auto left = parseAnd();
        while (left && keyword("or")) {
            const auto right = parseAnd();
            if (!right)
                return std::nullopt;
            left = *left + QStringLiteral(" or ") + *right;
        }
        return left ? std::optional<QString>(u'(' + *left + u')') : std::nullopt;
    }

    std::optional<QString> parseAnd()
    {
        auto left = parseFactor();
        while (left && keyword("and")) {
            const auto right = parseFactor();
            if (!right)
                return std::nullopt;
            left = *left + QStringLiteral(" and ") + *right;
        }
        return left;
    }

    std::optional<QString> parseFactor()
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == u'(') {
            ++m_pos;
            const auto inner = parseOr();
            skipBlanks();
            if (!inner || m_pos >= m_text.size() || m_text.at(m_pos) != u')')
                return std::nullopt;
            ++m_pos;
            return inner;
        }
        return parseClause();
    }

    QString fieldName()
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == u'[') {
            const qsizetype close = m_text.indexOf(u']', m_pos);
            if (close < 0)
                return {};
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

    FilterValue value()
    {
        FilterValue v;
        skipBlanks();
        if (m_pos >= m_text.size())
            return v;
        const QChar c = m_text.at(m_pos);
        if (c == u'\'' || c == u'"') {
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    return FilterValue{};
                if (m_text.at(m_pos) == c) {
                    if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == c) {
                        v.text += c;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    v.kind = FilterValue::Text;
                    return v;
                }
                v.text += m_text.at(m_pos++);
            }
        }
        if (c == u'#')
            return v; // dates compare by the engine's storage: left to the record set
        if (keyword("null")) {
            v.kind = FilterValue::Null;
            return v;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !m_text.at(m_pos).isSpace() && m_text.at(m_pos) != u')')
            ++m_pos;
        bool ok = false;
        v.number = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (ok && std::isfinite(v.number))
            v.kind = FilterValue::Number;
        return v;
    }

    static QString textLiteral(const QString &text)
    {
        return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
    }

    // The LIKE pattern: * and % match any run, every other character stands for itself.
    static QString likePattern(const QString &pattern)
    {
        QString out;
        for (const QChar c : pattern) {
            if (c == u'*' || c == u'%')
                out += u'%';
            else if (c == u'_' || c == u'\\')
                out += QStringLiteral("\\") + c;
            else
                out += c;
        }
        return out;
    }

    std::optional<QString> parseClause()
    {
        const QString name = fieldName();
        const int column = name.trimmed().isEmpty() ? -1 : FindColumn(m_columns, name);
        if (column < 0 || m_columns.at(column).name.isEmpty())
            return std::nullopt;
        const QString ref = m_ref(column);
        const int type = m_columns.at(column).type;
        skipBlanks();
        if (keyword("is")) {
            const bool negate = keyword("not");
            if (!keyword("null"))
                return std::nullopt;
            return ref + (negate ? QStringLiteral(" is not null") : QStringLiteral(" is null"));
        }
        if (keyword("like")) {
            const FilterValue pattern = value();
            if (pattern.kind != FilterValue::Text || !IsTextType(type))
                return std::nullopt;
            // Both engines' LIKE, as the record set's, ignore case.
            return ref + (m_engine == Engine::Postgres ? QStringLiteral(" ilike ") : QStringLiteral(" like "))
                + textLiteral(likePattern(pattern.text)) + QStringLiteral(" escape '\\'");
        }
        QString op;
        while (m_pos < m_text.size() && QStringLiteral("=<>").contains(m_text.at(m_pos)))
            op += m_text.at(m_pos++);
        static const QStringList ops{QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                                     QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>")};
        if (!ops.contains(op))
            return std::nullopt;
        const FilterValue operand = value();
        switch (operand.kind) {
        case FilterValue::Null:
            if (op == QLatin1String("="))
                return ref + QStringLiteral(" is null");
            if (op == QLatin1String("<>"))
                return ref + QStringLiteral(" is not null");
            return std::nullopt;
        case FilterValue::Text:
            if (!IsTextType(type))
                return std::nullopt;
            // The record set compares texts without regard to case.
            if (m_engine == Engine::Postgres)
                return QStringLiteral("lower(%1) COLLATE \"C\" %2 lower(%3)")
                    .arg(ref, op, textLiteral(operand.text));
            return ref + u' ' + op + u' ' + textLiteral(operand.text) + QStringLiteral(" collate nocase");
        case FilterValue::Number: {
            const bool integer = IsIntegerType(type);
            if (!integer && type != adDouble && type != adNumeric)
                return std::nullopt;
            // The record set turns the number into the column's type first.
            if (integer && std::trunc(operand.number) != operand.number)
                return std::nullopt;
            return ref + u' ' + op + u' ' + QString::number(operand.number, 'g', 17);
        }
        default:
            return std::nullopt;
        }
    }

    const QString &m_text;
    const QList<ColumnDesc> &m_columns;
    const std::function<QString(int)> &m_ref;
    Engine m_engine;
    qsizetype m_pos = 0;
};

} // namespace

QString AdoFilterToSql(const QString &filter, const QList<ColumnDesc> &columns,
                       const std::function<QString(int)> &columnRef, Engine engine)
{
    if (filter.trimmed().isEmpty())
        return {};
    Translator translator(filter, columns, columnRef, engine);
    return translator.translate().value_or(QString());
}
