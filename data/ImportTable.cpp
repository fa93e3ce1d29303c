/*
 * Holds imported rows in a compact table and turns that table into an import document and back.
 * Reading checks the document's shape, tries a fast reader over the UTF-8 bytes and, where that
 * gives up, starts over from an empty table with QXmlStreamReader, which also supplies the reason
 * of a failure. Both readers collect a row's elements in RowCells, which passes them on in column
 * order. The table finds a cell by arithmetic on its row and column, so each started row must get
 * one endCell or leaveCell per column.
 */
#include "data/ImportTable.h"

#include "data/XmlEscape.h"
#include "platform/HugePages.h"
#include "platform/XmlScanner.h"
#include "platform/XmlShape.h"
#include "platform/XmlText.h"

#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>

namespace {

// The row number a ROW's SHEETROW attribute gives, else the row's place counting from 1.
int sheetRowOf(const QString &attribute, int rowsSoFar)
{
    bool numbered = false;
    const int sheetRow = attribute.toInt(&numbered);
    // Text that is no number, zero and negative numbers fall back to the row's place: the third
    // row without a usable number gets 3.
    return numbered && sheetRow > 0 ? sheetRow : rowsSoFar + 1;
}

// One ROW being read: the first element of each column, in any order.
struct RowCells {
    explicit RowCells(int columns) : texts(std::size_t(columns)), held(std::size_t(columns), false) {}
    void take(int column, QByteArray text)
    {
        // -1 stands for an element that names no column; a column already held keeps its first
        // text.
        if (column < 0 || held[std::size_t(column)])
            return;
        texts[std::size_t(column)] = std::move(text);
        held[std::size_t(column)] = true;
    }
    void addTo(ImportTable &table, int sheetRow)
    {
        table.startRow(sheetRow);
        for (std::size_t c = 0; c < texts.size(); ++c) {
            if (!held[c]) {
                table.leaveCell();
                continue;
            }
            table.cellText() += texts[c];
            table.endCell();
            // Emptied again, so that readSlow can use one object for all its rows.
            texts[c].clear();
            held[c] = false;
        }
    }
    std::vector<QByteArray> texts;
    std::vector<bool> held;
};

// The document as the program writes it (FIELD first), with the fast reader; false where that
// reader stops.
bool readFast(const QByteArray &utf8, ImportTable &table)
{
    XmlScanner xml(utf8);
    if (xml.next() != XmlScanner::StartElement)
        return false;
    QList<QByteArray> names; // the columns' names as the document writes them
    bool fieldsRead = false;
    while (true) {
        switch (xml.next()) {
        case XmlScanner::StartElement:
            if (xml.isElement("FIELD")) {
                if (fieldsRead)
                    return false;
                QStringList columns;
                while (xml.next() != XmlScanner::EndElement) {
                    if (xml.token() == XmlScanner::StartElement && xml.isElement("COL"))
                        columns.append(xml.readElementText());
                    else if (xml.token() == XmlScanner::StartElement)
                        xml.skipElement();
                    if (xml.stopped())
                        return false;
                }
                table = ImportTable(columns);
                for (const QString &column : std::as_const(columns))
                    names.append(column.toUtf8());
                fieldsRead = true;
            } else if (xml.isElement("ROW")) {
                if (!fieldsRead || names.isEmpty())
                    return false;
                // Asked before addTo starts the row, so the first row sees a count of 0 and gets
                // 1.
                const int sheetRow = sheetRowOf(xml.attribute("SHEETROW"), table.rowCount());
                RowCells row(int(names.size()));
                int expected = 0; // the elements come in column order: that one is looked at first
                while (xml.next() != XmlScanner::EndElement) {
                    if (xml.token() == XmlScanner::StartElement) {
                        // With columns A, B, C and a row holding only A and C: A matches at 0 and
                        // sets expected to 1; C is not B, so the search below finds it at 2.
                        int column = expected < names.size() && names.at(expected) == xml.name() ? expected : -1;
                        for (int i = 0; column < 0 && i < names.size(); ++i)
                            if (names.at(i) == xml.name())
                                column = i;
                        expected = column + 1;
                        bool plain = false;
                        QString text;
                        const QByteArrayView bytes = xml.readElementBytes(&plain, &text);
                        row.take(column, plain ? bytes.toByteArray() : text.toUtf8());
                    }
                    if (xml.stopped())
                        return false;
                }
                row.addTo(table, sheetRow);
            } else {
                xml.skipElement();
            }
            break;
        case XmlScanner::EndElement:
            return xml.next() == XmlScanner::EndDocument;
        case XmlScanner::Characters:
            break;
        default:
            return false;
        }
    }
}

// Why the reader stopped, and where: the sheet row and the column being read when known, else the
// place in the document.
QString unreadableText(const QXmlStreamReader &reader, int sheetRow, const QString &column)
{
    QString place = QStringLiteral("文档第%1行第%2个字符").arg(reader.lineNumber()).arg(reader.columnNumber());
    if (sheetRow > 0)
        place = column.isEmpty() ? QStringLiteral("第%1行(%2)").arg(sheetRow).arg(place)
                                 : QStringLiteral("第%1行的%2列(%3)").arg(sheetRow).arg(column, place);
    // Both texts go in through one arg call, so that a percent sign with a digit in a column name
    // is not taken for a place marker.
    return QStringLiteral("导入的数据不是完整的文档,没有导入任何数据:%1: %2").arg(place, reader.errorString());
}

// Any well-formed document (the FIELD anywhere), with QXmlStreamReader; *why says where one that
// is not stops.
bool readSlow(const QString &text, ImportTable &table, QString *why)
{
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement()) {
        if (why)
            *why = unreadableText(reader, 0, {});
        return false;
    }
    // Each ROW's elements as they stand, put in column order once the columns are known.
    struct RowRead {
        QString sheetRow;
        QList<QPair<QString, QString>> elements;
    };
    QStringList columns;
    QList<RowRead> rows;
    // Where the reader is, for the reason of a stop.
    int readingRow = 0;
    QString readingColumn;
    while (reader.readNextStartElement()) {
        readingRow = 0;
        readingColumn.clear();
        if (reader.name() == QLatin1String("FIELD")) {
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("COL"))
                    columns.append(reader.readElementText());
                else
                    reader.skipCurrentElement();
            }
        } else if (reader.name() == QLatin1String("ROW")) {
            RowRead row{reader.attributes().value(QLatin1String("SHEETROW")).toString(), {}};
            // rows.size() equals the table's row count when this row is stored below, so both
            // places give the same number.
            readingRow = sheetRowOf(row.sheetRow, int(rows.size()));
            while (reader.readNextStartElement()) {
                const QString name = reader.name().toString();
                readingColumn = name;
                // Text of nested elements is joined into the cell; without the flag a child
                // element would be an error, as it is within a COL.
                row.elements.append({name, reader.readElementText(QXmlStreamReader::IncludeChildElements)});
                // After an error the name stays for the message; otherwise it is cleared, so that
                // a stop between two cells names only the row.
                if (!reader.hasError())
                    readingColumn.clear();
            }
            rows.append(row);
        } else {
            reader.skipCurrentElement();
        }
    }
    // The loops end the same way at a closing tag and at an error; only this test tells them
    // apart.
    if (reader.hasError()) {
        if (why)
            *why = unreadableText(reader, readingRow, readingColumn);
        return false;
    }
    // Only now are all the columns known, since a FIELD may follow the rows.
    table = ImportTable(columns);
    // The positions of the columns by name (the first of a name).
    QHash<QString, int> positions;
    for (int i = 0; i < columns.size(); ++i)
        if (!positions.contains(columns.at(i)))
            positions.insert(columns.at(i), i);
    RowCells cells(int(columns.size()));
    for (const RowRead &read : std::as_const(rows)) {
        const int sheetRow = sheetRowOf(read.sheetRow, table.rowCount());
        for (const auto &[name, value] : read.elements)
            cells.take(positions.value(name, -1), value.toUtf8());
        cells.addTo(table, sheetRow);
    }
    return true;
}

} // namespace

