/*
 * Labels each character of a SQL text with the kind of place it lies in: code, a string, a name or
 * a comment. The scanner starts with everything as code and walks forward; where a literal, name
 * or comment begins, a step marks the whole of it, delimiters included, and goes on after it. The
 * dialect decides which forms exist and how comments end. Results go through a memo for each
 * thread and dialect.
 */
#include "platform/SqlLexer.h"

#include "platform/TextMemo.h"

namespace platform {

namespace {

bool isTagStart(QChar c)
{
    return (c.isLetter() && c.unicode() < 0x80) || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

bool isTagChar(QChar c)
{
    return isTagStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

class Scanner {
public:
    Scanner(const QString &sql, SqlDialect dialect)
        : m_sql(sql), m_n(sql.size()), m_pg(dialect == SqlDialect::Postgres), m_places(m_n, SqlPlace::Code)
    {
    }

    QList<SqlPlace> run()
    {
        qsizetype i = 0;
        // Each step returns an index past i, so the walk ends; an unclosed literal or comment runs
        // to the end of the text.
        while (i < m_n)
            i = step(i);
        return m_places;
    }

private:
    // The null character past the end lets look-ahead go without bounds checks.
    QChar at(qsizetype i) const { return i < m_n ? m_sql.at(i) : QChar(); }

    qsizetype mark(qsizetype from, qsizetype to, SqlPlace place)
    {
        to = qMin(to, m_n);
        for (qsizetype k = from; k < to; ++k)
            m_places[k] = place;
        return to;
    }

    // The index after the quote that closes the one at q; a doubled quote stays inside, and with
    // backslash a backslash takes the character after it.
    qsizetype quotedEnd(qsizetype q, QChar quote, bool backslash) const
    {
        // In 'it''s' the quote at 3 has another at 4, so both are passed; the one at 6 has none
        // after it and the result is 7.
        for (qsizetype j = q + 1; j < m_n; ++j) {
            const QChar c = m_sql.at(j);
            if (backslash && c == QLatin1Char('\\')) {
                ++j;
            } else if (c == quote) {
                if (at(j + 1) != quote)
                    return j + 1;
                ++j;
            }
        }
        return m_n;
    }

    // The index after the first quote after q (bit and blob strings know no doubling).
    qsizetype firstQuoteEnd(qsizetype q) const
    {
        const qsizetype close = m_sql.indexOf(QLatin1Char('\''), q + 1);
        return close < 0 ? m_n : close + 1;
    }

    qsizetype blockCommentEnd(qsizetype i) const
    {
        int depth = 0;
        for (qsizetype j = i; j < m_n; ++j) {
            if (m_sql.at(j) == QLatin1Char('/') && at(j + 1) == QLatin1Char('*')) {
                ++depth;
                ++j;
            } else if (m_sql.at(j) == QLatin1Char('*') && at(j + 1) == QLatin1Char('/')) {
                if (--depth == 0 || !m_pg)
                    return j + 2;
                ++j;
            }
        }
        return m_n;
    }

    qsizetype lineCommentEnd(qsizetype i) const
    {
        for (qsizetype j = i; j < m_n; ++j)
            if (m_sql.at(j) == QLatin1Char('\n') || (m_pg && m_sql.at(j) == QLatin1Char('\r')))
                return j;
        return m_n;
    }

    // The PostgreSQL dollar quote "$tag$" that starts at i, or the empty text.
    QString dollarTag(qsizetype i) const
    {
        qsizetype j = i + 1;
        // "$$" has an empty tag and is accepted; "$1" is refused because a digit cannot start a
        // tag, so numbered parameters stay code.
        if (j < m_n && m_sql.at(j) != QLatin1Char('$')) {
            if (!isTagStart(m_sql.at(j)))
                return {};
            while (j < m_n && isTagChar(m_sql.at(j)))
                ++j;
        }
        if (at(j) != QLatin1Char('$'))
            return {};
        return m_sql.mid(i, j + 1 - i);
    }

    qsizetype step(qsizetype i)
    {
        const QChar c = m_sql.at(i);
        const QChar next = at(i + 1);
        const QChar lower = c.toLower();
        // A prefix letter starts a literal only where a word does not go on.
        const bool wordStart = i == 0 || !IsSqlWordChar(m_sql.at(i - 1));
        const QChar quote = QLatin1Char('\'');

        if (c == quote)
            return mark(i, quotedEnd(i, quote, false), SqlPlace::String);
        if (c == QLatin1Char('"'))
            return mark(i, quotedEnd(i, c, false), SqlPlace::QuotedName);
        if (c == QLatin1Char('-') && next == QLatin1Char('-'))
            return mark(i, lineCommentEnd(i), SqlPlace::LineComment);
        if (c == QLatin1Char('/') && next == QLatin1Char('*'))
            return mark(i, blockCommentEnd(i), SqlPlace::BlockComment);
        if (c == QLatin1Char('[')) {
            const qsizetype close = m_sql.indexOf(QLatin1Char(']'), i + 1);
            // PostgreSQL has no bracketed names; the normaliser makes "[name]" one, not "[1]".
            if (!m_pg)
                return mark(i, close < 0 ? m_n : close + 1, SqlPlace::BracketName);
            // Right after a word, "]" or ")" a bracket is a subscript ("arr[?i]", "array[1]").
            const QChar before = i > 0 ? m_sql.at(i - 1) : QChar();
            const bool subscript = !before.isNull()
                && (IsSqlWordChar(before) || before == QLatin1Char(']') || before == QLatin1Char(')'));
            // "[my col]" after a blank is a name; "[1]", "[]" and an unclosed "[" are not. For
            // those just the bracket is passed, so a string inside it is still marked.
            if (close > i + 1 && !next.isDigit() && !subscript)
                return mark(i, close + 1, SqlPlace::BracketName);
            return i + 1;
        }
        if (!m_pg) {
            if (c == QLatin1Char('`'))
                return mark(i, quotedEnd(i, c, false), SqlPlace::BacktickName);
            if (wordStart && lower == QLatin1Char('x') && next == quote)
                return mark(i, firstQuoteEnd(i + 1), SqlPlace::OtherString);
            return i + 1;
        }
        // The mark starts at the prefix letter, the search at the quote after it. Any other letter
        // falls through as code, and the next step meets the quote as a plain string.
        if (wordStart && next == quote) {
            if (lower == QLatin1Char('e'))
                return mark(i, quotedEnd(i + 1, quote, true), SqlPlace::EscapeString);
            if (lower == QLatin1Char('b') || lower == QLatin1Char('x'))
                return mark(i, firstQuoteEnd(i + 1), SqlPlace::OtherString);
            if (lower == QLatin1Char('n'))
                return mark(i, quotedEnd(i + 1, quote, false), SqlPlace::String);
        }
        if (wordStart && lower == QLatin1Char('u') && next == QLatin1Char('&')) {
            const QChar opening = at(i + 2);
            if (opening == quote)
                return mark(i, quotedEnd(i + 2, quote, false), SqlPlace::OtherString);
            if (opening == QLatin1Char('"'))
                return mark(i, quotedEnd(i + 2, opening, false), SqlPlace::QuotedName);
        }
        // "$" is itself a word character, so "a$b$" opens nothing.
        if (wordStart && c == QLatin1Char('$')) {
            const QString tag = dollarTag(i);
            if (!tag.isEmpty()) {
                // The search starts behind the opening tag, which would otherwise match itself,
                // and wants the same tag: "$a$ x $b$ y $a$" is one string.
                const qsizetype close = m_sql.indexOf(tag, i + tag.size());
                return mark(i, close < 0 ? m_n : close + tag.size(), SqlPlace::DollarString);
            }
        }
        return i + 1;
    }

    // The text is held by reference and must outlive the scanner. m_n stands before m_places
    // because members are set up in this order and the list takes its size from it.
    const QString &m_sql;
    const qsizetype m_n;
    const bool m_pg;
    QList<SqlPlace> m_places;
};

} // namespace

bool IsSqlWordChar(QChar c)
{
    return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('_') || c == QLatin1Char('$')
        || c.unicode() >= 0x80;
}

QList<SqlPlace> SqlPlaces(const QString &sql, SqlDialect dialect)
{
    // Each dialect has its own memo, since the same text can be labelled differently; the
    // comparison gives index 1 for PostgreSQL and 0 otherwise. Being thread_local, they need no
    // lock.
    thread_local TextMemo<QList<SqlPlace>> memos[2];
    return memos[dialect == SqlDialect::Postgres].Get(sql, [&] { return Scanner(sql, dialect).run(); });
}

} // namespace platform
