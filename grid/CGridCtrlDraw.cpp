// Painting of the grid: the erase strips, fixed and normal cells, grid lines and the picture.
#include "grid/CGridCtrl.h"
#include "grid/GridTypes.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>

namespace {

// Reads a COLORREF with red in the low byte, green in the next and blue in the third, so
// 0x00FF8000 becomes red 0, green 128, blue 255.
QColor toQColor(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

// Fills a rectangle given as left, top and exclusive right and bottom.
void CGridCtrl::FillWinRect(QPainter &painter, int left, int top, int right, int bottom,
                            const QColor &colour)
{
    // An empty or inverted rectangle paints nothing, so callers may pass edges that have crossed.
    // Edges 10 and 30 fill the pixels 10 to 29.
    if (right > left && bottom > top)
        painter.fillRect(QRect(left, top, right - left, bottom - top), colour);
}

// Reloads the system colours that the cell painters use. OnDraw calls it once before painting
// cells, and the cell painters call it themselves if the colours were never loaded.
void CGridCtrl::PreparePaint()
{
    m_PaintColours.highlight = SysColour(COLOR_HIGHLIGHT);
    m_PaintColours.highlightText = SysColour(COLOR_HIGHLIGHTTEXT);
    m_PaintColours.btnHighlight = SysColour(COLOR_BTNHIGHLIGHT);
    m_PaintColours.darkShadow = SysColour(COLOR_3DDKSHADOW);
    m_PaintColours.light3D = SysColour(COLOR_3DLIGHT);
    // Forgets the last painter, because a new QPainter can sit at the same address as an earlier
    // one and UsePaintFont would then wrongly skip setting its font.
    m_pFontPainter = nullptr;
}

void CGridCtrl::UsePaintFont(QPainter &painter, const QFont &font)
{
    // isCopyOf tests for shared font data, not equal attributes, so an equal font built separately
    // is simply set again. The skip holds only while cell fonts reach the painter through this
    // method alone.
    if (m_pFontPainter == &painter && font.isCopyOf(m_PaintFont))
        return;
    painter.setFont(font);
    m_PaintFont = font;
    m_pFontPainter = &painter;
}

void CGridCtrl::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    OnDraw(painter, event->rect());
    // The band goes on after OnDraw, since it inverts whatever pixels are already there. A
    // negative m_nSizingBand means there is no band.
    if (m_nSizingBand >= 0)
        DrawSizingBand(painter);
}

void CGridCtrl::DrawSizingBand(QPainter &painter)
{
    painter.save();
    // XOR with white inverts each colour channel, for example 0x20 to 0xDF, so the band shows on
    // light and dark cells alike. The save and restore keep this mode from leaking into later
    // drawing.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QSize client = GetClientSize();
    if (m_MouseMode == GMM_SIZING_COLUMN)
        painter.fillRect(QRect(m_nSizingBand, 0, 2, client.height()), Qt::white);
    else if (m_MouseMode == GMM_SIZING_ROW)
        painter.fillRect(QRect(0, m_nSizingBand, client.width(), 2), Qt::white);
    painter.restore();
}

void CGridCtrl::OnDraw(QPainter &painter, const QRect &clip)
{
    // The value 1 skips exactly one paint and resets itself. Other non-zero values stay in force,
    // and every paint shows the picture until DrawState is changed elsewhere.
    if (DrawState == 1) {
        DrawState = 0;
        return;
    }
    if (DrawState != 0) {
        // Paints are suppressed; the data side's picture is shown in their place.
        if (!m_Picture.isNull()) {
            const QSize client = GetClientSize();
            painter.fillRect(QRect(QPoint(0, 0), client), toQColor(m_crTextBkColour));
            // Centres the picture: a client of 400 by 300 and a picture of 100 by 60 give (150,
            // 120). A larger picture gets a negative offset and is cut on both sides.
            const QPoint at((client.width() - m_Picture.width()) / 2,
                            (client.height() - m_Picture.height()) / 2);
            painter.drawImage(at, m_Picture);
        }
        return;
    }
    UnloadPicture();
    if (clip.isEmpty())
        return;
    PreparePaint();

    QRect shown;
    const GridCellSpan visible = GetVisibleNonFixedRange(&shown);
    const int fixedWidth = GetFixedColumnWidth();
    const int fixedHeight = GetFixedRowHeight();
    const QSize client = GetClientSize();
    // The width and height of shown serve below as exclusive right and bottom edges measured from
    // the viewport origin, so they include the fixed strips. With shownRight 300 and fixedWidth
    // 50, the non-fixed cells are 250 pixels wide.
    const int shownRight = shown.width();
    const int shownBottom = shown.height();
    const QColor fixedBk = toQColor(m_crFixedBkColour);

    // Erase: fixed strips, the shown cells inside the clip, and the area outside the cells.
    FillWinRect(painter, clip.left(), 0, fixedWidth, shownBottom, fixedBk);
    // The left strip starts at the clip's left edge and so vanishes when the clip begins beyond
    // the fixed columns. This top strip is not cut to the clip here.
    FillWinRect(painter, fixedWidth, 0, shownRight, fixedHeight, fixedBk);
    const QRect cells = QRect(fixedWidth, fixedHeight, shownRight - fixedWidth,
                              shownBottom - fixedHeight).intersected(clip);
    if (!cells.isEmpty())
        painter.fillRect(cells, toQColor(m_crTextBkColour));
    const QColor outside = toQColor(m_crWindowColour);
    // This area takes the full client height, while the one below the cells stops at shownRight,
    // so the two never overlap and together cover everything outside the cells.
    const QRect right = QRect(shownRight, 0, client.width() - shownRight, client.height()).intersected(clip);
    if (!right.isEmpty())
        painter.fillRect(right, outside);
    const QRect below = QRect(0, shownBottom, shownRight, client.height() - shownBottom).intersected(clip);
    if (!below.isEmpty())
        painter.fillRect(below, outside);

    // A range whose minimum exceeds its maximum is empty. The fixed corner is still drawn then,
    // but the blocks and lines that depend on that range are left out.
    const bool rowsShown = visible.minRow <= visible.maxRow;
    const bool colsShown = visible.minCol <= visible.maxCol;

    // Draws the cells of rows [firstRow, lastRow] and columns [firstCol, lastCol] whose top-left
    // cell lies at (x0, y0), skipping what lies outside the clip.
    auto drawBlock = [&](int firstRow, int lastRow, int y0, int firstCol, int lastCol, int x0,
                         bool fixed) {
        int y = y0;
        for (int row = firstRow; row <= lastRow; ++row) {
            const int h = GetRowHeight(row);
            if (y > clip.bottom())
                break;
            // y + h is the exclusive bottom, so a row at y 0 with height 20 is drawn for a clip
            // top of 19 and skipped for 20. Skipped rows and columns still advance y and x,
            // otherwise later cells would shift.
            if (y + h > clip.top()) {
                int x = x0;
                for (int col = firstCol; col <= lastCol; ++col) {
                    const int w = GetColumnWidth(col);
                    if (x > clip.right())
                        break;
                    if (x + w > clip.left()) {
                        if (fixed)
                            DrawFixedCell(painter, row, col, QRect(x, y, w, h), false);
                        else
                            DrawCell(painter, row, col, QRect(x, y, w, h), false);
                    }
                    x += w;
                }
            }
            y += h;
        }
    };
    // Fixed rows at the fixed columns (the top-left corner).
    drawBlock(0, m_nFixedRows - 1, 0, 0, m_nFixedCols - 1, 0, true);
    // Fixed columns at the shown rows.
    if (rowsShown)
        drawBlock(visible.minRow, visible.maxRow, fixedHeight, 0, m_nFixedCols - 1, 0, true);
    // Fixed rows at the shown columns.
    if (colsShown)
        drawBlock(0, m_nFixedRows - 1, 0, visible.minCol, visible.maxCol, fixedWidth, true);
    // The shown non-fixed cells.
    if (rowsShown && colsShown)
        drawBlock(visible.minRow, visible.maxRow, fixedHeight, visible.minCol, visible.maxCol,
                  fixedWidth, false);

    // Grid lines at the right and bottom edge of every shown non-fixed column and row.
    painter.setPen(QPen(toQColor(m_crGridColour), 0));
    // The value 3 draws both sets of lines, 2 only the vertical ones and 1 only the horizontal
    // ones. They come after the cells, whose background fills would otherwise cover them.
    if (colsShown && (m_nGridLines == 3 || m_nGridLines == 2)) {
        int x = fixedWidth;
        for (int col = visible.minCol; col <= visible.maxCol; ++col) {
            x += GetColumnWidth(col);
            // The line lies on the column's last pixel: with fixedWidth 50 and a first column of
            // 30, x becomes 80 and the line is at 79.
            painter.drawLine(x - 1, fixedHeight, x - 1, shownBottom - 1);
        }
    }
    if (rowsShown && (m_nGridLines == 3 || m_nGridLines == 1)) {
        int y = fixedHeight;
        for (int row = visible.minRow; row <= visible.maxRow; ++row) {
            y += GetRowHeight(row);
            painter.drawLine(fixedWidth, y - 1, shownRight - 1, y - 1);
        }
    }
}

// Translates the DT_ bits to Qt flags. Where bits conflict the first one tested wins: centre over
// right, vertical centre over bottom, single line over word break. With no alignment bit the text
// goes to the top left.
void CGridCtrl::DrawCellText(QPainter &painter, const QRect &rect, const QString &text,
                             std::uint32_t format)
{
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & DT_VCENTER)
        flags |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    else if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_END_ELLIPSIS) {
        // The text is measured with the painter's current font, so UsePaintFont must run before
        // this method.
        const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
        painter.drawText(rect, flags, shown);
    } else {
        painter.drawText(rect, flags, text);
    }
}

