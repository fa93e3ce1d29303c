/*
 * Resolves a reference by asking for its whole run first, then for the shorter names cut from it.
 */
#include "foundation/ReferenceNames.h"

#include <algorithm>

namespace {

bool isAscii(QChar c)
{
    return c.unicode() < 0x80;
}

} // namespace

QStringList ShorterReferenceNames(const QString &run)
{
    QStringList names;
    // Starts below the full length, which FindReferenceValue asks itself; an empty or
    // one-character run yields no names.
    for (qsizetype end = std::min(run.size() - 1, kMaxShorterReferenceName); end >= 1; --end) {
        const QChar last = run.at(end - 1);
        const QChar next = run.at(end);
        // No cut between two ASCII characters: "客户1号" gives "客户1", "客户" and "客", while "ID2" gives
        // none.
        if (isAscii(last) && isAscii(next))
            continue;
        if (last.isHighSurrogate() && next.isLowSurrogate())
            continue; // one character
        names.append(run.left(end));
    }
    return names;
}

std::optional<QString> FindReferenceValue(const QString &run, const ReferenceLookup &lookup,
                                          qsizetype *length)
{
    if (std::optional<QString> value = lookup(run)) {
        *length = run.size();
        return value;
    }
    for (const QString &name : ShorterReferenceNames(run)) {
        if (std::optional<QString> value = lookup(name)) {
            *length = name.size();
            return value;
        }
    }
    return std::nullopt;
}
