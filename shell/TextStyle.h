#pragma once
// Copying the text style of one design font to another.
class CSerialFont;
class QPainter;

// Copies the face name, height and weight of the source's description and its text colour into
// the target, each through its setter so the target's font is made anew. Italic, underline,
// character set and the other description fields stay as they were. When a painter is given,
// its pen takes the colour as well.
void CopyTextStyle(const CSerialFont &source, CSerialFont &target, QPainter *dc = nullptr);

class QColor;
// A Windows colour value (0x00BBGGRR) as a QColor.
QColor ColorFromColorRef(int colorRef);
