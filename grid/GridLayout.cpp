/*
 * Works out where cells lie in the client area and which cell lies under a point. Fixed rows and
 * columns start at 0; the scrolled ones follow them, beginning with the cell from
 * GetTopLeftNonFixedCell, on which origins, hit tests and visible ranges all build. Positions are
 * summed from the store's heights and widths on each call, so nothing here has to be invalidated.
 * ComputeScrollLimits brings the scroll limits and positions into line with the sizes, and
 * ScrollTarget only computes a position without moving to it.
 */
#include "grid/GridLayout.h"

#include <algorithm>

// Can be zero or negative when the fixed cells fill the client area; users of it have to allow for
// that.
QSize GridLayout::NonFixedClientSize() const
{
    return QSize(m_ClientSize.width() - GetFixedColumnWidth(),
                 m_ClientSize.height() - GetFixedRowHeight());
}

// The last position that still fills the page: a limit of 499 and a page of 200 give 499 - 199 =
// 300. The result is never negative, which the clamps with a lower bound of 0 depend on.
int GridLayout::GetMaxScrollPos(bool vertical) const
{
    const QSize page = NonFixedClientSize();
    const int limit = GetScrollLimit(vertical);
    if (limit <= 0)
        return 0;
    return std::max(0, limit - std::max(0, (vertical ? page.height() : page.width()) - 1));
}

// On false, limits and positions stay as they were: the fixed cells leave no room, or there is no
// valid range of scrolled cells to show.
bool GridLayout::ComputeScrollLimits()
{
    const QSize page = NonFixedClientSize();
    if (page.width() <= 0 || page.height() <= 0)
        return false;
    if (!IsValid(GetUnobstructedNonFixedRange()))
        return false;
    const int nonFixedHeight = GetVirtualHeight() - GetFixedRowHeight();
    const int nonFixedWidth = GetVirtualWidth() - GetFixedColumnWidth();
    // The limit is the last pixel of the content, not its size: 500 of content on a page of 200
    // gives 499, while content that just fits gives 0.
    m_nVScrollMax = page.height() < nonFixedHeight ? nonFixedHeight - 1 : 0;
    m_nHScrollMax = page.width() < nonFixedWidth ? nonFixedWidth - 1 : 0;
    // Pulls the position back when the content has shrunk or the page has grown.
    m_nVScrollPos = std::clamp(m_nVScrollPos, 0, GetMaxScrollPos(true));
    m_nHScrollPos = std::clamp(m_nHScrollPos, 0, GetMaxScrollPos(false));
    return true;
}

// Maps a scroll bar code to a new position. Line steps go by the size of a real row or column,
// page steps by the visible extent. An unknown code keeps the current position.
int GridLayout::ScrollTarget(bool vertical, int code, int trackPos) const
{
    const int pos = GetScrollPos(vertical);
    const int limit = GetScrollLimit(vertical);
    const int maxPos = GetMaxScrollPos(vertical);
    const GridCellPos topLeft = GetTopLeftNonFixedCell();
    const int first = vertical ? topLeft.row : topLeft.col;
    const int fixed = vertical ? m_nFixedRows : m_nFixedCols;
    const QSize nonFixed = NonFixedClientSize();
    const int page = vertical ? nonFixed.height() : nonFixed.width();
    auto size = [&](int index) { return vertical ? GetRowHeight(index) : GetColumnWidth(index); };
    int target = pos;
    switch (code) {
    case SB_LINEUP:
        // Steps back by the size of the line just before the first shown one; the second test
        // keeps that line from being a fixed one.
        if (pos > 0 && first > fixed)
            target = std::max(0, pos - size(first - 1));
        break;
    case SB_LINEDOWN:
        // The size is -1 when no scrolled line exists, hence the lower bound of 0.
        if (pos < limit)
            target = pos + std::max(0, size(first));
        break;
    case SB_PAGEUP:
        if (pos > 0)
            target = std::max(0, pos - page);
        break;
    case SB_PAGEDOWN:
        if (pos < limit)
            target = std::min(limit, pos + page);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        target = trackPos;
        break;
    case SB_TOP:
        target = 0;
        break;
    case SB_BOTTOM:
        target = limit;
        break;
    default:
        break;
    }
    // Bounds every case at once, including a trackPos from outside and SB_BOTTOM, whose limit lies
    // beyond the last position.
    return std::clamp(target, 0, maxPos);
}

