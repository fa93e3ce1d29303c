#pragma once
// The picture player of picture items and waiting animations: plays the bytes of a picture file
// (every frame of a GIF in turn, any other format the image readers know as one still picture)
// into the window it is attached to. The window paints it from its own paint handler with Draw; a
// caption line (CStaText) lies over the bottom of the window. The frames advance on an
// interface-thread timer
// by the delays stored in the picture, only while the window is visible, and an animation stops
// once its frame index passes 100.
#include "controls/CStaText.h"

#include <QByteArray>
#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <memory>

class QMovie;
class QPainter;
class QWidget;

class CAnimatedPicture : public QObject {
    Q_OBJECT
public:
    // Alignment: 0 centre, 1 left or top, 2 right or bottom, 4 tiled over the window; any other
    // value stretches over the window's width or height.
    enum Align { AlignCentre = 0, AlignStart = 1, AlignEnd = 2, AlignStretch = 3, AlignTile = 4 };
    // Drawing: 1 straight over what the window shows, 2 over the parent's background, any other
    // value over the solid background colour.
    enum Mode { DrawOverBackColor = 0, DrawDirect = 1, DrawOverParent = 2 };
    // The frame index past which an animation stops.
    static constexpr int kLastAnimatedFrame = 100;

    CAnimatedPicture();
    ~CAnimatedPicture() override;

    // Attaches to the window; a caption that is not empty becomes the caption line, in the font.
    // False when already attached.
    bool Attach(QWidget *window, const QString &caption, const QFont &font);
    // Forgets the window and unloads the picture; the window that was attached.
    QWidget *Detach();
    // Detaches and deletes the attached window.
    void DestroyAttached();
    QWidget *Window() const { return m_window; }
    // The caption line; null when not attached or without a caption.
    CStaText *CaptionWindow() const { return m_caption; }

    // Loads a picture file's bytes; false (nothing shown) when they are no picture.
    bool LoadFromBuffer(const QByteArray &bytes);
    // Loads a picture of the program's resources (":/...") or a file; false when it is missing
    // or no picture.
    bool LoadFromResource(const QString &path);
    // Stops the animation and frees the picture.
    void Unload();
    bool IsLoaded() const { return !m_frame.isNull(); }
    bool IsAnimated() const { return m_movie != nullptr; }
    // Whether the frames are still advancing.
    bool IsRunning() const { return m_timer.isActive(); }
    int FrameIndex() const { return m_nFrame; }
    int FrameCount() const { return m_nFrameCount; }
    QImage CurrentFrame() const { return m_frame; }

    int DrawMode = DrawOverBackColor;
    QColor BackColor = Qt::black;
    int HorizontalAlign = AlignCentre;
    int VerticalAlign = AlignCentre;

    // Where the current frame lies in a window of this size (the whole area when tiled).
    QRect FrameRect(const QRect &area) const;
    // Draws the current frame into the window's area.
    void Draw(QPainter &painter, const QRect &area) const;
    // Repaints the attached window.
    void Invalidate();

private:
    void nextFrame();
    void scheduleFrame();

    QPointer<QWidget> m_window;
    QPointer<CStaText> m_caption;
    QByteArray m_bytes;
    std::unique_ptr<QBuffer> m_buffer;
    QMovie *m_movie = nullptr;
    QImage m_frame;
    int m_nFrame = 0;
    int m_nFrameCount = 0;
    QTimer m_timer;
};
