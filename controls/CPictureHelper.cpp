/*
 * Keeps a decoded image beside the encoded bytes it came from: drawing scales the image, while
 * saving writes the bytes back unchanged, without encoding again.
 */
#include "controls/CPictureHelper.h"

#include <QFile>
#include <QPainter>
#include <QSaveFile>

bool CPictureHelper::LoadFromFile(const QString &path)
{
    FreePicture();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return LoadFromBuffer(file.readAll());
}

bool CPictureHelper::LoadFromBuffer(const QByteArray &bytes)
{
    FreePicture();
    if (bytes.isEmpty() || !m_Image.loadFromData(bytes))
        return false;
    // Kept only after a successful decode, so image and bytes are present or absent together.
    m_Bytes = bytes;
    return true;
}

bool CPictureHelper::Draw(QPainter &painter, const QRect &rect) const
{
    if (m_Image.isNull())
        return false;
    painter.drawImage(rect, m_Image);
    return true;
}

bool CPictureHelper::SaveToFile(const QString &path) const
{
    if (m_Image.isNull())
        return false;
    QSaveFile file(path);
    // The target is replaced only by commit, so a short write leaves an existing file untouched.
    return file.open(QIODevice::WriteOnly) && file.write(m_Bytes) == m_Bytes.size()
        && file.commit();
}

void CPictureHelper::FreePicture()
{
    m_Image = QImage();
    m_Bytes.clear();
}
