#include "foundation/SafeLiteral.h"

#include "foundation/ReferenceNames.h"
#include "foundation/ScriptLexer.h"
#include "foundation/ValuePlace.h"
#include "foundation/WholeWords.h"
#include "platform/AccessDate.h"
#include "platform/DesignedValue.h"
#include "platform/NumberReading.h"
#include "platform/SqlLexer.h"
#include "platform/db/DbValue.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

namespace {

using platform::SqlDialect;
using platform::SqlPlace;

// The place of a reference for one engine's reading of the statement.
LiteralPlace sqlPlace(SqlPlace place)
{
    LiteralPlace out;
    switch (place) {
    case SqlPlace::Code: out.kind = LiteralPlace::Bare; break;
    case SqlPlace::String: out.kind = LiteralPlace::InString; break;
    case SqlPlace::EscapeString: out.kind = LiteralPlace::InEscapeString; break;
    case SqlPlace::LineComment:
    case SqlPlace::BlockComment: out.kind = LiteralPlace::InComment; break;
    case SqlPlace::DollarString:
        out.kind = LiteralPlace::Refused;
        out.refusal = QStringLiteral("位于$$引号串中");
        break;
    case SqlPlace::OtherString:
        out.kind = LiteralPlace::Refused;
        out.refusal = QStringLiteral("位于X''、B''或U&''串中");
        break;
    case SqlPlace::QuotedName:
    case SqlPlace::BracketName:
    case SqlPlace::BacktickName:
        out.kind = LiteralPlace::Refused;
        out.refusal = QStringLiteral("位于带引号的名称中");
        break;
    }
    return out;
}

LiteralPlace scriptPlace(ScriptPlace place)
{
    LiteralPlace out;
    switch (place) {
    case ScriptPlace::Code: out.kind = LiteralPlace::Bare; break;
    case ScriptPlace::String:
    case ScriptPlace::TemplateText: out.kind = LiteralPlace::InString; break;
    case ScriptPlace::LineComment:
    case ScriptPlace::BlockComment: out.kind = LiteralPlace::InComment; break;
    case ScriptPlace::Regex:
        out.kind = LiteralPlace::Refused;
        out.refusal = QStringLiteral("位于正则表达式中");
        break;
    case ScriptPlace::Undecided:
        out.kind = LiteralPlace::Refused;
        out.refusal = QStringLiteral("位于不能确定是除号还是正则表达式的/之后");
        break;
    }
    return out;
}

} // namespace

bool IsSqlLiteral(ParamLiteral kind)
{
    return kind == ParamLiteral::Sql || kind == ParamLiteral::SqliteSql
        || kind == ParamLiteral::PostgresSql;
}

namespace {

// The places of one designer's text, read once for every reference in it.
class TextPlaces {
public:
    TextPlaces(const QString &text, ParamLiteral kind)
        : m_text(text), m_kind(kind)
    {
        if (kind == ParamLiteral::Script)
            m_script = ScriptPlaces(text);
        if (kind == ParamLiteral::Sql || kind == ParamLiteral::SqliteSql)
            m_sqlite = platform::SqlPlaces(text, SqlDialect::Sqlite);
        if (kind == ParamLiteral::Sql || kind == ParamLiteral::PostgresSql)
            m_postgres = platform::SqlPlaces(text, SqlDialect::Postgres);
    }

    // The place of the reference text[pos, end).
    LiteralPlace at(qsizetype pos, qsizetype end) const
    {
        LiteralPlace place;
        if (m_kind == ParamLiteral::AsWritten || pos >= m_text.size())
            return place;
        if (m_kind == ParamLiteral::Script) {
            place = scriptPlace(m_script.at(pos));
            // "\?x" in a string escapes the marker: anything put there would start with an
            // escaped character.
            if (place.kind == LiteralPlace::InString && escaped(pos)) {
                place.kind = LiteralPlace::Refused;
                place.refusal = QStringLiteral("紧接着反斜杠");
            }
        } else if (m_kind == ParamLiteral::SqliteSql) {
            place = sqlPlace(m_sqlite.at(pos));
        } else if (m_kind == ParamLiteral::PostgresSql) {
            place = sqlPlace(m_postgres.at(pos));
            // In E'...' a backslash escape not yet complete ("\", "\x4", "\12", "\u00e") would
            // take the value's first characters as its own.
            if (place.kind == LiteralPlace::InEscapeString && openEscape(pos)) {
                place.kind = LiteralPlace::Refused;
                place.refusal = QStringLiteral("紧接着E''串中未完的反斜杠转义");
            }
        } else {
            place = sqlPlace(m_sqlite.at(pos));
            const LiteralPlace postgres = sqlPlace(m_postgres.at(pos));
            if (postgres.kind != place.kind || postgres.refusal != place.refusal) {
                place.kind = LiteralPlace::Refused;
                place.refusal = QStringLiteral("在SQLite和PostgreSQL中的位置不同");
            }
        }
        if (place.kind != LiteralPlace::Bare)
            return place;
        const QChar before = pos > 0 ? m_text.at(pos - 1) : QChar();
        place.afterHash = before == u'#';
        place.spaceBefore = !before.isNull()
            && (m_kind == ParamLiteral::Script ? before.isLetterOrNumber() || before == u'_'
                                                     || before == u'$' || before.unicode() >= 0x80
                                               : platform::IsSqlWordChar(before) || before == u'&');
        // On PostgreSQL a "$" right after the name continued a word; after a literal it could
        // open a dollar-quoted string.
        if (IsSqlLiteral(m_kind) && end < m_text.size() && m_text.at(end) == u'$') {
            place.kind = LiteralPlace::Refused;
            place.refusal = QStringLiteral("紧接着$");
        }
        return place;
    }

