// Mouse, keyboard, wheel and right-click menu of the grid.
#include "grid/CGridCtrl.h"

#include "platform/Prompt.h"
#include "shell/CTextTipWnd.h"
#include "foundation/WindowMessages.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimerEvent>
#include <QWheelEvent>

// Turns Qt mouse, wheel and key events into selection, focus moves, resizing, scrolling and menu
// commands. The steps are tied together by m_MouseMode: a press picks a mode, moves and the
// auto-scroll timer act on it, and the release puts it back to idle. A press also stores its point
// and cell, which later moves and the release read. The timer scrolls by calling the same
// OnKeyDown as the keyboard, which tells the two apart by the mode. A focus change can destroy the
// grid, so a QPointer is tested after SetFocusCell before members are touched again.
void CGridCtrl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint(), event->modifiers());
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(event->position().toPoint(), event->globalPosition().toPoint());
}

void CGridCtrl::mouseMoveEvent(QMouseEvent *event)
{
    OnMouseMove(event->position().toPoint(), event->buttons());
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->position().toPoint());
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(event->position().toPoint());
}

void CGridCtrl::OnLButtonDown(const QPoint &point, Qt::KeyboardModifiers keys)
{
    m_LeftClickDownPoint = point;
    m_LeftClickDownCell = GetCellFromPoint(point);
    if (!IsValid(m_LeftClickDownCell))
        return;
    // Must run before SetFocusCell below: with Shift the selection grows from the cell that had
    // the focus before this press.
    m_SelectionStartCell = (keys & Qt::ShiftModifier) ? m_idCurrentCell : m_LeftClickDownCell;
    setFocus();

    // A press on the focus cell starts neither a drag selection nor the timer. Moves with the
    // button held then change nothing, and the release returns the mode to idle.
    if (m_LeftClickDownCell == m_idCurrentCell) {
        m_MouseMode = GMM_ON_FOCUS_CELL;
        return;
    }
    // A press on a divider leaves the focus where it is. Otherwise a press on a header is clamped
    // to the data area: with one fixed row, a click on row 0 of column 3 focuses row 1 of column
    // 3.
    if (m_MouseMode != GMM_OVER_COLUMN_DIVIDER && m_MouseMode != GMM_OVER_ROW_DIVIDER) {
        QPointer<CGridCtrl> self(this);
        SetFocusCell(std::max(m_LeftClickDownCell.row, m_nFixedRows),
                     std::max(m_LeftClickDownCell.col, m_nFixedCols));
        if (!self)
            return;
        // A refresh run by the focus change may have rebuilt the rows under the click.
        if (!IsValid(m_LeftClickDownCell))
            return;
    }
    // OnMouseMove normally sets the divider mode beforehand. This covers a press that comes while
    // the mode is still idle, with no move over the divider before it.
    if (m_MouseMode == GMM_IDLE && m_bAllowColumnResize && IsOverColumnDivider(point)) {
        viewport()->setCursor(Qt::SizeHorCursor);
        m_MouseMode = GMM_OVER_COLUMN_DIVIDER;
    } else if (m_MouseMode == GMM_IDLE && m_bAllowRowResize && IsOverRowDivider(point)) {
        viewport()->setCursor(Qt::SizeVerCursor);
        m_MouseMode = GMM_OVER_ROW_DIVIDER;
    }

    if (m_MouseMode == GMM_OVER_COLUMN_DIVIDER) {
        m_MouseMode = GMM_SIZING_COLUMN;
        QPoint start;
        if (!GetCellOrigin(0, m_LeftClickDownCell.col, &start))
            return;
        m_nResizeIndex = m_LeftClickDownCell.col;
        // A divider can be caught from either side. Just right of it the pointer is already in the
        // next column, so the index steps back to the one that ends there. With a range of 3 and
        // column 4 starting at x = 100, a press at 102 sizes column 3, while one near the right
        // edge of column 4 sizes column 4 itself.
        if (point.x() - start.x() <= m_nResizeCaptureRange && m_nResizeIndex > 0)
            --m_nResizeIndex;
        // The band follows the pointer in viewport pixels while the button is held; OnLButtonUp
        // sets it to -1 when the sizing ends.
        m_nSizingBand = point.x();
        viewport()->update();
    } else if (m_MouseMode == GMM_OVER_ROW_DIVIDER) {
        m_MouseMode = GMM_SIZING_ROW;
        QPoint start;
        if (!GetCellOrigin(m_LeftClickDownCell.row, 0, &start))
            return;
        m_nResizeIndex = m_LeftClickDownCell.row;
        // Same rule as for columns: a press just below a row's top edge sizes the row above it.
        if (point.y() - start.y() <= m_nResizeCaptureRange && m_nResizeIndex > 0)
            --m_nResizeIndex;
        m_nSizingBand = point.y();
        viewport()->update();
    } else {
        m_PrevSelectedCellMap.clear();
        // With Ctrl the cells selected so far are kept aside before the new selection starts;
        // without it the map stays empty.
        if (keys & Qt::ControlModifier)
            m_PrevSelectedCellMap = m_SelectedCellMap;
        if (m_LeftClickDownCell.row < m_nFixedRows) {
            m_MouseMode = GMM_SELECT_ROWS;
            OnFixedRowClick(m_LeftClickDownCell);
        } else if (m_LeftClickDownCell.col < m_nFixedCols) {
            m_MouseMode = GMM_SELECT_COLUMNS;
            OnFixedColumnClick(m_LeftClickDownCell);
        } else {
            m_MouseMode = GMM_SELECT_CELLS;
            OnSelecting(m_LeftClickDownCell);
        }
        // Timer and application filter are started as a pair, and a nonzero id means both are
        // active. StopAutoScroll ends both, so a second press while the timer runs must not
        // install them again.
        if (!m_nTimerID) {
            m_nTimerID = startTimer(kAutoScrollInterval);
            // A release the grid does not get (it ended over another window) ends it too.
            qApp->installEventFilter(this);
        }
    }
    m_LastMousePoint = point;
}

