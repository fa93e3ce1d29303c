/*
 * Splits a text into the statements PostgreSQL will see and gives each a kind by its leading
 * words, then decides from that kind and the connection's rules whether it may run. The PostgreSQL
 * path marks which characters are code, finds the ends, cuts the pieces, drops the blank ones and
 * matches the rest against a pattern table. The SQLite path enters the same table with a single
 * keyword of an already prepared statement. The refusal step reads only the kind and the words, so
 * it serves both engines. Readings are kept per thread; the rest holds no changing state.
 */
#include "platform/db/SqlStatements.h"

#include "platform/db/SqlNormaliser.h"
#include "platform/TextMemo.h"

#include <QRegularExpression>

namespace adodb {

namespace {

// The statement's code alone, comments, strings and quoted names made blanks, runs of blanks one.
QString codeOf(const QString &statement, const QList<bool> &code, qsizetype from)
{
    // The mask covers the whole text, so index j of the piece is from + j there. Blanking in place
    // keeps the two aligned; only the final simplification shifts characters.
    QString out = statement;
    for (qsizetype j = 0; j < out.size(); ++j)
        if (!code.value(from + j))
            out[j] = u' ';
    return out.simplified();
}

// Takes the first rule that matches the simplified code. The words are one keyword, except that
// "alter user bob ..." gives "ALTER USER", built from the captured group. Empty code matches no
// rule and gives Other with empty words.
StatementKind kindOf(const QString &code, QString *words)
{
    struct Rule {
        StatementKind kind;
        QRegularExpression pattern;
    };
    const auto rule = [](StatementKind kind, const char *pattern) {
        return Rule{kind, QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption)};
    };
    static const Rule rules[] = {
        rule(StatementKind::TransactionControl,
             "^(begin|commit|rollback|end|abort|savepoint|release|start transaction|prepare transaction|"
             "set transaction)\\b"),
        rule(StatementKind::RunsAlone,
             "^(vacuum|reindex|cluster|attach|detach|pragma|checkpoint|alter system|load|"
             "(create|drop) (database|tablespace)|(create|drop) (unique )?index concurrently|"
             "refresh materialized view concurrently)\\b"),
        rule(StatementKind::Statistics, "^(analyze|analyse)\\b"),
        rule(StatementKind::SessionReset, "^discard\\b"),
        rule(StatementKind::Procedure, "^(do|call)\\b"),
        rule(StatementKind::StoredSettings, "^alter (role|user|group|database)\\b"),
        rule(StatementKind::Read, "^(select|with|values|table|show|explain)\\b"),
    };
    for (const Rule &r : rules) {
        const QRegularExpressionMatch match = r.pattern.match(code);
        if (!match.hasMatch())
            continue;
        *words = r.kind == StatementKind::StoredSettings
            ? QStringLiteral("ALTER ") + match.captured(1).toUpper()
            : code.section(u' ', 0, 0).toUpper();
        return r.kind;
    }
    *words = code.section(u' ', 0, 0).toUpper();
    return StatementKind::Other;
}

// The ends of PostgreSQL's statements as psql finds them: a ";" in code outside parentheses and
// outside the body of CREATE [OR REPLACE] FUNCTION/PROCEDURE ... BEGIN ATOMIC ... END (in which
// CASE ... END nests).
QList<qsizetype> postgresEnds(const QString &text, const QList<bool> &code)
{
    QList<qsizetype> ends;
    int parens = 0;
    // Depth of open BEGIN and CASE blocks within a routine; a ";" ends a statement only at zero.
    int bodies = 0;
    QStringList firstWords; // of the statement under way, up to four
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!code.value(i))
            continue;
        const QChar c = text.at(i);
        if (c == u'(') {
            ++parens;
        } else if (c == u')') {
            // Held at zero, since a stray ")" would otherwise leave the count negative and no
            // later ";" would end a statement until a "(" evened it out.
            parens = qMax(0, parens - 1);
        } else if (c == u';') {
            if (parens == 0 && bodies == 0) {
                ends.append(i);
                // The next statement must be recognised as a routine by its own words alone.
                firstWords.clear();
            }
        } else if (c.isLetter() || c == u'_') {
            qsizetype e = i;
            while (e < text.size() && code.value(e) && (text.at(e).isLetterOrNumber() || text.at(e) == u'_' || text.at(e) == u'$'))
                ++e;
            // Letters straight after a digit or "$" continue a token, so the "end" in "2end" is
            // neither a first word nor a block end.
            if (i > 0 && code.value(i - 1) && (text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == u'_' || text.at(i - 1) == u'$')) {
                i = e - 1;
                continue;
            }
            const QString word = text.mid(i, e - i).toLower();
            i = e - 1;
            // Four words suffice for the longest header tested, "create or replace function".
            if (firstWords.size() < 4)
                firstWords.append(word);
            const bool routine = firstWords.value(0) == QLatin1String("create")
                && (firstWords.value(1) == QLatin1String("function") || firstWords.value(1) == QLatin1String("procedure")
                    || (firstWords.value(1) == QLatin1String("or") && firstWords.value(2) == QLatin1String("replace")
                        && (firstWords.value(3) == QLatin1String("function")
                            || firstWords.value(3) == QLatin1String("procedure"))));
            // Outside a routine a BEGIN opens no body, so "begin; select 1;" still splits at each
            // ";". Words within parentheses are passed over too, which skips a CASE there together
            // with its END.
            if (!routine || parens != 0)
                continue;
            // For "create function f() begin atomic select case when a then b end; end;" the depth
            // goes 1, 2, 1, so the first ";" stays inside; the last END brings 0 and the second
            // ";" ends the statement.
            if (word == QLatin1String("begin"))
                ++bodies;
            else if (word == QLatin1String("case") && bodies > 0)
                ++bodies;
            else if (word == QLatin1String("end") && bodies > 0)
                --bodies;
        }
    }
    return ends;
}

