#pragma once
// Writes .xlsx workbooks with libxlsxwriter: text cells in the text format "@", rows in order
// within each sheet (the rows stream to disk, so memory stays flat). The workbook is written to a
// temporary file beside the target and renamed over it only when complete.
#include <QString>

#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace office {

// The most characters a cell of the format holds.
constexpr int kMaxCellCharacters = 32767;

// Empty when the name may name a sheet, else why not (over 31 characters, or one of []:*?/\).
QString SheetNameProblem(const QString &name);

class XlsxWriter {
public:
    explicit XlsxWriter(const QString &path);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    // Adds a sheet and makes it current; false (errorText) for a refused name.
    bool addSheet(const QString &name);
    // row, col 0-based; rows of a sheet ascending. A text over kMaxCellCharacters is refused
    // (errorText names its row and column).
    bool writeText(int row, int col, const QString &text);
    // Saves and renames into place; false (errorText, no target written) on any failure.
    bool close();
    QString errorText() const { return m_error; }

private:
    bool fail(const QString &text);

    QString m_path;
    QString m_partPath;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_textFormat = nullptr;
    std::vector<lxw_worksheet *> m_sheets;
    // Per sheet, the last column a cell was written in (-1: none).
    std::vector<int> m_lastColumns;
    QString m_error;
};

} // namespace office
