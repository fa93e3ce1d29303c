#include "platform/WorkerThreads.h"

#include "platform/InterfaceThread.h"

#include <QDeadlineTimer>
#include <QThread>

namespace platform {

namespace {

// Pause between two looks at the workers while the interface thread answers their calls.
constexpr int kPollMs = 2;

} // namespace

WorkerThreads::~WorkerThreads()
{
    Join();
}

void WorkerThreads::Start(std::function<void()> job)
{
    reap();
    // A QThread (not a bare std::thread) gives the job an event dispatcher, which QProcess and
    // timers need. With no thread affinity of its own, the object may be deleted by whichever
    // thread reaps it.
    QThread *thread = QThread::create(std::move(job));
    thread->moveToThread(nullptr);
    {
        QMutexLocker locker(&m_lock);
        m_threads.push_back(thread);
    }
    thread->start();
}

int WorkerThreads::Running() const
{
    QMutexLocker locker(&m_lock);
    int running = 0;
    for (QThread *thread : m_threads)
        if (!thread->isFinished())
            ++running;
    return running;
}

bool WorkerThreads::Wait(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        reap();
        if (Running() == 0)
            return true;
        if (deadline.hasExpired())
            return false;
        if (IsInterfaceThread())
            AnswerInterfaceCalls();
        QThread::msleep(kPollMs);
    }
}

void WorkerThreads::Join()
{
    Wait(-1);
}

void WorkerThreads::reap()
{
    std::vector<QThread *> ended;
    {
        QMutexLocker locker(&m_lock);
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if ((*it)->isFinished() && *it != QThread::currentThread()) {
                ended.push_back(*it);
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (QThread *thread : ended) {
        thread->wait();
        delete thread;
    }
}

} // namespace platform