void CGridCtrl::OnMouseMove(const QPoint &point, Qt::MouseButtons buttons)
{
    // Runs ahead of the bounds test, so the hover state also follows a pointer that has left the
    // client area. It may set the cursor, which the divider test further down then overrides.
    OnRowOperationHover(point);
    const QSize client = GetClientSize();
    const bool inside = point.x() >= 0 && point.y() >= 0 && point.x() < client.width()
        && point.y() < client.height();

    // A drag beyond the edge is not followed here; OnAutoScrollTimer reads the cursor position
    // itself and extends the selection.
    if (!inside)
        return;
    if ((buttons & Qt::LeftButton) && m_MouseMode != GMM_IDLE && IsValid(m_LeftClickDownCell)) {
        switch (m_MouseMode) {
        case GMM_SELECT_COLUMNS:
        case GMM_SELECT_ROWS:
        case GMM_SELECT_CELLS: {
            const GridCellPos cell = GetCellFromPoint(point);
            if (!IsValid(cell))
                return;
            // Moves within the cell that already has the focus are skipped, so the selection is
            // not worked out again for every pixel.
            if (!(cell == m_idCurrentCell)) {
                OnSelecting(cell);
                // Fixed cells can extend the selection but do not take the focus.
                if (cell.row >= m_nFixedRows && cell.col >= m_nFixedCols) {
                    QPointer<CGridCtrl> self(this);
                    SetFocusCell(cell);
                    if (!self)
                        return;
                }
            }
            break;
        }
        // While sizing only the band moves. The row or column gets its new size once, in
        // OnLButtonUp.
        case GMM_SIZING_ROW:
            m_nSizingBand = point.y();
            viewport()->update();
            break;
        case GMM_SIZING_COLUMN:
            m_nSizingBand = point.x();
            viewport()->update();
            break;
        default:
            break;
        }
        m_LastMousePoint = point;
        return;
    }
    // Reached when no left-button drag is under way. The divider modes set here are what the next
    // press or double click reads to know it hit a divider.
    if (m_bAllowColumnResize && IsOverColumnDivider(point)) {
        viewport()->setCursor(Qt::SizeHorCursor);
        m_MouseMode = GMM_OVER_COLUMN_DIVIDER;
    } else if (m_bAllowRowResize && IsOverRowDivider(point)) {
        viewport()->setCursor(Qt::SizeVerCursor);
        m_MouseMode = GMM_OVER_ROW_DIVIDER;
    } else if (m_MouseMode != GMM_IDLE) {
        // Leaving a divider restores the arrow and the idle mode. The mode test keeps this from
        // overwriting, on plain idle moves, the cursor chosen by OnRowOperationHover.
        viewport()->setCursor(Qt::ArrowCursor);
        m_MouseMode = GMM_IDLE;
    }
    if (m_MouseMode == GMM_IDLE && m_bTitleTips)
        ShowTitleTip(point);
    m_LastMousePoint = point;
}

