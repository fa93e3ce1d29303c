#pragma once
// The requests of one session (one login) that run at once, and those that wait their turn. A
// session runs at most its share of the workers, so that other users always find one; a request
// beyond the share waits in the session's own queue, in the order it came, and is started by the
// worker that ends one of the session's requests. Only a request that finds the queue full is
// refused. Item is what a waiting request is kept as (its connection and its decoded record).
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

template <typename Item>
class SessionShare {
public:
    SessionShare(int share, int queueBound) : m_share(share), m_queueBound(queueBound) {}

    enum class Admission {
        Run,     // counted as running: the caller serves it now
        Waiting, // kept (item moved): a worker ending one of the session's requests serves it
        Refused, // the session's queue is full: the caller refuses it
    };

    int Share() const { return m_share; }
    int QueueBound() const { return m_queueBound; }

    Admission Enter(int token, Item &item)
    {
        std::lock_guard<std::mutex> locker(m_lock);
        Session &session = m_sessions[token];
        if (session.running < m_share) {
            ++session.running;
            return Admission::Run;
        }
        if (int(session.waiting.size()) >= m_queueBound)
            return Admission::Refused;
        session.waiting.push_back(std::move(item));
        return Admission::Waiting;
    }

    // One of the session's running requests ended: the next one waiting, which now counts as
    // running (the caller serves it and calls Leave again afterwards); none when none waits.
    std::optional<Item> Leave(int token)
    {
        std::lock_guard<std::mutex> locker(m_lock);
        const auto it = m_sessions.find(token);
        if (it == m_sessions.end())
            return std::nullopt;
        Session &session = it->second;
        if (!session.waiting.empty()) {
            std::optional<Item> next(std::move(session.waiting.front()));
            session.waiting.pop_front();
            return next;
        }
        if (--session.running <= 0)
            m_sessions.erase(it);
        return std::nullopt;
    }

    // How many requests of the session wait (tests, the log).
    int WaitingOf(int token)
    {
        std::lock_guard<std::mutex> locker(m_lock);
        const auto it = m_sessions.find(token);
        return it == m_sessions.end() ? 0 : int(it->second.waiting.size());
    }

private:
    struct Session {
        int running = 0;
        std::deque<Item> waiting;
    };

    const int m_share;
    const int m_queueBound;
    std::mutex m_lock;
    std::map<int, Session> m_sessions; // under m_lock
};
