#pragma once
// The requests of one user that run at once, over all of the user's logins, and those that wait
// their turn. A user runs at most its share of the workers, however many times it logs in, so that
// other users always find one; a request beyond the share waits in the user's own queue, in the
// order it came, and is started by the worker that ends one of the user's requests. Only a request
// that finds the queue full is refused. Item is what a waiting request is kept as (its connection
// and its decoded record).
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include <QString>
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

    Admission Enter(const QString &user, Item &item)
    {
        std::lock_guard<std::mutex> locker(m_lock);
        Session &session = m_sessions[user];
        if (session.running < m_share) {
            ++session.running;
            return Admission::Run;
        }
        if (int(session.waiting.size()) >= m_queueBound)
            return Admission::Refused;
        session.waiting.push_back(std::move(item));
        return Admission::Waiting;
    }

    // One of the user's running requests ended: the next one waiting, which now counts as
    // running (the caller serves it and calls Leave again afterwards); none when none waits.
    std::optional<Item> Leave(const QString &user)
    {
        std::lock_guard<std::mutex> locker(m_lock);
        const auto it = m_sessions.find(user);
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

    // How many requests of the user wait (tests, the log).
    int WaitingOf(const QString &user)
    {
        std::lock_guard<std::mutex> locker(m_lock);
        const auto it = m_sessions.find(user);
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
    std::map<QString, Session> m_sessions; // by user, under m_lock
};
