#pragma once
// A picture held in memory: loaded from a file or from bytes, drawn into a rectangle, measured and
// saved back to a file as the bytes it came from.
#include <QByteArray>
#include <QImage>
#include <QString>

class QPainter;
class QRect;

class CPictureHelper {
public:
    // Drops the current picture and loads the file; false (no picture) when it cannot be read.
    bool LoadFromFile(const QString &path);
    // Drops the current picture and loads it from the bytes; false when they hold no picture.
    bool LoadFromBuffer(const QByteArray &bytes);
    // Renders the whole picture into the rectangle; false without a picture.
    bool Draw(QPainter &painter, const QRect &rect) const;
    // Writes the bytes the picture was loaded from; false without a picture or when the file
    // cannot be written.
    bool SaveToFile(const QString &path) const;
    void FreePicture();

    bool IsEmpty() const { return m_Image.isNull(); }
    int Width() const { return m_Image.width(); }
    int Height() const { return m_Image.height(); }
    int DataSize() const { return int(m_Bytes.size()); }
    const QImage &Image() const { return m_Image; }

private:
    QImage m_Image;
    QByteArray m_Bytes;
};
