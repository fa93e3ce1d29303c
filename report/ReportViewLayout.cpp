// The report designer's toolbar commands that change the layout directly: aligning, spacing,
// sizing and chaining the Ctrl-clicked cells, inserting and deleting cells, deleting all bands.
#include "report/CReportView.h"

#include "platform/Prompt.h"
#include "report/core/CReportPage.h"

#include <algorithm>

namespace {

// Shifts all four edges by the same amounts, so the size stays as it was.
void moveCell(CReportCell &cell, int dx, int dy)
{
    cell.Rect.left += dx;
    cell.Rect.right += dx;
    cell.Rect.top += dy;
    cell.Rect.bottom += dy;
}

int cellWidth(const CReportCell &cell)
{
    return cell.Rect.right - cell.Rect.left;
}

int cellHeight(const CReportCell &cell)
{
    return cell.Rect.bottom - cell.Rect.top; // negative: y grows upward
}

} // namespace

void CReportView::OnCommand(int id)
{
    switch (id) {
    case ID_CELL_ALIGN_LEFT:
    case ID_CELL_ALIGN_RIGHT:
    case ID_CELL_ALIGN_TOP:
    case ID_CELL_ALIGN_BOTTOM: alignCells(id); break;
    case ID_SPACE_ACROSS: spaceAcross(); break;
    case ID_SPACE_DOWN: spaceDown(); break;
    case ID_SAME_WIDTH: sameSize(true, false); break;
    case ID_SAME_HEIGHT: sameSize(false, true); break;
    case ID_SAME_SIZE: sameSize(true, true); break;
    case ID_CELL_CHAIN_LEFT_RIGHT:
    case ID_CHAIN_RIGHT_LEFT:
    case ID_CHAIN_TOP_DOWN:
    case ID_CHAIN_BOTTOM_UP: chainCells(id); break;
    // Only sets the state; no cell is created by the command itself.
    case ID_INSERT_CELL: InsertArmed = 0; break;
    case ID_DELETE_CELL: deleteCells(); break;
    case ID_DELETE_ALL_BANDS: deleteAllBands(); break;
    case ID_SAVE_REPORT: SaveReportDesign(); break;
    case ID_REPORT_PROPERTIES: reportProperties(); break;
    case ID_BAND_PROPERTIES: bandProperties(); break;
    case ID_CELL_PROPERTIES: cellProperties(); break;
    case ID_IMPORT_CELLS: importCells(); break;
    default: break;
    }
}

// The current cell is the reference. If it is also among the selected cells, its own shift is 0,
// so the reference edge stays put throughout the loop.
void CReportView::alignCells(int id)
{
    if (SelectedCells.isEmpty() || !CurCell)
        return;
    const RECT &to = CurCell->Rect;
    for (CReportCell *cell : SelectedCells) {
        const RECT &r = cell->Rect;
        switch (id) {
        case ID_CELL_ALIGN_LEFT: moveCell(*cell, to.left - r.left, 0); break;
        case ID_CELL_ALIGN_RIGHT: moveCell(*cell, to.right - r.right, 0); break;
        case ID_CELL_ALIGN_TOP: moveCell(*cell, 0, to.top - r.top); break;
        default: moveCell(*cell, 0, to.bottom - r.bottom); break;
        }
    }
    IsModified = 1;
    Redraw();
}

// Spreads the cells between the leftmost left and the rightmost right edge with equal gaps. They
// are placed in the order of SelectedCells, not by their present position, so cells can change
// places. At least two cells are needed, as the gap is divided by their number less one.
void CReportView::spaceAcross()
{
    if (SelectedCells.size() < 2 || !CurCell)
        return;
    int left0 = 100000;
    int right1 = 0;
    int total = 0;
    for (const CReportCell *cell : SelectedCells) {
        left0 = std::min<int>(left0, cell->Rect.left);
        right1 = std::max<int>(right1, cell->Rect.right);
        total += cellWidth(*cell);
    }
    // For three cells spanning 0 to 1000 with widths adding up to 700, the gap is (1000 - 700 - 0)
    // / 2 = 150. The gap is negative when the widths exceed the span, and the cells then overlap.
    // Integer division can leave the last cell slightly off the old edge.
    const int gap = (right1 - total - left0) / int(SelectedCells.size() - 1);
    int x = left0;
    for (CReportCell *cell : SelectedCells) {
        moveCell(*cell, x - cell->Rect.left, 0);
        x += cellWidth(*cell) + gap;
    }
    IsModified = 1;
    Redraw();
}