    // For Script: the string or template token around pos, [*start, *end), and its quote.
    QChar scriptToken(qsizetype pos, qsizetype *start, qsizetype *end) const
    {
        const ScriptPlace place = m_script.at(pos);
        // The references of one long string ask for it in turn: it is found once.
        if (!(m_tokenStart <= pos && pos < m_tokenEnd && m_script.at(m_tokenStart) == place)) {
            m_tokenStart = pos;
            while (m_tokenStart > 0 && m_script.at(m_tokenStart - 1) == place)
                --m_tokenStart;
            m_tokenEnd = pos;
            while (m_tokenEnd < m_script.size() && m_script.at(m_tokenEnd) == place)
                ++m_tokenEnd;
        }
        *start = m_tokenStart;
        *end = m_tokenEnd;
        return place == ScriptPlace::String ? m_text.at(*start) : QChar(u'`');
    }

private:
    // Whether a backslash escape of the PostgreSQL E'...' string around pos is still open right
    // before pos: what follows would be read as part of it (PostgreSQL's escapes: "\" and any one
    // character, 1-3 octal digits, "\x" and 1-2 hex digits, "\u" and 4, "\U" and 8 hex digits).
    // The references of one long string ask in turn: the reading resumes where the last one that
    // found no open escape stopped, when nothing but the same string lies between.
    bool openEscape(qsizetype pos) const
    {
        qsizetype i = pos;
        bool inString = false;
        const auto sameString = [this](qsizetype from, qsizetype to) {
            for (qsizetype k = from; k < to; ++k)
                if (m_postgres.at(k) != SqlPlace::EscapeString)
                    return false;
            return true;
        };
        if (m_escapeReadTo >= 0 && m_escapeReadTo <= pos && sameString(m_escapeReadTo, pos)) {
            i = m_escapeReadTo;
            inString = m_escapeInString;
        } else {
            while (i > 0 && m_postgres.at(i - 1) == SqlPlace::EscapeString)
                --i;
        }
        while (i < pos) {
            const QChar c = m_text.at(i);
            if (!inString || c == u'\'') {
                // A doubled quote stays inside; any other quote opens or closes the string.
                if (inString && i + 1 < pos && m_text.at(i + 1) == u'\'')
                    ++i;
                else if (c == u'\'')
                    inString = !inString;
                ++i;
                continue;
            }
            if (c != u'\\') {
                ++i;
                continue;
            }
            if (i + 1 >= pos)
                return true;
            const QChar kind = m_text.at(i + 1);
            bool (*isOctal)(QChar) = [](QChar d) { return d >= u'0' && d <= u'7'; };
            bool (*isHex)(QChar) = [](QChar d) { return d.unicode() < 0x80 && std::isxdigit(d.unicode()) != 0; };
            qsizetype digitsFrom = i + 2;
            int most = 0;
            bool (*digit)(QChar) = nullptr;
            if (isOctal(kind)) {
                digitsFrom = i + 1;
                most = 3;
                digit = isOctal;
            } else if (kind == u'x') {
                most = 2;
                digit = isHex;
            } else if (kind == u'u' || kind == u'U') {
                most = kind == u'u' ? 4 : 8;
                digit = isHex;
            }
            qsizetype j = digitsFrom;
            while (j < pos && j - digitsFrom < most && digit(m_text.at(j)))
                ++j;
            if (j == pos && j - digitsFrom < most)
                return true;
            i = std::max(j, i + 2);
        }
        // Resumable from here unless a quote ends right before pos (a next place may find it
        // doubled).
        if (pos == 0 || m_text.at(pos - 1) != u'\'') {
            m_escapeReadTo = pos;
            m_escapeInString = inString;
        }
        return false;
    }

    // Whether an odd run of backslashes stands right before pos.
    bool escaped(qsizetype pos) const
    {
        qsizetype run = 0;
        while (pos - run > 0 && m_text.at(pos - run - 1) == u'\\')
            ++run;
        return run % 2 == 1;
    }

