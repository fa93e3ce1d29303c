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
    QChar at(qsizetype i) const { return i < m_n ? m_s.at(i) : QChar(); }

    qsizetype mark(qsizetype from, qsizetype to, ScriptPlace place)
    {
        to = qMin(to, m_n);
        for (qsizetype k = from; k < to; ++k)
            m_places[k] = place;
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
                m_regexAllowed = false;
                return mark(start, j + 1, ScriptPlace::TemplateText);
            } else if (c == u'$' && at(j + 1) == u'{') {
                m_substitutions.push_back(0);
                m_regexAllowed = true;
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
        m_regexAllowed = false;
        return mark(i, j, ScriptPlace::Regex);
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
        m_regexAllowed = false;
        return mark(i, j, ScriptPlace::String);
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
            if (m_regexAllowed)
                return regex(i);
            m_regexAllowed = true;
            return i + 1;
        }
        if (c == u'{') {
            if (!m_substitutions.empty())
                ++m_substitutions.back();
            m_regexAllowed = true;
            return i + 1;
        }
        if (c == u'}') {
            if (!m_substitutions.empty()) {
                if (m_substitutions.back() == 0) {
                    m_substitutions.pop_back();
                    return templateText(i);
                }
                --m_substitutions.back();
            }
            m_regexAllowed = true;
            return i + 1;
        }
        if (c == u')' || c == u']') {
            m_regexAllowed = false;
            return i + 1;
        }
        if (c.isDigit() || (c == u'.' && next.isDigit())) {
            qsizetype j = i + 1;
            while (j < m_n && (isIdentChar(m_s.at(j)) || m_s.at(j) == u'.'))
                ++j;
            m_regexAllowed = false;
            return j;
        }
        if (isIdentChar(c)) {
            qsizetype j = i + 1;
            while (j < m_n && isIdentChar(m_s.at(j)))
                ++j;
            m_regexAllowed = regexFollowsWord(QStringView(m_s).mid(i, j - i));
            return j;
        }
        if ((c == u'+' || c == u'-') && next == c) {
            m_regexAllowed = false;
            return i + 2;
        }
        m_regexAllowed = true;
        return i + 1;
    }

    const QString &m_s;
    const qsizetype m_n;
    QList<ScriptPlace> m_places;
    // The open "{" of each template substitution the scan is inside, innermost last.
    std::vector<int> m_substitutions;
    bool m_regexAllowed = true;
};

} // namespace

QList<ScriptPlace> ScriptPlaces(const QString &script)
{
    return Scanner(script).run();
}
