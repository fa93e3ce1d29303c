/*
 * Reads or replaces one value in a semicolon-separated string. Both functions split at each ";"
 * and share one test for the name, so they find the same part.
 */
#include "admin/core/ConnStringValue.h"

#include <QStringList>

namespace {

// A part counts when it holds "=" after at least one character.
bool partMatches(const QString &part, const QString &key, qsizetype *equals)
{
    const qsizetype eq = part.indexOf(QLatin1Char('='));
    // A part such as "=x" has no name and cannot match.
    if (eq < 1)
        return false;
    *equals = eq;
    return part.left(eq).toLower() == key.toLower();
}

} // namespace

QString GetConnStringValue(const QString &connectionString, const QString &key)
{
    for (const QString &part : connectionString.split(QLatin1Char(';'))) {
        qsizetype eq = 0;
        if (partMatches(part, key, &eq))
            return part.mid(eq + 1);
    }
    return {};
}

QString SetConnStringValue(const QString &connectionString, const QString &key, const QString &value)
{
    QString result;
    qsizetype pos = 0;
    // Copies parts until the name matches, then copies the rest untouched. Setting b to 3 in
    // "A=1;B=2" keeps "A=1;" and the spelling "B", giving "A=1;B=3".
    for (;;) {
        const qsizetype semi = connectionString.indexOf(QLatin1Char(';'), pos);
        const QString part = connectionString.mid(pos, semi < 0 ? -1 : semi - pos);
        if (pos > 0)
            result += QLatin1Char(';');
        qsizetype eq = 0;
        if (partMatches(part, key, &eq)) {
            result += part.left(eq) + QLatin1Char('=') + value;
            if (semi >= 0)
                result += connectionString.mid(semi);
            return result;
        }
        result += part;
        if (semi < 0)
            return result;
        pos = semi + 1;
    }
}