    const QString &m_text;
    ParamLiteral m_kind;
    QList<ScriptPlace> m_script;
    QList<SqlPlace> m_sqlite;
    QList<SqlPlace> m_postgres;
    mutable qsizetype m_tokenStart = 0; // scriptToken's last token
    mutable qsizetype m_tokenEnd = 0;
    mutable qsizetype m_escapeReadTo = -1; // openEscape's last reading without an open escape
    mutable bool m_escapeInString = false;
};

// Why a text is refused: the reference (or built-in) and where it stands.
const QString kRefusalEnd = adodb::ReferenceRefusalEnd();
QString refusalText(const QString &reference, const QString &where)
{
    return QStringLiteral("参数%1%2").arg(reference, where) + kRefusalEnd;
}

QString sqlQuoted(const QString &value, QChar quote)
{
    QString doubled = value;
    doubled.replace(quote, QString(2, quote));
    return doubled;
}

QString scriptEscaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += u"\\\\"; break;
        case u'\'': out += u"\\'"; break;
        case u'"': out += u"\\\""; break;
        case u'`': out += u"\\`"; break;
        case u'$': out += u"\\$"; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        case 0x2028: out += u"\\u2028"; break;
        case 0x2029: out += u"\\u2029"; break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    return out;
}

// A bare number; a negative one is bracketed so that "x-?a" cannot become "x--5" (an SQL
// comment, a script decrement).
QString bareNumber(const QString &value)
{
    return value.startsWith(u'-') ? u'(' + value + u')' : value;
}

} // namespace

bool IsRefusalText(const QString &message)
{
    return message.startsWith(QStringLiteral("参数")) && message.endsWith(kRefusalEnd);
}

bool IsDateLiteralText(const QString &value)
{
    return !platform::AccessDateText(value).isEmpty();
}

QString SqlStringLiteral(const QString &value)
{
    return u'\'' + sqlQuoted(value, u'\'') + u'\'';
}

QString ScriptStringText(const QString &value)
{
    return scriptEscaped(value);
}

bool IsPlainNumber(const QString &value)
{
    // A number as the engine reads it in code: ASCII, without a plus sign; and a value a double
    // holds, as every road decides (platform::ReadPlainNumber): "1e400" is none.
    return !value.startsWith(u'+')
        && platform::ReadPlainNumber(value).verdict == platform::NumberReading::Number;
}

namespace {

// The literal of value for a reference standing at a place that takes one.
QString literalFor(const LiteralPlace &place, const QString &value, ParamLiteral kind, bool text = false)
{
    if (kind == ParamLiteral::AsWritten)
        return value;
    switch (place.kind) {
    case LiteralPlace::InString:
        return kind == ParamLiteral::Script ? scriptEscaped(value) : sqlQuoted(value, u'\'');
    case LiteralPlace::InEscapeString:
        return sqlQuoted(sqlQuoted(value, u'\\'), u'\'');
    default:
        break;
    }
    QString literal;
    if (IsSqlLiteral(kind)) {
        // An Access date literal #...# takes a real date or date-time; anything else becomes a
        // string (so "1 --" cannot comment out the rest of the line).
        if (place.afterHash && IsDateLiteralText(value))
            literal = value;
        else
            literal = !text && IsPlainNumber(value) ? bareNumber(value) : SqlStringLiteral(value);
    } else {
        literal = !text && IsPlainNumber(value) ? bareNumber(value) : u'\'' + scriptEscaped(value) + u'\'';
    }
    return place.spaceBefore ? u' ' + literal : literal;
}

} // namespace

std::optional<QString> LiteralAt(const QString &text, qsizetype pos, qsizetype size, const QString &value,
                                 ParamLiteral kind, QString *refusal)
{
    if (kind == ParamLiteral::AsWritten)
        return value;
    const LiteralPlace place = TextPlaces(text, kind).at(pos, pos + size);
    if (place.kind == LiteralPlace::Refused) {
        if (refusal)
            *refusal = refusalText(text.mid(pos, size), place.refusal);
        return std::nullopt;
    }
    if (place.kind == LiteralPlace::InComment)
        return text.mid(pos, size);
    return literalFor(place, value, kind);
}

void NamedValues::insert(const QString &name, const QString &value)
{
    const QString key = name.toCaseFolded();
    if (!m_values.contains(key))
        m_values.insert(key, value);
}

