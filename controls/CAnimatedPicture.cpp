#include "controls/CAnimatedPicture.h"

#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QWidget>

CAnimatedPicture::CAnimatedPicture() = default;

CAnimatedPicture::~CAnimatedPicture()
{
    Detach();
    clearPicture();
}

bool CAnimatedPicture::Attach(QWidget *window, const QString &caption, const QFont &font)
{
    if (m_window || !window)
        return false;
    m_window = window;
    auto *label = new QLabel(caption, window);
    label->setObjectName(QStringLiteral("PictureCaption"));
    label->setFont(font);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setGeometry(window->rect());
    label->hide(); // holds the caption; the item paints it
    m_caption = label;
    return true;
}

void CAnimatedPicture::Detach()
{
    delete m_caption.data();
    m_caption = nullptr;
    m_window = nullptr;
}

void CAnimatedPicture::clearPicture()
{
    delete m_movie;
    m_movie = nullptr;
    m_buffer.reset();
    m_bytes.clear();
    m_frame = QImage();
}

bool CAnimatedPicture::LoadFromBuffer(const QByteArray &bytes)
{
    clearPicture();
    if (bytes.isEmpty())
        return false;
    m_bytes = bytes;
    m_buffer = std::make_unique<QBuffer>(&m_bytes);
    m_buffer->open(QIODevice::ReadOnly);
    auto *movie = new QMovie(m_buffer.get(), QByteArray(), this);
    if (movie->isValid() && movie->frameCount() > 1) {
        m_movie = movie;
        connect(m_movie, &QMovie::frameChanged, this, [this] {
            m_frame = m_movie->currentImage();
            Invalidate();
        });
        m_movie->start();
        m_frame = m_movie->currentImage();
        if (!m_frame.isNull())
            return true;
        clearPicture();
        return false;
    }
    delete movie;
    m_buffer.reset();
    m_frame = QImage::fromData(bytes);
    if (m_frame.isNull()) {
        m_bytes.clear();
        return false;
    }
    return true;
}

QRect CAnimatedPicture::FrameRect(const QRect &area) const
{
    if (m_frame.isNull())
        return QRect();
    auto place = [](int align, int start, int length, int size, int *pos, int *extent) {
        *extent = size;
        switch (align) {
        case AlignStart: *pos = start; break;
        case AlignEnd: *pos = start + length - size; break;
        case AlignStretch: *pos = start; *extent = length; break;
        default: *pos = start + (length - size) / 2; break;
        }
    };
    int x, w, y, h;
    place(HorizontalAlign, area.x(), area.width(), m_frame.width(), &x, &w);
    place(VerticalAlign, area.y(), area.height(), m_frame.height(), &y, &h);
    return QRect(x, y, w, h);
}

void CAnimatedPicture::Draw(QPainter &painter, const QRect &area) const
{
    if (m_frame.isNull())
        return;
    if (!Transparent)
        painter.fillRect(area, m_window ? m_window->palette().window() : QBrush(Qt::white));
    painter.save();
    painter.setClipRect(area);
    painter.drawImage(FrameRect(area), m_frame);
    painter.restore();
}

void CAnimatedPicture::Invalidate()
{
    if (m_window)
        m_window->update();
}
