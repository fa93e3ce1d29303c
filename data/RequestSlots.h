#pragma once
// How many requests of the session the client has at the server at once. The server runs one
// login's requests up to its share of its threads and queues the rest (its login reply says how
// many, REQUESTSHARE); the client sends no more than that at once, so that a window whose grids
// and lists ask together is never refused, and keeps its other requests waiting here in the
// order they came.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

class RequestAbort;

class RequestSlots {
public:
    explicit RequestSlots(int limit);

    // Waits for a free slot, in turn; false (nothing taken) when abort ends the wait first.
    bool Acquire(const RequestAbort &abort);
    void Release();
    // From the login reply; at least 1. Requests already sent keep their slots.
    void SetLimit(int limit);
    int Limit() const;
    // Slots taken now.
    int InUse() const;

    // A slot held for the life of the object (none when taking it was aborted).
    class Held {
    public:
        Held(RequestSlots *from, const RequestAbort &abort)
            : m_slots(from && from->Acquire(abort) ? from : nullptr), m_aborted(from && !m_slots)
        {
        }
        ~Held()
        {
            if (m_slots)
                m_slots->Release();
        }
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;
        // True when the wait for the slot was aborted.
        bool Aborted() const { return m_aborted; }

    private:
        RequestSlots *m_slots;
        bool m_aborted;
    };

private:
    mutable std::mutex m_lock;
    std::condition_variable m_freed;
    int m_limit;                       // under m_lock
    int m_inUse = 0;                   // under m_lock
    std::uint64_t m_nextTicket = 0;    // under m_lock
    std::deque<std::uint64_t> m_queue; // tickets waiting, in order; under m_lock
};
