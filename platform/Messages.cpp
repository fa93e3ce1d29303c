/*
 * Gives each message name one number from Qt's user event types and carries messages as Qt events
 * under those numbers. Sending and posting refuse a number that is not in the table. A send runs
 * the handler at once, or on the target's thread while the caller waits, and returns its result; a
 * post queues a heap event. Reading an event marks it, which decides whether its destructor frees
 * the payload.
 */
#include "platform/Messages.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QThread>

namespace {

struct Registry {
    QMutex mutex;
    QHash<QString, UINT> byName;
    QHash<UINT, QString> byNumber;
};

Registry &registry()
{
    static Registry r;
    return r;
}

bool isRegistered(UINT message)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.byNumber.contains(message);
}

LRESULT deliver(QObject *target, UINT message, WPARAM wParam, LPARAM lParam)
{
    platform::WindowMessage event(message, wParam, lParam);
    QCoreApplication::sendEvent(target, &event);
    return event.result;
}

} // namespace

namespace platform {

WindowMessage::WindowMessage(UINT message, WPARAM w, LPARAM l)
    : QEvent(QEvent::Type(message)), wParam(w), lParam(l)
{
}

WindowMessage::~WindowMessage()
{
    if (!read && freeUnread)
        freeUnread();
}

WindowMessage *asWindowMessage(QEvent *event)
{
    if (!event || event->type() < QEvent::User || !isRegistered(UINT(event->type())))
        return nullptr;
    // The cast holds because the table contains just numbers taken for WindowMessage; another
    // event class sent under such a number would break it.
    auto *message = static_cast<WindowMessage *>(event);
    message->read = true;
    return message;
}

} // namespace platform

UINT RegisterWindowMessage(const QString &name)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    auto it = r.byName.constFind(name);
    if (it != r.byName.constEnd())
        return *it;
    const int number = QEvent::registerEventType();
    // Qt returns -1 when its types run out, which also lands here. Nothing is stored, so a later
    // call with the name tries again.
    if (number < 0xC000)
        return 0; // out of the registered-message range: behave as a failed registration
    r.byName.insert(name, UINT(number));
    r.byNumber.insert(UINT(number), name);
    return UINT(number);
}

QString RegisteredMessageName(UINT message)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.byNumber.value(message);
}

LRESULT SendMessage(QObject *target, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!target || !isRegistered(message))
        return 0;
    if (target->thread() == QThread::currentThread())
        return deliver(target, message, wParam, lParam);

    // Another thread: run the delivery on the target's thread and wait for it.
    LRESULT result = 0;
    QPointer<QObject> guard(target);
    // The lambda may use the caller's locals by reference because this call blocks until it has
    // run; the target's thread must be processing events meanwhile.
    QMetaObject::invokeMethod(
        target,
        [&] {
            if (guard)
                result = deliver(guard, message, wParam, lParam);
        },
        Qt::BlockingQueuedConnection);
    return result;
}

bool PostMessage(QObject *target, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessage(target, message, wParam, lParam, {});
}

bool PostMessage(QObject *target, UINT message, WPARAM wParam, LPARAM lParam,
                 std::function<void()> freeUnread)
{
    if (!target || !isRegistered(message)) {
        if (freeUnread)
            freeUnread();
        return false;
    }
    // Qt owns the event once it is posted and deletes it after delivery or with its receiver; the
    // destructor then frees an unread payload.
    auto *event = new platform::WindowMessage(message, wParam, lParam);
    event->freeUnread = std::move(freeUnread);
    QCoreApplication::postEvent(target, event);
    return true;
}
