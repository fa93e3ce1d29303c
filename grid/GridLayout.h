#pragma once
// Geometry of the data grid over its cell store: where cells lie for the current pixel scroll
// positions and client size, which cells are shown, the scroll limits and steps, the divider hit
// areas and the content extents used to size rows and columns. No window is involved; the grid
// control feeds in its client size and scroll positions.
#include "grid/GridCellStore.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class GridLayout : public GridCellStore {
public:
    static constexpr int kImageSize = 16;   // images of the grid's image list are 16 x 16
    static constexpr int kImageCount = 9;   // numbered 0 to 8
    static constexpr int kAutoSizeColumnCap = 150;

    explicit GridLayout(const GridMetrics *metrics = nullptr) : GridCellStore(metrics) {}

    // Client area and scroll positions (pixel offsets of the non-fixed area).
    QSize GetClientSize() const { return m_ClientSize; }
    void SetClientSize(const QSize &size) { m_ClientSize = size; }
    int GetScrollPos(bool vertical) const { return vertical ? m_nVScrollPos : m_nHScrollPos; }
    void SetScrollPosValue(bool vertical, int pos) { (vertical ? m_nVScrollPos : m_nHScrollPos) = pos; }
    // The limits of the scroll ranges 0 .. limit, set by ComputeScrollLimits.
    int GetScrollLimit(bool vertical) const { return vertical ? m_nVScrollMax : m_nHScrollMax; }
    // The largest position a scroll bar with the range 0 .. limit and a page of the non-fixed
    // client size can take.
    int GetMaxScrollPos(bool vertical) const;
    QSize NonFixedClientSize() const;
    // Recomputes both limits; false (nothing changed) when the non-fixed client area is empty or
    // the unobstructed range is no valid span.
    bool ComputeScrollLimits();
    // The position a scroll request leads to from the current one (clamped like a scroll bar).
    int ScrollTarget(bool vertical, int code, int trackPos = 0) const;

    GridCellPos GetTopLeftNonFixedCell() const;
    bool GetCellOrigin(int row, int col, QPoint *origin) const;
    // The cell rectangle: QRect(left, top, width, height), so right() = left + width - 1.
    bool GetCellRect(int row, int col, QRect *rect) const;
    bool GetTextRect(int row, int col, QRect *rect) const;
    GridCellPos GetCellFromPoint(const QPoint &point, bool allowFixed = true) const;
    GridCellSpan GetVisibleNonFixedRange(QRect *shownRect = nullptr) const;
    GridCellSpan GetUnobstructedNonFixedRange() const;
    bool IsCellVisible(int row, int col) const;

    // Divider areas: the column (row) that a press at the point would resize, or -1.
    bool IsOverColumnDivider(const QPoint &point) const;
    bool IsOverRowDivider(const QPoint &point) const;
    int ColumnToResize(const QPoint &point) const;
    int RowToResize(const QPoint &point) const;
    int GetResizeCaptureRange() const { return m_nResizeCaptureRange; }

    // Width and height a cell's content needs.
    virtual QSize GetCellExtent(int row, int col) const;
    // The height part of the extent alone (it does not depend on the text's width).
    int GetCellExtentHeight(int row, int col) const;
    bool AutoSizeColumn(int col);
    bool AutoSizeRow(int row);
    bool HasImage(int image) const { return image >= 0 && image < kImageCount; }

protected:
    QSize m_ClientSize;
    int m_nHScrollPos = 0;
    int m_nVScrollPos = 0;
    int m_nHScrollMax = 0;
    int m_nVScrollMax = 0;
    int m_nResizeCaptureRange = 3;
};
