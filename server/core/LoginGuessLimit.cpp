/*
 * Keeps a failure record per address and per user name and turns the failure count into the time
 * of the next permitted login. Begin is asked before a login is tried and either returns a later
 * time or reserves the name's turn; Failed is called after a wrong login and pushes both times
 * back. Public methods that touch the records take the lock, and the private helpers rely on their
 * caller holding it.
 */
#include "server/core/LoginGuessLimit.h"

#include <algorithm>

std::chrono::milliseconds LoginGuessLimit::Delay(int failures) const
{
    if (failures < kFreeFailures)
        return std::chrono::milliseconds(0);
    // A sixteenth of the longest wait, doubled with each failure past the free ones.
    const int doublings = std::min(failures - kFreeFailures, 4);
    // With a longest wait of 16000 ms, five failures give 1000, seven give 4000, and nine or more
    // give 16000.
    return std::min(m_longest, m_longest / 16 * (1 << doublings));
}

LoginGuessLimit::Record &LoginGuessLimit::recordOf(Records &records, const QString &key, Clock::time_point now)
{
    if (records.size() >= kKept && !records.count(key)) {
        // A record goes only when its last failure is old and its wait is over, so making room
        // this way ends no running wait.
        for (auto it = records.begin(); it != records.end();)
            it = now - it->second.lastFailure > kForgetAfter && it->second.ready <= now ? records.erase(it)
                                                                                         : std::next(it);
        // All of them still guess: the room of one of them goes to the new one.
        if (records.size() >= kKept)
            records.erase(records.begin());
    }
    Record &record = records[key];
    if (record.failures > 0 && now - record.lastFailure > kForgetAfter) {
        record.failures = 0;
        record.told = false;
    }
    return record;
}

LoginGuessLimit::Clock::time_point LoginGuessLimit::readyOf(const Records &records, const QString &key,
                                                             Clock::time_point now)
{
    // Only looks up: asking about an unknown key must not use up one of the kept places.
    const auto it = records.find(key);
    return it == records.end() ? now : std::max(now, it->second.ready);
}

LoginGuessLimit::Clock::time_point LoginGuessLimit::PeerReady(const QString &peer, Clock::time_point now)
{
    std::lock_guard<std::mutex> locker(m_lock);
    return readyOf(m_peers, peer, now);
}

LoginGuessLimit::Clock::time_point LoginGuessLimit::Begin(const QString &peer, const QString &user,
                                                           Clock::time_point now)
{
    std::lock_guard<std::mutex> locker(m_lock);
    const Clock::time_point peerReady = readyOf(m_peers, peer, now);
    const auto found = m_peers.find(peer);
    if (found == m_peers.end() || found->second.failures == 0 || now - found->second.lastFailure > kForgetAfter)
        return peerReady;
    const Clock::time_point ready = std::max(peerReady, readyOf(m_users, user, now));
    if (ready > now)
        return ready;
    Record &named = recordOf(m_users, user, now);
    // Set before the outcome is known, so a second login of the name arriving meanwhile sees a
    // later time and waits. Below five failures the delay is zero and holds nobody.
    named.ready = now + Delay(named.failures);
    return now;
}

bool LoginGuessLimit::Failed(const QString &peer, const QString &user, Clock::time_point now)
{
    std::lock_guard<std::mutex> locker(m_lock);
    Record &named = recordOf(m_users, user, now);
    ++named.failures;
    named.lastFailure = now;
    // The later time wins, so a failure never shortens a wait already set.
    named.ready = std::max(named.ready, now + Delay(named.failures));
    // This record lives in the other map, so dropping an entry there cannot invalidate the
    // reference to the name's record.
    Record &address = recordOf(m_peers, peer, now);
    ++address.failures;
    address.lastFailure = now;
    address.ready = std::max(address.ready, now + Delay(address.failures));
    if (address.told || Delay(address.failures).count() == 0)
        return false;
    address.told = true;
    return true;
}
