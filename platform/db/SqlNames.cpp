/*
 * Collects the names in a PostgreSQL text in one pass from left to right, adding them to the
 * caller's set without clearing it. The lexer's place for each character decides whether a run is
 * a quoted name, a bare word or something to step over.
 */
#include "platform/db/SqlNames.h"

#include "platform/SqlLexer.h"

namespace adodb {

using platform::SqlPlace;

void AddPostgresNames(const QString &text, QSet<QString> *names)
{
    const QList<SqlPlace> places = platform::SqlPlaces(text, platform::SqlDialect::Postgres);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const SqlPlace place = places.at(i);
        if (place == SqlPlace::QuotedName) {
            // "..." (or U&"..."): the name between the quotes, a doubled quote read as one.
            qsizetype end = i;
            while (end < n && places.at(end) == SqlPlace::QuotedName)
                ++end;
            const QString quoted = text.mid(i, end - i);
            // The search for the quote passes over a U& prefix, so U&"Total" gives total.
            const qsizetype open = quoted.indexOf(QLatin1Char('"'));
            QString name = quoted.mid(open + 1);
            if (name.endsWith(QLatin1Char('"')))
                name.chop(1);
            names->insert(name.replace(QStringLiteral("\"\""), QStringLiteral("\"")).toLower());
            i = end;
            continue;
        }
        if (place != SqlPlace::Code || !platform::IsSqlWordChar(text.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && places.at(end) == SqlPlace::Code && platform::IsSqlWordChar(text.at(end)))
            ++end;
        const QChar first = text.at(i);
        // The run is skipped whole, so 1e5 does not leave e5 behind as a name.
        if (!first.isDigit() && first != QLatin1Char('$'))
            names->insert(text.mid(i, end - i).toLower());
        i = end;
    }
}

} // namespace adodb
