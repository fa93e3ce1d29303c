/*
 * Maps a word to yes, no or neither by looking it up, trimmed and without regard to case, in two
 * fixed lists that are built on the first call and then kept.
 */
#include "foundation/YesNoText.h"

#include <QStringList>

std::optional<bool> ReadYesNo(const QString &text)
{
    static const QStringList yes = {QStringLiteral("1"), QStringLiteral("-1"), QStringLiteral("true"),
                                    QStringLiteral("t"), QStringLiteral("yes"), QStringLiteral("y"),
                                    QStringLiteral("on"), QStringLiteral("是"), QStringLiteral("真"),
                                    QStringLiteral("对")};
    static const QStringList no = {QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("f"),
                                   QStringLiteral("no"), QStringLiteral("n"), QStringLiteral("off"),
                                   QStringLiteral("否"), QStringLiteral("假"), QStringLiteral("错")};
    const QString word = text.trimmed();
    if (yes.contains(word, Qt::CaseInsensitive))
        return true;
    if (no.contains(word, Qt::CaseInsensitive))
        return false;
    // The whole word has to match, so "2" or "yes please" ends here, and a caller must tell this
    // from a no.
    return std::nullopt;
}
