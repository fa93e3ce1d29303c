#pragma once
// The picture player of picture items: plays the bytes of a picture file (every frame of a GIF
// in turn, any other format the image readers know as one still picture) into the window it is
// attached to. The window paints it from its own paint handler with Draw; a child label of the
// window carries the caption.
#include <QByteArray>
#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>


class QMovie;
class QPainter;
class QWidget;

class CAnimatedPicture : public QObject {
    Q_OBJECT
public:
    // Alignment: 0 centre, 1 left or top, 2 right or bottom, 3 stretch.
    enum Align { AlignCentre = 0, AlignStart = 1, AlignEnd = 2, AlignStretch = 3 };

    CAnimatedPicture();
    ~CAnimatedPicture() override;

    // Attaches to the window with a caption and its font; false when already attached.
    bool Attach(QWidget *window, const QString &caption, const QFont &font);
    void Detach();
    QWidget *Window() const { return m_window; }
    // The child label holding the caption; null when not attached.
    QLabel *CaptionWindow() const { return m_caption; }

    // Loads a picture file's bytes; false (nothing shown) when they are no picture.
    bool LoadFromBuffer(const QByteArray &bytes);
    bool IsLoaded() const { return !m_frame.isNull(); }
    bool IsAnimated() const { return m_movie != nullptr; }
    QImage CurrentFrame() const { return m_frame; }

    // Transparent mode 1 draws into the parent's area without a background of its own.
    int Transparent = 0;
    int HorizontalAlign = AlignCentre;
    int VerticalAlign = AlignCentre;

    // Where the current frame lies in a window of this size.
    QRect FrameRect(const QRect &area) const;
    // Draws the current frame into the window's area.
    void Draw(QPainter &painter, const QRect &area) const;
    // Repaints the attached window.
    void Invalidate();

private:
    void clearPicture();

    QPointer<QWidget> m_window;
    QPointer<QLabel> m_caption;
    QByteArray m_bytes;
    std::unique_ptr<QBuffer> m_buffer;
    QMovie *m_movie = nullptr;
    QImage m_frame;
};
