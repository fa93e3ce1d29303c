#pragma once
// Password guesses slowed: after a few failed logins from one address (an IPv6 /64), or of one
// user name from anywhere, the next login of that address waits a time that doubles with each
// further failure, up to the longest delay. The wait comes before the login is tried and holds no
// worker (the server keeps the login until then). A user name's wait holds only logins from
// addresses that failed before: the right user at an address of his own logs in at once, however
// many guesses others make. Failures are forgotten a quarter of an hour after the last one.
#include <QHashFunctions>
#include <QString>

#include <chrono>
#include <mutex>
#include <unordered_map>

class LoginGuessLimit {
public:
    using Clock = std::chrono::steady_clock;
    // Failures tried without a wait, of one address and of one user name.
    static constexpr int kFreeFailures = 5;
    static constexpr std::chrono::minutes kForgetAfter{15};
    // Addresses and names remembered before the quiet ones are dropped.
    static constexpr size_t kKept = 4096;

    // longest: the wait after many failures; the first wait is a sixteenth of it.
    explicit LoginGuessLimit(std::chrono::milliseconds longest) : m_longest(longest) {}

    // The wait after that many failures.
    std::chrono::milliseconds Delay(int failures) const;

    // When the next login from the address (a PeerKey) may be tried.
    Clock::time_point PeerReady(const QString &peer, Clock::time_point now = Clock::now());
    // A login of the user (a UserKey) from the address: the time it may be tried, which is the
    // address's and, for an address that failed before, the user name's. When that is now, it is
    // tried now and takes the user name's next turn (such logins of one name come one at a time).
    Clock::time_point Begin(const QString &peer, const QString &user, Clock::time_point now = Clock::now());
    // The login failed. True the first time the address's logins are held back since its failures
    // were last forgotten (for the log).
    bool Failed(const QString &peer, const QString &user, Clock::time_point now = Clock::now());

private:
    struct Record {
        int failures = 0;
        Clock::time_point lastFailure;
        Clock::time_point ready;
        bool told = false;
    };
    using Records = std::unordered_map<QString, Record>;
    // The key's record with its failures forgotten when they are old.
    Record &recordOf(Records &records, const QString &key, Clock::time_point now);
    static Clock::time_point readyOf(const Records &records, const QString &key, Clock::time_point now);

    const std::chrono::milliseconds m_longest;
    std::mutex m_lock;
    Records m_peers;
    Records m_users;
};
