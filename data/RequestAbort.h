#pragma once
// Ends the waits of one exchange with the server early: the user cancelled it, the window waiting
// for it went away, or the program ends (StopReplyWaits reaches every exchange under way).
// The transport's waits watch WakeFd() beside their socket, so an aborted exchange ends at once,
// whichever step it is at; its connection is closed, which the server takes as the client leaving.
#include <atomic>

class RequestAbort {
public:
    RequestAbort();
    ~RequestAbort();
    RequestAbort(const RequestAbort &) = delete;
    RequestAbort &operator=(const RequestAbort &) = delete;

    // From any thread; the waits of the exchange end and later ones do not begin.
    void Abort();
    bool IsAborted() const { return m_aborted; }
    // Readable once aborted.
    int WakeFd() const { return m_wake; }

private:
    const int m_wake;
    std::atomic<bool> m_aborted{false};
};

// Program exit: aborts every exchange under way and every one begun until ResumeReplyWaits.
void StopReplyWaits();
void ResumeReplyWaits();