bool CGridCtrl::DrawFixedCell(QPainter &painter, int row, int col, QRect rect, bool)
{
    // Keeps the full cell for placing the icons, because rect shrinks below as the edge, margin
    // and icons take their space.
    const QRect cellRect = rect;
    if (!m_bAllowDraw)
        return false;
    const CGridCellObject *cell = GetCell(row, col);
    if (!cell)
        return false;
    if (!m_bPrinting) {
        const COLORREF bk = cell->bkColour == CLR_DEFAULT ? m_crFixedBkColour : cell->bkColour;
        // QRect's right() and bottom() are inclusive while FillWinRect takes exclusive edges, so
        // the fill leaves out the last pixel column and row. The edge lines drawn below cover
        // exactly those pixels.
        FillWinRect(painter, rect.left(), rect.top(), rect.right(), rect.bottom(), toQColor(bk));
    }
    const COLORREF fg = cell->fgColour == CLR_DEFAULT ? m_crFixedTextColour : cell->fgColour;
    if (!m_PaintColours.darkShadow.isValid())
        PreparePaint();

    QFont font = cell->font;
    // With the current cell at row 5, column 3, the fixed cells (5, 0) and (0, 3) get the sunken
    // edge, while the corner (0, 0) stays raised.
    const bool focusHeader = IsValid(m_idCurrentCell)
        && (row == m_idCurrentCell.row || col == m_idCurrentCell.col);
    if (row == m_idCurrentCell.row || col == m_idCurrentCell.col)
        font = SemiboldOf(font);
    // Applied last, so when printing the printer font replaces both the cell's own font and its
    // semibold form.
    if (m_bPrinting && m_pPrinterFont)
        font = *m_pPrinterFont;
    UsePaintFont(painter, font);

    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    if (!focusHeader) {
        // Raised edge: highlight along the top and down the left, dark shadow down the right and
        // along the bottom.
        painter.setPen(m_PaintColours.btnHighlight);
        painter.drawLine(r, t, l, t);
        painter.drawLine(l, t, l, b);
        painter.setPen(m_PaintColours.darkShadow);
        painter.drawLine(r, t, r, b);
        painter.drawLine(r, b, l, b);
        rect.adjust(1, 1, -1, -1);
    } else {
        // Sunken inner edge over the rectangle widened by one pixel right and down, that is over
        // every pixel of the cell.
        painter.setPen(m_PaintColours.darkShadow);
        painter.drawLine(l, t, r, t);
        painter.drawLine(l, t, l, b);
        painter.setPen(m_PaintColours.light3D);
        painter.drawLine(r, t, r, b);
        painter.drawLine(l, b, r, b);
        rect.adjust(1, 1, -1, -1);
    }
    painter.setPen(toQColor(fg));
    rect.adjust(m_nMargin, 0, -m_nMargin, 0);

    if (col == 0 && row > 0) {
        const QList<QRect> icons = RowOperationIconRects(cellRect);
        // The index k pairs each rectangle with the entry of m_RowOperations at the same place, so
        // both lists must keep the same order. An empty rectangle is passed over without shifting
        // the pairing.
        for (qsizetype k = 0; k < icons.size(); ++k) {
            if (icons.at(k).isEmpty())
                continue;
            painter.drawPixmap(icons.at(k).topLeft(), m_ImageList.at(m_RowOperations.at(k).IMAGENUM.toInt()));
            // Moves the text start past this icon: with its last pixel at 19 and a margin of 3,
            // the text begins at 24. If no width remains, DrawCellText draws nothing.
            rect.setLeft(icons.at(k).right() + 1 + m_nMargin + 1);
        }
    }
    DrawCellText(painter, rect, cell->text, cell->format);
    return true;
}

