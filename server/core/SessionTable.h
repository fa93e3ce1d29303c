#pragma once
// The sessions of the application server: one per login, found by the token the login handed
// out, with the session values the data service serves its requests for. A session unused for
// longer than the idle time expires. Each session gets a number of its own (SessionContext's
// SessionId), never given twice by one table. A token serves only requests from the address of
// its login: one seen or guessed elsewhere is of no use.
#include "data/SessionContext.h"

#include <QMutex>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

// What the sessions of one user are counted by: the name as logins compare it, exactly (UserList's
// names are told apart by case and spaces, on both engines), so that two users whose names differ
// only so share no turn, login bound or upload quota.
QString UserKey(const QString &userName);

struct ServerSession {
    SessionContext Context;
    QString Peer; // the address of the login's client
    std::chrono::steady_clock::time_point LastUsed;
    int Running = 0; // requests of the session under way (Begin without its Used yet)
};

class SessionTable {
public:
    // Called with the values of every session that ends (logout, expiry, a change of rights),
    // outside the table's lock.
    using EndedHandler = std::function<void(const SessionContext &)>;
    explicit SessionTable(std::chrono::seconds idleTime, EndedHandler ended = {})
        : m_idleTime(idleTime), m_ended(std::move(ended))
    {
    }

    // A new session with a new SessionId for the login from the peer's address; returns its
    // token (a random positive number no live session has). When the user has maxOfUser live
    // sessions already (0: no bound), the one least recently used ends first (one without a
    // request under way before any that has one).
    int Create(const SessionContext &context, const QString &peer, int maxOfUser = 0);
    // The live session of the token, marked as used now; none for an unknown or expired token
    // (an expired one is removed), nor for a token sent from another address than its login's.
    // A session with a request under way never expires.
    std::optional<ServerSession> Touch(int token, const QString &peer);
    // The session's values, changing nothing; none for an unknown token.
    std::optional<ServerSession> Find(int token);
    // A request of the session starts: until its Used, the session is not idle.
    void Begin(int token);
    // A request of the session ended: its idle time counts from now (once no other of its
    // requests is under way), so that a request running longer than the idle time does not end
    // the session it ran for.
    void Used(int token);
    void End(int token);
    // Ends every session the predicate picks but the one of exceptToken; returns how many.
    int EndWhere(const std::function<bool(const SessionContext &)> &picked, int exceptToken);
    int Count();

private:
    // Moves the expired sessions out of the table into *ended.
    void removeExpired(std::chrono::steady_clock::time_point now, std::vector<SessionContext> *ended);
    void reportEnded(const std::vector<SessionContext> &ended) const;

    QMutex m_lock;
    std::chrono::seconds m_idleTime;
    EndedHandler m_ended;
    quint64 m_lastSessionId = 0;
    std::unordered_map<int, ServerSession> m_sessions;
};
