/*
 * Maps Qt key events to Windows virtual-key codes and decides which presses belong to a host.
 * HostKeyPress narrows a raw event down to a key press that the other functions can classify.
 * RegisteredHotKey looks the press's code up in the panel's hot key list. No state is kept between
 * calls.
 */
#include "panel/PanelKeys.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

int VirtualKeyCode(const QKeyEvent &event)
{
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    // Qt's digit and letter keys already have the values Windows uses, so only keypad digits are
    // shifted: keypad 5 gives 0x60 + 5 = 0x65.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? 0x60 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    // The numeric-pad operators.
    case Qt::Key_Asterisk: return keypad ? 0x6A : 0;
    case Qt::Key_Plus: return keypad ? 0x6B : 0;
    case Qt::Key_Minus: return keypad ? 0x6D : 0;
    case Qt::Key_Period: return keypad ? 0x6E : 0;
    case Qt::Key_Slash: return keypad ? 0x6F : 0;
    default: return 0;
    }
}

bool IsEnterKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

bool IsTabKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Tab;
}

const QKeyEvent *HostKeyPress(const QWidget *host, QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return nullptr;
    // The application's filter also sees key presses sent to objects being destroyed (a web
    // view's inner window as the view goes), so watched is only compared by address here.
    const QWidget *w = nullptr;
    // While a widget has the focus, only the delivery to it counts; the same press passed up to a
    // parent is dropped.
    if (QWidget *focus = QApplication::focusWidget()) {
        if (watched != focus)
            return nullptr;
        w = focus;
    } else if (watched == host) {
        w = host;
    } else {
        // The pointer used further on comes from the host's live child list, so watched itself is
        // not dereferenced.
        const QList<QWidget *> children = host->findChildren<QWidget *>();
        const auto found = std::find(children.begin(), children.end(), watched);
        if (found == children.end())
            return nullptr;
        w = *found;
    }
    // The focus may lie outside the host; isAncestorOf also turns down children that are windows
    // of their own.
    if (w != host && !host->isAncestorOf(w))
        return nullptr;
    return static_cast<const QKeyEvent *>(event);
}

int RegisteredHotKey(const PanelEngine &panel, const QKeyEvent &event)
{
    const int vk = VirtualKeyCode(event);
    // Unmapped keys stop here, so an entry whose keyId is 0 cannot match them.
    if (vk == 0)
        return 0;
    for (const HotKeyEntry &entry : std::as_const(panel.HotKeyList)) {
        if (entry.keyId == vk)
            return vk;
    }
    return 0;
}
