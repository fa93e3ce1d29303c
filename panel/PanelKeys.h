#pragma once
// Keys as the hosts' keyboard rules see them.
class QKeyEvent;

// The Windows virtual-key code of a key press: letters and digits are their upper-case character
// codes, F1 to F24 are 0x70 to 0x87; 0 for keys without one here.
int VirtualKeyCode(const QKeyEvent &event);
// Enter on the main keyboard or the keypad.
bool IsEnterKey(const QKeyEvent &event);
bool IsTabKey(const QKeyEvent &event);