// Whether the piece holds only blanks and comments: the engine receives no statement there.
bool blankOrComment(const QList<platform::SqlPlace> &places, const QString &text, qsizetype from, qsizetype to)
{
    // Reads the places rather than the code mask, because the mask is false for strings and quoted
    // names as well, and a piece holding one of those must be kept.
    for (qsizetype i = from; i < to; ++i) {
        const platform::SqlPlace place = places.at(i);
        if (place == platform::SqlPlace::LineComment || place == platform::SqlPlace::BlockComment)
            continue;
        if (place != platform::SqlPlace::Code || !text.at(i).isSpace())
            return false;
    }
    return true;
}

QList<SqlStatement> readOnce(const QString &text)
{
    const QList<platform::SqlPlace> places = platform::SqlPlaces(text, platform::SqlDialect::Postgres);
    QList<bool> code(places.size());
    for (qsizetype i = 0; i < places.size(); ++i)
        code[i] = places.at(i) == platform::SqlPlace::Code;
    QList<qsizetype> ends = postgresEnds(text, code);
    // The end of the text closes the last piece: "select 1; select 2" has ends 8 and 18, giving
    // the ranges 0 to 8 and 9 to 18. After a final ";" this piece is empty and is dropped.
    ends.append(text.size());
    QList<SqlStatement> statements;
    qsizetype start = 0;
    for (const qsizetype end : std::as_const(ends)) {
        const QString piece = text.mid(start, end - start);
        const QString pieceCode = codeOf(piece, code, start);
        const bool empty = blankOrComment(places, text, start, end);
        // Moves past the ";", which belongs to no piece. It must come after the calls above, which
        // still need the old start.
        start = end + 1;
        if (empty)
            continue;
        SqlStatement statement;
        statement.text = piece;
        statement.kind = kindOf(pieceCode, &statement.words);
        statements.append(statement);
    }
    return statements;
}

QString ownTransactionRefusal(const QString &words)
{
    return QStringLiteral("您没有管理员权限,不能执行自行控制事务的语句(%1),没有执行任何语句").arg(words);
}

} // namespace

QList<SqlStatement> ReadPostgresStatements(const QString &text)
{
    // The same designers' texts come request after request: each thread keeps its readings.
    thread_local platform::TextMemo<QList<SqlStatement>> memo;
    // A reading depends on the text alone, so one kept for an equal text stays valid.
    return memo.Get(text, [&] { return readOnce(text); });
}

// Only the first word reaches kindOf, so rules needing two words cannot match: "vacuum" gives
// RunsAlone, while "create" and "alter" give Other.
StatementKind SqliteStatementKind(const QString &statement, QString *words)
{
    // The statement is one the engine prepared: its first word (behind blanks and comments) is
    // its keyword.
    qsizetype i = 0;
    const qsizetype n = statement.size();
    while (i < n) {
        if (statement.at(i).isSpace() || statement.at(i) == u';') {
            ++i;
        } else if (statement.at(i) == u'-' && i + 1 < n && statement.at(i + 1) == u'-') {
            while (i < n && statement.at(i) != u'\n')
                ++i;
        } else if (statement.at(i) == u'/' && i + 1 < n && statement.at(i + 1) == u'*') {
            const qsizetype close = statement.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment runs to the end, leaving an empty word and the kind Other.
            i = close < 0 ? n : close + 2;
        } else {
            break;
        }
    }
    qsizetype e = i;
    while (e < n && (statement.at(e).isLetterOrNumber() || statement.at(e) == u'_'))
        ++e;
    return kindOf(statement.mid(i, e - i), words);
}

QString ReadOnlyRefusalText()
{
    return QStringLiteral("您的权限不允许修改");
}

// Read-only is tested before restricted, so a session that is both gets the read-only message
// where a kind tests both.
QString StatementRefusal(const SqlStatement &statement, const StatementRules &rules)
{
    const QString &words = statement.words;
    switch (statement.kind) {
    case StatementKind::TransactionControl:
        if (rules.readOnly)
            return ReadOnlyRefusalText();
        if (rules.restricted)
            return ownTransactionRefusal(words);
        // Reached only by unrestricted sessions; a restricted one was refused above, in a
        // transaction or not.
        if (rules.inTransaction)
            return QStringLiteral("语句不能在系统开启的事务中自行控制事务(%1),没有执行任何语句").arg(words);
        return {};
    case StatementKind::RunsAlone:
    case StatementKind::Statistics:
        if (rules.readOnly)
            return ReadOnlyRefusalText();
        // With judgeMaintenance false the statement passes here and the engine decides.
        if (rules.restricted && rules.judgeMaintenance)
            return QStringLiteral("您没有管理员权限,不能执行数据库维护或设置语句(%1),没有执行任何语句").arg(words);
        return {};
    case StatementKind::Procedure:
        if (rules.restricted)
            return QStringLiteral("您没有管理员权限,不能执行过程或匿名代码块(%1),没有执行任何语句").arg(words);
        return {};
    case StatementKind::StoredSettings:
        if (rules.restricted)
            return QStringLiteral("您没有管理员权限,不能修改角色或数据库保存的设置(%1),没有执行任何语句").arg(words);
        return {};
    // Read, Other and SessionReset pass under every rule, even readOnly. SqliteDriver::exec stops
    // writes in a read-only window by its own test of the prepared statement.
    default:
        return {};
    }
}

} // namespace adodb
