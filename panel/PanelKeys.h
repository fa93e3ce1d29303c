#pragma once
// Keys as the hosts' keyboard rules see them.
#include "panel/PanelEngine.h"

class QEvent;
class QKeyEvent;
class QObject;
class QWidget;

// The Windows virtual-key code of a key press: letters and digits are their upper-case character
// codes, the numeric pad's digits and operators 0x60 to 0x6F, F1 to F24 0x70 to 0x87, and Enter,
// BackSpace, Esc, the arrows, Insert, Delete, Home, End, Page Up and Down their codes; 0 for
// other keys.
int VirtualKeyCode(const QKeyEvent &event);
// Enter on the main keyboard or the keypad.
bool IsEnterKey(const QKeyEvent &event);
bool IsTabKey(const QKeyEvent &event);

// The key press a host's key filter acts on: a press on the host or one of its children, taken
// once, at the focus widget (a key travels up the parents when a child ignores it). Null for
// anything else.
const QKeyEvent *HostKeyPress(const QWidget *host, QObject *watched, QEvent *event);
// The key id of the panel's registered hot key that this press is; 0 when it is none.
int RegisteredHotKey(const PanelEngine &panel, const QKeyEvent &event);
