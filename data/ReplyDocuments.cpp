/*
 * Turns the rows of an open record set into what a reply carries: the text of a DATA document, or
 * the same columns and rows as objects in reply.Rows. The document writers share one course: the
 * column header first, then for each row BeginRow, the cells, EndRow, and Finish at the end. Page
 * writers and stored-row writers differ in which columns go out as buffers. Before each row the
 * size so far is held against the connection's result limit. All of them move the record set's
 * cursor, so a caller that reads on has to position it again.
 */
#include "data/ReplyDocuments.h"

#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/DataDocument.h"
#include "data/PageWindow.h"
#include "data/ReplyValueForm.h"
#include "platform/db/AdoTypes.h"

#include <vector>

namespace {

// Numbers in documents carry 6 decimals, dates "%Y-%m-%d %H:%M:%S"; a NULL number is empty.

bool isDesignColumnName(const QString &name)
{
    // Compared in lower case because the engine decides the case of column names: NAVIGATE and
    // navigate both match.
    const QString lower = name.toLower();
    return lower == QLatin1String("showobject") || lower == QLatin1String("navigate")
        || lower == QLatin1String("navigatetip");
}

// The cells of the current record by the rules of the page writers.
void writePageCells(DataDocument &doc, const CSendData &request, CADORecordset &recordset,
                    CGetData &reply)
{
    // The count comes from the document's own columns, so WriteFields must have run before the
    // first row; cell i then belongs to column i.
    const int count = int(doc.ColumnNames().size());
    for (int i = 0; i < count; ++i) {
        if (adodb::IsBinaryType(recordset.GetFieldTypeAt(i))) {
            if (request.BinaryAsBuffers != 0) {
                QByteArray bytes;
                recordset.GetFieldBlobAt(i, bytes);
                doc.BufferCell(i, bytes, reply);
            } else {
                doc.Cell(i, recordset.GetFieldRowTextAt(i, kDecimals, kDateAndTime));
            }
        } else {
            doc.Cell(i, recordset.GetFieldRowTextAt(i, kDecimals, kDateAndTime));
        }
    }
}

// The cells of the current record by the rules of the stored-row writers.
void writeStoredCells(DataDocument &doc, CADORecordset &recordset, CGetData &reply)
{
    const int count = int(doc.ColumnNames().size());
    for (int i = 0; i < count; ++i) {
        const QString name = recordset.GetFieldName(i);
        if (adodb::IsBinaryType(recordset.GetFieldTypeAt(i))) {
            doc.Cell(i, recordset.GetFieldRowText(name, kDecimals, kDateAndTime));
        } else if (isDesignColumnName(name)) {
            QByteArray bytes;
            recordset.GetFieldBlob(name, bytes);
            // An empty design value, NULL or not, takes the text path and adds no buffer to the
            // reply.
            if (!bytes.isEmpty())
                doc.BufferCell(i, bytes, reply);
            else
                doc.Cell(i, recordset.GetFieldText(name, kDecimals, kDateAndTime));
        } else {
            doc.Cell(i, recordset.GetFieldRowText(name, kDecimals, kDateAndTime));
        }
    }
}

// Whether the document has passed the largest result of the record set's connection: the writers
// stop there, and the server refuses the reply as too large instead of building it whole.
bool pastResultLimit(const DataDocument &doc, const CADORecordset &recordset)
{
    // Length counts UTF-16 characters of two bytes each, while the limit is in bytes: with a limit
    // of 1000, 500 characters still pass and 501 stop. A limit of 0 or less means none. Callers
    // test before a row, so the last row may carry the document over the limit, which leaves it
    // visibly too large.
    const qint64 limit = recordset.MaxResultBytes();
    return limit > 0 && qint64(doc.Length()) * 2 > limit;
}

void writeStoredRows(CADORecordset &recordset, CGetData &reply)
{
    reply.DataXml.clear();
    if (!recordset.IsOpen() || recordset.GetRecordCount() < 1)
        return;
    DataDocument doc;
    doc.WriteFields(recordset);
    const int total = recordset.GetRecordCount();
    // Goes by position from 0, wherever the cursor stood, and leaves it on the last row reached;
    // addRecord therefore calls MoveFirst before it reads the record again.
    for (int p = 0; p < total && !pastResultLimit(doc, recordset); ++p) {
        if (!recordset.MoveTo(p))
            break;
        doc.BeginRow();
        writeStoredCells(doc, recordset, reply);
        doc.EndRow();
    }
    reply.DataXml = doc.Finish();
}

} // namespace

QString StripLeadingDigits(const QString &text)
{
    // Only ASCII digits count: "2024Sales" gives "Sales", "A1" stays whole, and "123" becomes
    // empty.
    qsizetype i = 0;
    while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9')
        ++i;
    return text.mid(i);
}

QString ReplyColumnName(CADORecordset &recordset, int index)
{
    const QString name = StripLeadingDigits(recordset.GetFieldName(index).toUpper());
    // A column "123" at index 2 strips to nothing and is named "F2"; the index keeps several such
    // fallback names apart.
    return IsXmlElementName(name) ? name : QStringLiteral("F%1").arg(index);
}

