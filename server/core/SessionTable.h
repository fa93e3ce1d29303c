#pragma once
// The sessions of the application server: one per login, found by the token the login handed
// out, with the session values the data service serves its requests for. A session unused for
// longer than the idle time expires.
#include "data/SessionContext.h"

#include <QMutex>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <unordered_map>

struct ServerSession {
    SessionContext Context;
    std::chrono::steady_clock::time_point LastUsed;
};

class SessionTable {
public:
    explicit SessionTable(std::chrono::seconds idleTime) : m_idleTime(idleTime) {}

    // A new session; returns its token (a positive number no live session has).
    int Create(const SessionContext &context);
    // The live session of the token, marked as used now; none for an unknown or expired token
    // (an expired one is removed).
    std::optional<ServerSession> Touch(int token);
    void End(int token);
    // Ends every session the predicate picks but the one of exceptToken; returns how many.
    int EndWhere(const std::function<bool(const SessionContext &)> &picked, int exceptToken);
    int Count();

private:
    void removeExpired(std::chrono::steady_clock::time_point now);

    QMutex m_lock;
    std::chrono::seconds m_idleTime;
    std::unordered_map<int, ServerSession> m_sessions;
};
