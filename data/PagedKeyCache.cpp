/*
 * Keeps the key lists in a linked list, most recently used first, with one mutex around the
 * entries, the generation and the lifetime. A builder takes Generation() before it reads keys and
 * passes it to Insert, which discards the list if Invalidate ran in between. Lists are shared, so
 * one dropped here stays valid for whoever still holds it.
 */
#include "data/PagedKeyCache.h"

std::shared_ptr<const PagedKeyList> PagedKeyCache::Find(const QString &key)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->key != key)
            continue;
        const int lifetime = it->list->Window ? kWindowLifetimeMs : m_lifetimeMs;
        // The age counts from the insertion; a hit moves the entry forward but does not prolong
        // its life.
        if (now - it->built > std::chrono::milliseconds(lifetime)) {
            m_entries.erase(it);
            return nullptr;
        }
        m_entries.splice(m_entries.begin(), m_entries, it);
        return m_entries.front().list;
    }
    return nullptr;
}

void PagedKeyCache::Insert(const QString &key, std::shared_ptr<const PagedKeyList> list,
                           quint64 generation)
{
    std::lock_guard lock(m_mutex);
    if (generation != m_generation)
        return;
    // The key ends with the change stamp after its last line break. A list of the same statement
    // under another stamp is stale: stamps never come back.
    const QStringView statement = QStringView(key).left(key.lastIndexOf(u'\n') + 1);
    // Inserting "S\n7" drops "S\n6" but keeps "S\nT\n6", where a further line break shows a longer
    // statement. A key without a line break replaces only its equal.
    m_entries.remove_if([&](const Entry &e) {
        return e.key == key || (!statement.isEmpty() && e.key.startsWith(statement)
                                && e.key.indexOf(u'\n', statement.size()) < 0);
    });
    m_entries.push_front(Entry{key, std::move(list), Clock::now()});
    while (m_entries.size() > size_t(kCapacity))
        m_entries.pop_back();
}

void PagedKeyCache::Invalidate()
{
    std::lock_guard lock(m_mutex);
    // Raised under the same lock that clears the entries, so a list begun earlier cannot slip in
    // afterwards.
    ++m_generation;
    m_entries.clear();
}

quint64 PagedKeyCache::Generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

void PagedKeyCache::SetLifetime(int milliseconds)
{
    std::lock_guard lock(m_mutex);
    // Applies to lists already kept as well, at their next Find; windows keep their own lifetime.
    m_lifetimeMs = milliseconds;
}

int PagedKeyCache::Count() const
{
    std::lock_guard lock(m_mutex);
    // Includes expired lists, which are removed only when looked up, replaced or pushed out.
    return int(m_entries.size());
}
