/*
 * Keeps the grid's cells as a vector of rows. The per-cell getters and setters go through GetCell,
 * which turns a bad position into a null pointer, so getters fall back to a default and setters
 * answer false. The counts, row vectors, height and width arrays and selection map have to agree,
 * so the methods that remove rows or columns empty the cells while their positions are still
 * valid, then change arrays and counts, and report through OnLayoutChanged. Selection is held
 * twice, as GCS_SELECTED in the cell and as an entry in m_SelectedCellMap, and SetItemState
 * updates both.
 */
#include "grid/GridCellStore.h"

#include <algorithm>

// The metrics object is not owned and has to outlive its use here; null selects the default
// metrics, so m_pMetrics is never null.
GridCellStore::GridCellStore(const GridMetrics *metrics)
    : m_pMetrics(metrics ? metrics : &defaultGridMetrics())
{
    m_ProtoCell.font = m_Font;
}

// Sizes already derived from the former metrics stay as they are until the next SetGridFont
// computes them again.
void GridCellStore::SetMetrics(const GridMetrics *metrics)
{
    m_pMetrics = metrics ? metrics : &defaultGridMetrics();
}

// Checking the maximum against the counts and the minimum against the maximum also keeps the
// minimum inside the grid. The span that GetSelectedCellRange gives for an empty selection fails
// here because its maximum is -1.
bool GridCellStore::IsValid(const GridCellSpan &span) const
{
    return span.minRow >= 0 && span.minCol >= 0 && span.maxRow >= 0 && span.maxCol >= 0
        && span.maxRow < m_nRows && span.maxCol < m_nCols && span.minRow <= span.maxRow
        && span.minCol <= span.maxCol;
}

// The pointer leads into the row vectors, so it must not be kept across a call that adds or
// removes rows or columns.
CGridCellObject *GridCellStore::GetCell(int row, int col)
{
    return IsValid(row, col) ? &m_RowData[size_t(row)][size_t(col)] : nullptr;
}

const CGridCellObject *GridCellStore::GetCell(int row, int col) const
{
    return IsValid(row, col) ? &m_RowData[size_t(row)][size_t(col)] : nullptr;
}

// The size checks matter because this runs while rows are still being filled. Callers build from
// the top down, so a format in one row passes through each new row below it; row 0 has nothing
// above it and keeps the prototype's format.
CGridCellObject GridCellStore::CreateCell(int row, int col) const
{
    CGridCellObject cell = m_ProtoCell;
    if (row > 0 && col >= 0 && col < m_nCols && size_t(row - 1) < m_RowData.size()
        && size_t(col) < m_RowData[size_t(row - 1)].size())
        cell.format = m_RowData[size_t(row - 1)][size_t(col)].format;
    return cell;
}

void GridCellStore::EmptyCell(CGridCellObject &cell, int row, int col)
{
    // Goes through the position, not the reference, to drop the selection entry as well; row and
    // col must therefore still be inside the counts when this runs. Format, colours, font and
    // image stay.
    SetItemState(row, col, 0);
    cell.text.clear();
    cell.value.clear();
}

// The base store shows a value unchanged; an override can format it by column, and SetItemValue
// then keeps the raw value beside the shown text.
QString GridCellStore::FormatCellText(int, const QString &text) const
{
    return text;
}

void GridCellStore::ClearSelection()
{
    // SetItemState removes entries from the map, so the loop walks a copy. The copy shares its
    // data until the first removal.
    const auto cells = m_SelectedCellMap;
    for (const GridCellPos &pos : cells) {
        if (CGridCellObject *cell = GetCell(pos.row, pos.col))
            SetItemState(pos.row, pos.col, cell->state & ~GCS_SELECTED);
    }
    // Drops entries whose position no longer has a cell, which the loop passes over.
    m_SelectedCellMap.clear();
}

