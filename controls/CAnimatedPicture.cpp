/*
 * Decodes a picture from a byte array and steps through its frames with a single-shot timer that
 * each tick arms again. Loading tries QMovie first and falls back to one still image; either way
 * m_frame holds what Draw paints. Attach the window before loading an animation: a tick that finds
 * no window ends the chain, and Attach does not restart it.
 */
#include "controls/CAnimatedPicture.h"

#include "controls/CStaText.h"

#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QWidget>

CAnimatedPicture::CAnimatedPicture()
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CAnimatedPicture::nextFrame);
}

CAnimatedPicture::~CAnimatedPicture()
{
    Detach();
}

bool CAnimatedPicture::Attach(QWidget *window, const QString &caption, const QFont &font)
{
    // m_window is a QPointer, so once the window has been destroyed elsewhere a new one can be
    // attached without Detach.
    if (m_window || !window)
        return false;
    m_window = window;
    if (!caption.isEmpty()) {
        delete m_caption.data();
        // The caption line over the bottom of the window; it fits itself to its text.
        auto *label = new CStaText(window);
        label->setObjectName(QStringLiteral("PictureCaption"));
        label->setText(caption);
        label->setFont(font);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setGeometry(window->rect());
        label->show();
        m_caption = label;
    }
    return true;
}

QWidget *CAnimatedPicture::Detach()
{
    // Kept aside because the member is cleared below; the window itself is not deleted, only the
    // caption is.
    QWidget *window = m_window;
    delete m_caption.data();
    m_caption = nullptr;
    m_window = nullptr;
    Unload();
    return window;
}

void CAnimatedPicture::DestroyAttached()
{
    if (m_window)
        delete Detach();
}

void CAnimatedPicture::Unload()
{
    // The order matters: the movie reads from the buffer and the buffer points at m_bytes, so each
    // goes before what it depends on.
    m_timer.stop();
    delete m_movie;
    m_movie = nullptr;
    m_buffer.reset();
    m_bytes.clear();
    m_frame = QImage();
    m_nFrame = 0;
    m_nFrameCount = 0;
}

bool CAnimatedPicture::LoadFromResource(const QString &path)
{
    QFile file(path);
    // The picture loaded before stays when the file cannot be opened; a file that opens but holds
    // no picture clears it.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return LoadFromBuffer(file.readAll());
}

bool CAnimatedPicture::LoadFromBuffer(const QByteArray &bytes)
{
    Unload();
    if (bytes.isEmpty())
        return false;
    m_bytes = bytes;
    m_buffer = std::make_unique<QBuffer>(&m_bytes);
    m_buffer->open(QIODevice::ReadOnly);
    auto *movie = new QMovie(m_buffer.get(), QByteArray(), this);
    movie->setCacheMode(QMovie::CacheNone);
    // A single frame, or a format that reports no frame count, is left to QImage below. The movie
    // is never started, only moved by jumps, so m_timer alone sets the pace.
    if (movie->isValid() && movie->frameCount() > 1 && movie->jumpToFrame(0)) {
        m_movie = movie;
        m_nFrameCount = movie->frameCount();
        m_frame = movie->currentImage();
        if (m_frame.isNull()) {
            Unload();
            return false;
        }
        Invalidate();
        scheduleFrame();
        return true;
    }
    delete movie;
    m_buffer.reset();
    m_frame = QImage::fromData(bytes);
    if (m_frame.isNull()) {
        m_bytes.clear();
        return false;
    }
    m_nFrameCount = 1;
    Invalidate();
    return true;
}

void CAnimatedPicture::scheduleFrame()
{
    // The current frame's own delay; a frame without one still waits a moment.
    const int delay = m_movie ? m_movie->nextFrameDelay() : 0;
    m_timer.start(qMax(1, delay));
}

void CAnimatedPicture::nextFrame()
{
    if (!m_window || !m_movie || m_nFrame > kLastAnimatedFrame)
        return;
    // A hidden window keeps its frame.
    if (m_window->isVisible()) {
        // With 12 frames, index 11 wraps to 0 and the animation loops for good. With 150 frames it
        // reaches 101, shows that frame and is not scheduled again.
        m_nFrame = (m_nFrame + 1) % m_nFrameCount;
        if (m_nFrame == 0 ? m_movie->jumpToFrame(0) : m_movie->jumpToNextFrame()) {
            m_frame = m_movie->currentImage();
            Invalidate();
        }
    }
    if (m_nFrame <= kLastAnimatedFrame)
        scheduleFrame();
}

QRect CAnimatedPicture::FrameRect(const QRect &area) const
{
    if (m_frame.isNull())
        return QRect();
    // One tiled direction is enough to tile both.
    if (HorizontalAlign == AlignTile || VerticalAlign == AlignTile)
        return area;
    // Places one axis. A 50 pixel frame in a length of 200 starts at 75 centred and at 150 at the
    // end; a frame larger than the area gets a start before it, which Draw clips.
    auto place = [](int align, int start, int length, int size, int *pos, int *extent) {
        *extent = size;
        switch (align) {
        case AlignCentre: *pos = start + (length - size) / 2; break;
        case AlignStart: *pos = start; break;
        case AlignEnd: *pos = start + length - size; break;
        default: *pos = start; *extent = length; break;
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
    // The parent's window brush stands in for transparency; without a parent the solid colour is
    // used.
    if (DrawMode == DrawOverParent) {
        const QWidget *parent = m_window ? m_window->parentWidget() : nullptr;
        painter.fillRect(area, parent ? parent->palette().window() : QBrush(BackColor));
    } else if (DrawMode != DrawDirect) {
        painter.fillRect(area, BackColor);
    }
    painter.save();
    painter.setClipRect(area);
    if (HorizontalAlign == AlignTile || VerticalAlign == AlignTile)
        painter.drawTiledPixmap(area, QPixmap::fromImage(m_frame));
    else
        painter.drawImage(FrameRect(area), m_frame);
    painter.restore();
}

void CAnimatedPicture::Invalidate()
{
    if (m_window)
        m_window->update();
}
