#include "data/LoginRights.h"

#include "data/CGetData.h"
#include "data/KeyValueItems.h"
#include "data/ReplyRows.h"

#include <QStringList>

namespace {

// A yes/no value as the engines write it ("1", "-1", "true"; "0", "false", empty): 1 or 0, so that
// the same rights from another engine's server read the same.
QString flag(const QString &text)
{
    const QString value = text.trimmed();
    const bool set = value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value.toInt() != 0;
    return set ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString LoginRights::RightsText(const CGetData &loginReply)
{
    const auto items = ReadKeyValueItems(loginReply.TotalsXml, false);
    QStringList lines;
    for (const char *key : {"MAYDESIGN", "ISLEVEL"})
        lines << flag(KeyValueText(items, QString::fromLatin1(key)));
    for (const char *key : {"GROUPLEVEL", "PARENTLEVEL", "GROUPNAME"})
        lines << KeyValueText(items, QString::fromLatin1(key)).trimmed();
    // A node's name or how it opens is no right: a designer renaming a module changes nothing here.
    for (const QHash<QString, QString> &row : ReplyTextRows(loginReply.DataXml)) {
        QStringList cells;
        for (const char *column : {"ID", "PARENTID", "NODETYPE"})
            cells << QString::number(row.value(QString::fromLatin1(column)).trimmed().toInt());
        for (const char *column : {"NODESHOW", "READONLY", "NOADD", "NODELETE"})
            cells << flag(row.value(QString::fromLatin1(column)));
        cells << row.value(QStringLiteral("CTRLSET"));
        lines << cells.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

bool LoginRights::Take(int token, const CGetData &loginReply)
{
    const QString rights = RightsText(loginReply);
    std::lock_guard<std::mutex> locker(m_lock);
    const bool first = m_versionOf.isEmpty();
    const bool changed = !first && rights != m_current;
    if (first || changed) {
        m_current = rights;
        ++m_version;
    }
    m_versionOf.insert(token, m_version);
    return changed;
}

bool LoginRights::ChangedSince(int token) const
{
    std::lock_guard<std::mutex> locker(m_lock);
    const auto found = m_versionOf.constFind(token);
    return found != m_versionOf.constEnd() && *found != m_version;
}