// The vertical counterpart of spaceAcross. As y grows upward, the top edge is the maximum, the
// bottom edge the minimum, and the heights and the usual gap are negative.
void CReportView::spaceDown()
{
    if (SelectedCells.size() < 2 || !CurCell)
        return;
    int top0 = -100000;
    int bottom1 = 0;
    int total = 0;
    for (const CReportCell *cell : SelectedCells) {
        top0 = std::max<int>(top0, cell->Rect.top);
        bottom1 = std::min<int>(bottom1, cell->Rect.bottom);
        total += cellHeight(*cell);
    }
    // With top 0, bottom -1000 and three heights adding up to -700, the gap is (-1000 + 700 - 0) /
    // 2 = -150, a step downward.
    const int gap = (bottom1 - total - top0) / int(SelectedCells.size() - 1);
    int y = top0;
    for (CReportCell *cell : SelectedCells) {
        moveCell(*cell, 0, y - cell->Rect.top);
        y += cellHeight(*cell) + gap;
    }
    IsModified = 1;
    Redraw();
}

// The left and top edges stay in place; the right and bottom edges move to match the current cell.
// The height is negative, so adding it to the top gives a bottom below it.
void CReportView::sameSize(bool sameWidth, bool sameHeight)
{
    if (SelectedCells.isEmpty() || !CurCell)
        return;
    const int w = cellWidth(*CurCell);
    const int h = cellHeight(*CurCell);
    for (CReportCell *cell : SelectedCells) {
        if (sameWidth)
            cell->Rect.right = cell->Rect.left + w;
        if (sameHeight)
            cell->Rect.bottom = cell->Rect.top + h;
    }
    IsModified = 1;
    Redraw();
}

// The first selected cell stays, and each later one is moved against its predecessor, which has
// already been moved itself. Going left to right, a first cell from 100 to 400 puts a second one
// of width 200 at 400 to 600, with their tops level.
void CReportView::chainCells(int id)
{
    if (SelectedCells.size() < 2)
        return;
    for (int i = 1; i < SelectedCells.size(); ++i) {
        const RECT &p = SelectedCells[i - 1]->Rect;
        CReportCell &q = *SelectedCells[i];
        switch (id) {
        case ID_CELL_CHAIN_LEFT_RIGHT: moveCell(q, p.right - q.Rect.left, p.top - q.Rect.top); break;
        case ID_CHAIN_RIGHT_LEFT: moveCell(q, p.left - q.Rect.right, p.top - q.Rect.top); break;
        case ID_CHAIN_TOP_DOWN: moveCell(q, p.left - q.Rect.left, p.bottom - q.Rect.top); break;
        default: moveCell(q, p.left - q.Rect.left, p.top - q.Rect.bottom); break;
        }
    }
    IsModified = 1;
    Redraw();
}

void CReportView::deleteCells()
{
    if (platform::prompt().messageBox(this, QStringLiteral("真的要删除所选单元格吗?"),
                                      QStringLiteral("警告"), platform::MB_YESNO)
        != platform::IDYES)
        return;
    // A list of its own, so that changes to SelectedCells during the loop cannot disturb it.
    QList<CReportCell *> doomed;
    // With fewer than two Ctrl-clicked cells the current cell is the one deleted.
    if (SelectedCells.size() < 2) {
        if (CurCell)
            doomed.append(CurCell);
    } else {
        doomed = SelectedCells;
    }
    if (DesignPage)
        for (CReportCell *target : doomed)
            for (const auto &band : DesignPage->Bands) {
                auto at = std::find_if(band->Cells.begin(), band->Cells.end(),
                                       [target](const auto &cell) { return cell.get() == target; });
                if (at == band->Cells.end())
                    continue;
                // Must come before the erase, which removes the band's pointer to the cell: the
                // view's references are dropped while the cell still exists.
                forgetCell(target);
                band->Cells.erase(at);
                // The erase invalidates iterators into this band's cells, and the target has been
                // found, so the search ends.
                break;
            }
    if (!doomed.isEmpty() || SelectedCells.size() >= 2) {
        CurCell = nullptr;
        UpdateCellBar(nullptr);
    }
    IsModified = 1;
    Redraw();
}

void CReportView::deleteAllBands()
{
    if (platform::prompt().messageBox(this, QStringLiteral("真的要删除所有单元格吗?"),
                                      QStringLiteral("警告"), platform::MB_YESNO)
        != platform::IDYES)
        return;
    if (DesignPage)
        DesignPage->Bands.clear();
    // The view's lists and current pointers refer to what the cleared bands held; they are reset
    // before the cell bar and the redraw could use them.
    SelectedCells.clear();
    m_sampled.clear();
    CurBand = nullptr;
    CurCell = nullptr;
    IsModified = 1;
    UpdateCellBar(nullptr);
    Redraw();
}