// Finds the first scrolled cell to show by adding sizes until they reach the scroll position. A
// partly passed cell counts as gone: with columns 20 wide, position 20 gives the second scrolled
// column and 30 already the third. The walk stops at the last row and column; without scrolled
// cells the result lies just past the fixed ones.
GridCellPos GridLayout::GetTopLeftNonFixedCell() const
{
    GridCellPos cell{m_nFixedRows, m_nFixedCols};
    int right = 0;
    if (m_nHScrollPos > 0) {
        while (right < m_nHScrollPos && cell.col < m_nCols - 1)
            right += GetColumnWidth(cell.col++);
    }
    int bottom = 0;
    if (m_nVScrollPos > 0) {
        while (bottom < m_nVScrollPos && cell.row < m_nRows - 1)
            bottom += GetRowHeight(cell.row++);
    }
    return cell;
}

// False for a cell outside the grid or scrolled away behind the fixed ones. A cell beyond the
// right or lower edge still gets its origin, so true does not mean visible. The pointer may be
// null when only the answer is wanted.
bool GridLayout::GetCellOrigin(int row, int col, QPoint *origin) const
{
    if (!IsValid(row, col))
        return false;
    const GridCellPos topLeft = GetTopLeftNonFixedCell();
    if ((row >= m_nFixedRows && row < topLeft.row) || (col >= m_nFixedCols && col < topLeft.col))
        return false;
    int x = 0;
    if (col < m_nFixedCols) {
        for (int i = 0; i < col; ++i)
            x += GetColumnWidth(i);
    } else {
        // With 30 of fixed width, first scrolled column 3 and columns 50 wide, column 5 starts at
        // 30 + 50 + 50 = 130.
        x = GetFixedColumnWidth();
        for (int i = topLeft.col; i < col; ++i)
            x += GetColumnWidth(i);
    }
    int y = 0;
    if (row < m_nFixedRows) {
        for (int i = 0; i < row; ++i)
            y += GetRowHeight(i);
    } else {
        y = GetFixedRowHeight();
        for (int i = topLeft.row; i < row; ++i)
            y += GetRowHeight(i);
    }
    if (origin)
        *origin = QPoint(x, y);
    return true;
}

bool GridLayout::GetCellRect(int row, int col, QRect *rect) const
{
    QPoint origin;
    if (!GetCellOrigin(row, col, &origin))
        return false;
    if (rect)
        *rect = QRect(origin.x(), origin.y(), GetColumnWidth(col), GetRowHeight(row));
    return true;
}

bool GridLayout::GetTextRect(int row, int col, QRect *rect) const
{
    QRect cellRect;
    if (!GetCellRect(row, col, &cellRect))
        return false;
    // Moving the left edge keeps the right one, so the image takes its room from the width of the
    // text.
    if (HasImage(GetItemImage(row, col)))
        cellRect.setLeft(cellRect.left() + kImageSize + m_nMargin + 1);
    if (rect)
        *rect = cellRect;
    return true;
}

namespace {

// The index of the line (row or column) under a coordinate along one axis: fixed lines from 0,
// scrolled lines from the first visible one after the fixed extent; -1 outside every line, and
// -1 over fixed lines unless allowFixed.
template <typename ExtentOf>
int lineAt(int pos, int fixedCount, int fixedExtent, int firstScrolled, int count,
           bool allowFixed, ExtentOf extentOf)
{
    if (pos < 0)
        return -1;
    if (pos < fixedExtent) {
        if (!allowFixed)
            return -1;
        int edge = 0;
        for (int line = 0; line < fixedCount; ++line) {
            edge += extentOf(line);
            if (edge > pos)
                return line;
        }
        return -1;
    }
    int edge = fixedExtent;
    for (int line = firstScrolled; line < count; ++line) {
        edge += extentOf(line);
        if (edge > pos)
            return line;
    }
    return -1;
}

} // namespace

// The axes are looked up separately, so one index can be -1 while the other is good, as right of
// the last column. Check the whole position with IsValid before using it as a cell.
GridCellPos GridLayout::GetCellFromPoint(const QPoint &point, bool allowFixed) const
{
    GridCellPos cell;
    const GridCellPos topLeft = GetTopLeftNonFixedCell();
    cell.col = lineAt(point.x(), m_nFixedCols, GetFixedColumnWidth(), topLeft.col, m_nCols,
                      allowFixed, [this](int col) { return GetColumnWidth(col); });
    cell.row = lineAt(point.y(), m_nFixedRows, GetFixedRowHeight(), topLeft.row, m_nRows,
                      allowFixed, [this](int row) { return GetRowHeight(row); });
    return cell;
}

