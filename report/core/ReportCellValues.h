#pragma once
// The generated cells of one report run: each template cell placed on a page becomes a cell that
// carries its final position, style and display text (in Picture). Display rules are cut into
// their pieces once per template cell for the whole run.
#include "report/core/CReportPage.h"
#include "report/core/CellDisplayRule.h"

#include <QHash>

#include <memory>

class CADORecordset;
class CDbConnection;

class ReportCellValues {
public:
    // Query cells open their SQL on the connection.
    explicit ReportCellValues(CDbConnection &connection);
    ~ReportCellValues();
    ReportCellValues(const ReportCellValues &) = delete;
    ReportCellValues &operator=(const ReportCellValues &) = delete;

    // The generated cell of a template cell in a band placed at bandY, reading the recordset's
    // current record (none: no data); null for types that generate no cell (17, above 18).
    // Page numbers, page counts and page sums are filled when the page list is written.
    std::unique_ptr<CReportCell> BuildCell(CADORecordset *recordset, const CReportCell &cell,
                                           int bandY, const PrintableRect &printable);

    // The first column of the first record of the cell's QuerySql, as written (no parameters);
    // empty for NULL.
    QString QueryCellValue(const CReportCell &cell);

private:
    QString applyRule(const CReportCell &cell, const QString &value);
    QString cellText(CADORecordset *recordset, const CReportCell &cell, int *type);
    // The current record's field at index (-1: none, an empty value; NULL: empty, not 0) through
    // the display rule; with binaryAsPicture a binary field becomes the picture's Base64 text and
    // *type an image.
    QString fieldText(CADORecordset &recordset, int index, const CReportCell &cell,
                      bool binaryAsPicture, int *type);

    CDbConnection &m_connection;
    QHash<const CReportCell *, CellDisplayRule> m_rules;
};

// Left = template left + the page's x0, top = template top + the band's y; then the width and
// the height (negative) in the right and bottom places. Style and font are copied.
void PlaceCell(const CReportCell &cell, int bandY, const PrintableRect &printable,
               CReportCell &generated);
