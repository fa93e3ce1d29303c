#pragma once
// How the interface thread waits while a worker exchanges its request with the server. The
// client installs a waiter on its data gateway that keeps the program answering during the wait
// with a small window and its cancel button, and takes no other input meanwhile, so that nothing
// the user does while the request is pending is replayed afterwards. Without a waiter the thread
// simply waits (tools, suites of the data road).
class PendingExchange;

class ReplyWaiter {
public:
    virtual ~ReplyWaiter() = default;
    // On the interface thread: returns true once the exchange has finished, false when the user
    // ended the wait before (the caller then aborts the exchange).
    virtual bool Wait(PendingExchange &exchange) = 0;
};
