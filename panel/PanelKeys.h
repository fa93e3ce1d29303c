#pragma once
// Keys as the hosts' keyboard rules see them.
class QKeyEvent;

// The Windows virtual-key code of a key press: letters and digits are their upper-case character
// codes, the numeric pad's digits and operators 0x60 to 0x6F, F1 to F24 0x70 to 0x87, and Enter,
// BackSpace, Esc, the arrows, Insert, Delete, Home, End, Page Up and Down their codes; 0 for
// other keys.
int VirtualKeyCode(const QKeyEvent &event);
// Enter on the main keyboard or the keypad.
bool IsEnterKey(const QKeyEvent &event);
bool IsTabKey(const QKeyEvent &event);
