/*
 * Paints finished report cells through a PageMapping: fill, then border lines, then content, so
 * that later steps lie on top. PaintPage and PaintCell each use a temporary ReportPagePainter; a
 * caller painting several pages keeps one of its own to reuse the fonts and text widths gathered
 * by fontOf and paintText. Those are valid for one device and scale, and fontOf drops them when
 * either changes.
 */
#include "report/PaintCell.h"

#include "data/Base64.h"
#include "report/CEan13Painter.h"
#include "report/ReportFonts.h"
#include "report/core/CReportBand.h"
#include "report/core/ReportCodes.h"
#include "shell/PictureUtils.h"
#include "shell/TextStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cstdlib>

namespace {

constexpr int kNoFill = 0xFFFFFF;
// Pictures are drawn this much wider and taller than their fitted size, so that no seam of the
// cell's background shows at their right and bottom edges.
constexpr int kPictureOverlap = 30;

// Bounds what one run keeps: past it a font's measured texts are forgotten and measured anew.
constexpr int kKeptWidths = 20000;

// The border lines the cell has. All four as one rectangle: the device draws the same lines with
// one stroke rather than four (not when antialiased, where the corners of four lines blend twice).
void paintLines(QPainter &painter, const PageMapping &m, const CReportCell &cell, const QRectF &rect)
{
    const RECT &r = cell.Rect;
    // Width 0 makes a cosmetic pen, one device pixel wide at any scale.
    painter.setPen(QPen(ColorFromColorRef(cell.LineColor), 0));
    if (cell.RightLine && cell.TopLine && cell.LeftLine && cell.BottomLine
        && !painter.testRenderHint(QPainter::Antialiasing)) {
        // A brush left set on the painter would fill the rectangle and hide the cell's background.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        return;
    }
    if (cell.RightLine)
        painter.drawLine(m.map(r.right, r.bottom), m.map(r.right, r.top));
    if (cell.TopLine)
        painter.drawLine(m.map(r.right, r.top), m.map(r.left, r.top));
    if (cell.LeftLine)
        painter.drawLine(m.map(r.left, r.top), m.map(r.left, r.bottom));
    if (cell.BottomLine)
        painter.drawLine(m.map(r.left, r.bottom), m.map(r.right, r.bottom));
}

// For a code other than 0, 1 or 2 the result is -1, and paintText then draws no text that would
// have fitted on one line.
int horizontalFlag(int align)
{
    switch (align) {
    case 0: return Qt::AlignLeft;
    case 1: return Qt::AlignHCenter;
    case 2: return Qt::AlignRight;
    default: return -1;
    }
}

int verticalFlag(int align)
{
    switch (align) {
    case 0: return Qt::AlignTop;
    case 1: return Qt::AlignVCenter;
    case 2: return Qt::AlignBottom;
    default: return -1;
    }
}

} // namespace

// The picture at the largest size of its aspect within the rectangle's whole millimetres, centred.
void PaintCellPicture(QPainter &painter, const PageMapping &m, const RECT &r, const QString &base64)
{
    if (base64.isEmpty())
        return;
    const QImage picture = LoadBitmapFromMemory(DecodeBase64(base64));
    if (picture.width() <= 0 || picture.height() <= 0)
        return;
    // Integer division drops part millimetres: a cell of 5050 by 3020 gives a box of 50 by 30.
    const QRect millimetres(0, 0, std::abs(r.right - r.left) / 100, std::abs(r.top - r.bottom) / 100);
    const QRect fitted = FitRectToAspect(millimetres, true, picture.width(), picture.height());
    const int width = fitted.width() * 100;
    const int height = fitted.height() * 100;
    // If that cell starts at (0, 0) and the fitted size is 30 by 30, left is 2525 - 1500 = 1025
    // and top is -1510 + 1500 = -10. Half the height is added because y grows upward.
    const int left = (r.left + r.right) / 2 - width / 2;
    const int top = (r.top + r.bottom) / 2 + height / 2;
    // The overlap is subtracted at the bottom for the same reason; in the example the target ends
    // at 4055, -3040.
    const RECT target = {left, top, left + width + kPictureOverlap, top - height - kPictureOverlap};
    painter.drawImage(m.mapRect(target), picture);
}

void PaintCell(QPainter &painter, const PageMapping &mapping, const CReportCell &cell)
{
    painter.save();
    // The temporary painter starts with no fonts, so each call measures its text anew; paintCell
    // leaves its pen and font set, hence the save and restore here.
    ReportPagePainter().paintCell(painter, mapping, cell);
    painter.restore();
}

