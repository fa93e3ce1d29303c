#pragma once
// The data service's first connection as every thread that shares it reaches it: a use holds the
// service's lock for as long as it lives, so that the connection's own state (its last statement
// and error, the engine driver's table cache, an open transaction) is never touched by two
// threads at once. Requests run under the same lock; a thread that already holds it (a request
// that posts another) takes it again.
#include <QRecursiveMutex>

#include <mutex>

class CDbConnection;

class ConnectionUse {
public:
    ConnectionUse(CDbConnection &connection, QRecursiveMutex &mutex)
        : m_lock(mutex), m_connection(&connection)
    {
    }
    CDbConnection &operator*() const { return *m_connection; }
    CDbConnection *operator->() const { return m_connection; }

private:
    std::unique_lock<QRecursiveMutex> m_lock;
    CDbConnection *m_connection;
};

// What a long-lived user (the reminder engine, a tool window) keeps instead of the connection:
// each piece of its work takes a use.
class SharedConnection {
public:
    SharedConnection(CDbConnection &connection, QRecursiveMutex &mutex)
        : m_connection(&connection), m_mutex(&mutex)
    {
    }
    ConnectionUse Use() const { return ConnectionUse(*m_connection, *m_mutex); }

private:
    CDbConnection *m_connection;
    QRecursiveMutex *m_mutex;
};
