/*
 * Keeps a registry of the live RequestAbort objects so that one call can end all their waits. Each
 * object enters the registry when constructed and leaves it when destroyed, and one lock guards
 * both the set and the stopped flag.
 */
#include "data/RequestAbort.h"

#include <mutex>
#include <set>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// The exchanges under way, so that the program's exit reaches each of them.
struct LiveAborts {
    std::mutex lock;
    std::set<RequestAbort *> aborts; // under lock
    bool stopped = false;            // under lock
};

LiveAborts &liveAborts()
{
    static LiveAborts live;
    return live;
}

} // namespace

RequestAbort::RequestAbort() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    LiveAborts &live = liveAborts();
    std::lock_guard<std::mutex> locker(live.lock);
    live.aborts.insert(this);
    // Entering the set and reading the flag happen under one lock, so an exchange begun during
    // StopReplyWaits is either found by its loop or aborted here.
    if (live.stopped)
        Abort();
}

RequestAbort::~RequestAbort()
{
    {
        LiveAborts &live = liveAborts();
        std::lock_guard<std::mutex> locker(live.lock);
        // Removed under the lock before the descriptor is closed, so StopReplyWaits cannot write
        // to a closed one.
        live.aborts.erase(this);
    }
    ::close(m_wake);
}

void RequestAbort::Abort()
{
    // Only the first call writes. Nothing here reads the counter back, so the descriptor stays
    // readable.
    if (m_aborted.exchange(true))
        return;
    const unsigned long long one = 1;
    // An eventfd takes writes of eight bytes, hence the type of the value.
    [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
}

void StopReplyWaits()
{
    LiveAborts &live = liveAborts();
    std::lock_guard<std::mutex> locker(live.lock);
    live.stopped = true;
    // Abort takes no lock itself, so it can be called while the registry's lock is held.
    for (RequestAbort *abort : live.aborts)
        abort->Abort();
}

void ResumeReplyWaits()
{
    LiveAborts &live = liveAborts();
    std::lock_guard<std::mutex> locker(live.lock);
    // Affects new exchanges only; those already aborted stay so.
    live.stopped = false;
}
