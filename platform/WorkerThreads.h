#pragma once
// Threads that one part of the program starts and owns: each runs one job and is joined, never
// detached. Waiting for them on the interface thread keeps answering their calls to it
// (CallOnInterfaceThread), so a worker that waits for the interface cannot hold the wait up.
#include <QMutex>

#include <functional>
#include <vector>

class QThread;

namespace platform {

class WorkerThreads {
public:
    WorkerThreads() = default;
    // Joins every worker.
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads &) = delete;
    WorkerThreads &operator=(const WorkerThreads &) = delete;

    // Starts a thread that runs job. Threads of earlier jobs that have ended are joined first.
    void Start(std::function<void()> job);
    // How many workers still run.
    int Running() const;
    // Waits up to timeoutMs for every worker to end; true when none runs any more. The ended
    // ones are joined.
    bool Wait(int timeoutMs);
    // Waits for every worker, without a limit, and joins them.
    void Join();

private:
    // Joins and deletes the threads that have ended; not the calling thread's own.
    void reap();

    mutable QMutex m_lock;
    std::vector<QThread *> m_threads;
};

} // namespace platform