// Rows are cut or added at the end. True means the grid now has this many rows, also when nothing
// had to change.
bool GridCellStore::SetRowCount(int rows)
{
    if (rows < 0)
        return false;
    if (rows == m_nRows)
        return true;
    // Fixed rows can never outnumber the rows: with 3 fixed rows, a cut to 2 leaves 2 fixed.
    if (rows < m_nFixedRows)
        m_nFixedRows = rows;
    const int oldRows = m_nRows;
    // Must come before m_nRows changes: EmptyCell reaches the cell by position, and a row past the
    // new count would keep its entry in the selection map.
    if (rows < oldRows) {
        for (int row = rows; row < oldRows; ++row)
            for (int col = 0; col < m_nCols; ++col)
                EmptyCell(m_RowData[size_t(row)][size_t(col)], row, col);
    }
    m_nRows = rows;
    m_RowData.resize(size_t(rows));
    m_arRowHeights.resize(size_t(rows));
    // Does not run when rows were cut, as oldRows is then the larger number.
    for (int row = oldRows; row < rows; ++row) {
        m_arRowHeights[size_t(row)] = m_nDefCellHeight;
        auto &cells = m_RowData[size_t(row)];
        cells.reserve(size_t(m_nCols));
        for (int col = 0; col < m_nCols; ++col)
            cells.push_back(CreateCell(row, col));
    }
    if (m_idCurrentCell.row >= rows)
        m_idCurrentCell = {};
    OnLayoutChanged();
    return true;
}

// The counterpart of SetRowCount; here each existing row has to be cut or extended on its own.
bool GridCellStore::SetColumnCount(int cols)
{
    if (cols < 0)
        return false;
    if (cols == m_nCols)
        return true;
    if (cols < m_nFixedCols)
        m_nFixedCols = cols;
    const int oldCols = m_nCols;
    if (cols < oldCols) {
        for (int row = 0; row < m_nRows; ++row)
            for (int col = cols; col < oldCols; ++col)
                EmptyCell(m_RowData[size_t(row)][size_t(col)], row, col);
    }
    m_nCols = cols;
    m_arColWidths.resize(size_t(cols));
    for (int col = oldCols; col < cols; ++col)
        m_arColWidths[size_t(col)] = m_nDefCellWidth;
    for (int row = 0; row < m_nRows; ++row) {
        auto &cells = m_RowData[size_t(row)];
        // Cuts the row when columns are removed and changes nothing when they are added, so the
        // loop below appends exactly the new ones: from 3 to 5 columns the row stays at 3 and gets
        // cells 3 and 4.
        cells.resize(size_t(std::min(oldCols, cols)));
        for (int col = oldCols; col < cols; ++col)
            cells.push_back(CreateCell(row, col));
    }
    if (m_idCurrentCell.col >= cols)
        m_idCurrentCell = {};
    OnLayoutChanged();
    return true;
}

// Asking for more fixed rows than there are rows adds the rows: 5 fixed rows on a grid of 3 make 5
// rows, all fixed. OnLayoutChanged then runs twice.
bool GridCellStore::SetFixedRowCount(int fixedRows)
{
    if (fixedRows < 0)
        return false;
    if (fixedRows > m_nRows && !SetRowCount(fixedRows))
        return false;
    m_nFixedRows = fixedRows;
    OnLayoutChanged();
    return true;
}

bool GridCellStore::SetFixedColumnCount(int fixedCols)
{
    if (fixedCols < 0)
        return false;
    if (fixedCols > m_nCols && !SetColumnCount(fixedCols))
        return false;
    m_nFixedCols = fixedCols;
    OnLayoutChanged();
    return true;
}

// A negative index appends; otherwise the column goes in front of the one at index. With 3
// columns, index 2 inserts before the last, index 3 gives -1, and -1 appends as column 3. Returns
// the position of the new column.
int GridCellStore::InsertColumn(const QString &heading, std::uint32_t format, int index)
{
    if (index >= 0 && index >= m_nCols)
        return -1;
    // The selection map is keyed by column number, so it is emptied before the columns behind the
    // new one move.
    ClearSelection();
    // The heading is stored in row 0, so that row has to exist.
    if (m_nRows < 1)
        SetRowCount(1);
    const int col = index < 0 ? m_nCols : index;
    // Width array, count and row vectors are brought into step before SetItemText, which needs a
    // valid position and calls out through OnCellChanged.
    m_arColWidths.insert(m_arColWidths.begin() + col, m_nDefCellWidth);
    ++m_nCols;
    for (int row = 0; row < m_nRows; ++row) {
        auto &cells = m_RowData[size_t(row)];
        cells.insert(cells.begin() + col, CreateCell(row, col));
    }
    SetItemText(0, col, heading);
    // Replaces the format that CreateCell took from the row above, header cell included.
    for (int row = 0; row < m_nRows; ++row)
        m_RowData[size_t(row)][size_t(col)].format = format;
    // Fits the column to its semibold heading: a text 50 wide with a margin of 4 gives 58.
    m_arColWidths[size_t(col)] = m_pMetrics->textExtent(SemiboldOf(m_Font), heading).width() + 2 * m_nMargin;
    if (index >= 0 && m_idCurrentCell.col > col)
        ++m_idCurrentCell.col;
    OnLayoutChanged();
    return col;
}

