/*
 * Paints the report designer's view: the page on a grey surface, its margin marks, and each band
 * with a label, a dotted outline and its cells, which show placeholders instead of data.
 * PaintDesignPage draws the page and hands each band to PaintDesignBand, which RepaintDesignBand
 * also uses to refresh one band alone. Cell rectangles are relative to their band, so
 * AbsoluteCellRect must convert them before they are mapped to the device. The selection shows
 * through the border pens.
 */
#include "report/ReportDesignPainter.h"

#include "report/PaintCell.h"
#include "report/ReportFonts.h"
#include "report/core/CReportBand.h"
#include "report/core/CReportPage.h"
#include "report/core/ReportCodes.h"
#include "shell/TextStyle.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

// Cells of this colour are not filled, so the band label or other cells beneath them stay visible.
constexpr int kDesignNoFill = 0xFFFFFF;
const QColor kClientGrey(200, 200, 200);
const QColor kMarkGrey(120, 120, 120);
const QColor kLabelGrey(220, 220, 220);
const QColor kSelectedOther(255, 200, 0);

// A pen of a width in hundredths of a millimetre; never thinner than one device pixel.
QPen designPen(const PageMapping &m, const QColor &colour, int width, Qt::PenStyle style)
{
    QPen pen(colour, std::max(1.0, width * m.sx), style);
    // Qt's default square cap would extend each line by half its width beyond its end points.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void drawSegment(QPainter &p, const PageMapping &m, int x0, int y0, int x1, int y1)
{
    p.drawLine(m.map(x0, y0), m.map(x1, y1));
}

// Draws an L of two 10 mm arms at each corner of the area within the margins, pointing outward.
// Margins and page size are in millimetres, hence the factor 100: a width of 210 with a right
// margin of 20 puts x1 at 19000.
void paintMarginMarks(QPainter &p, const PageMapping &m, const CReportPage &page)
{
    if (!page.LeftMargin && !page.RightMargin && !page.TopMargin && !page.BottomMargin)
        return;
    p.setPen(designPen(m, kMarkGrey, 1, Qt::DotLine));
    const int x0 = page.LeftMargin * 100;
    // Page y runs from 0 at the top edge down to negative values, so distances from the top are
    // negated.
    const int y0 = -page.TopMargin * 100;
    const int x1 = (page.PageWidth - page.RightMargin) * 100;
    const int y1 = -(page.PageHeight - page.BottomMargin) * 100;
    drawSegment(p, m, x0 - 1000, y0, x0, y0);
    drawSegment(p, m, x0, y0, x0, y0 + 1000);
    drawSegment(p, m, x1 + 1000, y0, x1, y0);
    drawSegment(p, m, x1, y0, x1, y0 + 1000);
    drawSegment(p, m, x0 - 1000, y1, x0, y1);
    drawSegment(p, m, x0, y1, x0, y1 - 1000);
    drawSegment(p, m, x1 + 1000, y1, x1, y1);
    drawSegment(p, m, x1, y1, x1, y1 - 1000);
}

// The design-time text of a cell; its query sample and picture are its Picture.
QString placeholderText(const CReportCell &cell)
{
    switch (cell.Type) {
    case CELL_TEXT: return cell.Name;
    case CELL_FIELD: return cell.Field;
    case CELL_FIELD_NAME_AT:
    case CELL_FIELD_VALUE_AT:
    case CELL_ROW_COL_VALUE:
    case CELL_TOTAL_SUM:
    case CELL_TOTAL_AVG:
    case CELL_PAGE_SUM:
    case CELL_PAGE_AVG:
        // Without a field name the cell shows its column number, and nothing when RefCol is
        // negative.
        if (!cell.Field.isEmpty())
            return cell.Field;
        return cell.RefCol >= 0 ? QString::number(cell.RefCol) : QString();
    case CELL_DATE: return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    case CELL_DATETIME:
        return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case CELL_TIME: return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    case CELL_PAGE_NO: return QStringLiteral("第1页");
    case CELL_PAGE_COUNT: return QStringLiteral("共1页");
    case CELL_QUERY: return cell.Picture;
    default: return QString();
    }
}

// Maps the codes 0, 1 and 2 to the flags given, so that one function serves both directions; -1
// marks an unknown code, for which text that fits is not drawn.
int alignFlag(int align, int first, int second, int third)
{
    switch (align) {
    case 0: return first;
    case 1: return second;
    case 2: return third;
    default: return -1;
    }
}

void paintCellText(QPainter &p, const PageMapping &m, const CReportCell &cell, const RECT &r)
{
    const QString text = placeholderText(cell);
    if (text.isEmpty())
        return;
    const QFont font = ReportCellFont(cell.Font, m.sy);
    p.setFont(font);
    p.setPen(ColorFromColorRef(cell.Font.GetColor()));
    const QRectF rect = m.mapRect(r);
    const QFontMetricsF metrics(font, p.device());
    // Text must fit in the cell's width less 1 mm to stay on one line: a cell 3000 wide at 96 dpi
    // allows 2900 * 96 / 2540, about 109.6 pixels. Wider text wraps from the top-left corner and
    // ignores the alignment.
    if (metrics.horizontalAdvance(text) > (r.right - r.left - 100) * m.sx) {
        p.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        return;
    }
    const int h = alignFlag(cell.HAlign, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight);
    const int v = alignFlag(cell.VAlign, Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom);
    if (h >= 0 && v >= 0)
        p.drawText(rect, h | v | Qt::TextSingleLine, text);
}

void paintCell(QPainter &p, const PageMapping &m, const CReportBand &band, const CReportCell &cell,
               const CReportCell *current)
{
    const RECT r = AbsoluteCellRect(band, cell);
    // The fill takes the cell's full rectangle; only the border lines below are held within the
    // band.
    if (cell.BackColor != kDesignNoFill)
        p.fillRect(m.mapRect(r), ColorFromColorRef(cell.BackColor));
    const RECT &b = band.Rect;
    // Taking min and max lets the clamp work whichever edge is larger; with y upward, top is
    // normally above bottom in value. In a band from 0 to 19000, a cell ending at 19500 gets its
    // right line at 19000, which is the band's edge and so is left out.
    const int left = std::clamp<int>(r.left, std::min(b.left, b.right), std::max(b.left, b.right));
    const int right = std::clamp<int>(r.right, std::min(b.left, b.right), std::max(b.left, b.right));
    const int top = std::clamp<int>(r.top, std::min(b.bottom, b.top), std::max(b.bottom, b.top));
    const int bottom =
        std::clamp<int>(r.bottom, std::min(b.bottom, b.top), std::max(b.bottom, b.top));

    // Cells are compared by address, so current must point to the very object held in the band,
    // not to a copy.
    const DesignPen border = CellBorderPen(cell, &cell == current);
    p.setPen(designPen(m, border.colour, border.width, Qt::SolidLine));
    // A border on the band's own edge is left to the band's outline.
    if (cell.RightLine == 1 && right != b.right)
        drawSegment(p, m, right, bottom, right, top);
    if (cell.TopLine == 1 && top != b.top)
        drawSegment(p, m, right, top, left, top);
    if (cell.LeftLine == 1 && left != b.left)
        drawSegment(p, m, left, top, left, bottom);
    if (cell.BottomLine == 1 && bottom != b.bottom)
        drawSegment(p, m, left, bottom, right, bottom);

    // Sides without a border are still drawn, in pale grey or in red when selected, so that the
    // cell's extent can be seen in the designer. Unlike the real borders, they are also drawn
    // along the band's edge.
    if (cell.Selected)
        p.setPen(designPen(m, Qt::red, 5, Qt::SolidLine));
    else
        p.setPen(designPen(m, kLabelGrey, 1, Qt::SolidLine));
    if (cell.RightLine == 0)
        drawSegment(p, m, right, bottom, right, top);
    if (cell.TopLine == 0)
        drawSegment(p, m, right, top, left, top);
    if (cell.LeftLine == 0)
        drawSegment(p, m, left, top, left, bottom);
    if (cell.BottomLine == 0)
        drawSegment(p, m, left, bottom, right, bottom);

    // The picture is fitted to the unclamped rectangle, so its place does not depend on the band's
    // size.
    if (cell.Type == CELL_IMAGE)
        PaintCellPicture(p, m, r, cell.Picture);
    else
        paintCellText(p, m, cell, r);
}

} // namespace

