#include "data/AdoFilterSql.h"

#include "platform/db/AdoFilterExpr.h"
#include "platform/db/AdoTypes.h"
#include "foundation/SafeLiteral.h"

#include <cmath>
#include <optional>

using namespace adodb;

namespace {

// The LIKE pattern: * and % match any run, every other character stands for itself.
QString likePattern(const QString &pattern)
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

class Translator {
public:
    Translator(const QList<ColumnDesc> &columns, const std::function<QString(int)> &columnRef,
               Engine engine)
        : m_columns(columns), m_ref(columnRef), m_engine(engine)
    {
    }

    // The condition; nullopt when a part of it has no exact SQL form.
    std::optional<QString> translate(const AdoFilterExpr &expr) const
    {
        if (expr.kind == AdoFilterExpr::Clause)
            return clause(expr);
        QStringList parts;
        for (const AdoFilterExpr &member : expr.members) {
            const auto part = translate(member);
            if (!part)
                return std::nullopt;
            parts << *part;
        }
        if (expr.kind == AdoFilterExpr::And)
            return parts.join(QStringLiteral(" and "));
        return u'(' + parts.join(QStringLiteral(" or ")) + u')';
    }

private:
    std::optional<QString> clause(const AdoFilterExpr &clause) const
    {
        // An unnamed column has no reference the engine could use.
        if (m_columns.at(clause.column).name.trimmed().isEmpty())
            return std::nullopt;
        const QString ref = m_ref(clause.column);
        const int type = m_columns.at(clause.column).type;
        switch (clause.op) {
        case AdoFilterExpr::IsNull:
            return ref + QStringLiteral(" is null");
        case AdoFilterExpr::IsNotNull:
            return ref + QStringLiteral(" is not null");
        case AdoFilterExpr::Like:
            if (clause.valueKind != AdoFilterExpr::Text || !IsTextType(type))
                return std::nullopt;
            // Both engines' LIKE, as the record set's, ignore case.
            return ref + (m_engine == Engine::Postgres ? QStringLiteral(" ilike ") : QStringLiteral(" like "))
                + SqlStringLiteral(likePattern(clause.value.toString())) + QStringLiteral(" escape '\\'");
        default:
            break;
        }
        const QString op = ComparisonText(clause.op);
        switch (clause.valueKind) {
        case AdoFilterExpr::Text:
            if (!IsTextType(type))
                return std::nullopt;
            // The record set compares texts without regard to case.
            if (m_engine == Engine::Postgres)
                return QStringLiteral("lower(%1) COLLATE \"C\" %2 lower(%3)")
                    .arg(ref, op, SqlStringLiteral(clause.value.toString()));
            return ref + u' ' + op + u' ' + SqlStringLiteral(clause.value.toString()) + QStringLiteral(" collate nocase");
        case AdoFilterExpr::Number: {
            const double number = clause.value.toDouble();
            if (!std::isfinite(number))
                return std::nullopt;
            const bool integer = IsIntegerType(type);
            if (!integer && type != adDouble && type != adNumeric)
                return std::nullopt;
            // The record set turns the number into the column's type first.
            if (integer && std::trunc(number) != number)
                return std::nullopt;
            return ref + u' ' + op + u' ' + QString::number(number, 'g', 17);
        }
        default:
            return std::nullopt; // dates compare by the engine's storage: left to the record set
        }
    }

    const QList<ColumnDesc> &m_columns;
    const std::function<QString(int)> &m_ref;
    Engine m_engine;
};

} // namespace

QString AdoFilterToSql(const QString &filter, const QList<ColumnDesc> &columns,
                       const std::function<QString(int)> &columnRef, Engine engine)
{
    if (filter.trimmed().isEmpty())
        return {};
    try {
        const AdoFilterExpr expr = AdoFilterExpr::parse(filter, columns);
        return Translator(columns, columnRef, engine).translate(expr).value_or(QString());
    } catch (const DbError &) {
        return {}; // a text the record set refuses stays the record set's, which reports it
    }
}