// One block exists from the start, since the adding methods work on the last block without asking
// whether there is one.
ImportTable::ImportTable(const QStringList &columns) : m_columns(columns), m_blocks(1) {}

void ImportTable::reserve(int rows, qsizetype textBytes)
{
    Block &block = m_blocks.back();
    block.sheetRows.reserve(std::size_t(rows));
    block.ends.reserve(std::size_t(rows) * std::size_t(columnCount()));
    block.text.reserve(textBytes);
    // A large import's texts and their ends take megabytes each: on huge pages where offered.
    platform::AdviseHugePages(block.text.data(), std::size_t(block.text.capacity()));
    platform::AdviseHugePages(block.ends.data(), block.ends.capacity() * sizeof(quint32));
}

void ImportTable::startRow(int sheetRow)
{
    m_blocks.back().sheetRows.push_back(sheetRow);
    ++m_rows;
}

bool ImportTable::endCell()
{
    Block &block = m_blocks.back();
    // The cell begins where the one before it in this block ended, so only its own text is
    // checked.
    const qsizetype start = block.ends.empty() ? 0 : qsizetype(block.ends.back());
    const bool carriable = IsXmlCarriableUtf8(QByteArrayView(block.text).sliced(start));
    // Ends are offsets within the block: cells "ab" and "c" give 2 and 3. They are 32-bit, so a
    // block's text has to stay below 4 GiB.
    block.ends.push_back(quint32(block.text.size()));
    if (!block.left.empty())
        block.left.push_back(false);
    return carriable;
}

