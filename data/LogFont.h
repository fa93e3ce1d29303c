#pragma once
// The stored font description, in the layout of the Windows LOGFONTW (92 bytes when archived).
#include <QString>

#include <cstdint>

inline constexpr int LF_FACESIZE = 32;

struct LOGFONTW
{
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    // The face name, zero-terminated within the 32 units; units after the terminator mean nothing.
    char16_t lfFaceName[LF_FACESIZE] = {};

    // The face name up to its terminator (at most 32 units).
    QString FaceName() const;
    // Sets the face name, cut to 31 units, and zero-fills the rest.
    void SetFaceName(const QString &face);

    friend bool operator==(const LOGFONTW &, const LOGFONTW &) = default;
};

inline constexpr int kLogFontSize = 92;
static_assert(sizeof(LOGFONTW) == kLogFontSize);

// Description values the designs use.
inline constexpr int FW_NORMAL = 400;
inline constexpr int DEFAULT_CHARSET = 1;
inline constexpr int PROOF_QUALITY = 2;
inline constexpr int VARIABLE_PITCH = 2;
inline constexpr int FF_ROMAN = 0x10;