QString SerializeRecordsetXml(CSendData &request, CADORecordset &recordset, CGetData &reply)
{
    DataDocument doc;
    // A closed record set still yields a finished document without fields or rows, not an empty
    // string.
    if (!recordset.IsOpen())
        return doc.Finish();
    if (request.PageIndex < 1)
        request.PageIndex = 1;
    // Only existing positions are written: a page past the last record holds no record.
    const PageWindow page = PageWindowOf(request.PageIndex, request.PageSize, recordset.GetRecordCount());
    doc.WriteFields(recordset);
    for (qint64 p = page.First; p < page.End && !pastResultLimit(doc, recordset); ++p) {
        doc.BeginRow();
        recordset.MoveTo(int(p));
        writePageCells(doc, request, recordset, reply);
        doc.EndRow();
    }
    return doc.Finish();
}

QString SerializeRemainingRowsXml(const CSendData &request, CADORecordset &recordset,
                                  CGetData &reply)
{
    DataDocument doc;
    if (!recordset.IsOpen())
        return doc.Finish();
    doc.WriteFields(recordset);
    // Starts at the cursor without moving it first, so rows the caller has already passed are left
    // out.
    while (!recordset.IsEOF() && !pastResultLimit(doc, recordset)) {
        doc.BeginRow();
        writePageCells(doc, request, recordset, reply);
        doc.EndRow();
        recordset.MoveNext();
    }
    return doc.Finish();
}

void PutRemainingRows(const CSendData &request, CADORecordset &recordset, CGetData &reply)
{
    if (!request.TakesRows) {
        reply.DataXml = SerializeRemainingRowsXml(request, recordset, reply);
        return;
    }
    // What XML cannot carry is left out, as the document leaves it out.
    const auto carried = [](const QString &text) {
        return IsXmlCarriable(text) ? text : XmlCarriableText(text);
    };
    auto page = std::make_shared<PageRecords>();
    // Cleared so that the reply does not carry an older document beside the rows.
    reply.DataXml.clear();
    if (recordset.IsOpen()) {
        const int count = recordset.GetFieldCount();
        for (int i = 0; i < count; ++i) {
            DbFieldInfo info{};
            recordset.GetFieldInfo(i, &info);
            DataReplyColumn column;
            column.name = carried(ReplyColumnName(recordset, i));
            column.type = info.m_nType;
            column.attr = int(info.m_lAttributes);
            column.hasType = column.hasAttr = true;
            page->columns.append(column);
        }
        // The columns whose values go as buffers.
        std::vector<bool> asBuffers(size_t(count), false);
        // Decided once per column, since the type is the same for every row.
        if (request.BinaryAsBuffers != 0)
            for (int i = 0; i < count; ++i)
                asBuffers[size_t(i)] = adodb::IsBinaryType(recordset.GetFieldTypeAt(i));
        // The document's length so far, for the result limit the document writers stop at.
        const qint64 limit = recordset.MaxResultBytes();
        qint64 length = 0;
        while (!recordset.IsEOF() && !(limit > 0 && length * 2 > limit)) {
            RecordRow row;
            row.cells.reserve(count);
            for (int i = 0; i < count; ++i) {
                DataReplyCell cell;
                cell.name = page->columns.at(i).name;
                if (asBuffers[size_t(i)]) {
                    QByteArray bytes;
                    recordset.GetFieldBlobAt(i, bytes);
                    if (!bytes.isEmpty())
                        reply.Buffers.push_back(std::make_unique<CBuffer>(bytes));
                } else {
                    cell.text = carried(recordset.GetFieldRowTextAt(i, kDecimals, kDateAndTime));
                }
                // Counts the cell as its element would be written, both tags included: QTY holding
                // 12 is <QTY>12</QTY>, 2 * 3 + 5 + 2 = 13 characters. Bytes put into buffers are
                // not added.
                length += 2 * cell.name.size() + 5 + cell.text.size();
                row.cells.append(std::move(cell));
            }
            // The characters of <ROW></ROW> around the cells.
            length += 11;
            page->rows.append(std::move(row));
            recordset.MoveNext();
        }
    }
    // Set even when the record set is not open: the reply then holds a page without columns or
    // rows, not a null pointer.
    reply.Rows = std::move(page);
}

void QueryStoredRowXml(CLocalDataService &service, const BoundText &select, CGetData &reply)
{
    // Cleared before anything can fail, so an empty select or one that does not open leaves no
    // earlier row in the reply.
    reply.DataXml.clear();
    if (select.text.isEmpty())
        return;
    CADORecordset recordset(&service.Connection());
    if (!recordset.OpenOne(select))
        return;
    writeStoredRows(recordset, reply);
}

void SerializeStoredRowXml(CLocalDataService &, CADORecordset &recordset, CGetData &reply)
{
    writeStoredRows(recordset, reply);
}
