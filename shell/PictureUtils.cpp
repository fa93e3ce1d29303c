/*
 * Converts pictures between memory, files and window shapes. Icons are written byte by byte as an
 * icon file and read back with the ico format named, while other pictures go to whichever reader
 * recognises them. A bitmap becomes a region by collecting its non-transparent runs row by row.
 * Fitting works on exclusive edges, and the QRect form converts on the way in and out. SaveImageAs
 * redraws a file at the wanted size and writes it under the name and format that one letter of the
 * extension text chooses.
 */
#include "shell/PictureUtils.h"

#include "foundation/Session.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

namespace {

// Writes in place and does not grow the array, so out must already reach past offset + 2.
void putU16(QByteArray &out, int offset, quint16 value)
{
    qToLittleEndian(value, out.data() + offset);
}

void putU32(QByteArray &out, int offset, quint32 value)
{
    qToLittleEndian(value, out.data() + offset);
}

// Rows are padded to whole 32-bit words: 17 pixels at 1 bit take (17 + 31) / 32 = 1 word, so 4
// bytes, and 33 pixels take 8.
int rowBytes(int bitCount, int width)
{
    return ((bitCount * width + 31) / 32) * 4;
}

} // namespace

QByteArray IconToBytes(const QImage &icon)
{
    if (icon.isNull())
        return {};
    const QImage image = icon.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    const int colourSize = rowBytes(32, width) * height;
    const int maskRow = rowBytes(1, width);
    const int maskSize = maskRow * height;
    const int imageBytes = kBitmapInfoHeaderSize + colourSize + maskSize;

    // A 16 x 16 icon has 1024 colour bytes and 64 mask bytes, so imageBytes is 1128 and the file
    // 1150. The zero fill also supplies the header fields not written below and the mask bits of
    // visible pixels.
    QByteArray out(kIconImageOffset + imageBytes, '\0');
    putU16(out, 0, 0);                 // reserved
    putU16(out, 2, 1);                 // icon
    putU16(out, 4, 1);                 // one image
    // One byte for each side: 256 is stored as 0, which the icon format takes to mean 256.
    out[6] = char(width & 0xFF);
    out[7] = char(height & 0xFF);
    putU16(out, 8, 32 * 1);            // bit count x planes of the colour header
    putU16(out, 10, 0);
    putU16(out, 12, 0);
    putU32(out, 14, quint32(imageBytes));
    putU32(out, 18, quint32(kIconImageOffset));

    int at = kIconImageOffset;
    putU32(out, at + 0, kBitmapInfoHeaderSize);
    putU32(out, at + 4, quint32(width));
    putU32(out, at + 8, quint32(height * 2)); // colour and mask
    putU16(out, at + 12, 1);
    putU16(out, at + 14, 32);
    putU32(out, at + 16, 0);                  // no compression
    putU32(out, at + 20, quint32(colourSize));
    at += kBitmapInfoHeaderSize;

    for (int y = height - 1; y >= 0; --y) { // bottom-up rows, BGRA
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // Four bytes a pixel fill whole words, so colour rows need no padding.
        for (int x = 0; x < width; ++x) {
            out[at++] = char(qBlue(line[x]));
            out[at++] = char(qGreen(line[x]));
            out[at++] = char(qRed(line[x]));
            out[at++] = char(qAlpha(line[x]));
        }
    }
    for (int y = height - 1; y >= 0; --y) { // 1 where the icon is transparent
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in the row's second
        // byte.
        for (int x = 0; x < width; ++x)
            if (qAlpha(line[x]) == 0)
                out[at + x / 8] = char(uchar(out[at + x / 8]) | (0x80 >> (x % 8)));
        at += maskRow;
    }
    return out;
}

QImage IconFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    // Read from memory: no file in the program folder, which may be read-only, and no file
    // shared between threads.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    return reader.read();
}

QImage LoadBitmapFromMemory(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read();
}

QRegion RegionFromBitmap(QRgb tolerance, const QImage &bitmap, QRgb transparent)
{
    if (bitmap.isNull())
        return {};
    // Gives 32-bit pixels for the QRgb scan below; alpha plays no part in the comparison.
    const QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
    const int low[3] = {qRed(transparent), qGreen(transparent), qBlue(transparent)};
    // The tolerance reaches only upward from the transparent colour: a channel of 250 with
    // tolerance 10 matches 250 to 255, and 249 does not match.
    const int high[3] = {qMin(255, low[0] + qRed(tolerance)), qMin(255, low[1] + qGreen(tolerance)),
                         qMin(255, low[2] + qBlue(tolerance))};
    auto isTransparent = [&](QRgb pixel) {
        const int value[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
        for (int i = 0; i < 3; ++i)
            if (value[i] < low[i] || value[i] > high[i])
                return false;
        return true;
    };
    // Runs are collected and combined in batches, as a region built from a long rectangle list
    // at once would be.
    constexpr int kBatch = 2000;
    QRegion result;
    QList<QRect> runs;
    runs.reserve(100);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            while (x < image.width() && isTransparent(line[x]))
                ++x;
            const int start = x;
            while (x < image.width() && !isTransparent(line[x]))
                ++x;
            // A row that ends in transparent pixels arrives here with an empty run.
            if (x > start) {
                runs.append(QRect(start, y, x - start, 1));
                if (runs.size() == kBatch) {
                    QRegion batch;
                    // setRects needs rectangles sorted by row and then by left edge, with none
                    // touching in a row. The scan order gives that, and a transparent pixel parts
                    // neighbouring runs.
                    batch.setRects(runs.constData(), int(runs.size()));
                    result = result.united(batch);
                    runs.clear();
                }
            }
        }
    }
    // The last batch is seldom full and still has to be added.
    if (!runs.isEmpty()) {
        QRegion batch;
        batch.setRects(runs.constData(), int(runs.size()));
        result = result.united(batch);
    }
    return result;
}

