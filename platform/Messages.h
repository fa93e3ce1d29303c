#pragma once
// Registered window messages on Qt's event system.
//
// A message name is registered once per process and always maps to the same number, in the range
// 0xC000..0xFFFF like the system's registered messages. SendMessage is synchronous and returns the
// handler's result, also when the target lives on another thread (the caller waits until the
// target's thread has handled it). PostMessage queues the message and returns at once.
//
// A receiver handles messages by overriding QObject::event and testing with asWindowMessage.
#include "platform/WinTypes.h"

#include <QEvent>
#include <QString>

#include <functional>

class QObject;

namespace platform {

class WindowMessage : public QEvent {
public:
    WindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    ~WindowMessage() override;
    UINT message() const { return UINT(type()); }
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    // A posted message's heap payload, freed here when no receiver ever read the message (the
    // receiver went before it was delivered). A receiver that reads it frees the payload itself.
    std::function<void()> freeUnread;
    bool read = false;
};

// The message behind an event, or nullptr when the event is not a registered window message.
// Marks the message as read.
WindowMessage *asWindowMessage(QEvent *event);

} // namespace platform

// Returns the number of the message registered under name, registering it on first use.
UINT RegisterWindowMessage(const QString &name);
// The name a message number was registered under; empty for an unknown number.
QString RegisteredMessageName(UINT message);

// Delivers the message now and returns the receiver's result; 0 for a null target, an
// unregistered message or a message the receiver does not handle.
LRESULT SendMessage(QObject *target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues the message for the target's thread; false for a null target or unknown message.
bool PostMessage(QObject *target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// The same for a message that carries heap memory the receiver frees: freeUnread frees it when
// the message cannot be posted or is never read.
bool PostMessage(QObject *target, UINT message, WPARAM wParam, LPARAM lParam,
                 std::function<void()> freeUnread);
