#include "foundation/SafeLiteral.h"

#include "platform/AccessDate.h"
#include "foundation/ReferenceNames.h"
#include "foundation/WholeWords.h"

#include <QRegularExpression>

namespace {

using Place = WholeWordLiteralTemplate::Place;

// The place of index pos of text. Quotes inside comments do not count.
Place placeAt(const QString &text, qsizetype pos, ParamLiteral kind)
{
    QChar open;
    const qsizetype end = qMin(pos, text.size());
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < end ? text.at(i + 1) : QChar();
        if (!open.isNull()) {
            if (kind == ParamLiteral::Script && c == u'\\')
                ++i; // escaped character
            else if (c == open)
                open = QChar(); // a doubled SQL quote closes and reopens
            continue;
        }
        if (c == u'\'' || c == u'"' || (kind == ParamLiteral::Script && c == u'`')) {
            open = c;
        } else if ((kind == ParamLiteral::Sql && c == u'-' && next == u'-')
                   || (kind == ParamLiteral::Script && c == u'/' && next == u'/')) {
            const qsizetype lineEnd = text.indexOf(u'\n', i);
            if (lineEnd < 0 || lineEnd >= pos)
                return {QChar(), true, false};
            i = lineEnd;
        } else if (c == u'/' && next == u'*') {
            const qsizetype close = text.indexOf(QStringLiteral("*/"), i + 2);
            if (close < 0 || close + 1 >= pos)
                return {QChar(), true, false};
            i = close + 1;
        }
    }
    return {open, false, pos > 0 && pos <= text.size() && text.at(pos - 1) == u'#'};
}

// A value inside a comment must not end the comment.
QString commentText(const QString &value)
{
    QString out = value;
    out.replace(u'\r', u' ').replace(u'\n', u' ').replace(QStringLiteral("*/"), QStringLiteral("* /"));
    return out;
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

bool IsDateLiteralText(const QString &value)
{
    return !platform::AccessDateText(value).isEmpty();
}

QString SqlStringLiteral(const QString &value)
{
    return u'\'' + sqlQuoted(value, u'\'') + u'\'';
}

bool IsPlainNumber(const QString &value)
{
    static const QRegularExpression number(
        QStringLiteral("^-?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    return number.match(value).hasMatch();
}

namespace {

// The literal of value for a reference standing at the place.
QString literalFor(const Place &place, const QString &value, ParamLiteral kind)
{
    if (kind == ParamLiteral::AsWritten)
        return value;
    if (place.comment)
        return commentText(value);
    const QChar open = place.quote;
    if (kind == ParamLiteral::Sql) {
        if (!open.isNull())
            return sqlQuoted(value, open);
        // An Access date literal #...# takes a real date or date-time; anything else becomes a
        // string (so "1 --" cannot comment out the rest of the line).
        if (place.afterHash && IsDateLiteralText(value))
            return value;
        if (IsPlainNumber(value))
            return bareNumber(value);
        return SqlStringLiteral(value);
    }
    if (!open.isNull())
        return scriptEscaped(value);
    if (IsPlainNumber(value))
        return bareNumber(value);
    return u'\'' + scriptEscaped(value) + u'\'';
}

} // namespace

QString LiteralAt(const QString &text, qsizetype pos, const QString &value, ParamLiteral kind)
{
    if (kind == ParamLiteral::AsWritten)
        return value;
    return literalFor(placeAt(text, pos, kind), value, kind);
}

bool ReplaceWholeWordLiteral(QString &text, const QString &word, const QString &value,
                             ParamLiteral kind)
{
    if (kind == ParamLiteral::AsWritten)
        return ReplaceWholeWord(text, word, value, 0);
    return ReplaceWholeWordWith(text, word, 0, [&](qsizetype position) {
        return LiteralAt(text, position, value, kind);
    });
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

QString FillReferences(const QString &text, const ReferenceSources &sources, ParamLiteral kind,
                       QStringList *unfilled)
{
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    auto put = [&](qsizetype at, qsizetype end, const QString &value) {
        out += QStringView(text).mid(copied, at - copied);
        out += LiteralAt(text, at, value, kind);
        copied = end;
    };
    // Without lookups only built-ins are filled, wherever they stand.
    const bool references = sources.question || sources.tilde;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (references && (c == ParamMarker || c == TildeParamMarker)) {
            qsizetype e = i + 1;
            while (e < text.size() && !IsWordDelimiter(text.at(e)))
                ++e;
            if (e == i + 1) {
                ++i;
                continue;
            }
            const ReferenceLookup &lookup = c == ParamMarker ? sources.question : sources.tilde;
            if (lookup) {
                const QString run = text.mid(i + 1, e - i - 1);
                qsizetype length = 0;
                if (const std::optional<QString> value = FindReferenceValue(run, lookup, &length)) {
                    e = i + 1 + length;
                    put(i, e, *value);
                } else if (unfilled && !unfilled->contains(c + run)) {
                    unfilled->append(c + run);
                }
            }
            i = e;
            continue;
        }
        bool builtIn = false;
        for (const auto &[macro, value] : sources.builtIns) {
            if (!macro.isEmpty() && QStringView(text).mid(i).startsWith(macro)) {
                put(i, i + macro.size(), value);
                i += macro.size();
                builtIn = true;
                break;
            }
        }
        if (!builtIn)
            ++i;
    }
    out += QStringView(text).mid(copied);
    return out;
}

QStringList UnfilledReferences(const QString &text, const ReferenceSources &sources)
{
    ReferenceSources names = sources;
    names.builtIns.clear();
    QStringList unfilled;
    FillReferences(text, names, ParamLiteral::AsWritten, &unfilled);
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
    qsizetype pieceStart = 0;
    qsizetype from = 0;
    while (!word.isEmpty()) {
        const qsizetype g = text.indexOf(word, from);
        if (g < 0)
            break;
        const qsizetype e = g + word.size();
        from = e;
        if ((g > 0 && !IsWordDelimiter(text.at(g - 1)))
            || (e < text.size() && !IsWordDelimiter(text.at(e))))
            continue;
        m_pieces.append(text.mid(pieceStart, g - pieceStart));
        m_places.push_back(kind == ParamLiteral::AsWritten ? Place() : placeAt(text, g, kind));
        pieceStart = e;
    }
    m_pieces.append(text.mid(pieceStart));
}

QString WholeWordLiteralTemplate::Fill(const QString &value) const
{
    if (m_pieces.isEmpty())
        return {};
    QString out = m_pieces.first();
    for (std::size_t i = 0; i < m_places.size(); ++i)
        out += literalFor(m_places[i], value, m_kind) + m_pieces.at(qsizetype(i) + 1);
    return out;
}
