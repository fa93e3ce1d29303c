#pragma once
// The code tables of report templates: report types, band kinds and cell types.

enum ReportType {
    REPORT_LIST = 0,          // 清单报表
    REPORT_MASTER_DETAIL = 1, // 主从报表
};

// Kinds 7 to 9 mean nothing; a kind of 10 or more is an extra detail group: its decimal digits are
// the group number followed by the base kind 2, 3 or 4 (12, 13, 14 for group 1).
enum BandKind {
    BAND_PAGE_HEADER = 0,   // 页头
    BAND_REPORT_HEADER = 1, // 表头
    BAND_DETAIL_HEADER = 2, // 明细头
    BAND_DETAIL = 3,        // 明细
    BAND_DETAIL_FOOTER = 4, // 明细尾
    BAND_REPORT_FOOTER = 5, // 表尾
    BAND_PAGE_FOOTER = 6,   // 页尾
};

enum CellType {
    CELL_TEXT = 0,
    CELL_FIELD = 1,
    CELL_FIELD_NAME_AT = 2,
    CELL_FIELD_VALUE_AT = 3,
    CELL_ROW_COL_VALUE = 4,
    CELL_LINE = 5,
    CELL_DATE = 6,
    CELL_DATETIME = 7,
    CELL_TIME = 8,
    CELL_PAGE_NO = 9,
    CELL_PAGE_COUNT = 10,
    CELL_TOTAL_SUM = 11,
    CELL_TOTAL_AVG = 12,
    CELL_IMAGE = 13,
    CELL_QUERY = 14,
    CELL_PAGE_SUM = 15,
    CELL_PAGE_AVG = 16,
    CELL_BARCODE = 17,
    CELL_ROW_NO = 18,
};

// Format codes. Date and time values take 0, 1, 2 as the field readers' date mode; a binary field
// cell shows a picture for 2; sum and average cells write capital numerals for 1 and 2.
inline constexpr int FORMAT_SHOW_IMAGE = 2;
inline constexpr int FORMAT_MONEY_CAPITALS = 1; // 货币大写: capital numerals ending "元整"
inline constexpr int FORMAT_CAPITALS = 2;       // 中文大写: the same numerals without the ending

// A band kind's place in a detail group.
struct DetailBandKind {
    int group = -1; // -1: not a detail band
    int base = -1;  // BAND_DETAIL_HEADER, BAND_DETAIL or BAND_DETAIL_FOOTER
};

// Kinds 2, 3, 4 are group 0; a kind of 10 or more whose last decimal digit is 2, 3 or 4 is the group
// of the digits before it. Every other kind is no detail band.
DetailBandKind ClassifyDetailBand(int kind);
