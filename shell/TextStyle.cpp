/*
 * Copies the text style of one design font to another and turns Windows colour numbers into Qt
 * colours.
 */
#include "shell/TextStyle.h"

#include "data/CSerialFont.h"

#include <QColor>
#include <QPainter>

QColor ColorFromColorRef(int colorRef)
{
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

void CopyTextStyle(const CSerialFont &source, CSerialFont &target, QPainter *dc)
{
    const LOGFONTW &from = source.GetLogFont();
    target.SetFaceName(from.FaceName());
    target.SetHeight(from.lfHeight);
    target.SetWeight(from.lfWeight);
    target.SetColor(source.GetColor());
    if (dc)
        dc->setPen(ColorFromColorRef(source.GetColor()));
}
