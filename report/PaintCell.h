#pragma once
// Painting the cells of stored report pages on any paint device (screen, printer, PDF).
#include "data/LogFont.h"
#include "report/PageMapping.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <vector>

class CReportBand;
class CReportCell;
class QPaintDevice;
class QPainter;

// A Base64 picture fitted to its aspect within the rectangle's whole millimetres, centred and
// widened by 0.3 mm to the right and downward; nothing when it does not load.
void PaintCellPicture(QPainter &painter, const PageMapping &mapping, const RECT &rect,
                      const QString &base64);
// One cell: its fill (none for 0xFFFFFF), its border lines, then its text, picture or barcode.
void PaintCell(QPainter &painter, const PageMapping &mapping, const CReportCell &cell);
// Every cell of the page, in order.
void PaintPage(QPainter &painter, const PageMapping &mapping, const CReportBand &page);

// Paints pages one after another on one device, as PaintPage does. It keeps, from cell to cell
// and page to page, each cell font's QFont and the widths of the texts measured in it, so that a
// text met again (a column's heading, a repeated value, the page footer) is measured only once;
// a change of device or scale starts afresh.
class ReportPagePainter {
public:
    void PaintPage(QPainter &painter, const PageMapping &mapping, const CReportBand &page);

private:
    friend void PaintCell(QPainter &painter, const PageMapping &mapping, const CReportCell &cell);

    struct MeasuredFont {
        LOGFONTW description;
        QFont font;
        QFontMetricsF metrics;
        QHash<QString, double> widths;
    };

    // The cell without saving the painter's state: every cell sets the pen and font it uses.
    void paintCell(QPainter &painter, const PageMapping &mapping, const CReportCell &cell);
    void paintText(QPainter &painter, const PageMapping &mapping, const CReportCell &cell, const QRectF &inner);
    // The cell font's entry at the mapping's scale on the painter's device.
    MeasuredFont &fontOf(const CReportCell &cell, const QPainter &painter, const PageMapping &mapping);

    // What the kept fonts and widths were measured for.
    const QPaintDevice *m_device = nullptr;
    int m_deviceType = 0;
    int m_dpiX = 0;
    int m_dpiY = 0;
    double m_scale = 0;
    std::vector<MeasuredFont> m_fonts;
    size_t m_last = 0;
};
