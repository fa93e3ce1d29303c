#pragma once
// The order in which the server's workers take the requests read whole, so that no peer and no
// user keeps the others waiting. Item is what a waiting request is kept as (its connection and
// what was read of it).
//
// - Requests outside a user's work (logins, the user list, keep-alives, logouts, requests whose
//   token is of no live session) come first: they are short. Those of no session yet (logins,
//   the user list) come one at a time per address, in the order they came, the addresses in
//   turn, and take at most half of the workers at once: a flood of them from one address waits
//   behind itself. A login may be held until a time (password guesses) without a worker.
// - A user's requests, all its logins together, run at most its share of the workers; beyond it,
//   and while no worker may take them, they wait in the user's own queue, in the order they came.
//   A worker that comes free takes the waiting user that runs the fewest. On a server of four
//   workers or more, a user's first request leaves one worker to logins, and a further one leaves
//   one more (an eighth of the workers on a larger server) to users that run nothing yet: two
//   users with long work take neither a login's worker nor a third user's.
// Only a request that finds its user's queue, or its address's queue of requests outside a live
// session, full is refused.
#include <QString>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

template <typename Item>
class RequestScheduler {
public:
    using Clock = std::chrono::steady_clock;

    // What a request is counted by.
    struct Ticket {
        QString peer; // the client's address as PeerKey counts it
        QString user; // the live session's user (UserKey); empty: outside a user's work
        // Outside a live session: one such request of the address at a time.
        bool oneAtATime = false;
        // Not taken before then (a login of an address or user that guessed passwords).
        Clock::time_point notBefore{};
    };
    // The fewest workers that keep some free: a server of fewer runs its users' requests on all of
    // them, as their shares allow (one each on two).
    static constexpr int kKeepingWorkers = 4;

    struct Taken {
        Ticket ticket;
        Item item;
    };
    enum class Admission { Queued, UserQueueFull, PeerQueueFull };

    // workers: the threads that call Take; share: the most one user runs at once; userQueue: the
    // most of a user's requests that wait beyond its share; peerQueue: the most requests outside a
    // live session that wait per address.
    RequestScheduler(int workers, int share, int userQueue, int peerQueue)
        : m_workers(workers), m_share(std::max(1, share)), m_userQueue(userQueue), m_peerQueue(peerQueue),
          m_keptForLogins(workers >= kKeepingWorkers ? 1 : 0),
          m_keptForNewUsers(workers >= kKeepingWorkers ? std::max(1, workers / 8) : 0),
          m_oneAtATimeBound(std::max(1, workers / 2))
    {
    }

    int Share() const { return m_share; }
    int UserQueueBound() const { return m_userQueue; }

    // Queues the request (item moved) unless its queue is full (item left as it was).
    Admission Add(Ticket ticket, Item &item)
    {
        {
            std::lock_guard<std::mutex> locker(m_lock);
            if (!ticket.user.isEmpty()) {
                // The queue's bound counts the requests beyond the user's share: those within it
                // wait only for a worker.
                User &user = m_users[ticket.user];
                if (user.running + int(user.waiting.size()) >= m_share + m_userQueue) {
                    if (user.waiting.empty() && user.running == 0)
                        m_users.erase(ticket.user);
                    return Admission::UserQueueFull;
                }
                user.waiting.push_back({std::move(ticket), std::move(item), ++m_sequence});
            } else if (ticket.oneAtATime) {
                Peer &peer = m_peers[ticket.peer];
                if (int(peer.waiting.size()) >= m_peerQueue) {
                    if (peer.waiting.empty() && !peer.inFlight)
                        m_peers.erase(ticket.peer);
                    return Admission::PeerQueueFull;
                }
                peer.waiting.push_back({std::move(ticket), std::move(item), ++m_sequence});
            } else {
                m_open.push_back({std::move(ticket), std::move(item), ++m_sequence});
            }
        }
        m_changed.notify_all();
        return Admission::Queued;
    }

    // Waits until a request may run and returns it, counted as running until Done; none once
    // Finish was called and nothing waits, or after DropAll.
    std::optional<Taken> Take()
    {
        std::unique_lock<std::mutex> locker(m_lock);
        for (;;) {
            if (m_dropped)
                return std::nullopt;
            const auto now = Clock::now();
            auto due = Clock::time_point::max();
            if (std::optional<Taken> taken = next(now, &due))
                return taken;
            if (m_finished && waitingCount() == 0)
                return std::nullopt;
            if (due == Clock::time_point::max())
                m_changed.wait(locker);
            else
                m_changed.wait_until(locker, due);
        }
    }

    // The request that may run at `now`, counted as running until Done; none when none may, and
    // then *due tells when a held one may (the largest time point: none is held).
    std::optional<Taken> TryTake(Clock::time_point now, Clock::time_point *due = nullptr)
    {
        std::lock_guard<std::mutex> locker(m_lock);
        auto held = Clock::time_point::max();
        std::optional<Taken> taken = m_dropped ? std::nullopt : next(now, &held);
        if (due)
            *due = held;
        return taken;
    }

    // The request taken with the ticket has ended.
    void Done(const Ticket &ticket)
    {
        {
            std::lock_guard<std::mutex> locker(m_lock);
            release(ticket);
        }
        m_changed.notify_all();
    }

    // Puts a request taken back, to be taken again from the time its ticket says, first of its
    // address's; it no longer counts as running.
    void Hold(Ticket ticket, Item item)
    {
        {
            std::lock_guard<std::mutex> locker(m_lock);
            release(ticket);
            Peer &peer = m_peers[ticket.peer];
            peer.waiting.push_front({std::move(ticket), std::move(item), ++m_sequence});
        }
        m_changed.notify_all();
    }

