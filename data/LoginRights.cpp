#include "data/LoginRights.h"

#include "data/CGetData.h"
#include "data/KeyValueItems.h"

QString LoginRights::RightsText(const CGetData &loginReply)
{
    const auto items = ReadKeyValueItems(loginReply.TotalsXml, false);
    QString text;
    for (const char *key : {"MAYDESIGN", "GROUPLEVEL", "PARENTLEVEL", "GROUPNAME", "ISLEVEL"})
        text += KeyValueText(items, QString::fromLatin1(key)) + QLatin1Char('\n');
    return text + loginReply.DataXml;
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