void CGridCtrl::StopAutoScroll()
{
    // Can be called when nothing is running, as OnLButtonUp does after a divider drag, which
    // starts no timer.
    if (m_nTimerID) {
        killTimer(m_nTimerID);
        m_nTimerID = 0;
        qApp->removeEventFilter(this);
    }
}

bool CGridCtrl::eventFilter(QObject *watched, QEvent *event)
{
    // Releases on the grid or its viewport are left out because they reach OnLButtonUp by the
    // normal way. Qt sends a mouse event to the native window object before the widget, so without
    // the isWidgetType test a release on its way to the viewport would end the drag here first.
    if (m_nTimerID && event->type() == QEvent::MouseButtonRelease && watched != viewport()
        && watched != this && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && watched->isWidgetType()) {
        StopAutoScroll();
        m_MouseMode = GMM_IDLE;
    }
    // The release is only observed: it still goes on to the widget it was meant for.
    return QAbstractScrollArea::eventFilter(watched, event);
}

void CGridCtrl::OnLButtonUp(const QPoint &point)
{
    StopAutoScroll();
    // Kept in a local because the member goes back to idle before the resize work below, which
    // still needs to know what ended.
    const int mode = m_MouseMode;
    if (mode == GMM_SIZING_COLUMN || mode == GMM_SIZING_ROW) {
        m_nSizingBand = -1;
        viewport()->update();
    }
    m_MouseMode = GMM_IDLE;
    viewport()->setCursor(Qt::ArrowCursor);
    if (mode == GMM_SIZING_COLUMN) {
        // A click on a divider without movement is not a resize and leaves the size as it was.
        if (point != m_LeftClickDownPoint) {
            QPoint start;
            if (!GetCellOrigin(0, m_nResizeIndex, &start))
                return;
            // The width is the distance from the column's left edge to the release, not below 0.
            // With the edge at x = 100, a release at 180 gives 80 and one at 90 gives 0.
            const int width = std::max(0, point.x() - start.x());
            SetColumnWidth(m_nResizeIndex, width);
            ResetScrollBars();
            viewport()->update();
            StoreColumnWidth(m_nResizeIndex, width);
        }
    } else if (mode == GMM_SIZING_ROW) {
        if (point != m_LeftClickDownPoint) {
            QPoint start;
            if (!GetCellOrigin(m_nResizeIndex, 0, &start))
                return;
            // Same calculation as for a column, measured from the row's top edge. Unlike a column
            // width, the height is not passed on to a store method.
            SetRowHeight(m_nResizeIndex, std::max(0, point.y() - start.y()));
            ResetScrollBars();
            viewport()->update();
        }
    }
    if (IsValid(m_LeftClickDownCell)) {
        // The icon under the release runs, and only when the press was on the same icon of the
        // same row: a release in a gap or on another icon runs nothing.
        const GridCellPos cell = GetCellFromPoint(point);
        // Gives -1 unless the point is on an icon in column 0 of a row from 1 on, so a result of 0
        // or more already proves the column and rules out the header.
        const int operation = RowOperationAt(point);
        if (operation >= 0 && cell == m_LeftClickDownCell && RowOperationAt(m_LeftClickDownPoint) == operation)
            PostMessage(this, WM_DYNSENDMESSAGE, 3, LPARAM(operation));
        RedrawColumn(0);
    }
    // Releasing the capture reports the pointer again, so a pointer left on a divider is in the
    // divider mode for a double click that follows.
    OnMouseMove(point, Qt::NoButton);
}

