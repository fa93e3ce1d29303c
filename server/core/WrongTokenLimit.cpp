#include "server/core/WrongTokenLimit.h"

#include <arpa/inet.h>

#include <cstring>

namespace {

// The peer's address, an IPv6 one as its /64 network.
QString peerKey(const QString &peer)
{
    in6_addr address{};
    const QByteArray text = peer.toLatin1();
    if (::inet_pton(AF_INET6, text.constData(), &address) != 1 || IN6_IS_ADDR_V4MAPPED(&address))
        return peer;
    std::memset(address.s6_addr + 8, 0, 8);
    char network[INET6_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET6, &address, network, sizeof network))
        return peer;
    return QString::fromLatin1(network) + QStringLiteral("/64");
}

} // namespace

WrongTokenLimit::Verdict WrongTokenLimit::Note(const QString &peer, Clock::time_point now)
{
    const QString key = peerKey(peer);
    std::lock_guard<std::mutex> locker(m_lock);
    const auto refilled = [now](Allowance &allowance) {
        const double seconds = std::chrono::duration<double>(now - allowance.at).count();
        allowance.left = qMin(kBurst, allowance.left + qMax(0.0, seconds) * kPerSecond);
        allowance.at = now;
    };
    if (m_peers.size() >= kPeersKept && !m_peers.count(key)) {
        for (auto it = m_peers.begin(); it != m_peers.end();) {
            refilled(it->second);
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
