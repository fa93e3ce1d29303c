#include "platform/InterfaceThread.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace platform {

namespace {

std::atomic<bool> callsStopped{false};

// How many shared locks the thread holds.
thread_local int sharedLocksHeld = 0;

// The application object when it is a GUI one; null in servers and tools.
QCoreApplication *guiApplication()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && app->inherits("QGuiApplication") ? app : nullptr;
}

} // namespace

bool IsInterfaceThread()
{
    QCoreApplication *app = guiApplication();
    return !app || app->thread() == QThread::currentThread();
}

bool CallOnInterfaceThread(const std::function<void()> &fn)
{
    QCoreApplication *app = guiApplication();
    if (!app || app->thread() == QThread::currentThread()) {
        fn();
        return true;
    }
    if (callsStopped)
        return false;
    bool ran = false;
    // A call still queued when the application object goes is deleted unrun, which releases
    // the waiting worker.
    QMetaObject::invokeMethod(
        app,
        [&] {
            if (callsStopped)
                return;
            fn();
            ran = true;
        },
        Qt::BlockingQueuedConnection);
    return ran;
}

void PostToInterfaceThread(std::function<void()> fn)
{
    QCoreApplication *app = guiApplication();
    if (!app) {
        fn();
        return;
    }
    if (callsStopped)
        return;
    QMetaObject::invokeMethod(
        app,
        [fn = std::move(fn)] {
            if (!callsStopped)
                fn();
        },
        Qt::QueuedConnection);
}

void AnswerInterfaceCalls()
{
    if (QCoreApplication::instance() && IsInterfaceThread())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

void PaintBeforeWaiting()
{
    // Widgets ask for their painting with posted update requests.
    QCoreApplication *app = guiApplication();
    if (app && app->thread() == QThread::currentThread())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void StopInterfaceCalls()
{
    callsStopped = true;
}

void ResumeInterfaceCalls()
{
    callsStopped = false;
}

void EnterSharedLock()
{
    ++sharedLocksHeld;
}

void LeaveSharedLock()
{
    --sharedLocksHeld;
}

bool HoldsSharedLock()
{
    return sharedLocksHeld > 0;
}

void ReportOnInterfaceThread(std::function<void()> fn, bool opensEventLoop)
{
    if (HoldsSharedLock() && (opensEventLoop || !IsInterfaceThread()))
        PostToInterfaceThread(std::move(fn));
    else
        CallOnInterfaceThread(fn);
}

} // namespace platform
