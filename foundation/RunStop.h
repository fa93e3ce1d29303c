#pragma once
// A stop that another thread sets for work in hand (a request's scripts), which the work looks at
// as it goes: the database's own cancel cannot reach work outside the database.
#include <atomic>

class RunStop {
public:
    // From any thread: the work in hand ends as soon as it looks.
    void Stop() { m_stopped = true; }
    // The next work starts without it.
    void Clear() { m_stopped = false; }
    bool Stopped() const { return m_stopped; }

private:
    std::atomic<bool> m_stopped{false};
};