// The last row and column may be cut off by the edge; GetUnobstructedNonFixedRange leaves those
// out. Without scrolled cells the span comes back invalid.
GridCellSpan GridLayout::GetVisibleNonFixedRange(QRect *shownRect) const
{
    const GridCellPos topLeft = GetTopLeftNonFixedCell();
    int bottom = GetFixedRowHeight();
    int row = topLeft.row;
    for (; row < m_nRows; ++row) {
        bottom += GetRowHeight(row);
        if (bottom >= m_ClientSize.height())
            break;
    }
    // The loop ends at m_nRows when the rows do not reach the lower edge.
    const int maxRow = std::min(row, m_nRows - 1);
    int right = GetFixedColumnWidth();
    int col = topLeft.col;
    for (; col < m_nCols; ++col) {
        right += GetColumnWidth(col);
        if (right >= m_ClientSize.width())
            break;
    }
    const int maxCol = std::min(col, m_nCols - 1);
    // Begins at the client origin, so it covers the fixed cells as well.
    if (shownRect)
        *shownRect = QRect(0, 0, std::min(right, m_ClientSize.width()),
                           std::min(bottom, m_ClientSize.height()));
    return GridCellSpan{topLeft.row, topLeft.col, maxRow, maxCol};
}

GridCellSpan GridLayout::GetUnobstructedNonFixedRange() const
{
    const GridCellPos topLeft = GetTopLeftNonFixedCell();
    int bottom = GetFixedRowHeight();
    int row = topLeft.row;
    for (; row < m_nRows; ++row) {
        bottom += GetRowHeight(row);
        if (bottom >= m_ClientSize.height())
            break;
    }
    int maxRow = std::min(row, m_nRows - 1);
    // Drops the last row only if the edge cuts it. With a fixed height of 20 and rows of 30, the
    // bottoms are 50, 80 and 110: a client height of 100 drops the third row, a height of 110
    // keeps it.
    if (row < m_nRows && bottom > m_ClientSize.height() && maxRow > 0)
        --maxRow;
    int right = GetFixedColumnWidth();
    int col = topLeft.col;
    for (; col < m_nCols; ++col) {
        right += GetColumnWidth(col);
        if (right >= m_ClientSize.width())
            break;
    }
    int maxCol = std::min(col, m_nCols - 1);
    if (col < m_nCols && right > m_ClientSize.width() && maxCol > 0)
        --maxCol;
    return GridCellSpan{topLeft.row, topLeft.col, maxRow, maxCol};
}

// A cell counts as visible as soon as its origin lies inside the client area, even if the rest is
// cut off.
bool GridLayout::IsCellVisible(int row, int col) const
{
    // Like GetCellOrigin, but stops as soon as the cell is known to start past the client area,
    // so asking about a far-away row costs no walk over the rows in between.
    if (!IsValid(row, col))
        return false;
    const GridCellPos topLeft = GetTopLeftNonFixedCell();
    if ((row >= m_nFixedRows && row < topLeft.row) || (col >= m_nFixedCols && col < topLeft.col))
        return false;
    const int clientHeight = m_ClientSize.height();
    const int clientWidth = m_ClientSize.width();
    int y = 0;
    const int firstRow = row < m_nFixedRows ? 0 : topLeft.row;
    if (row >= m_nFixedRows)
        y = GetFixedRowHeight();
    for (int i = firstRow; i < row; ++i) {
        y += GetRowHeight(i);
        if (y >= clientHeight)
            return false;
    }
    // Needed when the loop did not run: fixed rows alone can already fill the height.
    if (y >= clientHeight)
        return false;
    int x = 0;
    const int firstCol = col < m_nFixedCols ? 0 : topLeft.col;
    if (col >= m_nFixedCols)
        x = GetFixedColumnWidth();
    for (int i = firstCol; i < col; ++i) {
        x += GetColumnWidth(i);
        if (x >= clientWidth)
            return false;
    }
    return x < clientWidth;
}

// Only the fixed rows offer column dividers. With a capture range of 3, a column from 100 to 150
// reacts at 100 to 103 and from 147 on.
bool GridLayout::IsOverColumnDivider(const QPoint &point) const
{
    if (point.y() >= GetFixedRowHeight())
        return false;
    const GridCellPos cell = GetCellFromPoint(point);
    QPoint start;
    if (!GetCellOrigin(cell.row, cell.col, &start))
        return false;
    // The left edge of column 0 is no divider, as no column before it could be resized.
    if (cell.col > 0 && point.x() - start.x() <= m_nResizeCaptureRange)
        return true;
    return start.x() + GetColumnWidth(cell.col) - point.x() <= m_nResizeCaptureRange;
}

