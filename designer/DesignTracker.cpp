#include "designer/DesignTracker.h"

#include <QPainter>

QRect DesignTracker::HandleRect(int hit) const
{
    const int s = kHandleSize;
    const int left = Rect.left() - s;
    const int right = Rect.left() + Rect.width();
    const int top = Rect.top() - s;
    const int bottom = Rect.top() + Rect.height();
    const int midX = Rect.left() + (Rect.width() - s) / 2;
    const int midY = Rect.top() + (Rect.height() - s) / 2;
    switch (hit) {
    case HitTopLeft: return QRect(left, top, s, s);
    case HitTopRight: return QRect(right, top, s, s);
    case HitBottomRight: return QRect(right, bottom, s, s);
    case HitBottomLeft: return QRect(left, bottom, s, s);
    case HitTop: return QRect(midX, top, s, s);
    case HitRight: return QRect(right, midY, s, s);
    case HitBottom: return QRect(midX, bottom, s, s);
    case HitLeft: return QRect(left, midY, s, s);
    default: return QRect();
    }
}

int DesignTracker::HitTest(const QPoint &point) const
{
    if (Rect.isNull())
        return HitNothing;
    for (int hit = HitTopLeft; hit <= HitLeft; ++hit)
        if (HandleRect(hit).contains(point))
            return hit;
    return Rect.contains(point) ? HitMiddle : HitNothing;
}

QRect DesignTracker::Tracked(const QRect &start, int hit, const QPoint &delta)
{
    int left = start.left();
    int top = start.top();
    int right = start.left() + start.width();
    int bottom = start.top() + start.height();
    const int dx = delta.x();
    const int dy = delta.y();
    switch (hit) {
    case HitTopLeft: left += dx; top += dy; break;
    case HitTopRight: right += dx; top += dy; break;
    case HitBottomRight: right += dx; bottom += dy; break;
    case HitBottomLeft: left += dx; bottom += dy; break;
    case HitTop: top += dy; break;
    case HitRight: right += dx; break;
    case HitBottom: bottom += dy; break;
    case HitLeft: left += dx; break;
    case HitMiddle: return start.translated(delta);
    default: return start;
    }
    return QRect(QPoint(qMin(left, right), qMin(top, bottom)),
                 QSize(qAbs(right - left), qAbs(bottom - top)));
}

void DesignTracker::Draw(QPainter &painter) const
{
    if (Rect.isNull())
        return;
    painter.save();
    if (TrackerStyle == Hatched) {
        // A hatched band just outside the rectangle.
        const int s = kHandleSize - 3;
        QBrush hatch(Qt::black, Qt::BDiagPattern);
        const QRect outer = Rect.adjusted(-s, -s, s, s);
        QRegion band = QRegion(outer).subtracted(QRegion(Rect));
        painter.setClipRegion(band);
        painter.fillRect(outer, hatch);
    } else {
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(Rect.adjusted(-1, -1, 0, 0));
        for (int hit = HitTopLeft; hit <= HitLeft; ++hit)
            painter.fillRect(HandleRect(hit), Qt::black);
    }
    painter.restore();
}
