#include "data/RequestSlots.h"

#include "data/RequestAbort.h"

#include <algorithm>
#include <chrono>

namespace {

// How often a waiting request looks whether it was aborted (an abort does not reach the
// condition variable).
constexpr std::chrono::milliseconds kAbortLook{50};

} // namespace

RequestSlots::RequestSlots(int limit) : m_limit(std::max(1, limit))
{
}

bool RequestSlots::Acquire(const RequestAbort &abort)
{
    std::unique_lock<std::mutex> locker(m_lock);
    const std::uint64_t ticket = m_nextTicket++;
    m_queue.push_back(ticket);
    for (;;) {
        if (abort.IsAborted()) {
            m_queue.erase(std::find(m_queue.begin(), m_queue.end(), ticket));
            m_freed.notify_all();
            return false;
        }
        if (m_queue.front() == ticket && m_inUse < m_limit) {
            m_queue.pop_front();
            ++m_inUse;
            // The next in turn may find a slot too.
            m_freed.notify_all();
            return true;
        }
        m_freed.wait_for(locker, kAbortLook);
    }
}

void RequestSlots::Release()
{
    {
        std::lock_guard<std::mutex> locker(m_lock);
        --m_inUse;
    }
    m_freed.notify_all();
}

void RequestSlots::SetLimit(int limit)
{
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_limit = std::max(1, limit);
    }
    m_freed.notify_all();
}

int RequestSlots::Limit() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_limit;
}

int RequestSlots::InUse() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_inUse;
}