QString UncarriableCharacter(QByteArrayView utf8)
{
    const QString text = QString::fromUtf8(utf8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
            ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
            : text.at(i).unicode();
        if (!IsXmlChar(c))
            return QStringLiteral("U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
        if (c > 0xFFFF)
            ++i;
    }
    return QString();
}

void ImportTable::leaveCell()
{
    Block &block = m_blocks.back();
    // The first cell left out marks every cell before it as held.
    if (block.left.empty())
        block.left.assign(block.ends.size(), false);
    // Repeating the last end gives the cell an empty text and lets the next one start at the right
    // place.
    block.ends.push_back(block.ends.empty() ? 0 : block.ends.back());
    block.left.push_back(true);
}

void ImportTable::append(ImportTable &&rows)
{
    if (rows.m_rows == 0)
        return;
    // The block without rows goes, so that a single appended part of one block leaves one block
    // and blockOf needs no search.
    if (m_rows == 0)
        m_blocks.clear();
    for (Block &block : rows.m_blocks) {
        // Behind 100 rows, blocks starting at 0 and 40 now start at 100 and 140; the ends inside
        // them stay valid because they count from the block's own text.
        block.firstRow += m_rows;
        m_blocks.push_back(std::move(block));
    }
    m_rows += rows.m_rows;
    rows = ImportTable(rows.m_columns);
}

const ImportTable::Block &ImportTable::blockOf(int row) const
{
    if (m_blocks.size() == 1)
        return m_blocks.front();
    // Finds the first block that starts after the row; the one before it holds the row. With
    // starts 0, 100 and 140, row 120 stops at 140 and gives the block of 100. The first block
    // starts at 0, so a valid row has a block before the one found.
    const auto after = std::upper_bound(m_blocks.cbegin(), m_blocks.cend(), row,
                                        [](int wanted, const Block &block) { return wanted < block.firstRow; });
    return *(after - 1);
}

int ImportTable::sheetRow(int row) const
{
    const Block &block = blockOf(row);
    return block.sheetRows[std::size_t(row - block.firstRow)];
}

QByteArrayView ImportTable::cell(int row, int column) const
{
    const Block &block = blockOf(row);
    // With 3 columns, row 2 of the block and column 1 are cell 7, whose text runs from ends[6] to
    // ends[7].
    const std::size_t at = std::size_t(row - block.firstRow) * std::size_t(columnCount()) + std::size_t(column);
    const quint32 start = at == 0 ? 0 : block.ends[at - 1];
    // A view into the block, not a copy: it must not be used after the table is gone or that text
    // has changed.
    return QByteArrayView(block.text).sliced(start, block.ends[at] - start);
}

bool ImportTable::held(int row, int column) const
{
    const Block &block = blockOf(row);
    if (block.left.empty())
        return true;
    return !block.left[std::size_t(row - block.firstRow) * std::size_t(columnCount()) + std::size_t(column)];
}

namespace {

// A cell's UTF-8 text escaped as a stored text is (its characters are carriable already): the
// bytes of markup and a carriage return become references; bytes of other characters never are
// one of them.
void appendEscapedCell(QByteArray &out, QByteArrayView text)
{
    // Start of the run not copied yet. For a&b the ampersand makes the loop append a and the
    // reference and set plain to 2; the append after the loop adds b.
    qsizetype plain = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char *reference = nullptr;
        switch (text[i]) {
        case '<': reference = "&lt;"; break;
        case '>': reference = "&gt;"; break;
        case '&': reference = "&amp;"; break;
        case '"': reference = "&quot;"; break;
        // An XML reader turns a bare carriage return into a line feed; a reference survives.
        case '\r': reference = "&#13;"; break;
        default: continue;
        }
        out.append(text.sliced(plain, i - plain));
        out.append(reference);
        plain = i + 1;
    }
    out.append(text.sliced(plain));
}

} // namespace

