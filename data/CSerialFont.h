#pragma once
// The serialisable font of every design record: a font description (LOGFONTW) and a text
// colour. The description the current font was made from is kept beside it: reading a record
// replaces the description but not the font, as the setters and CopyTo create a new one. Code
// with a window derives its QFont from CreatedFont().
#include "data/LogFont.h"

#include <QString>

#include <optional>

class CArchive;

class CSerialFont
{
public:
    // Height 12, weight 400, character set 1, quality 2, pitch and family 0x12, face "宋体".
    CSerialFont();
    // As the default, with the given face and height -12.
    explicit CSerialFont(const QString &faceName);

    // Each setter changes the description and creates a new font from it.
    int SetHeight(int height);                        // returns the previous height
    int SetWeight(int weight);                        // returns the previous weight
    QString SwapFaceName(const QString &faceName);    // returns the previous face name
    QString SetFaceName(const QString &faceName);     // returns the face name now held
    void SetLogFont(const LOGFONTW &logFont);
    // Copies face name, height, weight and colour (nothing else of the description) into the
    // other font and creates its font; copying onto itself does nothing.
    CSerialFont &CopyTo(CSerialFont &other) const;

    // The 92 bytes of the description, then the colour (4 bytes). Reading keeps the font.
    void Serialize(CArchive &ar);

    const LOGFONTW &GetLogFont() const { return m_logFont; }
    // Text colour as a Windows colour value (0x00BBGGRR).
    int GetColor() const { return m_color; }
    void SetColor(int color) { m_color = color; }
    // The description the current font was created from; empty when there is no font.
    const std::optional<LOGFONTW> &CreatedFont() const { return m_font; }

private:
    void CreateFont() { m_font = m_logFont; }

    std::optional<LOGFONTW> m_font;
    LOGFONTW m_logFont;
    int m_color = 0;
};
