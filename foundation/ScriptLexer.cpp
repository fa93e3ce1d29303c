#include "foundation/ScriptLexer.h"

#include <vector>

namespace {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

bool isLineTerminator(QChar c)
{
    return c == u'\n' || c == u'\r' || c.unicode() == 0x2028 || c.unicode() == 0x2029;
}

// Words after which a "/" starts a regular expression rather than a division.
bool regexFollowsWord(QStringView word)
{
    static const char16_t *const words[] = {u"return", u"typeof", u"instanceof", u"in", u"of",
                                            u"new", u"delete", u"void", u"throw", u"case",
                                            u"do", u"else", u"yield", u"await"};
    for (const char16_t *w : words)
        if (word == QStringView(w))
            return true;
    return false;
}

// Words after which "(...)" is a statement's head: a "/" after its ")" starts a regular
// expression, and a "{" after it opens a block.
bool headWord(QStringView word)
{
    static const char16_t *const words[] = {u"if", u"while", u"for", u"with", u"catch", u"switch"};
    for (const char16_t *w : words)
        if (word == QStringView(w))
            return true;
    return false;
}

// Words after which a "{" opens a block.
bool blockWord(QStringView word)
{
    return word == u"else" || word == u"do" || word == u"try" || word == u"finally";
}

// Words after which a "{" may open a block or an object, by the line breaks around it.
bool lineWord(QStringView word)
{
    return word == u"return" || word == u"throw" || word == u"yield" || word == u"await";
}

class Scanner {
public:
    explicit Scanner(const QString &script)
        : m_s(script), m_n(script.size()), m_places(m_n, ScriptPlace::Code)
    {
    }

    QList<ScriptPlace> run()
    {
        qsizetype i = 0;
        while (i < m_n)
            i = step(i);
        return m_places;
    }

private:
    // What a "/" here is.
    enum class Slash : unsigned char { Regex, Divide, Unknown };
    // What a "{" opened, and so what a "/" after its "}" is.
    enum class Brace : unsigned char { Block, Object, Unknown, Substitution };
    // The token before the one being read, as far as a "{" depends on it.
    enum class Before : unsigned char { Start, BlockHead, Operator, Colon, Word, Other };

    QChar at(qsizetype i) const { return i < m_n ? m_s.at(i) : QChar(); }

    qsizetype mark(qsizetype from, qsizetype to, ScriptPlace place)
    {
        to = qMin(to, m_n);
        for (qsizetype k = from; k < to; ++k)
            m_places[k] = place;
        return to;
    }

    // A token after which a "/" is a division (a value ends there).
    qsizetype value(qsizetype to)
    {
        m_slash = Slash::Divide;
        m_before = Before::Other;
        return to;
    }

    // Template text from start (its opening "`" or the "}" that ends a substitution) up to and
    // with the "`" that ends it or the "${" that opens the next substitution.
    qsizetype templateText(qsizetype start)
    {
        for (qsizetype j = start + 1; j < m_n; ++j) {
            const QChar c = m_s.at(j);
            if (c == u'\\') {
                ++j;
            } else if (c == u'`') {
                mark(start, j + 1, ScriptPlace::TemplateText);
                return value(j + 1);
            } else if (c == u'$' && at(j + 1) == u'{') {
                m_braces.push_back(Brace::Substitution);
                m_slash = Slash::Regex;
                m_before = Before::Operator;
                return mark(start, j + 2, ScriptPlace::TemplateText);
            }
        }
        return mark(start, m_n, ScriptPlace::TemplateText);
    }

    qsizetype regex(qsizetype i)
    {
        bool inClass = false;
        qsizetype j = i + 1;
        for (; j < m_n; ++j) {
            const QChar c = m_s.at(j);
            if (isLineTerminator(c))
                break;
            if (c == u'\\') {
                ++j;
            } else if (c == u'[') {
                inClass = true;
            } else if (c == u']') {
                inClass = false;
            } else if (c == u'/' && !inClass) {
                ++j;
                while (j < m_n && isIdentChar(m_s.at(j)))
                    ++j;
                break;
            }
        }
        mark(i, j, ScriptPlace::Regex);
        return value(j);
    }

    qsizetype string(qsizetype i, QChar quote)
    {
        qsizetype j = i + 1;
        for (; j < m_n; ++j) {
            const QChar c = m_s.at(j);
            if (c == u'\\') {
                ++j;
            } else if (c == quote) {
                ++j;
                break;
            } else if (isLineTerminator(c)) {
                break;
            }
        }
        mark(i, j, ScriptPlace::String);
        return value(j);
    }

