#pragma once
// The program's own icons, drawn in code and keyed by their resource numbers: the toolbar buttons
// (314-316, 414-421, 430-448, 488, 499, 508), the navigation-panel button 269, the status-pane
// icons 370 and 372, the tab strip's page icons 228 (shown page) and 229, and the Word output
// editor's grid items 280 and 281 (selected).
#include <QIcon>
#include <QPixmap>

// A square picture of the icon at the given size; a null pixmap for an unknown number.
QPixmap ResourcePixmap(int id, int size);
// The icon at 16 and 32 pixels; a null icon for an unknown number.
QIcon ResourceIcon(int id);
