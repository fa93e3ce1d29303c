#pragma once
// The data service's first connection as every thread that shares it reaches it: a use holds the
// service's lock for as long as it lives, so that the connection's own state (its last statement
// and error, the engine driver's table cache, an open transaction) is never touched by two
// threads at once. Requests run under the same lock; a thread that already holds it (a request
// that posts another) takes it again.
//
// A use is one piece of database work: it ends before anything waits for the user (a dialog, a
// message box) or for the interface thread, so that the other threads (the report worker, the
// progress job, the login worker) never stall behind a question and the interface thread never
// waits for a thread that waits for it.
#include "data/ConnectionLock.h"

#include <mutex>
#include <optional>

class CDbConnection;

class ConnectionUse {
public:
    ConnectionUse(CDbConnection &connection, ConnectionLock &lock)
        : m_lock(lock), m_connection(&connection)
    {
    }
    // Of a lock the caller has taken already.
    ConnectionUse(CDbConnection &connection, ConnectionLock &lock, std::adopt_lock_t)
        : m_lock(lock, std::adopt_lock), m_connection(&connection)
    {
    }
    CDbConnection &operator*() const { return *m_connection; }
    CDbConnection *operator->() const { return m_connection; }

private:
    std::unique_lock<ConnectionLock> m_lock;
    CDbConnection *m_connection;
};

// What a long-lived user (the reminder engine, a tool window) keeps instead of the connection:
// each piece of its work takes a use.
class SharedConnection {
public:
    SharedConnection(CDbConnection &connection, ConnectionLock &lock)
        : m_connection(&connection), m_lock(&lock)
    {
    }
    ConnectionUse Use() const { return ConnectionUse(*m_connection, *m_lock); }
    // A use when the connection is free now or within waitMs, or none when another thread keeps
    // it (a long piece of work: a compaction, a restore's write, a report's query). The interface
    // thread's timers take this one: they wait a moment at most and then skip their turn, so
    // that the program goes on painting and the busy window of the work takes its 取消.
    std::optional<ConnectionUse> TryUse(int waitMs = 0) const
    {
        if (!m_lock->tryLock(waitMs))
            return std::nullopt;
        ConnectionUse use(*m_connection, *m_lock, std::adopt_lock);
        return use;
    }
    // True when the calling thread is inside a piece of work on the connection already: work
    // that a timer starts now would run inside it (inside its transaction, too).
    bool BusyOnThisThread() const { return m_lock->HeldByThisThread(); }

private:
    CDbConnection *m_connection;
    ConnectionLock *m_lock;
};