WinRect FitRectToAspect(const WinRect &target, bool fit, int w, int h)
{
    if (w == 0 || h == 0)
        return {};
    if (!fit)
        return target;
    const int targetWidth = target.right - target.left;
    const int targetHeight = target.bottom - target.top;
    const double aspect = double(w) / double(h);
    WinRect out;
    // The picture is wider in shape than the target, so the width limits it. A 300 x 100 picture
    // in a 200 x 100 target at 0,0 gets height int(66.7) = 66, top 17 and bottom 83. The right
    // edge follows from the rounded height, 3 x 66 = 198, and so can fall short of the target's.
    if (aspect > double(targetWidth) / double(targetHeight)) {
        const int height = int(double(targetWidth) * h / w);
        out.top = target.top + (targetHeight - height) / 2;
        out.bottom = out.top + height;
        out.left = target.left;
        out.right = out.left + int(aspect * height);
    } else {
        // Here the height limits: a 100 x 100 picture in the same target gets width 100, left 50
        // and right 150.
        const int width = int(double(targetHeight) * w / h);
        out.left = target.left + (targetWidth - width) / 2;
        out.right = out.left + width;
        out.top = target.top;
        out.bottom = out.top + int(width / aspect);
    }
    return out;
}

QRect FitRectToAspect(const QRect &target, bool fit, int width, int height)
{
    return FitRectToAspect(WinRect::fromQRect(target), fit, width, height).toQRect();
}

namespace {

// Expects the text with its dot: ".PNG" gives 'p', but "png" gives 'n' and so the JPEG default.
// Texts under two characters give a null character and the same default.
QChar encoderKey(const QString &extension)
{
    return extension.size() > 1 ? extension.at(1).toLower() : QChar();
}

} // namespace

QString EncoderMimeType(const QString &extension)
{
    switch (encoderKey(extension).unicode()) {
    case 'b': return QStringLiteral("image/bmp");
    case 'g': return QStringLiteral("image/gif");
    case 'p': return QStringLiteral("image/png");
    case 't': return QStringLiteral("image/tiff");
    default: return QStringLiteral("image/jpeg");
    }
}

QString EncoderExtension(const QString &extension)
{
    switch (encoderKey(extension).unicode()) {
    case 'b': return QStringLiteral(".bmp");
    case 'g': return QStringLiteral(".gif");
    case 'p': return QStringLiteral(".png");
    case 't': return QStringLiteral(".tiff");
    default: return QStringLiteral(".jpeg");
    }
}

QString SaveImageTarget(const QString &sourceFile, const QString &extension)
{
    // The source path loses its own extension, cut at the first place that text occurs.
    QString base = sourceFile;
    const qsizetype dot = sourceFile.lastIndexOf(QLatin1Char('.'));
    const qsizetype separator = qMax(sourceFile.lastIndexOf(QLatin1Char('/')),
                                     sourceFile.lastIndexOf(QLatin1Char('\\')));
    // A dot before the last separator belongs to a folder name: "a.b/pic" with ".png" becomes
    // "a.b/pic.png".
    if (dot > separator) {
        const qsizetype at = sourceFile.indexOf(sourceFile.mid(dot));
        // A cut that would leave nothing is not made.
        if (at > 0)
            base = sourceFile.left(at);
    }
    return base + EncoderExtension(extension);
}

bool SaveImageAs(int width, const QString &sourceFile, const QString &extension)
{
    QImageReader reader(sourceFile);
    const QImage source = reader.read();
    if (source.isNull())
        return false;
    QSize size = source.size();
    // The product is taken in 64 bits so that it cannot overflow, and a flat picture keeps one
    // row: 1000 x 4 at width 100 would give height 0.
    if (width > 0)
        size = QSize(width, qMax(1, int(qint64(source.height()) * width / source.width())));
    QImage bitmap(size, QImage::Format_ARGB32);
    bitmap.fill(Qt::transparent);
    {
        // The block ends the painter before the bitmap is converted or written.
        QPainter painter(&bitmap);
        painter.drawImage(QRect(QPoint(0, 0), size), source);
    }
    const QString mime = EncoderMimeType(extension);
    const QByteArray format = mime.mid(6).toLatin1(); // after "image/"
    QImageWriter writer(SaveImageTarget(sourceFile, extension), format);
    // These two are written without an alpha channel.
    if (format == "jpeg" || format == "bmp")
        return writer.write(bitmap.convertToFormat(QImage::Format_RGB32));
    return writer.write(bitmap);
}
