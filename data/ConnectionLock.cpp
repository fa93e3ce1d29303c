/*
 * Counts the nested holds of a recursive mutex, so that the marks are set by the outermost lock
 * and removed by the outermost unlock.
 */
#include "data/ConnectionLock.h"

#include "platform/InterfaceThread.h"

void ConnectionLock::lock()
{
    m_mutex.lock();
    taken();
}

bool ConnectionLock::tryLock(int timeoutMs)
{
    if (!m_mutex.tryLock(timeoutMs))
        return false;
    taken();
    return true;
}

void ConnectionLock::taken()
{
    if (m_depth++ == 0) {
        m_owner.store(QThread::currentThreadId());
        platform::EnterSharedLock();
    }
}

void ConnectionLock::unlock()
{
    // The marks go before the mutex does; afterwards they could wipe those of the next holder.
    if (--m_depth == 0) {
        platform::LeaveSharedLock();
        m_owner.store(nullptr);
    }
    m_mutex.unlock();
}