void CGridCtrl::OnLButtonDblClk(const QPoint &point)
{
    // Qt sends the double click in place of the second press, so the mode read here was left by
    // the OnMouseMove call that ends OnLButtonUp.
    if (m_MouseMode == GMM_OVER_COLUMN_DIVIDER) {
        const int col = ColumnToResize(point);
        if (col < 0)
            return;
        AutoSizeColumn(col);
        viewport()->update();
    } else if (m_MouseMode == GMM_OVER_ROW_DIVIDER) {
        const int row = RowToResize(point);
        if (row < 0)
            return;
        AutoSizeRow(row);
        viewport()->update();
    } else if (m_MouseMode == GMM_IDLE) {
        // Double clicks on empty space stop here. A successful auto-size above does not stop, and
        // runs the double-click message list as well.
        if (!IsValid(GetCellFromPoint(point)))
            return;
    }
    RunMessageList(DblClickMessageQueue);
}

void CGridCtrl::timerEvent(QTimerEvent *event)
{
    // Timers other than the auto-scroll one belong to the base class. An id of 0 means that none
    // is running.
    if (event->timerId() != m_nTimerID || m_nTimerID == 0) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    OnAutoScrollTimer();
}

void CGridCtrl::OnAutoScrollTimer()
{
    // A modal box opened over the grid: the press that started the selection is over.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && !modal->isAncestorOf(this)) {
        StopAutoScroll();
        m_MouseMode = GMM_IDLE;
        return;
    }
    // The key moves below change the focus row, whose handling may close this grid.
    QPointer<CGridCtrl> self(this);
    // A timer event carries no position, and the pointer may be outside the grid, so the cursor is
    // read from the screen.
    const QPoint cursor = viewport()->mapFromGlobal(QCursor::pos());
    const QSize client = GetClientSize();
    const int fixedHeight = GetFixedRowHeight();
    const int fixedWidth = GetFixedColumnWidth();
    // The held position is the pointer pulled back into the client area, so that a cell can be
    // looked up there. With a client of 400 by 300 and the cursor at (450, 320), the held point is
    // (399, 299).
    const int heldX = std::clamp(cursor.x(), 0, std::max(0, client.width() - 1));
    const int heldY = std::clamp(cursor.y(), 0, std::max(0, client.height() - 1));
    // Each tick moves the focus one row and then extends the selection to the row at the edge.
    // OnKeyDown leaves the selection alone here because the mode is not idle during a drag.
    if (cursor.y() > client.height() - 1) {
        OnKeyDown(Qt::Key_Down, Qt::NoModifier);
        if (!self)
            return;
        OnSelecting(GetCellFromPoint(QPoint(heldX, client.height() - 1)));
    } else if (cursor.y() < fixedHeight) {
        OnKeyDown(Qt::Key_Up, Qt::NoModifier);
        if (!self)
            return;
        // One pixel past the fixed rows lands in the first scrolling row instead of a header.
        OnSelecting(GetCellFromPoint(QPoint(heldX, fixedHeight + 1)));
    }
    int x;
    if (cursor.x() > client.width() - 1) {
        OnKeyDown(Qt::Key_Right, Qt::NoModifier);
        if (!self)
            return;
        x = client.width() - 1;
    } else if (cursor.x() < fixedWidth) {
        OnKeyDown(Qt::Key_Left, Qt::NoModifier);
        if (!self)
            return;
        x = fixedWidth + 1;
    } else {
        // The pointer is within the scrolling columns, so any vertical step above was all there
        // was to do. Past a corner, both directions move in the same tick.
        return;
    }
    OnSelecting(GetCellFromPoint(QPoint(x, heldY)));
}