void GridCellStore::ReserveRows(int rows)
{
    if (rows <= 0)
        return;
    m_RowData.reserve(size_t(rows));
    m_arRowHeights.reserve(size_t(rows));
}

// Takes index like InsertColumn: negative appends, a value from the row count upwards gives -1.
// The heading goes into column 0, which is created if the grid has no columns.
int GridCellStore::InsertRow(const QString &heading, int index)
{
    if (index >= 0 && index >= m_nRows)
        return -1;
    ClearSelection();
    if (m_nCols < 1)
        SetColumnCount(1);
    const int row = index < 0 ? m_nRows : index;
    m_arRowHeights.insert(m_arRowHeights.begin() + row, m_nDefCellHeight);
    m_RowData.insert(m_RowData.begin() + row, std::vector<CGridCellObject>());
    ++m_nRows;
    // The reference is taken after the insertion, since inserting can move the row vectors.
    auto &cells = m_RowData[size_t(row)];
    cells.reserve(size_t(m_nCols));
    for (int col = 0; col < m_nCols; ++col)
        cells.push_back(CreateCell(row, col));
    SetItemText(row, 0, heading);
    m_arRowHeights[size_t(row)] = 20;
    if (index >= 0 && m_idCurrentCell.row > row)
        ++m_idCurrentCell.row;
    OnLayoutChanged();
    return row;
}

// The rows below move up by one, which is why the selection goes first and why the fixed count and
// the focus row may have to follow. Deleting row 2 turns a focus on row 5 into row 4.
bool GridCellStore::DeleteRow(int row)
{
    if (row < 0 || row >= m_nRows)
        return false;
    ClearSelection();
    for (int col = 0; col < m_nCols; ++col)
        EmptyCell(m_RowData[size_t(row)][size_t(col)], row, col);
    m_RowData.erase(m_RowData.begin() + row);
    m_arRowHeights.erase(m_arRowHeights.begin() + row);
    --m_nRows;
    if (row < m_nFixedRows)
        --m_nFixedRows;
    if (m_idCurrentCell.row == row)
        m_idCurrentCell = {};
    else if (m_idCurrentCell.row > row)
        --m_idCurrentCell.row;
    OnLayoutChanged();
    return true;
}

bool GridCellStore::DeleteNonFixedRows(bool forRequest)
{
    if (forRequest && m_nRows < 2)
        return false;
    // Deleting from the end keeps the row arrays from moving.
    const int first = m_nFixedRows;
    // Each row is emptied while m_nRows still counts it, then dropped from both arrays. The fixed
    // rows, with their texts and heights, remain.
    for (int row = m_nRows - 1; row >= first; --row) {
        ClearSelection();
        for (int col = 0; col < m_nCols; ++col)
            EmptyCell(m_RowData[size_t(row)][size_t(col)], row, col);
        m_RowData.pop_back();
        m_arRowHeights.pop_back();
        --m_nRows;
        if (m_idCurrentCell.row == row)
            m_idCurrentCell = {};
    }
    OnLayoutChanged();
    return true;
}

// Leaves a grid without rows and columns, fixed ones included. The modified flag is not touched.
bool GridCellStore::DeleteAllItems()
{
    ClearSelection();
    m_PrevSelectedCellMap.clear();
    m_arRowHeights.clear();
    m_arColWidths.clear();
    // The counts are reset only after this loop, because EmptyCell needs valid positions.
    for (int row = 0; row < m_nRows; ++row)
        for (int col = 0; col < m_nCols; ++col)
            EmptyCell(m_RowData[size_t(row)][size_t(col)], row, col);
    m_RowData.clear();
    m_idCurrentCell = {};
    m_nRows = m_nFixedRows = m_nCols = m_nFixedCols = 0;
    OnLayoutChanged();
    return true;
}