QString DesignBandLabel(int kind)
{
    static const char *const kLabels[] = {"页头", "表头", "明细头", "明细", "明细尾", "表尾", "页尾"};
    if (kind >= 0 && kind <= 6)
        return QString::fromUtf8(kLabels[kind]) + QStringLiteral("->");
    // Negative kinds and 7 to 9 have no label.
    if (kind < 10)
        return QString();
    // From 10 on, the last digit picks the label and the rest is its number: 23 gives "明细2->".
    // Only the digits 2 to 4 may be numbered this way.
    const int base = kind % 10;
    if (base < 2 || base > 4)
        return QString();
    return QString::fromUtf8(kLabels[base]) + QString::number(kind / 10) + QStringLiteral("->");
}

DesignPen CellBorderPen(const CReportCell &cell, bool current)
{
    if (!cell.Selected)
        return {1, ColorFromColorRef(cell.LineColor)};
    // Selected cells get a wider pen, red for the current cell and amber for the others.
    return {5, current ? QColor(Qt::red) : kSelectedOther};
}

// Offsets a cell from its band's left and top edges. With y upward both tops are normally
// negative: a band top of -2000 and a cell top of -100 give -2100.
RECT AbsoluteCellRect(const CReportBand &band, const CReportCell &cell)
{
    return {band.Rect.left + cell.Rect.left, band.Rect.top + cell.Rect.top,
            band.Rect.left + cell.Rect.right, band.Rect.top + cell.Rect.bottom};
}

