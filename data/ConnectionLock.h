#pragma once
// The lock of the data service's first connection: recursive, as the Windows mutex it stands
// for, so that a request may post another on the same thread and a save may run the query step
// inside its transaction; and aware of the thread that holds it, so that work started by a timer
// can tell that it would run inside another piece of work of its own thread (a timer that fires
// in a nested event loop of that work). The holding thread is marked for the interface-thread
// road as well (platform::HoldsSharedLock).
#include <QRecursiveMutex>
#include <QThread>

#include <atomic>

class ConnectionLock {
public:
    ConnectionLock() = default;
    ConnectionLock(const ConnectionLock &) = delete;
    ConnectionLock &operator=(const ConnectionLock &) = delete;

    // Waits without a time limit.
    void lock();
    // False when the lock was not free within timeoutMs.
    bool tryLock(int timeoutMs = 0);
    void unlock();

    // True while the calling thread holds the lock.
    bool HeldByThisThread() const { return m_owner.load() == QThread::currentThreadId(); }

private:
    void taken();

    QRecursiveMutex m_mutex;
    // Written only by the holding thread, under the mutex.
    std::atomic<Qt::HANDLE> m_owner{nullptr};
    int m_depth = 0;
};
