#pragma once
// Keeps the status texts a window (the main frame) is sent while it lives, leaving them to the
// window: WM_SETRANGE's texts, in order.
#include "foundation/NumberText.h"
#include "foundation/WindowMessages.h"
#include "platform/Messages.h"

#include <QObject>
#include <QStringList>

class StatusTexts : public QObject {
public:
    QStringList texts;
    explicit StatusTexts(QObject *window) : m_window(window) { window->installEventFilter(this); }
    ~StatusTexts() override { m_window->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (platform::WindowMessage *message = platform::asWindowMessage(event);
            message && message->message() == WM_SETRANGE && message->wParam)
            texts.append(FromMultiByte(reinterpret_cast<const char *>(message->wParam)));
        return false;
    }

private:
    QObject *m_window;
};