    // What the "{" that follows the token before it opens.
    Brace braceKind() const
    {
        switch (m_before) {
        case Before::Start:
        case Before::BlockHead: return Brace::Block;
        case Before::Operator: return Brace::Object;
        case Before::Word:
            if (blockWord(m_word))
                return Brace::Block;
            if (lineWord(m_word) || !regexFollowsWord(m_word))
                return Brace::Unknown;
            return Brace::Object;
        case Before::Colon:
        case Before::Other: break;
        }
        return Brace::Unknown;
    }

    qsizetype step(qsizetype i)
    {
        const QChar c = m_s.at(i);
        const QChar next = at(i + 1);
        if (c.isSpace() || isLineTerminator(c))
            return i + 1;
        if (c == u'/' && next == u'/') {
            qsizetype j = i + 2;
            while (j < m_n && !isLineTerminator(m_s.at(j)))
                ++j;
            return mark(i, j, ScriptPlace::LineComment);
        }
        if (c == u'/' && next == u'*') {
            const qsizetype close = m_s.indexOf(QStringLiteral("*/"), i + 2);
            return mark(i, close < 0 ? m_n : close + 2, ScriptPlace::BlockComment);
        }
        if (c == u'\'' || c == u'"')
            return string(i, c);
        if (c == u'`')
            return templateText(i);
        if (c == u'/') {
            if (m_slash == Slash::Unknown)
                return mark(i, m_n, ScriptPlace::Undecided);
            if (m_slash == Slash::Regex)
                return regex(i);
            return operatorAt(i, 1);
        }
        if (c == u'(') {
            m_parens.push_back(m_before == Before::Word && headWord(m_word));
            return operatorAt(i, 1);
        }
        if (c == u')') {
            const bool head = !m_parens.empty() && m_parens.back();
            const bool known = !m_parens.empty();
            if (known)
                m_parens.pop_back();
            m_slash = !known ? Slash::Unknown : head ? Slash::Regex : Slash::Divide;
            m_before = head ? Before::BlockHead : Before::Other;
            return i + 1;
        }
        if (c == u'{') {
            m_braces.push_back(braceKind());
            return operatorAt(i, 1, Before::Start);
        }
        if (c == u'}') {
            const Brace brace = m_braces.empty() ? Brace::Unknown : m_braces.back();
            if (!m_braces.empty())
                m_braces.pop_back();
            if (brace == Brace::Substitution)
                return templateText(i);
            m_slash = brace == Brace::Block ? Slash::Regex : brace == Brace::Object ? Slash::Divide : Slash::Unknown;
            m_before = brace == Brace::Block ? Before::Start : Before::Other;
            return i + 1;
        }
        if (c == u']')
            return value(i + 1);
        if (c.isDigit() || (c == u'.' && next.isDigit())) {
            qsizetype j = i + 1;
            while (j < m_n && (isIdentChar(m_s.at(j)) || m_s.at(j) == u'.'))
                ++j;
            return value(j);
        }
        if (isIdentChar(c)) {
            qsizetype j = i + 1;
            while (j < m_n && isIdentChar(m_s.at(j)))
                ++j;
            m_word = QStringView(m_s).mid(i, j - i);
            m_slash = regexFollowsWord(m_word) ? Slash::Regex : Slash::Divide;
            m_before = Before::Word;
            return j;
        }
        if ((c == u'+' || c == u'-') && next == c)
            return value(i + 2);
        if (c == u'=' && next == u'>')
            return operatorAt(i, 2, Before::Start);
        if (c == u';')
            return operatorAt(i, 1, Before::Start);
        if (c == u':')
            return operatorAt(i, 1, Before::Colon);
        return operatorAt(i, 1);
    }

    // A punctuator of length size at i, after which a "/" starts a regular expression.
    qsizetype operatorAt(qsizetype i, qsizetype size, Before before = Before::Operator)
    {
        m_slash = Slash::Regex;
        m_before = before;
        return i + size;
    }

    const QString &m_s;
    const qsizetype m_n;
    QList<ScriptPlace> m_places;
    // The open "(" the scan is inside, innermost last: true for a statement's head.
    std::vector<bool> m_parens;
    // The open "{" and template substitutions the scan is inside, innermost last.
    std::vector<Brace> m_braces;
    Slash m_slash = Slash::Regex;
    Before m_before = Before::Start;
    QStringView m_word; // the last word, when m_before is Word
};

} // namespace

QList<ScriptPlace> ScriptPlaces(const QString &script)
{
    return Scanner(script).run();
}
