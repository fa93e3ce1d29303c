#pragma once
// The request bytes the server holds, counted as they arrive (never as a frame announces them),
// over all connections and per address (PeerKey), from the read thread and from the workers that
// end requests. An address holds at most its share of the bound (an eighth of it, at least the
// largest request), so that one address cannot fill it; and the first bytes of every connection
// (a login, an ordinary query) are taken whatever the others hold, so that neither a full bound
// nor a full share locks a user out: the bounds of connections bound those.
#include <QHashFunctions>
#include <QString>

#include <mutex>
#include <unordered_map>

class HeldRequestBytes {
public:
    // The bytes of one connection that are taken past the bound.
    static constexpr qint64 kAlwaysTaken = 16 * 1024;
    // How many addresses may fill the bound together.
    static constexpr int kAddressShares = 8;

    HeldRequestBytes(qint64 bound, qint64 largestRequest)
        : m_bound(bound), m_addressShare(qMax(largestRequest, bound / kAddressShares))
    {
    }

    enum class Verdict { Held, OverAddressShare, OverBound };
    // Counts bytes more of a connection of the address that holds already `connectionHeld`;
    // nothing is counted unless Held.
    Verdict Hold(const QString &address, qint64 bytes, qint64 connectionHeld);
    void Release(const QString &address, qint64 bytes);
    qint64 AddressShare() const { return m_addressShare; }
    qint64 Total();

private:
    const qint64 m_bound;
    const qint64 m_addressShare;
    std::mutex m_lock;
    qint64 m_total = 0; // under m_lock
    std::unordered_map<QString, qint64> m_byAddress; // under m_lock
};
