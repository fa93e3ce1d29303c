#pragma once
// Plain value types of the data grid: cell positions and blocks, the multi-property record, the
// cell state bits, colour references and the text-format flags cells carry.
#include <QFont>
#include <QString>
#include <cstdint>

using COLORREF = std::uint32_t; // 0x00BBGGRR

inline constexpr COLORREF CLR_DEFAULT = 0xFF000000u;
inline constexpr COLORREF RGBColor(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}

// Cell state bits.
enum : std::uint32_t {
    GCS_FOCUSED = 0x01,
    GCS_SELECTED = 0x02,
    GCS_DROPHILITED = 0x04,
    GCS_READONLY = 0x08,
    GCS_MODIFIED = 0x20,
};

// GridItemInfo mask bits.
enum : std::uint32_t {
    GVIF_TEXT = 0x01,
    GVIF_IMAGE = 0x02,
    GVIF_FIELDTYPE = 0x04,
    GVIF_STATE = 0x08,
    GVIF_BKCLR = 0x10,
    GVIF_FGCLR = 0x20,
    GVIF_FORMAT = 0x40,
    GVIF_FONT = 0x80,
};

// Text drawing flags a cell's format holds (the values of the system's text drawing).
enum : std::uint32_t {
    DT_LEFT = 0x0000,
    DT_CENTER = 0x0001,
    DT_RIGHT = 0x0002,
    DT_VCENTER = 0x0004,
    DT_BOTTOM = 0x0008,
    DT_WORDBREAK = 0x0010,
    DT_SINGLELINE = 0x0020,
    DT_NOPREFIX = 0x0800,
    DT_END_ELLIPSIS = 0x8000,
};

// Notification codes sent to the grid's owner.
enum : int {
    GVN_SELCHANGING = -100,
    GVN_SELCHANGED = -101,
    GVN_BEGINDRAG = -109,
    GVN_BEGINLABELEDIT = -175,
    GVN_ENDLABELEDIT = -176,
};

struct GridCellPos {
    int row = -1;
    int col = -1;
    bool operator==(const GridCellPos &) const = default;
};

// The smallest row, smallest column, largest row and largest column of a block of cells.
struct GridCellSpan {
    int minRow = -1;
    int minCol = -1;
    int maxRow = -1;
    int maxCol = -1;
    bool operator==(const GridCellSpan &) const = default;
    int rowSpan() const { return maxRow - minRow + 1; }
    int colSpan() const { return maxCol - minCol + 1; }
    bool contains(int row, int col) const
    {
        return row >= minRow && row <= maxRow && col >= minCol && col <= maxCol;
    }
};

// Several properties of one cell, read or written at once; mask names the ones that count.
struct GridItemInfo {
    int row = 0;
    int col = 0;
    std::uint32_t mask = 0;
    std::uint32_t state = 0;
    std::uint32_t format = 0;
    QString text;
    int image = -1;
    COLORREF bkColour = CLR_DEFAULT;
    COLORREF fgColour = CLR_DEFAULT;
    int fieldType = -1;
    QFont font;
};

// Mouse modes of the grid.
// System colour indices the grid takes colours from (CGridCtrl::SysColour).
enum SysColourIndex : int {
    COLOR_WINDOW = 5,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
};

enum GridMouseMode : int {
    GMM_IDLE = 0,
    GMM_SELECT_ALL = 1,
    GMM_SELECT_COLUMNS = 2,
    GMM_SELECT_ROWS = 3,
    GMM_SELECT_CELLS = 4,
    GMM_OVER_ROW_DIVIDER = 6,
    GMM_SIZING_ROW = 7,
    GMM_OVER_COLUMN_DIVIDER = 8,
    GMM_SIZING_COLUMN = 9,
    GMM_ON_FOCUS_CELL = 10,
    GMM_PREPARE_DRAG = 11,
    GMM_DRAGGING = 12,
};

// Scroll request codes of the grid's scroll handling.
enum GridScrollCode : int {
    SB_LINEUP = 0,
    SB_LINELEFT = 0,
    SB_LINEDOWN = 1,
    SB_LINERIGHT = 1,
    SB_PAGEUP = 2,
    SB_PAGELEFT = 2,
    SB_PAGEDOWN = 3,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_LEFT = 6,
    SB_BOTTOM = 7,
    SB_RIGHT = 7,
    SB_ENDSCROLL = 8,
};
