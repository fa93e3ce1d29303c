/*
 * Runs the main window's keep-alive timer as a direct child object of that window. Stopping and
 * re-arming go through onWindowThread, which acts at once on the window's own thread and otherwise
 * queues the call, so a caller elsewhere returns before the timer has changed.
 */
#include "data/KeepAliveTimer.h"

#include "data/RequestPath.h"

#include <QThread>

KeepAliveTimer::KeepAliveTimer(QObject *mainWindow) : QObject(mainWindow)
{
    m_timer.setInterval(kKeepAliveInterval);
    connect(&m_timer, &QTimer::timeout, this, [] { OnKeepAliveTimer(); });
}

KeepAliveTimer *KeepAliveTimer::of(QObject *mainWindow)
{
    // Reusing the child found keeps the window to one timer.
    if (auto *existing = mainWindow->findChild<KeepAliveTimer *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new KeepAliveTimer(mainWindow);
}

void KeepAliveTimer::onWindowThread(QObject *mainWindow, void (*action)(QObject *))
{
    if (!mainWindow)
        return;
    if (mainWindow->thread() == QThread::currentThread())
        action(mainWindow);
    else // queued with the window as context: dropped when the window goes first
        QMetaObject::invokeMethod(mainWindow, [mainWindow, action] { action(mainWindow); },
                                  Qt::QueuedConnection);
}

void KeepAliveTimer::Kill(QObject *mainWindow)
{
    onWindowThread(mainWindow, [](QObject *window) { of(window)->m_timer.stop(); });
}

void KeepAliveTimer::Restart(QObject *mainWindow)
{
    // Starting a running QTimer begins its interval anew, so the next timeout is a full 8 seconds
    // off.
    onWindowThread(mainWindow, [](QObject *window) { of(window)->m_timer.start(kKeepAliveInterval); });
}

bool KeepAliveTimer::IsActive(QObject *mainWindow)
{
    if (!mainWindow)
        return false;
    // Looked up without creating it: before the first Kill or Restart the answer is false.
    auto *timer = mainWindow->findChild<KeepAliveTimer *>(QString(), Qt::FindDirectChildrenOnly);
    return timer && timer->m_timer.isActive();
}
