/*
 * Turns template cells into generated ones: BuildCell rejects types that produce nothing, copies
 * place and style, then has the display text worked out by cell type. Values come from the
 * recordset's current record, and the branches that move the recordset put it back. Page numbers
 * and totals are completed later by WritePageList, which relies on the type, format and precision
 * copied here.
 */
#include "report/core/ReportCellValues.h"

#include "data/Base64.h"
#include "data/CADORecordset.h"
#include "data/COleFile.h"
#include "data/ObjectArchive.h"
#include "platform/db/AdoTypes.h"
#include "report/core/CReportCell.h"
#include "report/core/ReportCodes.h"

#include <QDateTime>

namespace {

constexpr int kFileContent = 2; // the field readers' mode for an attached file's content

// A recordset a cell can read: present and open.
bool usable(CADORecordset *recordset)
{
    return recordset && recordset->IsOpen();
}

bool hasRecords(CADORecordset *recordset)
{
    return usable(recordset) && recordset->GetRecordCount() > 0;
}

// The picture bytes of a binary field as Base64: an attached file's content, or the field's own
// bytes when it holds no attachment.
QString pictureText(CADORecordset &recordset, int index)
{
    QByteArray bytes;
    if (!recordset.GetFieldBlobAt(index, bytes) || bytes.isEmpty())
        return {};
    // When the bytes unpack to an attached file, they are its archive and not the picture itself,
    // so the field is read again in the mode that gives the content.
    if (ObjectAs<COleFile>(ReadArchiveImage(bytes)))
        return recordset.GetFieldTextAt(index, 0, kFileContent);
    return EncodeBase64(bytes);
}

// Puts the recordset back on the record it was on (or at its end). Sums and averages run over
// every record and leave it on the first, and a row-and-column cell moves to its row; a band that
// repeats the recordset must not have its loop moved.
class KeepPosition {
public:
    explicit KeepPosition(CADORecordset &recordset)
        : m_recordset(recordset), m_position(recordset.GetAbsolutePosition())
    {
    }
    ~KeepPosition()
    {
        // GetAbsolutePosition counts from 1 and MoveTo from 0, so position 3 is restored with
        // MoveTo(2). Without a positive position, the record count is passed, one past the last
        // row.
        m_recordset.MoveTo(m_position > 0 ? m_position - 1 : m_recordset.GetRecordCount());
    }

private:
    CADORecordset &m_recordset;
    int m_position;
};

QString now(const char16_t *format)
{
    return QDateTime::currentDateTime().toString(QString::fromUtf16(format));
}

} // namespace

void PlaceCell(const CReportCell &cell, int bandY, const PrintableRect &printable,
               CReportCell &generated)
{
    generated.Field = cell.Field;
    generated.Type = cell.Type;
    generated.Format = cell.Format;
    generated.Rect.left = cell.Rect.left + printable.x0;
    generated.Rect.top = cell.Rect.top + bandY;
    // Right and bottom become width and height: a template cell from left 10 to right 40 with x0 5
    // gets left 15 and right 30. Code that reads generated cells must not take them for edges.
    generated.Rect.right = cell.Rect.right - cell.Rect.left;
    generated.Rect.bottom = cell.Rect.bottom - cell.Rect.top;
    generated.BackColor = cell.BackColor;
    generated.LineColor = cell.LineColor;
    generated.HAlign = cell.HAlign;
    generated.VAlign = cell.VAlign;
    generated.LeftLine = cell.LeftLine;
    generated.TopLine = cell.TopLine;
    generated.RightLine = cell.RightLine;
    generated.BottomLine = cell.BottomLine;
    // Needed after generation too: WritePageList formats page sums and averages with it.
    generated.Precision = cell.Precision;
    cell.Font.CopyTo(generated.Font);
}

ReportCellValues::ReportCellValues(CDbConnection &connection)
    : m_connection(connection)
{
}

ReportCellValues::~ReportCellValues() = default;

QString ReportCellValues::applyRule(const CReportCell &cell, const QString &value)
{
    // The key is the template cell's address, so template cells must outlive this object's use of
    // them and keep their address. A rule changed after the first lookup is not noticed.
    auto rule = m_rules.find(&cell);
    if (rule == m_rules.end())
        rule = m_rules.insert(&cell, CellDisplayRule(cell));
    return rule->Apply(value);
}

QString ReportCellValues::QueryCellValue(const CReportCell &cell)
{
    if (cell.QuerySql.isEmpty())
        return {};
    // Nothing is kept between calls: each one opens the query again.
    CADORecordset query(&m_connection);
    // The order matters: the NULL test reads column 0 of the current record, so a record and a
    // column must be known to exist first.
    if (!query.OpenQuery(cell.QuerySql) || query.GetRecordCount() <= 0 || query.GetFieldCount() < 1
        || query.IsFieldNullAt(0))
        return {};
    return query.GetFieldTextAt(0, cell.Precision, cell.Format);
}