QString ImportDocumentText(const ImportTable &table)
{
    int next = 0;
    return QString::fromUtf8(ImportDocumentPart(table, 0, std::numeric_limits<qsizetype>::max(), &next));
}

QByteArray ImportDocumentPart(const ImportTable &table, int first, qsizetype maxBytes, int *next)
{
    QList<QByteArray> names;
    for (const QString &field : table.columns())
        names.append(field.toUtf8());
    QByteArray document;
    // A guess of 24 bytes a cell: 1,000 rows of 5 columns reserve 120,064 bytes unless maxBytes is
    // smaller. Widening before the multiplication keeps a large table from overflowing int.
    document.reserve(qMin<qsizetype>(maxBytes, qsizetype(table.rowCount() - first) * table.columnCount() * 24) + 64);
    document += "<Contents><FIELD>";
    for (const QString &field : table.columns()) {
        document += "<COL>";
        QString escaped;
        AppendXmlEscaped(escaped, field, XmlEscaping::Characters);
        document += escaped.toUtf8();
        document += "</COL>";
    }
    document += "</FIELD>";
    int r = first;
    // The size is tested before a row is written, so the last row may carry the document past
    // maxBytes. The first row skips the test, so a caller who goes on from *next advances even
    // when one row is larger than maxBytes.
    for (; r < table.rowCount() && (r == first || document.size() < maxBytes); ++r) {
        document += "<ROW SHEETROW=\"";
        document += QByteArray::number(table.sheetRow(r));
        document += "\">";
        for (int c = 0; c < table.columnCount(); ++c) {
            // Having no element tells a left-out cell from an empty one, which is written as an
            // empty element.
            if (!table.held(r, c))
                continue;
            const QByteArray &name = names.at(c);
            document += '<';
            document += name;
            document += '>';
            appendEscapedCell(document, table.cell(r, c));
            document += "</";
            document += name;
            document += '>';
        }
        document += "</ROW>";
    }
    document += "</Contents>";
    *next = r;
    return document;
}

namespace {

// Whether the document's shape lets it be read (XmlShapeRefusal); *why says why not.
template <typename Text>
bool readableShape(const Text &document, QString *why)
{
    const QString refusal = XmlShapeRefusal(document);
    if (!refusal.isEmpty() && why)
        *why = QStringLiteral("导入的数据文档%1,超过上限,没有导入任何数据").arg(refusal);
    return refusal.isEmpty();
}

} // namespace

// The table must not be null. A document refused for its shape leaves it as it was; one that
// neither reader can read leaves it empty.
bool ReadImportDocument(const QString &text, ImportTable *table, QString *why)
{
    if (!readableShape(text, why))
        return false;
    if (readFast(text.toUtf8(), *table))
        return true;
    *table = ImportTable();
    return readSlow(text, *table, why);
}

bool ReadImportDocument(const QByteArray &utf8, ImportTable *table, QString *why)
{
    if (!readableShape(utf8, why))
        return false;
    if (readFast(utf8, *table))
        return true;
    *table = ImportTable();
    // The conversion to UTF-16 is paid for only when the fast reader has given up.
    return readSlow(QString::fromUtf8(utf8), *table, why);
}