// Writes only the fields whose bit is set in mask; the others keep their content. Text takes the
// route through SetItemText, so value, modified flag and repaint hook follow it.
bool GridCellStore::SetItem(const GridItemInfo &item)
{
    CGridCellObject *cell = GetCell(item.row, item.col);
    if (!cell)
        return false;
    if (item.mask & GVIF_TEXT)
        SetItemText(item.row, item.col, item.text);
    if (item.mask & GVIF_STATE)
        cell->state = item.state;
    if (item.mask & GVIF_FORMAT)
        cell->format = item.format;
    if (item.mask & GVIF_IMAGE)
        cell->image = item.image;
    if (item.mask & GVIF_FIELDTYPE)
        cell->fieldType = item.fieldType;
    if (item.mask & GVIF_BKCLR)
        cell->bkColour = item.bkColour;
    if (item.mask & GVIF_FGCLR)
        cell->fgColour = item.fgColour;
    if (item.mask & GVIF_FONT)
        cell->font = item.font;
    return true;
}

// The caller fills in row, col and mask; fields without their bit are left as they came in.
bool GridCellStore::GetItem(GridItemInfo &item) const
{
    const CGridCellObject *cell = GetCell(item.row, item.col);
    if (!cell)
        return false;
    if (item.mask & GVIF_TEXT)
        item.text = cell->text;
    if (item.mask & GVIF_STATE)
        item.state = cell->state;
    if (item.mask & GVIF_FORMAT)
        item.format = cell->format;
    if (item.mask & GVIF_IMAGE)
        item.image = cell->image;
    if (item.mask & GVIF_FIELDTYPE)
        item.fieldType = cell->fieldType;
    if (item.mask & GVIF_BKCLR)
        item.bkColour = cell->bkColour;
    if (item.mask & GVIF_FGCLR)
        item.fgColour = cell->fgColour;
    if (item.mask & GVIF_FONT)
        item.font = cell->font;
    return true;
}

// True means the shown text changed. False covers both a bad position and an equal text, so it is
// no proof of failure.
bool GridCellStore::SetItemText(int row, int col, const QString &text)
{
    CGridCellObject *cell = GetCell(row, col);
    if (!cell)
        return false;
    // Set before the comparison, because after SetItemValue the value can differ from a text that
    // stays the same.
    cell->value = text;
    if (cell->text == text)
        return false;
    SetModified(true, row, col);
    cell->text = text;
    OnCellChanged(row, col);
    return true;
}

bool GridCellStore::SetItemValue(int row, int col, const QString &value)
{
    const bool changed = SetItemText(row, col, FormatCellText(col, value));
    // SetItemText has just stored the formatted text as the value, so the raw value has to be
    // written after it.
    if (CGridCellObject *cell = GetCell(row, col))
        cell->value = value;
    return changed;
}

QString GridCellStore::GetItemValue(int row, int col) const
{
    const CGridCellObject *cell = GetCell(row, col);
    return cell ? cell->value : QString();
}

QString GridCellStore::GetItemText(int row, int col) const
{
    const CGridCellObject *cell = GetCell(row, col);
    return cell ? cell->text : QString();
}

// Replaces the whole state word, not single bits: to change one flag, pass the current state with
// that flag altered, as ClearSelection does.
bool GridCellStore::SetItemState(int row, int col, std::uint32_t state)
{
    CGridCellObject *cell = GetCell(row, col);
    if (!cell)
        return false;
    const bool wasSelected = cell->state & GCS_SELECTED;
    const bool isSelected = state & GCS_SELECTED;
    // The map is touched only when the selected bit flips, so it holds one entry for each cell
    // selected through here.
    if (isSelected && !wasSelected)
        m_SelectedCellMap.insert(CellKey(row, col), GridCellPos{row, col});
    else if (!isSelected && wasSelected)
        m_SelectedCellMap.remove(CellKey(row, col));
    cell->state = state;
    return true;
}

