#pragma once
// How the client's interface thread waits for a reply of the server (ReplyWaiter): it turns its
// event loop while a worker exchanges the request, so that windows keep painting, and takes no
// user input but that of the wait's own window (InputBlocker), which shows once the reply has
// not come within kShowAfterMs, with its cancel button (ReplyWaitWindow; Esc pressed anywhere
// cancels too). The busy cursor shows from the start; the focus stays where it was. Each wait has
// a window of its own, so a wait begun inside another (a timer's request) is answered first.
#include "data/ReplyWaiter.h"

class ClientReplyWaiter : public ReplyWaiter {
public:
    static constexpr int kShowAfterMs = 500;

    bool Wait(PendingExchange &exchange) override;
};
