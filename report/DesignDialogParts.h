#pragma once
// What the report designer's dialogs share: selection in a drop list by prefix, the font height
// of a chosen point size, and a chosen font written into a cell font.
#include <QString>

class CSerialFont;
class QComboBox;
class QFont;

// Selects the first item whose text begins with text, ignoring case, searching from the second
// item to the last and then the first. With emptyFirst, the first item stands for the empty
// text and an empty text selects it. Returns the index selected, -1 (nothing selected) when none.
int SelectByPrefix(QComboBox *list, const QString &text, bool emptyFirst);

// A font height in hundredths of a millimetre (negative: character height) for a size in tenths
// of a point, as the designers have always computed it: 10 pt gives -328.
int ReportFontHeight(int tenthsOfPoint);

// The chosen font's face, height (by ReportFontHeight), weight, italic and underline written into
// the cell font; its colour stays.
void SetChosenFont(CSerialFont &font, const QFont &chosen);
