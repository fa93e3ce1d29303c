#pragma once
// The rectangle tracker of the design canvas: a rectangle in canvas coordinates with eight
// square handles outside it. The canvas's own tracker is drawn with a solid line, the trackers
// of a multiple selection with a hatched border. Dragging is done by the canvas; the tracker
// only tells which handle a point hits and what rectangle a drag from a handle gives.
#include <QPoint>
#include <QRect>

class QPainter;

class DesignTracker {
public:
    enum Style { Solid, Hatched };
    // Hit values: nothing, the four corners, the four sides, the inside.
    enum Hit {
        HitNothing = -1,
        HitTopLeft = 0,
        HitTopRight = 1,
        HitBottomRight = 2,
        HitBottomLeft = 3,
        HitTop = 4,
        HitRight = 5,
        HitBottom = 6,
        HitLeft = 7,
        HitMiddle = 8,
    };
    static constexpr int kHandleSize = 7;

    DesignTracker() = default;
    DesignTracker(const QRect &rect, Style style) : Rect(rect), TrackerStyle(style) {}

    // The handle or inside the point lies on; handles win over the inside.
    int HitTest(const QPoint &point) const;
    // The handle rectangle of a hit value 0 to 7.
    QRect HandleRect(int hit) const;
    void Draw(QPainter &painter) const;

    // The rectangle a drag by delta from the hit value gives: corners and sides move their
    // edges, the inside moves the whole rectangle. Inverted rectangles are normalised.
    static QRect Tracked(const QRect &start, int hit, const QPoint &delta);

    QRect Rect;
    Style TrackerStyle = Solid;
};