QString ReportCellValues::fieldText(CADORecordset &rs, int index, const CReportCell &cell,
                                    bool binaryAsPicture, int *type)
{
    // Pictures bypass the display rule, which would otherwise run on Base64 text. The type becomes
    // an image even when no bytes come back.
    if (index >= 0 && binaryAsPicture && adodb::IsBinaryType(rs.GetFieldTypeAt(index))) {
        *type = CELL_IMAGE;
        return pictureText(rs, index);
    }
    // An empty value prints empty: the field readers give a NULL number as 0.
    const bool value = index >= 0 && !rs.IsFieldNullAt(index);
    // The rule still runs for a NULL or an unknown field, with an empty value, so it can supply a
    // text for missing data.
    return applyRule(cell, value ? rs.GetFieldTextAt(index, cell.Precision, cell.Format) : QString());
}

QString ReportCellValues::cellText(CADORecordset *rs, const CReportCell &cell, int *type)
{
    switch (cell.Type) {
    case CELL_TEXT:
        return applyRule(cell, cell.Name);
    case CELL_FIELD:
        if (!hasRecords(rs))
            return {};
        return fieldText(*rs, rs->GetFieldIndex(cell.Field), cell,
                         cell.Format == FORMAT_SHOW_IMAGE, type);
    case CELL_FIELD_NAME_AT:
        if (!usable(rs) || cell.RefCol < 0 || cell.RefCol >= rs->GetFieldCount())
            return {};
        return applyRule(cell, rs->GetFieldName(cell.RefCol));
    case CELL_FIELD_VALUE_AT:
        // Unlike a plain field cell, this one tests for the end of the data, where there is no
        // current record to read.
        if (!usable(rs) || cell.RefCol < 0 || cell.RefCol >= rs->GetFieldCount() || rs->IsEOF())
            return {};
        return fieldText(*rs, cell.RefCol, cell, true, type);
    case CELL_ROW_COL_VALUE: {
        // A negative RefCol is let through because Field may name the column instead; if Field is
        // empty too, fieldText treats the index as no field.
        if (!usable(rs) || cell.RefCol >= rs->GetFieldCount() || cell.RefRow < 0
            || cell.RefRow >= rs->GetRecordCount())
            return {};
        // The returned text is built before this object is destroyed, so it comes from the
        // requested row, and the caller finds the recordset back on its own.
        KeepPosition keep(*rs);
        // RefRow counts from 0 and the position from 1: RefRow 4 is position 5, and no move is
        // made when already there.
        if (rs->GetAbsolutePosition() != cell.RefRow + 1)
            rs->MoveTo(cell.RefRow);
        const int index = !cell.Field.isEmpty() ? rs->GetFieldIndex(cell.Field) : cell.RefCol;
        return fieldText(*rs, index, cell, true, type);
    }
    case CELL_LINE:
        return {};
    // The clock is read for each cell, so time cells of one report can differ by seconds.
    case CELL_DATE:
        return applyRule(cell, now(u"yyyy-MM-dd"));
    case CELL_DATETIME:
        return applyRule(cell, now(u"yyyy-MM-dd HH:mm:ss"));
    case CELL_TIME:
        return applyRule(cell, now(u"HH:mm:ss"));
    case CELL_PAGE_NO:
        // A placeholder that WritePageList overwrites once the page's number is known.
        return QStringLiteral("第0页");
    case CELL_TOTAL_SUM:
    case CELL_TOTAL_AVG: {
        if (!usable(rs))
            return {};
        KeepPosition keep(*rs);
        // Totals skip the display rule; WritePageList turns them into capital numerals where the
        // format asks for it.
        return cell.Type == CELL_TOTAL_SUM ? rs->SumColumn(cell.Field, cell.Precision)
                                           : rs->AverageColumn(cell.Field, cell.Precision);
    }
    case CELL_IMAGE:
        return cell.Picture;
    case CELL_QUERY:
        return applyRule(cell, QueryCellValue(cell));
    case CELL_ROW_NO: {
        const int position = usable(rs) ? rs->GetAbsolutePosition() : -1;
        return position > 0 ? QString::number(position) : QString();
    }
    default: // page counts, page sums and averages are filled with the page list
        return {};
    }
}

std::unique_ptr<CReportCell> ReportCellValues::BuildCell(CADORecordset *recordset,
                                                         const CReportCell &cell, int bandY,
                                                         const PrintableRect &printable)
{
    if (cell.Type < CELL_TEXT || cell.Type > CELL_ROW_NO || cell.Type == CELL_BARCODE)
        return nullptr;
    auto generated = std::make_unique<CReportCell>();
    PlaceCell(cell, bandY, printable, *generated);
    int type = cell.Type;
    // Starts as the template's type and changes only when a binary field is read as a picture, so
    // the type is stored after the text, replacing the one PlaceCell copied.
    generated->Picture = cellText(recordset, cell, &type);
    generated->Type = type;
    return generated;
}