std::optional<QString> NamedValues::find(const QString &name) const
{
    const auto it = m_values.constFind(name.toCaseFolded());
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

ReferenceLookup NamedValues::lookup() const
{
    return [values = *this](const QString &name) { return values.find(name); };
}

namespace {

// A number that is no value: NULL of a number type (PostgreSQL: numeric).
QVariant nullNumber()
{
    return QVariant::fromValue(adodb::DecimalText{});
}

// How a window's text binds on PostgreSQL: as the literal the designer meant where he wrote the
// name (ValuePlace). Where a number is meant the text is read by the one number reading ("１２",
// "+6", "06", "1e1" are numbers; "6.0" stays a decimal) and an empty one is NULL; a text that is
// no number there ("1,000", "2 000", "0x10") has none: PostgreSQL would refuse it. A date stays
// text, for the engine's date arithmetic. peer gives the value of another reference the text is
// compared with: both compare as numbers when both read as ones. Elsewhere the text goes untyped,
// for the engine to type by its place.
std::optional<QVariant> textParameter(const QString &value, qsizetype at, qsizetype end,
                                      const ValuePlaceReader &places,
                                      const std::function<std::optional<QString>(qsizetype)> &peer)
{
    const ValuePlace place = places.read(at, end);
    const platform::NumberReading reading = platform::ReadTypedNumber(value);
    const bool number = reading.verdict == platform::NumberReading::Number;
    switch (place.kind) {
    case ValuePlace::Number:
        if (number)
            return adodb::NumberParameter(reading.ascii);
        if (value.trimmed().isEmpty())
            return nullNumber();
        if (IsDateLiteralText(value.trimmed()))
            return QVariant(value);
        return std::nullopt;
    case ValuePlace::NumberIfReads:
        if (number)
            return adodb::NumberParameter(reading.ascii);
        return value.trimmed().isEmpty() ? nullNumber() : QVariant(value);
    case ValuePlace::Peer: {
        const std::optional<QString> other = peer ? peer(place.peer) : std::nullopt;
        if (number && other && platform::ReadTypedNumber(*other).verdict == platform::NumberReading::Number)
            return adodb::NumberParameter(reading.ascii);
        return QVariant(value);
    }
    case ValuePlace::Text:
        return QVariant(value);
    case ValuePlace::Column:
        break;
    }
    // Compared with or stored into a column it is text, which the engine reads as the column's
    // type ("CODE = ?c" with "0123" or "123" on a text column, "PRICE < ?max" on a number column).
    return QVariant(value);
}

// Whether text[at, end) is by itself an argument of a call to a PostgreSQL function whose
// arguments take any type ("concat('a', ?x)", "count(?x)"): the engine reads a literal there as
// text but cannot settle the type of an untyped parameter. code says whether a character is code;
// brackets are those of text.
bool anyTypeArgument(const QString &text, qsizetype at, qsizetype end, const std::function<bool(qsizetype)> &code,
                     const OpenBrackets &brackets)
{
    auto skipBack = [&](qsizetype i) {
        while (i > 0 && text.at(i - 1).isSpace())
            --i;
        return i;
    };
    qsizetype after = end;
    while (after < text.size() && text.at(after).isSpace())
        ++after;
    if (after >= text.size() || !code(after) || (text.at(after) != u',' && text.at(after) != u')'))
        return false;
    qsizetype i = skipBack(at);
    if (i == 0 || !code(i - 1) || (text.at(i - 1) != u',' && text.at(i - 1) != u'('))
        return false;
    // The bracket that opens the argument list, nested brackets skipped.
    --i;
    if (text.at(i) != u'(')
        i = brackets.enclosing(i);
    if (i < 0 || text.at(i) != u'(')
        return false;
    const qsizetype nameEnd = skipBack(i);
    qsizetype nameStart = nameEnd;
    while (nameStart > 0 && platform::IsSqlWordChar(text.at(nameStart - 1)))
        --nameStart;
    static const QStringList anyTyped = {
        QStringLiteral("concat"), QStringLiteral("concat_ws"), QStringLiteral("count"), QStringLiteral("format"),
        QStringLiteral("json_build_array"), QStringLiteral("json_build_object"), QStringLiteral("jsonb_build_array"),
        QStringLiteral("jsonb_build_object"), QStringLiteral("num_nonnulls"), QStringLiteral("num_nulls"),
        QStringLiteral("pg_column_size"), QStringLiteral("pg_typeof"), QStringLiteral("row"),
    };
    return anyTyped.contains(text.mid(nameStart, nameEnd - nameStart).toLower());
}

// The placeholder of the index-th value: PostgreSQL's "$n"; SQLite's "?n", or "?" where numbered is
// not set (SQLite numbers "?" in turn, and reads a numbered one in time that grows with the
// number of those before it).
QString placeholderText(ParamLiteral kind, qsizetype index, bool numbered)
{
    if (kind != ParamLiteral::PostgresSql && !numbered)
        return QStringLiteral("?");
    return (kind == ParamLiteral::PostgresSql ? u'$' : u'?') + QString::number(index);
}

// Whether a parameter of SQLite's own starts at i of text ("?", "?5", ":a", "@a", "$a").
bool sqliteParameterAt(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c == u'?')
        return true;
    if (c != u':' && c != u'@' && c != u'$')
        return false;
    const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
    return (next.isLetterOrNumber() || next == u'_') && (i == 0 || !platform::IsSqlWordChar(text.at(i - 1)));
}

// The start of the names a script's values are bound to: one that the text does not hold, so
// that no name of the designer's is taken.
QString scriptNamePrefix(const QString &text)
{
    // One more "_" than the longest run of them before a "v" (two at least), found in one pass.
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c == u'v' && run > longest)
            longest = run;
        run = c == u'_' ? run + 1 : 0;
    }
    return QString(std::max<qsizetype>(2, longest + 1), u'_') + u'v';
}

