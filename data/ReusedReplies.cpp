#include "data/ReusedReplies.h"

#include "data/CSendData.h"
#include "platform/db/AdoConnection.h"

namespace {

// Designs of a few hundred windows; past that the kept replies start again.
constexpr qsizetype kKeptReplies = 512;

} // namespace

QString ReusedReplies::KeyOf(const CSendData &request, const QString &statement)
{
    const QChar sep(u'\x1f');
    return QString::number(request.BinaryAsBuffers) + sep + QString::number(int(request.TakesRows))
        + sep + QString::number(request.PageSize) + sep + QString::number(request.PageIndex) + sep
        + request.SortOrder + sep + request.Filter + sep + request.KeyConditions + sep
        + request.Contents + sep + request.Totals + sep + request.CountSql + sep + statement;
}

QString ReusedReplies::StampOf(adodb::AdoConnection &connection)
{
    return connection.changeStamp();
}

std::unique_ptr<CGetData> ReusedReplies::Find(const QString &key, const adodb::AccessPolicy *policy,
                                              const QString &stamp) const
{
    const auto found = m_entries.constFind(key);
    if (found == m_entries.cend() || found->policy.get() != policy || found->stamp != stamp)
        return nullptr;
    return std::make_unique<CGetData>(*found->reply);
}

void ReusedReplies::Keep(const QString &key, std::shared_ptr<const adodb::AccessPolicy> policy,
                         const QString &stamp, const CGetData &reply)
{
    if (m_entries.size() >= kKeptReplies && !m_entries.contains(key))
        m_entries.clear();
    m_entries.insert(key, Entry{std::move(policy), stamp, std::make_shared<const CGetData>(reply)});
}
