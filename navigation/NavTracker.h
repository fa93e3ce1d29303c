#pragma once
// The selection frame of the panel designer: a rectangle with eight resize handles outside it.
// Hit codes: -1 outside, 0-3 the corners top-left, top-right, bottom-right, bottom-left, 4-7 the
// sides top, right, bottom, left, 8 inside. Dragging from a hit code moves (8) or resizes the
// rectangle.
#include <QPoint>
#include <QRect>

class QPainter;

class NavTracker {
public:
    enum Style { SolidLine = 1, HatchedBorder = 2 };
    static constexpr int kHandle = 6;

    QRect rect{10, 10, 90, 90};
    int style = SolidLine;

    int HitTest(const QPoint &point) const;
    // The rectangle after dragging a hit code by delta; never narrower or lower than 1.
    static QRect Dragged(const QRect &start, int hit, const QPoint &delta);
    void Draw(QPainter &painter) const;
private:
    QRect handle(int index) const;
};
