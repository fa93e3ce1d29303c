#pragma once
// Waiting for a condition inside a real event loop: calls that workers make to the interface
// thread are answered as they arrive, where QTest::qWaitFor sleeps between its turns and a
// worker that reports often would wait on each sleep.
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// True when done() held before timeoutMs ran out.
inline bool WaitInEventLoop(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec();
    return done();
}