std::uint32_t GridCellStore::GetItemState(int row, int col) const
{
    const CGridCellObject *cell = GetCell(row, col);
    return cell ? cell->state : 0;
}

bool GridCellStore::SetItemFormat(int row, int col, std::uint32_t format)
{
    CGridCellObject *cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->format = format;
    return true;
}

std::uint32_t GridCellStore::GetItemFormat(int row, int col) const
{
    const CGridCellObject *cell = GetCell(row, col);
    return cell ? cell->format : 0;
}

bool GridCellStore::SetItemImage(int row, int col, int image)
{
    CGridCellObject *cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->image = image;
    return true;
}

// Gives -1 for a position outside the grid, as 0 could be taken for an image index.
int GridCellStore::GetItemImage(int row, int col) const
{
    const CGridCellObject *cell = GetCell(row, col);
    return cell ? cell->image : -1;
}

bool GridCellStore::SetItemBkColour(int row, int col, COLORREF colour)
{
    CGridCellObject *cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->bkColour = colour;
    return true;
}

bool GridCellStore::SetItemFgColour(int row, int col, COLORREF colour)
{
    CGridCellObject *cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->fgColour = colour;
    return true;
}

QFont GridCellStore::GetItemFont(int row, int col) const
{
    const CGridCellObject *cell = GetCell(row, col);
    return cell ? cell->font : m_Font;
}

// A negative row or column addresses the flag of the whole grid, otherwise that of one cell.
// Marking a cell also marks the grid, while unmarking one leaves the grid's flag alone, since
// other cells may still be changed.
void GridCellStore::SetModified(bool modified, int row, int col)
{
    if (row < 0 || col < 0) {
        m_bModified = modified;
    } else if (CGridCellObject *cell = GetCell(row, col)) {
        if (modified) {
            cell->state |= GCS_MODIFIED;
            m_bModified = true;
        } else {
            cell->state &= ~GCS_MODIFIED;
        }
    }
    // An unmodified grid has no modified cells: clearing the grid's flag clears the bit in every
    // cell.
    if (!m_bModified) {
        for (auto &cells : m_RowData)
            for (CGridCellObject &cell : cells)
                cell.state &= ~GCS_MODIFIED;
    }
}

bool GridCellStore::GetModified(int row, int col) const
{
    if (row < 0 || col < 0)
        return m_bModified;
    return GetItemState(row, col) & GCS_MODIFIED;
}

// Gives -1 outside the grid, which callers that add up sizes have to keep out of their sums.
int GridCellStore::GetRowHeight(int row) const
{
    return row >= 0 && row < m_nRows ? m_arRowHeights[size_t(row)] : -1;
}

int GridCellStore::GetColumnWidth(int col) const
{
    return col >= 0 && col < m_nCols ? m_arColWidths[size_t(col)] : -1;
}

// A height of 0 is allowed; lineAt in the layout then passes over the row, so no point hits it.
bool GridCellStore::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= m_nRows || height < 0)
        return false;
    m_arRowHeights[size_t(row)] = height;
    return true;
}

bool GridCellStore::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= m_nCols || width < 0)
        return false;
    m_arColWidths[size_t(col)] = width;
    return true;
}

int GridCellStore::GetFixedRowHeight() const
{
    int height = 0;
    for (int row = 0; row < m_nFixedRows; ++row)
        height += m_arRowHeights[size_t(row)];
    return height;
}

int GridCellStore::GetFixedColumnWidth() const
{
    int width = 0;
    for (int col = 0; col < m_nFixedCols; ++col)
        width += m_arColWidths[size_t(col)];
    return width;
}

// Counts the fixed rows too; the layout subtracts them to get the scrolled height.
int GridCellStore::GetVirtualHeight() const
{
    int height = 0;
    for (int h : m_arRowHeights)
        height += h;
    return height;
}

int GridCellStore::GetVirtualWidth() const
{
    int width = 0;
    for (int w : m_arColWidths)
        width += w;
    return width;
}

