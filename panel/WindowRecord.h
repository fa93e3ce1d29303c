#pragma once
// The window's own design record (kind 0, the root of a design): which slot holds which of the
// panel's window properties. The panel reads it when it builds a window, the window designer
// reads and writes it. Str10 and Str12 are not stored (written empty).
class CDlgFile1;
class PanelEngine;

// Str1 to Str9, Str11, Str13, Str14, Int5 to Int7 and Ext1 to Ext7 into the panel's properties.
void LoadWindowRecord(const CDlgFile1 &root, PanelEngine &panel);
// The same properties back into their slots; Kind, size and Children are the caller's.
void SaveWindowRecord(const PanelEngine &panel, CDlgFile1 &root);