// The longest text a filling makes (8 Mi characters, what a request of the server's 16 MiB limit
// can carry): values and filters put in many times over cannot make a statement that costs the
// engine, or the program, without bound.
constexpr qsizetype kMaxFilledText = qsizetype(8) << 20;

// Copies a designer's text to out, with what goes in place of references between the copies.
class Splicer {
public:
    // bound: where set, a value standing in code of a statement becomes a placeholder and its
    // value goes there.
    Splicer(const QString &text, const TextPlaces &places, ParamLiteral kind, QList<QVariant> *bound = nullptr)
        : m_text(text), m_places(places), m_kind(kind), m_bound(bound)
    {
        m_out.reserve(text.size());
    }

    // Puts what takes the place of text[at, end): the value's literal, a placeholder of a bound
    // statement (stored: the value with its own type), or for a script a new name bound to the
    // value (asText: a string also when it reads as a number); code goes in as written. False
    // when no value can stand there (refusal says why).
    bool put(qsizetype at, qsizetype end, const QString &value, bool code, bool asText,
             ScriptBindings *bindings, const std::optional<QVariant> &stored = std::nullopt)
    {
        const LiteralPlace place = m_places.at(at, end);
        if (place.kind == LiteralPlace::Refused) {
            m_refusal = refusalText(m_text.mid(at, end - at), place.refusal);
            return false;
        }
        if (!code && HasLoneSurrogate(value)) {
            m_refusal = QStringLiteral("参数%1的值含有不成对的UTF-16代理字符,不能保存,语句未执行")
                            .arg(m_text.mid(at, end - at));
            return false;
        }
        if (m_bound && !code && place.kind == LiteralPlace::Bare) {
            copyTo(at);
            if (!putPlaceholder(at, end, value, asText, stored))
                return false;
            m_copied = end;
            return true;
        }
        if (code || m_kind != ParamLiteral::Script || place.kind == LiteralPlace::InComment) {
            copyTo(at);
            m_out += code ? value : literalFor(place, value, m_kind, asText);
            m_copied = end;
            return true;
        }
        if (m_prefix.isEmpty())
            m_prefix = scriptNamePrefix(m_text);
        const QString name = m_prefix + QString::number(m_count++);
        const bool number = place.kind == LiteralPlace::Bare && !asText && IsPlainNumber(value);
        if (bindings)
            bindings->append({name, value, number});
        putName(at, end, place, name);
        return true;
    }

    // Puts the bound script name in place of text[at, end), standing at place (not refused): in
    // code the name itself, in a template "${name}", in a quoted string the string cut there and
    // joined with the name, the whole string in brackets so that it stays one operand.
    void putName(qsizetype at, qsizetype end, const LiteralPlace &place, const QString &name)
    {
        if (place.kind == LiteralPlace::InComment) {
            copyTo(end);
            return;
        }
        if (place.kind == LiteralPlace::Bare) {
            copyTo(at);
            if (place.spaceBefore)
                m_out += u' ';
            m_out += name;
            if (end < m_text.size() && (m_text.at(end).isLetterOrNumber() || m_text.at(end) == u'_'
                                        || m_text.at(end) == u'$' || m_text.at(end).unicode() >= 0x80))
                m_out += u' ';
            m_copied = end;
            return;
        }
        qsizetype tokenStart = 0;
        qsizetype tokenEnd = 0;
        const QChar quote = m_places.scriptToken(at, &tokenStart, &tokenEnd);
        if (quote == u'`') {
            copyTo(at);
            m_out += QStringLiteral("${") + name + u'}';
        } else {
            if (tokenStart >= m_copied) {
                copyTo(tokenStart);
                m_out += u'(';
                m_closeAt = tokenEnd;
            }
            copyTo(at);
            m_out += quote + QStringLiteral("+") + name + QStringLiteral("+") + quote;
        }
        m_copied = end;
    }

