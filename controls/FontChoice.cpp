/*
 * Turns a stored LOGFONTW into a QFont for the choosers and writes the choice back into the stored
 * form.
 */
#include "controls/FontChoice.h"

#include "controls/ControlContract.h"
#include "data/CSerialFont.h"
#include "platform/Prompt.h"
#include "shell/TextStyle.h"

#include <QColor>
#include <QFont>
#include <QFontInfo>

bool ChooseFontAndColour(QObject *owner, LOGFONTW *logFont, int *colour)
{
    CSerialFont current;
    current.SetLogFont(*logFont);
    QFont font = FontFromSerialFont(current);
    if (!platform::prompt().chooseFont(owner, &font))
        return false;
    QColor chosen = ColorFromColorRef(*colour);
    // Red takes the low byte: red 255, green 128, blue 0 gives 255 + 32768 = 33023.
    if (platform::prompt().chooseColor(owner, &chosen))
        *colour = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
    LOGFONTW lf = *logFont;
    lf.SetFaceName(font.family());
    // A font sized in points has pixelSize -1, so the resolved size is asked for.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // 16 pixels are stored as -16, which FontFromSerialFont reads back as 16.
    lf.lfHeight = -pixels;
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    *logFont = lf;
    return true;
}
