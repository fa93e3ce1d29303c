#include "shell/InputBlocker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool isUserInput(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    // The window manager's close button; a window the program closes itself closes.
    case QEvent::Close:
        return event.spontaneous();
    default:
        return false;
    }
}

// The blocker that decides; the ones outside it let everything through to it. Interface thread.
InputBlocker *innermost = nullptr;

} // namespace

InputBlocker::InputBlocker(QWidget *allowed) : m_allowed(allowed), m_outer(innermost)
{
    innermost = this;
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker()
{
    QCoreApplication::instance()->removeEventFilter(this);
    innermost = m_outer;
}

bool InputBlocker::belongsToAllowed(QObject *object) const
{
    if (!m_allowed)
        return false;
    if (auto *widget = qobject_cast<QWidget *>(object))
        return widget == m_allowed || m_allowed->isAncestorOf(widget);
    if (auto *window = qobject_cast<QWindow *>(object))
        return window == m_allowed->windowHandle();
    return false;
}

bool InputBlocker::eventFilter(QObject *watched, QEvent *event)
{
    if (innermost != this || !isUserInput(*event) || belongsToAllowed(watched))
        return false;
    // Dropped where it arrives first (the window, or a widget it is sent to directly): one signal
    // per press.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        emit escapePressed();
    return true;
}
