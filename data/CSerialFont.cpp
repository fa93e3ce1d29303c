/*
 * Keeps a font description as a LOGFONTW plus a colour. The constructors, the setters and CopyTo
 * change the description first and call CreateFont afterwards. Serialize carries the whole
 * LOGFONTW field by field, while CopyTo transfers only part of it.
 */
#include "data/CSerialFont.h"

#include "data/CArchive.h"

#include <QtEndian>

#include <cstring>

QString LOGFONTW::FaceName() const
{
    int length = 0;
    // The bound matters for a name loaded by Serialize, which can fill the array without a
    // terminator.
    while (length < LF_FACESIZE && lfFaceName[length] != 0)
        ++length;
    return QString::fromUtf16(lfFaceName, length);
}

void LOGFONTW::SetFaceName(const QString &face)
{
    // Clearing the whole array terminates the name and removes the tail of a longer old one, which
    // Serialize would otherwise write out.
    std::memset(lfFaceName, 0, sizeof lfFaceName);
    // A longer name is cut so that the last unit stays zero.
    const qsizetype length = qMin<qsizetype>(face.size(), LF_FACESIZE - 1);
    for (qsizetype i = 0; i < length; ++i)
        lfFaceName[i] = face.at(i).unicode();
}

CSerialFont::CSerialFont()
{
    m_logFont.lfHeight = 12;
    m_logFont.lfWeight = FW_NORMAL;
    m_logFont.lfCharSet = DEFAULT_CHARSET;
    m_logFont.lfQuality = PROOF_QUALITY;
    m_logFont.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    m_logFont.SetFaceName(QStringLiteral("宋体"));
    CreateFont();
}

CSerialFont::CSerialFont(const QString &faceName)
    : CSerialFont()
{
    // In a LOGFONTW a negative height means the character height, a positive one the cell height,
    // so this differs from the default constructor's 12.
    m_logFont.lfHeight = -12;
    m_logFont.SetFaceName(faceName);
    CreateFont();
}

int CSerialFont::SetHeight(int height)
{
    const int previous = m_logFont.lfHeight;
    m_logFont.lfHeight = height;
    CreateFont();
    return previous;
}

int CSerialFont::SetWeight(int weight)
{
    const int previous = m_logFont.lfWeight;
    m_logFont.lfWeight = weight;
    CreateFont();
    return previous;
}

QString CSerialFont::SwapFaceName(const QString &faceName)
{
    const QString previous = m_logFont.FaceName();
    m_logFont.SetFaceName(faceName);
    CreateFont();
    return previous;
}

QString CSerialFont::SetFaceName(const QString &faceName)
{
    m_logFont.SetFaceName(faceName);
    CreateFont();
    // Read back from the array, so a name that was too long is returned as cut; SwapFaceName
    // returns the previous name instead.
    return m_logFont.FaceName();
}

void CSerialFont::SetLogFont(const LOGFONTW &logFont)
{
    m_logFont = logFont;
    CreateFont();
}

CSerialFont &CSerialFont::CopyTo(CSerialFont &other) const
{
    if (&other == this)
        return other;
    // Only face, height, weight and colour are taken over; the target keeps its own italic,
    // underline, character set and other settings.
    other.m_logFont.SetFaceName(m_logFont.FaceName());
    other.m_logFont.lfHeight = m_logFont.lfHeight;
    other.m_logFont.lfWeight = m_logFont.lfWeight;
    other.m_color = m_color;
    other.CreateFont();
    return other;
}

void CSerialFont::Serialize(CArchive &ar)
{
    ar.Exchange(m_logFont.lfHeight, m_logFont.lfWidth, m_logFont.lfEscapement,
                m_logFont.lfOrientation, m_logFont.lfWeight);
    // This is the order of the bytes in the archive; changing it would make fonts already stored
    // load with their flags mixed up.
    std::uint8_t *const flags[] = {&m_logFont.lfItalic,       &m_logFont.lfUnderline,
                                   &m_logFont.lfStrikeOut,    &m_logFont.lfCharSet,
                                   &m_logFont.lfOutPrecision, &m_logFont.lfClipPrecision,
                                   &m_logFont.lfQuality,      &m_logFont.lfPitchAndFamily};
    for (std::uint8_t *flag : flags) {
        if (ar.IsStoring())
            ar.WriteByte(*flag);
        else
            *flag = ar.ReadByte();
    }
    // The face name units are kept as they are, those after the terminator included.
    for (char16_t &unit : m_logFont.lfFaceName) {
        if (ar.IsStoring())
            ar.WriteWord(unit);
        else
            unit = ar.ReadWord();
    }
    ar.Exchange(m_color);
}