bool GridLayout::IsOverRowDivider(const QPoint &point) const
{
    if (point.x() >= GetFixedColumnWidth())
        return false;
    const GridCellPos cell = GetCellFromPoint(point);
    QPoint start;
    if (!GetCellOrigin(cell.row, cell.col, &start))
        return false;
    if (cell.row > 0 && point.y() - start.y() <= m_nResizeCaptureRange)
        return true;
    return start.y() + GetRowHeight(cell.row) - point.y() <= m_nResizeCaptureRange;
}

// A point just right of a divider belongs to the next column by position, but the divider resizes
// the column before it. With a range of 3 and column 4 starting at 100, x = 102 gives column 3 and
// x = 110 column 4. It does not test whether a divider is near; IsOverColumnDivider does that.
int GridLayout::ColumnToResize(const QPoint &point) const
{
    const GridCellPos cell = GetCellFromPoint(point);
    QPoint start;
    if (!GetCellOrigin(0, cell.col, &start))
        return -1;
    if (point.x() - start.x() <= m_nResizeCaptureRange && cell.col > 0)
        return cell.col - 1;
    return cell.col;
}

// The same rule along y: close below a row's upper edge, the row above is meant.
int GridLayout::RowToResize(const QPoint &point) const
{
    const GridCellPos cell = GetCellFromPoint(point);
    QPoint start;
    if (!GetCellOrigin(cell.row, 0, &start))
        return -1;
    if (point.y() - start.y() <= m_nResizeCaptureRange && cell.row > 0)
        return cell.row - 1;
    return cell.row;
}

// The room a cell needs: a text of 50 by 15 with a margin of 4 gives 66 by 23. An image adds to
// the width but only sets a minimum height. Fixed cells are measured in semibold.
QSize GridLayout::GetCellExtent(int row, int col) const
{
    const CGridCellObject *cell = GetCell(row, col);
    if (!cell)
        return QSize();
    const bool fixed = row < m_nFixedRows || col < m_nFixedCols;
    const QSize text = m_pMetrics->textExtent(fixed ? SemiboldOf(cell->font) : cell->font, cell->text);
    QSize extent(text.width() + 4 * m_nMargin, text.height() + 2 * m_nMargin);
    if (HasImage(cell->image)) {
        extent.setWidth(extent.width() + kImageSize);
        extent.setHeight(std::max(extent.height(), kImageSize));
    }
    return extent;
}

// Measures the font, not the text, so cells with the same font, fixed state and image state get
// the same height. AutoSizeRow builds on that.
int GridLayout::GetCellExtentHeight(int row, int col) const
{
    const CGridCellObject *cell = GetCell(row, col);
    if (!cell)
        return 0;
    const bool fixed = row < m_nFixedRows || col < m_nFixedCols;
    // The cell's own font is measured as it is, not through a copy.
    const GridMetrics::FontFacts facts =
        fixed ? m_pMetrics->fontFacts(SemiboldOf(cell->font)) : m_pMetrics->fontFacts(cell->font);
    const int height = facts.charHeight + 2 * m_nMargin;
    return HasImage(cell->image) ? std::max(height, int(kImageSize)) : height;
}

bool GridLayout::AutoSizeColumn(int col)
{
    if (col < 0 || col >= m_nCols)
        return false;
    int width = 0;
    // The cap applies to each cell, so one very long text cannot widen the column beyond it.
    for (int row = 0; row < m_nRows; ++row)
        width = std::max(width, std::min(GetCellExtent(row, col).width(), kAutoSizeColumnCap));
    m_arColWidths[size_t(col)] = width;
    OnLayoutChanged();
    return true;
}

bool GridLayout::AutoSizeRow(int row)
{
    if (row < 0 || row >= m_nRows)
        return false;
    // The cells of a row mostly share one font (the fixed ones its semibold form): its height is
    // asked once for each kind, not for every cell.
    const QFont *lastFont = nullptr;
    bool lastFixed = false;
    int lastHeight = 0;
    int height = 0;
    for (int col = 0; col < m_nCols; ++col) {
        const CGridCellObject &cell = m_RowData[size_t(row)][size_t(col)];
        const bool fixed = row < m_nFixedRows || col < m_nFixedCols;
        if (HasImage(cell.image)) { // with the image's height, the cell's own
            height = std::max(height, GetCellExtentHeight(row, col));
            continue;
        }
        // A shared font is recognised without comparing attributes; an equal but separate one is
        // just measured again. Image cells leave the remembered height alone.
        if (!lastFont || fixed != lastFixed || !cell.font.isCopyOf(*lastFont)) {
            lastFont = &cell.font;
            lastFixed = fixed;
            lastHeight = GetCellExtentHeight(row, col);
        }
        height = std::max(height, lastHeight);
    }
    m_arRowHeights[size_t(row)] = height;
    OnLayoutChanged();
    return true;
}
