#pragma once
// The cell storage of the data grid: rows of cells, row heights and column widths, the fixed
// counts, the focus cell, the selection map and the modified flag, with the sizes derived from
// the grid font. It holds no window; the grid control derives from it and adds drawing and input
// through the protected hooks.
#include "grid/CGridCellObject.h"
#include "grid/GridMetrics.h"
#include "grid/GridTypes.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <vector>

class GridCellStore {
public:
    explicit GridCellStore(const GridMetrics *metrics = nullptr);
    virtual ~GridCellStore() = default;
    GridCellStore(const GridCellStore &) = delete;
    GridCellStore &operator=(const GridCellStore &) = delete;

    // Key of a cell in the selection maps; holds any row and column number.
    static quint64 CellKey(int row, int col) { return (quint64(quint32(col)) << 32) | quint32(row); }

    // Counts.
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }
    bool SetRowCount(int rows);
    bool SetColumnCount(int cols);
    bool SetFixedRowCount(int fixedRows);
    bool SetFixedColumnCount(int fixedCols);

    // Rows and columns.
    int InsertRow(const QString &heading, int index = -1);
    // Makes room for this many rows in all, so that rows added one by one up to it do not move
    // the rows before them.
    void ReserveRows(int rows);
    int InsertColumn(const QString &heading, std::uint32_t format = DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                     int index = -1);
    bool DeleteRow(int row);
    // The reply form (forRequest false) always runs and answers true; the request form answers
    // false and deletes nothing on a grid of fewer than 2 rows.
    bool DeleteNonFixedRows(bool forRequest = false);
    virtual bool DeleteAllItems();

    // Cells.
    bool IsValid(int row, int col) const
    {
        return row >= 0 && row < m_nRows && col >= 0 && col < m_nCols;
    }
    bool IsValid(const GridCellPos &cell) const { return IsValid(cell.row, cell.col); }
    bool IsValid(const GridCellSpan &span) const;
    CGridCellObject *GetCell(int row, int col);
    const CGridCellObject *GetCell(int row, int col) const;

    virtual bool SetItem(const GridItemInfo &item);
    bool GetItem(GridItemInfo &item) const;
    // Sets the text, which is then also the cell's value.
    virtual bool SetItemText(int row, int col, const QString &text);
    virtual QString GetItemText(int row, int col) const;
    // Sets the value and shows it formatted by its column; true when the text changed.
    bool SetItemValue(int row, int col, const QString &value);
    QString GetItemValue(int row, int col) const;
    bool SetItemState(int row, int col, std::uint32_t state);
    std::uint32_t GetItemState(int row, int col) const;
    bool SetItemFormat(int row, int col, std::uint32_t format);
    std::uint32_t GetItemFormat(int row, int col) const;
    bool SetItemImage(int row, int col, int image);
    int GetItemImage(int row, int col) const;
    bool SetItemBkColour(int row, int col, COLORREF colour);
    bool SetItemFgColour(int row, int col, COLORREF colour);
    QFont GetItemFont(int row, int col) const;

    void SetModified(bool modified = true, int row = -1, int col = -1);
    bool GetModified(int row = -1, int col = -1) const;

    // Sizes.
    int GetRowHeight(int row) const;
    int GetColumnWidth(int col) const;
    bool SetRowHeight(int row, int height);
    bool SetColumnWidth(int col, int width);
    int GetFixedRowHeight() const;
    int GetFixedColumnWidth() const;
    int GetVirtualHeight() const;
    int GetVirtualWidth() const;

    // Font and the sizes derived from it.
    const QFont &GetGridFont() const { return m_Font; }
    void SetGridFont(const QFont &font);
    int GetCellMargin() const { return m_nMargin; }
    int GetDefCellHeight() const { return m_nDefCellHeight; }
    int GetDefCellWidth() const { return m_nDefCellWidth; }
    const GridMetrics &Metrics() const { return *m_pMetrics; }
    // The font at semibold weight (the grid font's form is kept ready).
    QFont SemiboldOf(const QFont &font) const;
    void SetMetrics(const GridMetrics *metrics);

    // Focus cell and selection.
    GridCellPos GetFocusCell() const { return m_idCurrentCell; }
    GridCellSpan GetSelectedCellRange() const;
    int GetSelectedCount() const { return int(m_SelectedCellMap.size()); }
    bool IsCellSelected(int row, int col) const { return m_SelectedCellMap.contains(CellKey(row, col)); }

    // Field-name accessors: exact, case-sensitive comparison with the header row.
    QString GetColumnName(int col) const { return GetItemText(0, col); }
    int FindFieldColumn(const QString &fieldName) const;
    // The column of a "?Control:Column" reference: spelled exactly so, else in another case (the
    // header holds the engine's column names; PostgreSQL folds them to lower case).
    int FindFieldColumnAnyCase(const QString &fieldName) const;
    QString GetFieldText(const QString &fieldName, int row) const;
    // The value (not the shown text) of the field's column in the row.
    QString GetFieldValue(const QString &fieldName, int row) const;
    bool SetFieldText(const QString &fieldName, int row, const QString &value);
    GridCellPos FindCellByText(int row, const QString &text) const;

protected:
    // Makes the cell of a new position; its format is that of the cell above it.
    virtual CGridCellObject CreateCell(int row, int col) const;
    // Clears a cell before it is removed or emptied.
    virtual void EmptyCell(CGridCellObject &cell, int row, int col);
    // Text shown for a value written into a cell by field name.
    virtual QString FormatCellText(int col, const QString &text) const;

    // Hooks for the window: a cell needs repainting; sizes or counts changed; the selection is to
    // be cleared (the window repaints what it clears).
    virtual void OnCellChanged(int, int) {}
    virtual void OnLayoutChanged() {}
    virtual void OnFontChanged() {}
    virtual void ClearSelection();

    void ForgetSelection(int row, int col) { m_SelectedCellMap.remove(CellKey(row, col)); }

    std::vector<std::vector<CGridCellObject>> m_RowData;
    std::vector<int> m_arRowHeights;
    std::vector<int> m_arColWidths;
    int m_nRows = 0;
    int m_nFixedRows = 0;
    int m_nCols = 0;
    int m_nFixedCols = 0;

    GridCellPos m_idCurrentCell;
    QHash<quint64, GridCellPos> m_SelectedCellMap;
    QHash<quint64, GridCellPos> m_PrevSelectedCellMap;
    bool m_bModified = false;

    QFont m_Font;
    QFont m_FontSemibold;
    // A default cell carrying the grid font; new cells are copied from it (cheaper than making
    // a font object per cell).
    CGridCellObject m_ProtoCell;
    const GridMetrics *m_pMetrics;
    int m_nMargin = 0;
    int m_nDefCellHeight = 10;
    int m_nDefCellWidth = 30;
};