void PaintDesignBand(QPainter &painter, const PageMapping &mapping, const CReportBand &band,
                     const CReportCell *current)
{
    painter.save();
    // The label is painted before the cells, so a filled cell covers it.
    const QString label = DesignBandLabel(band.Kind);
    if (!label.isEmpty()) {
        CSerialFont labelFont(QStringLiteral("仿宋"));
        labelFont.SetHeight(-469);
        painter.setFont(ReportCellFont(labelFont, mapping.sy));
        painter.setPen(kLabelGrey);
        // The label starts 5 mm from the page's left edge, whatever the band's own left edge is.
        const QPointF at = mapping.map(500, band.Rect.top);
        // The oversized rectangle only fixes the top-left corner; a tight one could clip the
        // label.
        painter.drawText(QRectF(at, QSizeF(1e5, 1e5)), Qt::AlignLeft | Qt::AlignTop, label);
    }
    painter.setPen(designPen(mapping, Qt::red, 1, Qt::DotLine));
    // A brush left by the caller would fill the outline and cover the label.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(mapping.mapRect(band.Rect));
    for (const auto &cell : band.Cells)
        paintCell(painter, mapping, band, *cell, current);
    painter.restore();
}

void RepaintDesignBand(QPainter &painter, const PageMapping &mapping, const CReportBand &band,
                       const CReportCell *current)
{
    // PaintDesignBand does not paint a background, so without this fill the previous drawing would
    // show through.
    painter.fillRect(mapping.mapRect(band.Rect), Qt::white);
    PaintDesignBand(painter, mapping, band, current);
}

void PaintDesignPage(QPainter &painter, const PageMapping &mapping, const CReportPage &page,
                     const CReportCell *current, const QRectF &clientArea)
{
    painter.save();
    // clientArea is already in device pixels, unlike the page rectangles below, which go through
    // the mapping.
    painter.fillRect(clientArea, kClientGrey);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::darkGray);
    const int w = page.PageWidth * 100;
    const int h = page.PageHeight * 100;
    // The shadow is the page shifted 2 mm right and down. It must come before the white page,
    // which then leaves only a strip of it visible at the right and bottom.
    painter.drawRect(mapping.mapRect(RECT{200, -200, w + 200, -h - 200}));
    painter.setBrush(Qt::white);
    painter.drawRect(mapping.mapRect(RECT{0, 0, w, -h}));
    paintMarginMarks(painter, mapping, page);
    // The pen and brush set for the page end here; each band saves and restores its own state.
    painter.restore();
    for (const auto &band : page.Bands)
        PaintDesignBand(painter, mapping, *band, current);
}
