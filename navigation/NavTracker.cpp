/*
 * Computes, hit-tests and paints a selection frame with its handles. HitTest turns a point into a
 * hit code, and Dragged turns that code and a mouse offset into a new rectangle without changing
 * the tracker, so the caller has to store the result in rect.
 */
#include "navigation/NavTracker.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

QRect NavTracker::handle(int index) const
{
    // Outside the rectangle: each handle touches the frame from outside.
    const int l = rect.left() - kHandle, t = rect.top() - kHandle;
    // These are one past the last pixel, unlike QRect::right() and bottom(). For the default
    // 10,10,90,90 the left handles start at 4, the right ones at 100 and the middle ones at 10 +
    // 45 - 3 = 52.
    const int r = rect.left() + rect.width(), b = rect.top() + rect.height();
    const int cx = rect.left() + rect.width() / 2 - kHandle / 2;
    const int cy = rect.top() + rect.height() / 2 - kHandle / 2;
    switch (index) {
    case 0: return QRect(l, t, kHandle, kHandle);
    case 1: return QRect(r, t, kHandle, kHandle);
    case 2: return QRect(r, b, kHandle, kHandle);
    case 3: return QRect(l, b, kHandle, kHandle);
    case 4: return QRect(cx, t, kHandle, kHandle);
    case 5: return QRect(r, cy, kHandle, kHandle);
    case 6: return QRect(cx, b, kHandle, kHandle);
    case 7: return QRect(l, cy, kHandle, kHandle);
    default: return QRect();
    }
}

int NavTracker::HitTest(const QPoint &point) const
{
    // On a rectangle less than 6 wide or high, side handles overlap corner ones; the lower index
    // wins, so the corner is taken.
    for (int i = 0; i < 8; ++i)
        if (handle(i).contains(point))
            return i;
    return rect.contains(point) ? 8 : -1;
}

QRect NavTracker::Dragged(const QRect &start, int hit, const QPoint &delta)
{
    // Works on edges rather than sizes, so each case shifts only the edges its handle holds. delta
    // counts from start, not from the previous mouse move.
    int l = start.left(), t = start.top();
    int r = start.left() + start.width(), b = start.top() + start.height();
    const int dx = delta.x(), dy = delta.y();
    switch (hit) {
    case 0: l += dx; t += dy; break;
    case 1: r += dx; t += dy; break;
    case 2: r += dx; b += dy; break;
    case 3: l += dx; b += dy; break;
    case 4: t += dy; break;
    case 5: r += dx; break;
    case 6: b += dy; break;
    case 7: l += dx; break;
    case 8: l += dx; r += dx; t += dy; b += dy; break;
    default: break;
    }
    // Edges dragged past each other do not swap: moving the left side of 10..100 by 200 gives left
    // 210 and width 1.
    return QRect(l, t, std::max(1, r - l), std::max(1, b - t));
}

void NavTracker::Draw(QPainter &painter) const
{
    painter.save();
    QPen pen(Qt::black, 1, style == HatchedBorder ? Qt::DashLine : Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a QRect one pixel beyond its width and height, so the outline is
    // shrunk to stay inside rect and clear of the handles.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    if (style == SolidLine)
        for (int i = 0; i < 8; ++i)
            painter.fillRect(handle(i), Qt::black);
    painter.restore();
}