QFont GridCellStore::SemiboldOf(const QFont &font) const
{
    // isCopyOf compares shared data, not attributes, so an equal font built separately takes the
    // slower way below. The weight test fails until SetGridFont has prepared m_FontSemibold.
    if (font.isCopyOf(m_Font) && m_FontSemibold.weight() == QFont::DemiBold)
        return m_FontSemibold;
    QFont semibold = font;
    semibold.setWeight(QFont::DemiBold);
    return semibold;
}

// Overwrites the font of every cell, individual ones included. The new default sizes serve rows
// and columns added later; existing heights and widths stay.
void GridCellStore::SetGridFont(const QFont &font)
{
    m_Font = font;
    m_FontSemibold = font;
    m_FontSemibold.setWeight(QFont::DemiBold);
    // Prototype and cells hold shared copies of m_Font, which is how SemiboldOf recognises them.
    m_ProtoCell.font = font;
    for (auto &cells : m_RowData)
        for (CGridCellObject &cell : cells)
            cell.font = font;
    const GridMetrics::FontFacts facts = m_pMetrics->fontFacts(font);
    // With a space width of 4, leading 1, character height 15 and average width 7, the margin is
    // 4, the height 1 + 8 + 15 = 24 and the width 2 * (4 + 42) = 92.
    m_nMargin = facts.spaceWidth;
    m_nDefCellHeight = facts.externalLeading + 2 * m_nMargin + facts.charHeight;
    m_nDefCellWidth = 2 * (m_nMargin + 6 * facts.averageCharWidth);
    OnFontChanged();
}

// The smallest block around the selection, which may hold unselected cells: (2,5) and (4,1) give
// rows 2 to 4 and columns 1 to 5.
GridCellSpan GridCellStore::GetSelectedCellRange() const
{
    // Starts inside out so that the first entry sets all four bounds; with no entry it stays an
    // invalid span.
    GridCellSpan span{m_nRows, m_nCols, -1, -1};
    for (const GridCellPos &pos : m_SelectedCellMap) {
        span.minRow = std::min(span.minRow, pos.row);
        span.minCol = std::min(span.minCol, pos.col);
        span.maxRow = std::max(span.maxRow, pos.row);
        span.maxCol = std::max(span.maxCol, pos.col);
    }
    return span;
}

// Row 0 serves as the header. With equal names the leftmost column wins.
int GridCellStore::FindFieldColumn(const QString &fieldName) const
{
    if (m_nRows < 1)
        return -1;
    const auto &header = m_RowData[0];
    for (int col = 0; col < m_nCols; ++col) {
        if (header[size_t(col)].text == fieldName)
            return col;
    }
    return -1;
}

// The exact search covers the whole header first: with columns "Name" and "name", "name" finds
// column 1, while "NAME" finds column 0.
int GridCellStore::FindFieldColumnAnyCase(const QString &fieldName) const
{
    const int exact = FindFieldColumn(fieldName);
    if (exact >= 0 || m_nRows < 1)
        return exact;
    const auto &header = m_RowData[0];
    for (int col = 0; col < m_nCols; ++col) {
        if (header[size_t(col)].text.compare(fieldName, Qt::CaseInsensitive) == 0)
            return col;
    }
    return -1;
}

QString GridCellStore::GetFieldText(const QString &fieldName, int row) const
{
    const int col = FindFieldColumn(fieldName);
    return col < 0 ? QString() : GetItemText(row, col);
}

QString GridCellStore::GetFieldValue(const QString &fieldName, int row) const
{
    const int col = FindFieldColumn(fieldName);
    return col < 0 ? QString() : GetItemValue(row, col);
}

// The answer tells whether the field has a column; whether the text changed is not passed on.
bool GridCellStore::SetFieldText(const QString &fieldName, int row, const QString &value)
{
    const int col = FindFieldColumn(fieldName);
    if (col < 0)
        return false;
    SetItemValue(row, col, value);
    return true;
}

// Compares the shown text exactly and returns the leftmost match, or a default position if there
// is none.
GridCellPos GridCellStore::FindCellByText(int row, const QString &text) const
{
    if (row < 0 || row >= m_nRows)
        return {};
    for (int col = 0; col < m_nCols; ++col) {
        if (m_RowData[size_t(row)][size_t(col)].text == text)
            return {row, col};
    }
    return {};
}
