/*
 * Keeps an allowance per peer key under one lock: a call first refills it by the time passed, then
 * spends one answer or cuts the request off.
 */
#include "server/core/WrongTokenLimit.h"

#include "server/core/PeerKey.h"

WrongTokenLimit::Verdict WrongTokenLimit::Note(const QString &peer, Clock::time_point now)
{
    const QString key = PeerKey(peer);
    std::lock_guard<std::mutex> locker(m_lock);
    const auto refilled = [now](Allowance &allowance) {
        const double seconds = std::chrono::duration<double>(now - allowance.at).count();
        // A peer at 0 has 5 answers after 5 seconds; the sum stops at 30, and a clock value before
        // the last one adds nothing.
        allowance.left = qMin(kBurst, allowance.left + qMax(0.0, seconds) * kPerSecond);
        allowance.at = now;
    };
    if (m_peers.size() >= kPeersKept && !m_peers.count(key)) {
        for (auto it = m_peers.begin(); it != m_peers.end();) {
            refilled(it->second);
            // An allowance back at 30 behaves like a new one, so dropping it loses nothing.
            it = it->second.left >= kBurst ? m_peers.erase(it) : std::next(it);
        }
        // Peers that all still guess: the oldest room goes to the new one.
        if (m_peers.size() >= kPeersKept)
            m_peers.erase(m_peers.begin());
    }
    auto [found, added] = m_peers.try_emplace(key);
    Allowance &allowance = found->second;
    if (added)
        allowance.at = now;
    refilled(allowance);
    if (allowance.left >= 1) {
        allowance.left -= 1;
        allowance.cut = false;
        return Verdict::Answer;
    }
    const bool first = !allowance.cut;
    allowance.cut = true;
    return first ? Verdict::FirstCut : Verdict::Cut;
}