    // Puts the placeholder of a bound statement for the value of text[at, end), standing in code,
    // with its value beside the statement: a stored value with its own type; a text as text, or as
    // a number where the engine would read it as one. False (refusal says why) for a text that
    // stands where only a number can and is none.
    bool putPlaceholder(qsizetype at, qsizetype end, const QString &value, bool asText,
                        const std::optional<QVariant> &stored)
    {
        const auto code = [this](qsizetype pos) { return m_places.at(pos, pos + 1).kind == LiteralPlace::Bare; };
        if (stored && stored->isValid() && stored->typeId() != QMetaType::QString) {
            m_bound->append(*stored);
        } else if (stored && !stored->isValid() && m_kind == ParamLiteral::SqliteSql) {
            m_bound->append(*stored);
        } else if (stored && !stored->isValid()) {
            // NULL of the type its place needs: a number's where a number is meant.
            const ValuePlace::Kind place = valuePlaces().read(at, end).kind;
            m_bound->append(place == ValuePlace::Number || place == ValuePlace::NumberIfReads ? nullNumber()
                                                                                             : *stored);
        } else if (asText) {
            m_bound->append(QVariant(value));
        } else if (m_kind == ParamLiteral::SqliteSql) {
            // SQLite's own program of the statement says what the place takes (the driver reads it).
            m_bound->append(adodb::DesignedTextValue(value, m_text.mid(at, end - at)));
        } else if (const std::optional<QVariant> parameter
                   = textParameter(value, at, end, valuePlaces(), m_peer)) {
            m_bound->append(*parameter);
        } else {
            m_refusal = adodb::DesignedValueRefusal(m_text.mid(at, end - at), value,
                                                    QStringLiteral("不是数字,却用于计算或与数字比较"));
            return false;
        }
        // A text where PostgreSQL takes any type goes as text, as a literal would be read there;
        // any other goes untyped, with the reference that names it where the engine refuses it.
        if (m_kind == ParamLiteral::PostgresSql && m_bound->constLast().typeId() == QMetaType::QString) {
            if (!m_brackets)
                m_brackets.emplace(m_text, code, true);
            if (anyTypeArgument(m_text, at, end, code, *m_brackets))
                m_bound->last() = QVariant::fromValue(adodb::TypedParam{m_bound->constLast()});
            else
                m_bound->last() = adodb::DesignedTextValue(m_bound->constLast().toString(), m_text.mid(at, end - at));
        }
        // Blanks keep the placeholder apart from a word or literal the designer wrote next to it.
        if (at > 0 && (platform::IsSqlWordChar(m_text.at(at - 1)) || m_text.at(at - 1) == u'\''
                       || m_text.at(at - 1) == u'"'))
            m_out += u' ';
        m_out += placeholderText(m_kind, m_bound->size(), m_numbered);
        if (end < m_text.size() && (platform::IsSqlWordChar(m_text.at(end)) || m_text.at(end) == u'\''
                                    || m_text.at(end) == u'"'))
            m_out += u' ';
        return true;
    }

    QString finish()
    {
        copyTo(m_text.size());
        return m_out;
    }

    QString refusal() const { return m_refusal; }

    // Bound statements of SQLite: "?n" placeholders rather than "?" (needed where the text keeps
    // a parameter of its own, which SQLite numbers among them).
    void setNumbered(bool numbered) { m_numbered = numbered; }
    // Where set, the value of the reference whose marker stands at a position of the text.
    void setPeer(std::function<std::optional<QString>(qsizetype)> peer) { m_peer = std::move(peer); }
    // The filling ends because the request was stopped.
    void stopped() { m_refusal = QStringLiteral("请求已中止,语句未执行"); }
    // Whether what is filled so far passes kMaxFilledText (refusal then says so).
    bool tooLong()
    {
        if (m_out.size() <= kMaxFilledText)
            return false;
        m_refusal = QStringLiteral("填入参数和筛选条件后的语句超过%1个字符的上限,语句未执行").arg(kMaxFilledText);
        return true;
    }

private:
    // The places of the text's references, read at the first that needs it.
    const ValuePlaceReader &valuePlaces()
    {
        if (!m_valuePlaces)
            m_valuePlaces.emplace(m_text, [this](qsizetype pos) {
                return m_places.at(pos, pos + 1).kind == LiteralPlace::Bare;
            });
        return *m_valuePlaces;
    }

    // Copies the text up to to, closing the bracket of a string that ends before it.
    void copyTo(qsizetype to)
    {
        if (m_closeAt >= 0 && m_closeAt <= to) {
            m_out += QStringView(m_text).mid(m_copied, m_closeAt - m_copied);
            m_out += u')';
            m_copied = m_closeAt;
            m_closeAt = -1;
        }
        m_out += QStringView(m_text).mid(m_copied, to - m_copied);
        m_copied = to;
    }

    const QString &m_text;
    const TextPlaces &m_places;
    ParamLiteral m_kind;
    QList<QVariant> *m_bound;
    QString m_out;
    qsizetype m_copied = 0;
    qsizetype m_closeAt = -1; // where the bracketed string ends
    QString m_prefix;
    int m_count = 0;
    QString m_refusal;
    std::function<std::optional<QString>(qsizetype)> m_peer;
    std::optional<OpenBrackets> m_brackets; // built at the first placeholder that needs it
    std::optional<ValuePlaceReader> m_valuePlaces;
    bool m_numbered = true;
};

