/*
 * Rewrites Access and SQL Server spellings in a statement into ones the connection's engine reads.
 * NormaliseSql keeps results per engine and leaves the work to normalise, which goes through its
 * rewrites in a fixed order: dates and bracketed names, delete *, isnull, then getdate and len for
 * PostgreSQL alone. The lexer's mask keeps the rewrites out of strings and comments. The mask goes
 * by position, so a step that changes the text must compute it again before the next search.
 */
#include "platform/db/SqlNormaliser.h"

#include "platform/AccessDate.h"
#include "platform/TextMemo.h"

#include <QRegularExpression>

namespace adodb {

// Any engine other than Postgres is read with the SQLite dialect.
platform::SqlDialect SqlDialectOf(Engine engine)
{
    return engine == Engine::Postgres ? platform::SqlDialect::Postgres : platform::SqlDialect::Sqlite;
}

// The flag at index i belongs to the character at index i of this very text, so a mask is of no
// use once the text has been edited.
QList<bool> SqlCodeMask(const QString &sql, Engine engine)
{
    const QList<platform::SqlPlace> places = platform::SqlPlaces(sql, SqlDialectOf(engine));
    QList<bool> code(places.size());
    for (qsizetype i = 0; i < places.size(); ++i)
        code[i] = places.at(i) == platform::SqlPlace::Code;
    return code;
}

// Gives a mask only where both dialects agree on every character. An empty list means they differ,
// so a caller must check for it before indexing.
QList<bool> PortableSqlCodeMask(const QString &sql)
{
    const QList<bool> code = SqlCodeMask(sql, Engine::Sqlite);
    return code == SqlCodeMask(sql, Engine::Postgres) ? code : QList<bool>();
}

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// "#3/5/2024#", "#2024-03-05 10:20#" and the like as a quoted literal; empty when not a date.
QString dateLiteral(const QString &inside)
{
    const QString text = platform::AccessDateText(inside);
    return text.isEmpty() ? QString() : QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Position of the ")" that closes the "(" at open, counting only code characters; -1 if none.
qsizetype matchingParen(const QString &sql, const QList<bool> &code, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < sql.size(); ++i) {
        // A parenthesis in a string does not count: in len(')') the last one is the match.
        if (!code[i])
            continue;
        if (sql.at(i) == QLatin1Char('('))
            ++depth;
        else if (sql.at(i) == QLatin1Char(')') && --depth == 0)
            return i;
    }
    return -1;
}

// Finds the word (case-insensitive, whole word, in code) followed by blanks and "(";
// returns the position of the word and sets *paren to the "(".
qsizetype findCall(const QString &sql, const QList<bool> &code, const QString &word,
                   qsizetype from, qsizetype *paren)
{
    for (qsizetype i = sql.indexOf(word, from, Qt::CaseInsensitive); i >= 0;
         i = sql.indexOf(word, i + 1, Qt::CaseInsensitive)) {
        // A word that continues a longer one or follows a dot is no match, so dbo.len( stays as
        // written.
        if (!code[i] || (i > 0 && (isWordChar(sql.at(i - 1)) || sql.at(i - 1) == QLatin1Char('.'))))
            continue;
        qsizetype j = i + word.size();
        // Looking for len also hits the start of length(, which is turned away here.
        if (j < sql.size() && isWordChar(sql.at(j)))
            continue;
        while (j < sql.size() && sql.at(j).isSpace())
            ++j;
        if (j < sql.size() && sql.at(j) == QLatin1Char('(')) {
            *paren = j;
            return i;
        }
    }
    return -1;
}

QString normalise(const QString &input, Engine engine)
{
    QString sql = input;
    const platform::SqlDialect dialect = SqlDialectOf(engine);
    const QList<platform::SqlPlace> places = platform::SqlPlaces(sql, dialect);
    QList<bool> code = SqlCodeMask(sql, engine);

    // #date# and [name]
    {
        // The loop reads sql and writes to out, so the positions in places and code stay valid
        // until it ends.
        QString out;
        out.reserve(sql.size());
        qsizetype i = 0;
        while (i < sql.size()) {
            const QChar c = sql.at(i);
            if (code[i] && c == QLatin1Char('#')) {
                const qsizetype close = sql.indexOf(QLatin1Char('#'), i + 1);
                // At most 23 characters may stand between the marks. Anything longer, or no date,
                // leaves the # as it is, which keeps PostgreSQL's # operator working.
                if (close > i && close - i <= 24) {
                    const QString literal = dateLiteral(sql.mid(i + 1, close - i - 1));
                    if (!literal.isEmpty()) {
                        out += literal;
                        i = close + 1;
                        continue;
                    }
                }
            } else if (places[i] == platform::SqlPlace::BracketName && c == QLatin1Char('[')) {
                const qsizetype close = sql.indexOf(QLatin1Char(']'), i + 1);
                // "[1]" is left alone: a subscript, not a name.
                if (close > i + 1 && !sql.at(i + 1).isDigit()) {
                    const QString name = sql.mid(i + 1, close - i - 1);
                    // A name of word characters goes out bare, and the engine folds its case as
                    // for any unquoted name. Others are quoted: [Order Date] becomes "Order Date".
                    bool plain = true;
                    for (QChar ch : name)
                        plain = plain && isWordChar(ch);
                    if (plain && !name.at(0).isDigit())
                        out += name;
                    else
                        out += QLatin1Char('"') + QString(name).replace(QLatin1Char('"'),
                                                                         QLatin1String("\"\""))
                            + QLatin1Char('"');
                    i = close + 1;
                    continue;
                }
            }
            out += c;
            ++i;
        }
        // From here on places may no longer fit the text; the later steps read only code.
        if (out != sql) {
            sql = out;
            code = SqlCodeMask(sql, engine);
        }
    }

    // delete * from
    {
        static const QRegularExpression re(QStringLiteral("\\bdelete\\s+\\*\\s*from\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
        qsizetype from = 0;
        for (auto m = re.match(sql, from); m.hasMatch(); m = re.match(sql, from)) {
            if (code[m.capturedStart()]) {
                sql.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("delete from"));
                code = SqlCodeMask(sql, engine);
                // 11 is the length of "delete from", so the search goes on right behind the new
                // text.
                from = m.capturedStart() + 11;
            } else {
                from = m.capturedEnd();
            }
        }
    }

    // isnull(a,b)
    {
        const QString replacement = engine == Engine::Postgres ? QStringLiteral("coalesce")
                                                               : QStringLiteral("ifnull");
        qsizetype paren = 0;
        // Only the word changes, so the arguments need no parsing. ISNULL as a test after an
        // expression, with no parenthesis following, is not found by findCall and stays.
        for (qsizetype at = findCall(sql, code, QStringLiteral("isnull"), 0, &paren); at >= 0;
             at = findCall(sql, code, QStringLiteral("isnull"), at + 1, &paren)) {
            sql.replace(at, 6, replacement);
            code = SqlCodeMask(sql, engine);
        }
    }

    if (engine == Engine::Postgres) {
        qsizetype paren = 0;
        for (qsizetype at = findCall(sql, code, QStringLiteral("getdate"), 0, &paren); at >= 0;
             at = findCall(sql, code, QStringLiteral("getdate"), at + 1, &paren)) {
            const qsizetype close = matchingParen(sql, code, paren);
            if (close < 0)
                break;
            // The whole call goes, parentheses included. The (0) rounds the time to whole seconds.
            sql.replace(at, close + 1 - at, QStringLiteral("LOCALTIMESTAMP(0)"));
            code = SqlCodeMask(sql, engine);
        }
        for (qsizetype at = findCall(sql, code, QStringLiteral("len"), 0, &paren); at >= 0;
             at = findCall(sql, code, QStringLiteral("len"), at + 1, &paren)) {
            // The later position is edited first, so that at and paren still hold for the second
            // edit: len(a) becomes len(a)) and then char_length(rtrim(a)). The search goes on from
            // at + 1, which reaches a len nested in the arguments; the one inside char_length is
            // passed over as part of a longer word.
            const qsizetype close = matchingParen(sql, code, paren);
            if (close < 0)
                break;
            // SQL Server's LEN does not count trailing blanks.
            sql.insert(close, QLatin1Char(')'));
            sql.replace(at, paren + 1 - at, QStringLiteral("char_length(rtrim("));
            code = SqlCodeMask(sql, engine);
        }
    }
    return sql;
}

} // namespace

QString NormaliseSql(const QString &input, Engine engine)
{
    // One memo per engine, as the same input gives different text for each, and one pair per
    // thread, so no lock is needed. The input is the only key, so normalise must depend on nothing
    // but the text and the engine.
    thread_local platform::TextMemo<QString> memos[2];
    return memos[engine == Engine::Postgres].Get(input, [&] { return normalise(input, engine); });
}

} // namespace adodb
