#pragma once
// The program's own icons, drawn in code and keyed by their resource numbers: the toolbar buttons
// (314-316, 414-421, 430-448, 488, 499, 508), the navigation-panel button 269, the status-pane
// icons 370 and 372, the tab strip's page icons 228 (shown page) and 229, the tree item icons 280
// and 281 (selected) of the Word output editor and the rights windows, the rights manager's module
// icons 282, 293 and 295 and its heading icon 434, the window designer's toolbar buttons (by their
// command ids), its page-button icons 418, 419, 422 and 423 and the chart types 221-227.
#include <QIcon>
#include <QPixmap>

// A square picture of the icon at the given size; a null pixmap for an unknown number.
QPixmap ResourcePixmap(int id, int size);
// The icon at 16 and 32 pixels; a null icon for an unknown number.
QIcon ResourceIcon(int id);
