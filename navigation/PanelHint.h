#pragma once
// What the navigation view says in place of a department's panel it cannot show: the step the
// administrator has still to take (design and save a panel, give it to the department, put
// items on it).
#include <QString>

struct StoredPanel;

// The text for a panel that was not read: departmentPanel is the name given to the department
// (empty: none, the first panel is shown).
QString MissingPanelHint(const StoredPanel &panel, const QString &departmentPanel);
// The text for a panel that shows nothing.
QString EmptyPanelHint(const QString &panelName);
