#pragma once
// Painting a report template as the designer shows it: a grey client area, the paper sheet with
// its shadow and margin corner marks, each band with its label and dotted outline, and each cell
// with its fill, borders, guide lines, selection marks and a placeholder of its content.
#include "report/PageMapping.h"

#include <QColor>
#include <QRectF>
#include <QString>

class CReportBand;
class CReportCell;
class CReportPage;
class QPainter;

// The label of a band kind: "页头->" … "页尾->", "明细头12->" for kind 122; empty for others.
QString DesignBandLabel(int kind);

// The pen of a cell's border lines: width in hundredths of a millimetre and colour.
struct DesignPen {
    int width = 1;
    QColor colour;
};
DesignPen CellBorderPen(const CReportCell &cell, bool current);

// A cell's band-relative rectangle on the page.
RECT AbsoluteCellRect(const CReportBand &band, const CReportCell &cell);

// The whole view: client area (in device pixels), sheet, bands and cells.
void PaintDesignPage(QPainter &painter, const PageMapping &mapping, const CReportPage &page,
                     const CReportCell *current, const QRectF &clientArea);
// One band: label, outline and cells.
void PaintDesignBand(QPainter &painter, const PageMapping &mapping, const CReportBand &band,
                     const CReportCell *current);
// One band repainted in place: its rectangle filled white, then the band.
void RepaintDesignBand(QPainter &painter, const PageMapping &mapping, const CReportBand &band,
                       const CReportCell *current);
