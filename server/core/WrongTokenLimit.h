#pragma once
// How many requests with an unknown token (none of a live session of that address) one peer
// gets answered: a few at once and then one a second. The rest are cut off unanswered, so that
// guessing one of the live tokens (31 random bits) from one address takes weeks even with
// thousands of sessions. IPv6 peers count by their /64 network, which one machine may fill.
#include <QHashFunctions>
#include <QString>

#include <chrono>
#include <mutex>
#include <unordered_map>

class WrongTokenLimit {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double kBurst = 30;     // answered at once (clients behind one address after a restart)
    static constexpr double kPerSecond = 1;  // answered after those
    static constexpr size_t kPeersKept = 4096; // peers remembered before the idle ones are dropped

    enum class Verdict { Answer, Cut, FirstCut };
    // Notes one request with an unknown token from the peer's address: answered, or cut off (the
    // first of a run of them is FirstCut, for the log).
    Verdict Note(const QString &peer, Clock::time_point now = Clock::now());

private:
    struct Allowance {
        double left = kBurst;
        Clock::time_point at;
        bool cut = false;
    };

    std::mutex m_lock;
    std::unordered_map<QString, Allowance> m_peers;
};
