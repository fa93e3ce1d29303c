#pragma once
// Where a report page lands on a paint device. Pages are measured in hundredths of a millimetre
// with y up; the device in pixels with y down. The y coordinates are negated here rather than by a
// mirrored painter, which would mirror the texts too.
#include "platform/WinTypes.h"

#include <QPointF>
#include <QRectF>

struct PageMapping {
    QPointF origin;  // device position of the page's (0, 0), its top-left corner
    double sx = 1.0; // device pixels per hundredth of a millimetre
    double sy = 1.0;

    // A device whose resolution is dpiX by dpiY, at the page's physical size.
    static PageMapping PhysicalSize(double dpiX, double dpiY, QPointF origin = {})
    {
        return {origin, dpiX / 2540.0, dpiY / 2540.0};
    }
    QPointF map(double x, double y) const { return origin + QPointF(x * sx, -y * sy); }
    QRectF mapRect(const RECT &rect) const
    {
        return QRectF(map(rect.left, rect.top), map(rect.right, rect.bottom)).normalized();
    }
};
