#include "server/core/SessionTable.h"

#include <QRandomGenerator>

#include <climits>

int SessionTable::Create(const SessionContext &context)
{
    const auto now = std::chrono::steady_clock::now();
    QMutexLocker locker(&m_lock);
    removeExpired(now);
    int token;
    do {
        token = int(QRandomGenerator::system()->bounded(1u, uint(INT_MAX)));
    } while (m_sessions.count(token));
    m_sessions[token] = ServerSession{context, now};
    return token;
}

std::optional<ServerSession> SessionTable::Touch(int token)
{
    const auto now = std::chrono::steady_clock::now();
    QMutexLocker locker(&m_lock);
    const auto found = m_sessions.find(token);
    if (found == m_sessions.end())
        return std::nullopt;
    if (now - found->second.LastUsed > m_idleTime) {
        m_sessions.erase(found);
        return std::nullopt;
    }
    found->second.LastUsed = now;
    return found->second;
}

void SessionTable::End(int token)
{
    QMutexLocker locker(&m_lock);
    m_sessions.erase(token);
}

int SessionTable::EndWhere(const std::function<bool(const SessionContext &)> &picked, int exceptToken)
{
    QMutexLocker locker(&m_lock);
    int ended = 0;
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it->first != exceptToken && picked(it->second.Context)) {
            it = m_sessions.erase(it);
            ++ended;
        } else {
            ++it;
        }
    }
    return ended;
}

int SessionTable::Count()
{
    QMutexLocker locker(&m_lock);
    removeExpired(std::chrono::steady_clock::now());
    return int(m_sessions.size());
}

void SessionTable::removeExpired(std::chrono::steady_clock::time_point now)
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = now - it->second.LastUsed > m_idleTime ? m_sessions.erase(it) : std::next(it);
}
