/*
 * Keeps copies of replies in a hash, under a key made from the request's shaping fields and its
 * statement, and gives one back while policy and stamp are those it was kept with. A stale entry
 * is not removed when a lookup misses it; it stays until Keep replaces it or empties the store.
 */
#include "data/ReusedReplies.h"

#include "data/CSendData.h"

namespace {

// Designs of a few hundred windows, their pictures included; past either bound the kept replies
// start again, and a reply larger than the whole bound is not kept.
constexpr qsizetype kKeptReplies = 512;
constexpr qint64 kKeptBytes = 32 * 1024 * 1024;

qint64 bytesOf(const CGetData &reply)
{
    // QString sizes count UTF-16 units of two bytes: 1000 characters count as 2000 bytes.
    qint64 bytes = 2 * (reply.DataXml.size() + reply.TotalsXml.size() + reply.Message.size());
    for (const auto &buffer : reply.Buffers)
        bytes += buffer ? buffer->Length() : 0;
    return bytes;
}

} // namespace

QString ReusedReplies::KeyOf(const CSendData &request, const QString &statement)
{
    // The separator stops neighbouring fields from running together: page size 1 with index 23
    // would otherwise read like 12 with 3.
    const QChar sep(u'\x1f');
    return QString::number(request.BinaryAsBuffers) + sep + QString::number(int(request.TakesRows))
        + sep + QString::number(request.PageSize) + sep + QString::number(request.PageIndex) + sep
        + request.SortOrder + sep + request.Filter + sep + request.KeyConditions + sep
        + request.Contents + sep + request.Totals + sep + request.CountSql + sep + statement;
}

std::shared_ptr<const CGetData> ReusedReplies::Find(const QString &key, const adodb::AccessPolicy *policy,
                                                    const QString &stamp) const
{
    const auto found = m_entries.constFind(key);
    if (found == m_entries.cend() || found->policy.get() != policy || found->stamp != stamp)
        return nullptr;
    return found->reply;
}

void ReusedReplies::Keep(const QString &key, std::shared_ptr<const adodb::AccessPolicy> policy,
                         const QString &stamp, const CGetData &reply)
{
    const qint64 bytes = bytesOf(reply);
    if (bytes > kKeptBytes)
        return;
    // A replaced entry's bytes come off first, or its key would be counted twice.
    if (const auto found = m_entries.constFind(key); found != m_entries.cend())
        m_bytes -= found->bytes;
    if (m_entries.size() >= kKeptReplies || m_bytes + bytes > kKeptBytes) {
        m_entries.clear();
        m_bytes = 0;
    }
    m_entries.insert(key, Entry{std::move(policy), stamp, std::make_shared<const CGetData>(reply), bytes});
    m_bytes += bytes;
}
