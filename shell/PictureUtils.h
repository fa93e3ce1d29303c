#pragma once
// Pictures shared by the windows: icons to and from the bytes of an icon file (designs store the
// icons of buttons and navigation items that way), pictures from bytes, a window region cut out
// of a picture by a transparent colour, the placement of a picture in a rectangle and the
// re-encoding of a picture file.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>

// A rectangle with an exclusive right and bottom edge, as the placement rules count.
struct WinRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const WinRect &) const = default;
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    static WinRect fromQRect(const QRect &r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
};

// Format facts of the icon file written by IconToBytes.
inline constexpr int kIconDirSize = 6;
inline constexpr int kIconEntrySize = 16;
inline constexpr int kIconImageOffset = kIconDirSize + kIconEntrySize; // 22
inline constexpr int kBitmapInfoHeaderSize = 40;

// The icon file bytes of one 32-bit image with its 1-bit mask (transparent where alpha is 0);
// empty for a null image.
QByteArray IconToBytes(const QImage &icon);
// The icon in the bytes, at its own size; a null image for no bytes or bytes that do not load.
QImage IconFromBytes(const QByteArray &bytes);
// A picture in any format the image readers know; a null image when it does not load.
QImage LoadBitmapFromMemory(const QByteArray &bytes);
// The pixels of the picture that are not within the tolerance of the transparent colour (bytes
// compared in the order red, green, blue), as a region of one-pixel-high runs.
QRegion RegionFromBitmap(QRgb tolerance, const QImage &bitmap, QRgb transparent);
// The largest rectangle of the picture's aspect centred in the target (fit on), the target
// (fit off), or all zeros for a picture width or height of 0.
WinRect FitRectToAspect(const WinRect &target, bool fit, int width, int height);
QRect FitRectToAspect(const QRect &target, bool fit, int width, int height);
// The MIME type and extension chosen by the second character of an extension text.
QString EncoderMimeType(const QString &extension);
QString EncoderExtension(const QString &extension);
// The file SaveImageAs writes for a source file and an extension text.
QString SaveImageTarget(const QString &sourceFile, const QString &extension);
// Re-encodes the picture file beside it (see SaveImageTarget); width 0 keeps the size, another
// width scales the height in proportion. False when it does not load or cannot be written.
bool SaveImageAs(int width, const QString &sourceFile, const QString &extension);