void PaintPage(QPainter &painter, const PageMapping &mapping, const CReportBand &page)
{
    ReportPagePainter().PaintPage(painter, mapping, page);
}

void ReportPagePainter::PaintPage(QPainter &painter, const PageMapping &mapping, const CReportBand &page)
{
    painter.save();
    for (const auto &cell : page.Cells)
        paintCell(painter, mapping, *cell);
    painter.restore();
}

void ReportPagePainter::paintCell(QPainter &painter, const PageMapping &mapping, const CReportCell &cell)
{
    const QRectF rect = mapping.mapRect(cell.Rect);
    if (cell.BackColor != kNoFill)
        painter.fillRect(rect, ColorFromColorRef(cell.BackColor));
    paintLines(painter, mapping, cell, rect);
    // sx and sy are the pixels in 0.01 mm, so the text area is the cell shrunk by that much on
    // each side.
    const QRectF inner = rect.adjusted(mapping.sx, mapping.sy, -mapping.sx, -mapping.sy);
    switch (cell.Type) {
    case CELL_IMAGE:
        PaintCellPicture(painter, mapping, cell.Rect, cell.Picture);
        break;
    case CELL_BARCODE: {
        CEan13Painter barcode;
        // The digits are held in Picture, as a text cell's text and an image cell's Base64 are.
        // When SetDigits refuses them, only the fill and lines appear.
        if (barcode.SetDigits(cell.Picture))
            barcode.Draw(painter, rect);
        break;
    }
    default:
        paintText(painter, mapping, cell, inner);
        break;
    }
}

// One line aligned as the cell says when it fits; wrapped from the top-left corner when wider.
void ReportPagePainter::paintText(QPainter &painter, const PageMapping &m, const CReportCell &cell,
                                  const QRectF &inner)
{
    if (cell.Picture.isEmpty())
        return;
    // The reference points into m_fonts, which a further fontOf call may clear or reallocate, so
    // none may be made while it is in use.
    MeasuredFont &font = fontOf(cell, painter, m);
    auto width = font.widths.constFind(cell.Picture);
    if (width == font.widths.cend()) {
        if (font.widths.size() >= kKeptWidths)
            font.widths.clear();
        // Clearing the table invalidates the iterator from constFind, so width is taken again from
        // the insert.
        width = font.widths.insert(cell.Picture, font.metrics.horizontalAdvance(cell.Picture));
    }
    painter.setFont(font.font);
    // The colour is set for each cell because it is not part of the description that fontOf
    // compares.
    painter.setPen(ColorFromColorRef(cell.Font.GetColor()));
    if (*width <= inner.width()) {
        const int h = horizontalFlag(cell.HAlign);
        const int v = verticalFlag(cell.VAlign);
        if (h >= 0 && v >= 0)
            painter.drawText(inner, h | v | Qt::TextSingleLine, cell.Picture);
    } else {
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, cell.Picture);
    }
}

ReportPagePainter::MeasuredFont &ReportPagePainter::fontOf(const CReportCell &cell, const QPainter &painter,
                                                           const PageMapping &mapping)
{
    const QPaintDevice *device = painter.device();
    // A new device may sit at the address of a destroyed one, so the pointer alone does not
    // identify it. Only sy is compared because the fonts are built from the vertical scale alone.
    if (device != m_device || device->devType() != m_deviceType || device->logicalDpiX() != m_dpiX
        || device->logicalDpiY() != m_dpiY || mapping.sy != m_scale) {
        m_fonts.clear();
        m_device = device;
        m_deviceType = device->devType();
        m_dpiX = device->logicalDpiX();
        m_dpiY = device->logicalDpiY();
        m_scale = mapping.sy;
    }
    const LOGFONTW &description = cell.Font.GetLogFont();
    // Tries the entry used last before searching, which spares the loop for a run of cells in one
    // font. The bound check also covers a list just cleared.
    if (m_last < m_fonts.size() && m_fonts[m_last].description == description)
        return m_fonts[m_last];
    // The member itself is the loop index, so a match leaves m_last on the entry found.
    for (m_last = 0; m_last < m_fonts.size(); ++m_last)
        if (m_fonts[m_last].description == description)
            return m_fonts[m_last];
    const QFont font = ReportCellFont(cell.Font, mapping.sy);
    m_fonts.push_back({description, font, QFontMetricsF(font, device), {}});
    m_last = m_fonts.size() - 1;
    return m_fonts.back();
}
