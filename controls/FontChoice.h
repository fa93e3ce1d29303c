#pragma once
// Choosing a design font and its text colour through the prompt: the font chooser, then the colour
// chooser, both started from the stored values.
#include "data/LogFont.h"

class QObject;

// False when the font chooser was cancelled, with nothing changed; a cancelled colour chooser
// keeps the colour. Face, height, weight, italic, underline and strike-out come from the chosen
// font; the other description fields stay.
bool ChooseFontAndColour(QObject *owner, LOGFONTW *logFont, int *colour);
