#include "data/LoginRights.h"

#include "data/CGetData.h"
#include "data/KeyValueItems.h"
#include "data/ReplyRows.h"

#include <QStringList>

QString LoginRights::RightsText(const CGetData &loginReply)
{
    const auto items = ReadKeyValueItems(loginReply.TotalsXml, false);
    QStringList lines;
    for (const char *key : {"MAYDESIGN", "GROUPLEVEL", "PARENTLEVEL", "GROUPNAME", "ISLEVEL"})
        lines << KeyValueText(items, QString::fromLatin1(key));
    // A node's name or how it opens is no right: a designer renaming a module changes nothing here.
    for (const QHash<QString, QString> &row : ReplyTextRows(loginReply.DataXml)) {
        QStringList cells;
        for (const char *column : {"ID", "PARENTID", "NODETYPE", "NODESHOW", "READONLY", "NOADD", "NODELETE", "CTRLSET"})
            cells << row.value(QString::fromLatin1(column));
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
