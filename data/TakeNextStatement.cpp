/*
 * Cuts the first statement off a script by walking its characters, each classed beforehand as
 * code, comment or other. Callers repeat the call until the script is empty; "select
 * 1\r\ngo\r\nselect 2" gives "select 1" and leaves "select 2".
 */
#include "data/TakeNextStatement.h"

#include "platform/db/SqlNormaliser.h"

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
        || c == QLatin1Char('\t');
}

} // namespace

QString TakeNextStatement(QString &script, adodb::Engine engine)
{
    using platform::SqlPlace;
    const QList<SqlPlace> places = platform::SqlPlaces(script, adodb::SqlDialectOf(engine));
    const qsizetype n = script.size();
    auto separator = [&](qsizetype i) { return places.at(i) == SqlPlace::Code && isSeparator(script.at(i)); };
    QString statement;
    qsizetype pos = 0;
    while (pos < n) {
        if (separator(pos)) {
            ++pos;
            continue;
        }
        if (places.at(pos) == SqlPlace::LineComment) {
            while (pos < n && places.at(pos) == SqlPlace::LineComment)
                ++pos;
            // A comment ahead of the statement's first token is only skipped.
            if (!statement.isEmpty())
                break;
            continue;
        }
        // A token: everything up to white space in code or a comment; literals, quoted names and
        // block comments keep their white space.
        const qsizetype start = pos;
        while (pos < n && !separator(pos) && places.at(pos) != SqlPlace::LineComment)
            ++pos;
        const QString token = script.mid(start, pos - start);
        // Only a whole token counts: "go;" does not end the statement.
        if (token.compare(QLatin1String("go"), Qt::CaseInsensitive) == 0) {
            if (!statement.isEmpty())
                break;
            continue;
        }
        if (!statement.isEmpty())
            statement += QLatin1Char(' ');
        statement += token;
    }
    // Without this, trailing white space would cost the caller another round with an empty
    // statement.
    while (pos < n && separator(pos))
        ++pos;
    script.remove(0, pos);
    return statement;
}