// Fills text (FillReferences); bindings takes a script's values, bound (where set) a statement's.
// For a bound statement of SQLite, numbered says whether its placeholders are numbered, and
// ownParameters (where set) is told whether the text keeps a parameter of SQLite's own in code.
QString fillText(const QString &text, const ReferenceSources &sources, ParamLiteral kind, QStringList *unfilled,
                 QString *refusal, ScriptBindings *bindings, QList<QVariant> *bound, bool numbered = true,
                 bool *ownParameters = nullptr)
{
    const TextPlaces places(text, kind);
    Splicer splicer(text, places, kind, bound);
    splicer.setNumbered(numbered);
    const auto keptParameter = [&](qsizetype at) {
        if (ownParameters && !*ownParameters && sqliteParameterAt(text, at) && places.at(at, at + 1).kind == LiteralPlace::Bare)
            *ownParameters = true;
    };
    bool refused = false;
    auto inComment = [&](qsizetype at) { return places.at(at, at).kind == LiteralPlace::InComment; };
    // A stored-value lookup stands in for the marker's text lookup.
    auto textOf = [](const ValueLookup &values) -> ReferenceLookup {
        if (!values)
            return {};
        return [values](const QString &name) -> std::optional<QString> {
            if (const std::optional<ReferenceValue> value = values(name))
                return value->text;
            return std::nullopt;
        };
    };
    const ReferenceLookup question = sources.questionValues ? textOf(sources.questionValues) : sources.question;
    const ReferenceLookup tilde = sources.tildeValues ? textOf(sources.tildeValues) : sources.tilde;
    // Without lookups only built-ins are filled, wherever they stand.
    const bool references = question || tilde;
    splicer.setPeer([&](qsizetype at) -> std::optional<QString> {
        const ReferenceLookup &lookup = text.at(at) == ParamMarker ? question : tilde;
        if (!lookup)
            return std::nullopt;
        qsizetype e = at + 1;
        while (e < text.size() && ContinuesReferenceName(text, e))
            ++e;
        qsizetype length = 0;
        return FindReferenceValue(text.mid(at + 1, e - at - 1), lookup, &length);
    });
    // The references already listed as unfilled, found without searching the list.
    QSet<QString> listed;
    if (unfilled)
        listed = QSet<QString>(unfilled->cbegin(), unfilled->cend());
    qsizetype i = 0;
    qsizetype steps = 0;
    while (i < text.size()) {
        // The request's stop is looked at as the text is read, so that no text is filled past it.
        if (sources.stop && (++steps & 0xfff) == 0 && sources.stop->Stopped()) {
            splicer.stopped();
            refused = true;
            break;
        }
        const QChar c = text.at(i);
        if (references && (c == ParamMarker || c == TildeParamMarker)) {
            qsizetype e = i + 1;
            while (e < text.size() && ContinuesReferenceName(text, e))
                ++e;
            if (e == i + 1 || inComment(i)) {
                keptParameter(i);
                i = e;
                continue;
            }
            const ReferenceLookup &lookup = c == ParamMarker ? question : tilde;
            if (lookup) {
                const QString run = text.mid(i + 1, e - i - 1);
                qsizetype length = 0;
                if (const std::optional<QString> value = FindReferenceValue(run, lookup, &length)) {
                    e = i + 1 + length;
                    const ValueLookup &values = c == ParamMarker ? sources.questionValues : sources.tildeValues;
                    std::optional<QVariant> stored;
                    if (values && bound)
                        if (const std::optional<ReferenceValue> typed = values(run.left(length)))
                            stored = typed->value;
                    if (!splicer.put(i, e, *value, false, sources.textValues, bindings, stored)
                        || splicer.tooLong()) {
                        refused = true;
                        break;
                    }
                } else {
                    keptParameter(i);
                    if (unfilled) {
                        const QString reference = c + run;
                        if (!listed.contains(reference)) {
                            listed.insert(reference);
                            unfilled->append(reference);
                        }
                    }
                }
            } else {
                keptParameter(i);
            }
            i = e;
            continue;
        }
        // A built-in or code macro that starts here: its length, else 0.
        qsizetype matched = 0;
        for (const auto *list : {&sources.builtIns, &sources.codeMacros}) {
            const bool code = list == &sources.codeMacros;
            for (const auto &[name, value] : *list) {
                if (name.isEmpty() || name.front() != c || !QStringView(text).mid(i).startsWith(name))
                    continue;
                matched = name.size();
                // Code goes only where the designer wrote the macro in code; nothing goes into a
                // comment.
                const bool takes = kind == ParamLiteral::AsWritten
                    || (code ? places.at(i, i + matched).kind == LiteralPlace::Bare : !inComment(i));
                if (takes && (!splicer.put(i, i + matched, value, code, false, bindings) || splicer.tooLong()))
                    matched = -1;
                break;
            }
            if (matched != 0)
                break;
        }
        if (matched < 0) {
            refused = true;
            break;
        }
        if (matched == 0)
            keptParameter(i);
        i += std::max<qsizetype>(matched, 1);
    }
    if (refused) {
        if (refusal)
            *refusal = splicer.refusal();
        if (bindings)
            bindings->clear();
        if (bound)
            bound->clear();
        return {};
    }
    return splicer.finish();
}

} // namespace

bool HasLoneSurrogate(const QString &value)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

QString LoneSurrogateRefusal()
{
    return QStringLiteral("数据中含有不成对的UTF-16代理字符,无法保存,请求未执行");
}

QString FillReferences(const QString &text, const ReferenceSources &sources, ParamLiteral kind,
                       QStringList *unfilled, QString *refusal, ScriptBindings *bindings)
{
    return fillText(text, sources, kind, unfilled, refusal, bindings, nullptr);
}

