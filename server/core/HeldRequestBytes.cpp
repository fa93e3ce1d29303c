/*
 * Keeps a total and a count per address under one lock, so that a check and its booking cannot be
 * split by another thread. Release must get back what Hold counted, under the same address.
 */
#include "server/core/HeldRequestBytes.h"

HeldRequestBytes::Verdict HeldRequestBytes::Hold(const QString &address, qint64 bytes, qint64 connectionHeld)
{
    std::lock_guard<std::mutex> locker(m_lock);
    qint64 &ofAddress = m_byAddress[address];
    // With 10000 bytes held, 6000 more make 16000, within 16384, and are taken even if the total
    // then passes the bound.
    const bool alwaysTaken = connectionHeld + bytes <= kAlwaysTaken;
    const Verdict verdict = alwaysTaken                              ? Verdict::Held
        : ofAddress + bytes > m_addressShare                         ? Verdict::OverAddressShare
        : m_total + bytes > m_bound                                  ? Verdict::OverBound
                                                                     : Verdict::Held;
    if (verdict != Verdict::Held) {
        // The lookup above created an entry for a new address; refused addresses would otherwise
        // pile up with zero counts.
        if (ofAddress == 0)
            m_byAddress.erase(address);
        return verdict;
    }
    ofAddress += bytes;
    m_total += bytes;
    return Verdict::Held;
}

void HeldRequestBytes::Release(const QString &address, qint64 bytes)
{
    if (bytes == 0)
        return;
    std::lock_guard<std::mutex> locker(m_lock);
    m_total -= bytes;
    const auto it = m_byAddress.find(address);
    if (it != m_byAddress.end() && (it->second -= bytes) <= 0)
        m_byAddress.erase(it);
}

qint64 HeldRequestBytes::Total()
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_total;
}