bool CGridCtrl::DrawCell(QPainter &painter, int row, int col, QRect rect, bool)
{
    if (rect.left() < 0 || rect.top() < 0 || !m_bAllowDraw)
        return false;
    const CGridCellObject *cell = GetCell(row, col);
    if (!cell)
        return false;
    const QColor bk = toQColor(cell->bkColour == CLR_DEFAULT ? m_crTextBkColour : cell->bkColour);
    QColor fg = toQColor(cell->fgColour == CLR_DEFAULT ? m_crTextColour : cell->fgColour);
    if (!m_PaintColours.highlight.isValid())
        PreparePaint();
    // Same size as the cell despite its name. It keeps the full area for fills and frames while
    // rect shrinks for the content.
    const QRect widened(rect.left(), rect.top(), rect.width(), rect.height());
    // Focus is tested before selection, so a cell that is both keeps its own colours and gets a
    // black frame instead of the highlight.
    const bool focused = (cell->state & GCS_FOCUSED) || m_idCurrentCell == GridCellPos{row, col};
    if (focused && !m_bPrinting) {
        painter.fillRect(widened, bk);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the rectangle's width and height, so both
        // are reduced by one to keep the frame inside the cell.
        painter.drawRect(widened.adjusted(0, 0, -1, -1));
        rect.adjust(1, 1, -1, -1);
    } else if ((cell->state & GCS_SELECTED) && !m_bPrinting) {
        painter.fillRect(widened, m_PaintColours.highlight);
        fg = m_PaintColours.highlightText;
    } else if (!m_bPrinting) {
        painter.fillRect(widened, bk);
    }
    // Drawn after the background, which would hide it. Unlike the focus frame, it does not shrink
    // the area left for the content.
    if ((cell->state & GCS_DROPHILITED) && !m_bPrinting) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(widened.adjusted(0, 0, -1, -1));
    }
    UsePaintFont(painter, m_bPrinting && m_pPrinterFont ? *m_pPrinterFont : cell->font);
    // Must follow the frames, which leave a black pen on the painter.
    painter.setPen(fg);
    rect.adjust(m_nMargin, 0, -m_nMargin, 0);
    if (!m_ImageList.isEmpty() && HasImage(cell->image)) {
        painter.drawPixmap(rect.left(), rect.top(), m_ImageList.at(cell->image));
        // The text starts after the image and a further margin. A cell without an image keeps the
        // whole width between its margins.
        rect.setLeft(rect.left() + m_nMargin + kImageSize + 1);
    }
    DrawCellText(painter, rect, cell->text, cell->format);
    return true;
}
