/*
 * Keeps the live sessions in one map by token, under one mutex. Idle sessions are not ended by a
 * timer: Create and Count sweep out the expired ones, and Touch checks the one it is asked for.
 * Begin and Used bracket a request, and a session with Running above zero is passed over by
 * expiry. Methods that remove sessions collect their contexts under the lock and hand them to the
 * ended handler after releasing it, so the handler may call the table again.
 */
#include "server/core/SessionTable.h"

#include <QRandomGenerator>

#include <climits>
#include <utility>

QString UserKey(const QString &userName)
{
    return userName;
}

// Expired sessions go first, so they do not count towards the user's bound.
int SessionTable::Create(const SessionContext &context, const QString &peer, int maxOfUser)
{
    const auto now = std::chrono::steady_clock::now();
    std::vector<SessionContext> ended;
    int token;
    {
        QMutexLocker locker(&m_lock);
        removeExpired(now, &ended);
        // The user's sessions beyond the bound, least recently used first, end: a client that
        // went without logging out never locks its user out.
        const QString user = UserKey(context.UserName);
        // Each pass recounts the user's sessions and ends one, until there is room for the new
        // one. With maxOfUser 2 and two live, the first pass ends one and the second finds 1 < 2
        // and stops.
        for (;;) {
            auto oldest = m_sessions.end();
            int live = 0;
            for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
                if (UserKey(it->second.Context.UserName) != user)
                    continue;
                ++live;
                // false sorts before true, so an idle session is picked before a busy one, and the
                // older LastUsed decides between equals.
                const auto busyAndLast = [](const ServerSession &one) {
                    return std::make_pair(one.Running > 0, one.LastUsed);
                };
                if (oldest == m_sessions.end() || busyAndLast(it->second) < busyAndLast(oldest->second))
                    oldest = it;
            }
            if (maxOfUser <= 0 || live < maxOfUser)
                break;
            ended.push_back(oldest->second.Context);
            m_sessions.erase(oldest);
        }
        do {
            // The upper bound is exclusive: tokens run from 1 to INT_MAX - 1, so 0 never names a
            // session.
            token = int(QRandomGenerator::system()->bounded(1u, uint(INT_MAX)));
        } while (m_sessions.count(token));
        ServerSession &session = m_sessions[token] = ServerSession{context, peer, now};
        session.Context.SessionId = ++m_lastSessionId;
    }
    reportEnded(ended);
    return token;
}

void SessionTable::Begin(int token)
{
    QMutexLocker locker(&m_lock);
    const auto found = m_sessions.find(token);
    if (found != m_sessions.end())
        ++found->second.Running;
}

void SessionTable::Used(int token)
{
    QMutexLocker locker(&m_lock);
    const auto found = m_sessions.find(token);
    if (found == m_sessions.end())
        return;
    // Stays at zero when Used comes without a Begin; a negative count would keep removeExpired
    // from ever matching the session.
    found->second.Running = qMax(0, found->second.Running - 1);
    found->second.LastUsed = std::chrono::steady_clock::now();
}

std::optional<ServerSession> SessionTable::Find(int token)
{
    QMutexLocker locker(&m_lock);
    const auto found = m_sessions.find(token);
    if (found == m_sessions.end())
        return std::nullopt;
    return found->second;
}

std::optional<ServerSession> SessionTable::Touch(int token, const QString &peer)
{
    const auto now = std::chrono::steady_clock::now();
    std::vector<SessionContext> ended;
    {
        QMutexLocker locker(&m_lock);
        const auto found = m_sessions.find(token);
        // A wrong address leaves the session in place and its idle time unchanged.
        if (found == m_sessions.end() || found->second.Peer != peer)
            return std::nullopt;
        // Idle for exactly m_idleTime is still live, the same limit as in removeExpired.
        if (found->second.Running > 0 || now - found->second.LastUsed <= m_idleTime) {
            found->second.LastUsed = now;
            return found->second;
        }
        ended.push_back(found->second.Context);
        m_sessions.erase(found);
    }
    reportEnded(ended);
    return std::nullopt;
}

void SessionTable::End(int token)
{
    std::vector<SessionContext> ended;
    {
        QMutexLocker locker(&m_lock);
        const auto found = m_sessions.find(token);
        if (found == m_sessions.end())
            return;
        ended.push_back(found->second.Context);
        m_sessions.erase(found);
    }
    reportEnded(ended);
}

// The predicate runs under the lock, which is not recursive: it must not call this table.
int SessionTable::EndWhere(const std::function<bool(const SessionContext &)> &picked, int exceptToken)
{
    std::vector<SessionContext> ended;
    {
        QMutexLocker locker(&m_lock);
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            if (it->first != exceptToken && picked(it->second.Context)) {
                ended.push_back(it->second.Context);
                it = m_sessions.erase(it);
            } else {
                ++it;
            }
        }
    }
    reportEnded(ended);
    return int(ended.size());
}

int SessionTable::Count()
{
    std::vector<SessionContext> ended;
    int count;
    {
        QMutexLocker locker(&m_lock);
        // Counting can therefore end sessions and call the handler.
        removeExpired(std::chrono::steady_clock::now(), &ended);
        count = int(m_sessions.size());
    }
    reportEnded(ended);
    return count;
}

void SessionTable::removeExpired(std::chrono::steady_clock::time_point now,
                                 std::vector<SessionContext> *ended)
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it->second.Running == 0 && now - it->second.LastUsed > m_idleTime) {
            ended->push_back(it->second.Context);
            it = m_sessions.erase(it);
        } else {
            ++it;
        }
    }
}

void SessionTable::reportEnded(const std::vector<SessionContext> &ended) const
{
    if (m_ended)
        for (const SessionContext &context : ended)
            m_ended(context);
}