BoundText BindReferences(const QString &text, const ReferenceSources &sources, ParamLiteral kind,
                         QStringList *unfilled, QString *refusal)
{
    BoundText bound;
    const bool binds = kind == ParamLiteral::SqliteSql || kind == ParamLiteral::PostgresSql;
    if (kind != ParamLiteral::SqliteSql) {
        bound.text = fillText(text, sources, kind, unfilled, refusal, nullptr, binds ? &bound.values : nullptr);
        return bound;
    }
    // SQLite's "?" placeholders, unless the text keeps a parameter of its own that SQLite would
    // number among them: then numbered ones.
    bool ownParameters = false;
    const qsizetype listed = unfilled ? unfilled->size() : 0;
    bound.text = fillText(text, sources, kind, unfilled, refusal, nullptr, &bound.values, false, &ownParameters);
    if (ownParameters && !bound.values.isEmpty()) {
        if (unfilled)
            unfilled->resize(listed);
        bound.values.clear();
        bound.text = fillText(text, sources, kind, unfilled, refusal, nullptr, &bound.values);
    }
    return bound;
}

bool OccursInCode(const QString &text, const QString &word, ParamLiteral kind)
{
    if (word.isEmpty() || !text.contains(word))
        return false;
    if (kind == ParamLiteral::AsWritten)
        return true;
    const TextPlaces places(text, kind);
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1))
        if (places.at(at, at + word.size()).kind == LiteralPlace::Bare)
            return true;
    return false;
}

QStringList UnfilledReferences(const QString &text, const ReferenceSources &sources, ParamLiteral kind)
{
    // Every reference outside comments, then those that get no value: nothing is put in, so no
    // place refuses and every reference is seen.
    const ReferenceLookup none = [](const QString &) { return std::optional<QString>(); };
    QStringList references;
    FillReferences(text, {sources.question ? none : ReferenceLookup(), sources.tilde ? none : ReferenceLookup(), {}},
                   kind, &references);
    QStringList unfilled;
    for (const QString &reference : std::as_const(references)) {
        const ReferenceLookup &lookup = reference.at(0) == ParamMarker ? sources.question : sources.tilde;
        qsizetype length = 0;
        if (!FindReferenceValue(reference.mid(1), lookup, &length))
            unfilled.append(reference);
    }
    return unfilled;
}

QString ReplaceReferencesLiteral(const QString &text, QChar marker, const QHash<QString, QString> &values,
                                 ParamLiteral kind)
{
    NamedValues named;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        named.insert(it.key(), it.value());
    ReferenceSources sources;
    (marker == TildeParamMarker ? sources.tilde : sources.question) = named.lookup();
    return FillReferences(text, sources, kind);
}

WholeWordLiteralTemplate::WholeWordLiteralTemplate(const QString &text, const QString &word,
                                                   ParamLiteral kind)
    : m_kind(kind)
{
    const TextPlaces places(text, kind);
    Splicer splicer(text, places, kind);
    if (kind == ParamLiteral::Script) {
        const QString prefix = scriptNamePrefix(text);
        m_codeName = prefix + u'0';
        m_textName = prefix + u'1';
    }
    qsizetype pieceStart = 0;
    qsizetype from = 0;
    while (!word.isEmpty()) {
        const qsizetype g = text.indexOf(word, from);
        if (g < 0)
            break;
        const qsizetype e = g + word.size();
        from = e;
        if ((g > 0 && ContinuesReferenceName(text, g - 1))
            || (e < text.size() && ContinuesReferenceName(text, e)))
            continue;
        const LiteralPlace place = places.at(g, e);
        if (place.kind == LiteralPlace::InComment)
            continue;
        if (place.kind == LiteralPlace::Refused && m_refusal.isEmpty())
            m_refusal = refusalText(word, place.refusal);
        if (kind == ParamLiteral::Script && m_refusal.isEmpty())
            splicer.putName(g, e, place, place.kind == LiteralPlace::Bare ? m_codeName : m_textName);
        m_pieces.append(text.mid(pieceStart, g - pieceStart));
        m_places.push_back(place);
        pieceStart = e;
    }
    m_pieces.append(text.mid(pieceStart));
    if (kind == ParamLiteral::Script && m_refusal.isEmpty())
        m_script = splicer.finish();
}

QString WholeWordLiteralTemplate::Fill(const QString &value, ScriptBindings *bindings) const
{
    if (m_pieces.isEmpty() || !m_refusal.isEmpty())
        return {};
    if (m_kind == ParamLiteral::Script) {
        if (bindings) {
            bindings->append({m_codeName, value, IsPlainNumber(value)});
            bindings->append({m_textName, value, false});
        }
        return m_script;
    }
    QString out = m_pieces.first();
    for (std::size_t i = 0; i < m_places.size(); ++i)
        out += literalFor(m_places[i], value, m_kind) + m_pieces.at(qsizetype(i) + 1);
    return out;
}
