/*
 * Appends one entry to each list per non-empty pair, so equal positions belong together.
 */
#include "data/MasterKeys.h"

void SplitRelation(const QString &relation, QStringList *masters, QStringList *details)
{
    for (const QString &pair : relation.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        masters->append(pair.section(QLatin1Char('='), 0, 0));
        // Everything after the first "=" is kept: "A=b=c" gives master "A" and detail "b=c".
        details->append(pair.section(QLatin1Char('='), 1));
    }
}