void CGridCtrl::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // The value -1 means a whole page per notch; other values are a number of rows.
    if (m_nRowsPerWheelNotch == -1) {
        const int notches = delta / 120;
        for (int i = 0; i < std::abs(notches); ++i)
            OnVScroll(notches > 0 ? SB_PAGEUP : SB_PAGEDOWN);
    } else {
        // Qt reports 120 for one notch, positive when turned away from the user. With 3 rows per
        // notch, a delta of -120 gives -3, so three steps down. Multiplying before dividing lets
        // part of a notch count: a delta of 40 gives 1 row.
        const int lines = delta * m_nRowsPerWheelNotch / 120;
        for (int i = 0; i < std::abs(lines); ++i)
            OnVScroll(lines > 0 ? SB_LINEUP : SB_LINEDOWN);
    }
    // Accepted even at the end of the scroll range, so a scrollable parent does not start to move
    // instead.
    event->accept();
}

void CGridCtrl::dragEnterEvent(QDragEnterEvent *event)
{
    event->ignore(); // drag and drop is off: no drop is offered
}

void CGridCtrl::dragMoveEvent(QDragMoveEvent *event)
{
    event->ignore();
}

void CGridCtrl::dropEvent(QDropEvent *event)
{
    event->ignore();
}

bool CGridCtrl::focusNextPrevChild(bool next)
{
    // Returning false makes Qt deliver Tab to keyPressEvent, where it walks through the cells
    // instead of leaving the grid.
    if (m_bHandleTabKey && !(QApplication::keyboardModifiers() & Qt::ControlModifier))
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void CGridCtrl::ShowTitleTip(const QPoint &point)
{
    const GridCellPos cell = GetCellFromPoint(point);
    QRect rect;
    // The tip is also hidden when the pointer moves to a place with no text, so no old tip stays
    // behind.
    if (!m_bCreated || !IsValid(cell) || !GetTextRect(cell.row, cell.col, &rect)) {
        HideTitleTip();
        return;
    }
    const QString text = GetItemText(cell.row, cell.col);
    if (text.isEmpty()) {
        HideTitleTip();
        return;
    }
    // Header cells are measured in the semibold font, since the tip compares the text's width with
    // the cell's to tell whether it is cut off.
    QFont font = GetItemFont(cell.row, cell.col);
    if (cell.row < m_nFixedRows || cell.col < m_nFixedCols)
        font = SemiboldOf(font);
    // The tip decides whether the text is cut off; the text stands a margin in from the left.
    CTextTipWnd *tip = EnsureTitleTip();
    tip->SetFont(font);
    tip->Show(rect, text, m_nMargin);
}

void CGridCtrl::HideTitleTip()
{
    if (m_pTitleTip)
        m_pTitleTip->Hide();
}

// ---------------------------------------------------------------------------------------------
// Keyboard

void CGridCtrl::keyPressEvent(QKeyEvent *event)
{
    // Enter and Delete are taken before the normal key handling.
    const int key = event->key();
    // Row 0 is the header, so Enter and Delete post their message only for a focus row from 1 up
    // to the last one.
    const int focusRow = m_idCurrentCell.row;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (focusRow > 0 && focusRow < m_nRows)
            PostMessage(this, WM_DYNSENDMESSAGE, 1, 0);
    } else if (key == Qt::Key_Delete) {
        if (DelKeyDelete && focusRow > 0 && focusRow < m_nRows)
            PostMessage(this, WM_DYNSENDMESSAGE, 2, 0);
    }
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        // Ctrl+Tab moves on to the next control, as in a dialog.
        QAbstractScrollArea::focusNextPrevChild(key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    // Qt reports Shift+Tab as a key of its own. It is turned back into Tab with Shift, so
    // OnKeyDown needs only one Tab case.
    const bool handled = OnKeyDown(key == Qt::Key_Backtab ? int(Qt::Key_Tab) : key,
                                   key == Qt::Key_Backtab ? (event->modifiers() | Qt::ShiftModifier)
                                                          : event->modifiers());
    // Unhandled keys go on to the parent. Enter, Delete and Tab stay consumed even when OnKeyDown
    // had no use for them.
    if (!handled && key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Delete && !tab)
        event->ignore();
}

bool CGridCtrl::OnKeyDown(int key, Qt::KeyboardModifiers keys)
{
    // The result tells whether the key belongs to the grid, not whether the focus moved: an arrow
    // key at the edge still returns true.
    if (!IsValid(m_idCurrentCell))
        return false;
    GridCellPos next = m_idCurrentCell;
    bool wrapped = false;
    const bool shift = keys & Qt::ShiftModifier;
    const bool ctrl = keys & Qt::ControlModifier;

    if (ctrl && key == Qt::Key_A) {
        OnEditSelectAll();
        return true;
    }
    if (ctrl && key == Qt::Key_C) {
        OnEditCopy();
        return true;
    }
    switch (key) {
    // Tab runs along the row and wraps to the next one, skipping fixed columns. With 5 columns, 1
    // of them fixed, it goes from row 2, column 4 to row 3, column 1. At the last cell, or the
    // first one going back, the focus stays put.
    case Qt::Key_Tab:
        if (!shift) {
            if (next.col < m_nCols - 1) {
                ++next.col;
            } else if (next.col == m_nCols - 1 && next.row < m_nRows - 1) {
                next.col = m_nFixedCols;
                ++next.row;
                wrapped = true;
            } else {
                return true;
            }
        } else {
            if (next.col > m_nFixedCols) {
                --next.col;
            } else if (next.col == m_nFixedCols && next.row > m_nFixedRows) {
                next.col = m_nCols - 1;
                --next.row;
                wrapped = true;
            } else {
                return true;
            }
        }
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const bool up = key == Qt::Key_PageUp;
        // The page is scrolled first and the focus follows by as many rows as the top row moved.
        // If the top goes from 11 to 21, a focus on row 13 goes to 23. If nothing scrolled, the
        // focus jumps to the first or last data row.
        const int before = GetTopLeftNonFixedCell().row;
        OnVScroll(up ? SB_PAGEUP : SB_PAGEDOWN);
        const int after = GetTopLeftNonFixedCell().row;
        if (after == before)
            next.row = up ? m_nFixedRows : m_nRows - 1;
        else if (up)
            next.row = std::max(m_nFixedRows, next.row - (before - after));
        else
            next.row = std::min(m_nRows - 1, next.row + (after - before));
        break;
    }
    case Qt::Key_End:
        OnVScroll(SB_BOTTOM);
        next.row = m_nRows - 1;
        break;
    case Qt::Key_Home:
        OnVScroll(SB_TOP);
        next.row = m_nFixedRows;
        break;
    case Qt::Key_Left:
        if (next.col > m_nFixedCols)
            --next.col;
        break;
    case Qt::Key_Up:
        if (next.row > m_nFixedRows)
            --next.row;
        break;
    case Qt::Key_Right:
        if (next.col < m_nCols - 1)
            ++next.col;
        break;
    case Qt::Key_Down:
        if (next.row < m_nRows - 1)
            ++next.row;
        break;
    default:
        return false;
    }
    if (next == m_idCurrentCell)
        return true;
    // Only real key presses change the selection here. During a drag the mode is a selecting one,
    // and OnAutoScrollTimer extends the selection itself.
    if (m_MouseMode == GMM_IDLE) {
        m_PrevSelectedCellMap.clear();
        m_MouseMode = m_bListMode ? GMM_SELECT_ROWS : GMM_SELECT_CELLS;
        // Without Shift the start moves along with the focus; with Shift it stays and the range
        // grows. Tab is excepted because its Shift means backwards, not extend.
        if (!shift || key == Qt::Key_Tab)
            m_SelectionStartCell = next;
        OnSelecting(next);
        m_MouseMode = GMM_IDLE;
    }
    QPointer<CGridCtrl> self(this);
    SetFocusCell(next);
    // The focus change may have closed the grid or left it with fewer rows, so the target is
    // checked again before scrolling to it.
    if (!self || !IsValid(next))
        return true;
    if (IsCellVisible(next.row, next.col))
        return true;
    EnsureVisible(next.row, next.col);
    switch (key) {
    case Qt::Key_Tab:
        if (!wrapped) {
            OnHScroll(shift ? SB_LINELEFT : SB_LINERIGHT);
        } else {
            // A wrapped Tab lands at the other end of the neighbouring row, so the horizontal
            // position goes to its start, or to its maximum when going back.
            OnVScroll(shift ? SB_LINEUP : SB_LINEDOWN);
            ApplyScrollPos(false, shift ? GetMaxScrollPos(false) : 0);
        }
        break;
    case Qt::Key_Left: OnHScroll(SB_LINELEFT); break;
    case Qt::Key_Right: OnHScroll(SB_LINERIGHT); break;
    case Qt::Key_Up: OnVScroll(SB_LINEUP); break;
    case Qt::Key_Down: OnVScroll(SB_LINEDOWN); break;
    // Page, Home and End keys already scrolled before the focus moved.
    default: break;
    }
    viewport()->update();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Right-click menu

void CGridCtrl::OnRButtonDown(const QPoint &point, const QPoint &globalPoint)
{
    const GridCellPos cell = GetCellFromPoint(point);
    if (cell.row < 0 || cell.col < 0)
        return;

    QMenu menu(this);
    menu.setTitle(QStringLiteral("表格功能菜单"));
    struct Item {
        const char *text;
        int id;
    };
    static const Item items[] = {
        {"复制", ID_GRID_COPY},          {"全选", ID_GRID_SELECT_ALL},
        {"正向排序", ID_GRID_SORT_ASC},  {"反向排序", ID_GRID_SORT_DESC},
        {nullptr, 0},                    {"首页", ID_GRID_FIRST_PAGE},
        {"上一页", ID_GRID_PREV_PAGE},   {"下一页", ID_GRID_NEXT_PAGE},
        {"尾页", ID_GRID_LAST_PAGE},
    };
    QList<QAction *> actions;
    for (const Item &item : items) {
        QAction *action;
        if (item.text) {
            action = menu.addAction(QString::fromUtf8(item.text));
            action->setData(item.id);
        } else {
            action = menu.addSeparator();
        }
        actions.append(action);
    }
    // Positions refer to the actions list, which does not shrink when an entry leaves the menu, so
    // they stay right across several calls: 0 copy, 1 select all, 2 and 3 sorting, 4 the
    // separator, 5 to 8 paging.
    auto removeItems = [&](std::initializer_list<int> positions) {
        for (int pos : positions)
            menu.removeAction(actions.at(pos));
    };

    QPointer<CGridCtrl> self(this);
    // The corner cell selects the whole grid, which leaves copy as the only one of the first four
    // entries.
    if (cell.row == 0 && cell.col == 0) {
        m_MouseMode = GMM_SELECT_ALL;
        OnSelecting(cell);
        m_MouseMode = GMM_IDLE;
        removeItems({3, 2, 1});
    } else if (cell.row == 0) {
        SetFocusCell(1, cell.col);
        if (!self)
            return;
        m_MouseMode = GMM_SELECT_COLUMNS;
        m_SelectionStartCell = cell;
        OnSelecting(cell);
        m_MouseMode = GMM_IDLE;
        const CGridCellObject *header = GetCell(0, cell.col);
        const bool descending = header && header->sortDirection != 0;
        // Only one sort entry stays, the one opposite to the header's state: position 2 when
        // sortDirection is nonzero, otherwise position 3.
        const int keep = descending ? 2 : 3;
        const int other = descending ? 3 : 2;
        const QString sql = SQLText;
        auto holds = [&](const QString &what) { return sql.indexOf(what) > 0; };
        // A statement that holds both paging calls but no OrderFilter( loses both sort entries.
        const bool paged = holds(QStringLiteral("PageIndex()")) && holds(QStringLiteral("PageSize()"));
        if (paged && !holds(QStringLiteral("OrderFilter(")))
            removeItems({keep, other, 1});
        else
            removeItems({other, 1});
    } else if (cell.col == 0) {
        SetFocusCell(0, 1);
        if (!self)
            return;
        m_MouseMode = GMM_SELECT_ROWS;
        m_SelectionStartCell = cell;
        OnSelecting(cell);
        m_MouseMode = GMM_IDLE;
        removeItems({3, 2, 1});
    } else {
        // A right click on a data cell does not change the selection. Copy and select all are
        // offered only when the cell lies inside the selected range.
        const GridCellSpan selected = GetSelectedCellRange();
        if (IsValid(selected) && selected.contains(cell.row, cell.col))
            removeItems({3, 2});
        else
            removeItems({3, 2, 1, 0});
    }

    // Paging entries need a known current page and more than one page. On the first or last page,
    // the two that lead further that way stay visible but disabled.
    if (CurrentPage < 1 || TotalPages <= 1) {
        removeItems({5, 6, 7, 8});
    } else {
        if (CurrentPage == 1) {
            actions.at(5)->setEnabled(false);
            actions.at(6)->setEnabled(false);
        }
        if (CurrentPage == TotalPages) {
            actions.at(7)->setEnabled(false);
            actions.at(8)->setEnabled(false);
        }
    }
    // The separator is never removed, so more than one action means at least one command is left.
    // A data cell outside the selection with a single page leaves just the separator, and no menu
    // opens.
    if (menu.actions().size() > 1) {
        // The sort commands act on the header the menu was opened on.
        m_MenuCell = cell;
        QAction *chosen = platform::prompt().execMenu(&menu, globalPoint);
        // The grid may be destroyed while the menu is open, so it is tested before the command
        // runs and again afterwards. The command has to run before m_MenuCell is reset.
        if (chosen && self)
            OnCommand(chosen->data().toInt());
        if (self)
            m_MenuCell = GridCellPos();
    }
}

bool CGridCtrl::OnCommand(int id)
{
    switch (id) {
    case ID_GRID_COPY:
    case ID_EDIT_COPY:
        OnEditCopy();
        return true;
    case ID_EDIT_CUT:
        OnEditCut();
        return true;
    case ID_EDIT_PASTE:
        OnEditPaste();
        return true;
    case ID_EDIT_SELECT_ALL:
        OnEditSelectAll();
        return true;
    case ID_GRID_SELECT_ALL:
        // The mode is set just for this one OnSelecting call and put back at once, so a later
        // mouse move does not find a selection under way.
        m_MouseMode = GMM_SELECT_ALL;
        OnSelecting(m_idCurrentCell);
        m_MouseMode = GMM_IDLE;
        return true;
    case ID_GRID_SORT_ASC:
    case ID_GRID_SORT_DESC:
    case ID_GRID_FIRST_PAGE:
    case ID_GRID_PREV_PAGE:
    case ID_GRID_NEXT_PAGE:
    case ID_GRID_LAST_PAGE:
        OnDataCommand(id);
        return true;
    default:
        return false;
    }
}