    // No more requests come: what waits is taken without its hold, then Take returns none.
    void Finish()
    {
        {
            std::lock_guard<std::mutex> locker(m_lock);
            m_finished = true;
        }
        m_changed.notify_all();
    }

    // Every request not started, which the caller closes; Take returns none from now on.
    std::vector<Item> DropAll()
    {
        std::vector<Item> dropped;
        {
            std::lock_guard<std::mutex> locker(m_lock);
            m_dropped = true;
            const auto take = [&](std::deque<Entry> &entries) {
                for (Entry &entry : entries)
                    dropped.push_back(std::move(entry.item));
                entries.clear();
            };
            take(m_open);
            for (auto &[key, peer] : m_peers)
                take(peer.waiting);
            for (auto &[key, user] : m_users)
                take(user.waiting);
        }
        m_changed.notify_all();
        return dropped;
    }

    // The requests outside a live session that wait, by address.
    std::map<QString, int> WaitingByPeer()
    {
        std::lock_guard<std::mutex> locker(m_lock);
        std::map<QString, int> counts;
        for (const auto &[key, peer] : m_peers)
            if (!peer.waiting.empty())
                counts[key] = int(peer.waiting.size());
        return counts;
    }

    // Takes the address's request outside a live session that has waited longest, to be closed
    // unanswered (its connection's place goes to a new one).
    std::optional<Item> EvictWaiting(const QString &peerKey)
    {
        std::lock_guard<std::mutex> locker(m_lock);
        const auto it = m_peers.find(peerKey);
        if (it == m_peers.end() || it->second.waiting.empty())
            return std::nullopt;
        std::optional<Item> item(std::move(it->second.waiting.front().item));
        it->second.waiting.pop_front();
        if (it->second.waiting.empty() && !it->second.inFlight)
            m_peers.erase(it);
        return item;
    }

    // How many of the user's requests wait (tests, the log).
    int WaitingOf(const QString &user)
    {
        std::lock_guard<std::mutex> locker(m_lock);
        const auto it = m_users.find(user);
        return it == m_users.end() ? 0 : int(it->second.waiting.size());
    }

private:
    struct Entry {
        Ticket ticket;
        Item item;
        quint64 sequence = 0;
    };
    struct Peer {
        std::deque<Entry> waiting;
        bool inFlight = false;
    };
    struct User {
        std::deque<Entry> waiting;
        int running = 0;
    };

    Taken start(std::deque<Entry> &entries)
    {
        Taken taken{std::move(entries.front().ticket), std::move(entries.front().item)};
        entries.pop_front();
        ++m_running;
        return taken;
    }

    // The next request that may run now (under the lock); *due: when a held one may.
    std::optional<Taken> next(Clock::time_point now, Clock::time_point *due)
    {
        if (!m_open.empty())
            return start(m_open);
        if (m_oneAtATimeRunning < m_oneAtATimeBound) {
            // The addresses in turn, from the one after the address served last.
            auto it = m_peers.upper_bound(m_lastPeer);
            for (size_t looked = 0; looked < m_peers.size(); ++looked, ++it) {
                if (it == m_peers.end())
                    it = m_peers.begin();
                Peer &peer = it->second;
                if (peer.inFlight || peer.waiting.empty())
                    continue;
                const Clock::time_point notBefore = peer.waiting.front().ticket.notBefore;
                if (!m_finished && notBefore > now) {
                    *due = std::min(*due, notBefore);
                    continue;
                }
                peer.inFlight = true;
                ++m_oneAtATimeRunning;
                m_lastPeer = it->first;
                return start(peer.waiting);
            }
        }
        User *chosen = nullptr;
        for (auto &[key, user] : m_users) {
            if (user.waiting.empty() || user.running >= m_share)
                continue;
            const int kept = m_keptForLogins + (user.running > 0 ? m_keptForNewUsers : 0);
            if (m_running + 1 + kept > m_workers)
                continue;
            if (!chosen || user.running < chosen->running
                || (user.running == chosen->running && user.waiting.front().sequence < chosen->waiting.front().sequence))
                chosen = &user;
        }
        if (!chosen)
            return std::nullopt;
        ++chosen->running;
        return start(chosen->waiting);
    }

    void release(const Ticket &ticket)
    {
        --m_running;
        if (!ticket.user.isEmpty()) {
            const auto it = m_users.find(ticket.user);
            if (it != m_users.end() && --it->second.running <= 0 && it->second.waiting.empty())
                m_users.erase(it);
        } else if (ticket.oneAtATime) {
            --m_oneAtATimeRunning;
            const auto it = m_peers.find(ticket.peer);
            if (it != m_peers.end()) {
                it->second.inFlight = false;
                if (it->second.waiting.empty())
                    m_peers.erase(it);
            }
        }
    }

    size_t waitingCount() const
    {
        size_t count = m_open.size();
        for (const auto &[key, peer] : m_peers)
            count += peer.waiting.size();
        for (const auto &[key, user] : m_users)
            count += user.waiting.size();
        return count;
    }

    const int m_workers;
    const int m_share;
    const int m_userQueue;
    const int m_peerQueue;
    // Workers a user's first request leaves free, and further ones a request of a user that runs
    // something leaves free.
    const int m_keptForLogins;
    const int m_keptForNewUsers;
    // Requests outside a live session that run at once.
    const int m_oneAtATimeBound;

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Entry> m_open;
    std::map<QString, Peer> m_peers;
    std::map<QString, User> m_users;
    QString m_lastPeer;
    quint64 m_sequence = 0;
    int m_running = 0;
    int m_oneAtATimeRunning = 0;
    bool m_finished = false;
    bool m_dropped = false;
};
