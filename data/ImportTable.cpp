#include "data/ImportTable.h"

#include "data/XmlEscape.h"
#include "platform/XmlScanner.h"
#include "platform/XmlText.h"

#include <QHash>
#include <QXmlStreamReader>

namespace {

// Whether the UTF-8 bytes hold a character XML cannot carry: a control character other than tab,
// line feed and carriage return, or U+FFFE/U+FFFF (EF BF BE, EF BF BF).
bool holdsUncarriable(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = uchar(bytes[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return true;
        if (c == 0xEF && i + 2 < bytes.size() && uchar(bytes[i + 1]) == 0xBF && (uchar(bytes[i + 2]) & 0xFE) == 0xBE)
            return true;
    }
    return false;
}

// The row number a ROW's SHEETROW attribute gives, else the row's place counting from 1.
int sheetRowOf(const QString &attribute, int rowsSoFar)
{
    bool numbered = false;
    const int sheetRow = attribute.toInt(&numbered);
    return numbered && sheetRow > 0 ? sheetRow : rowsSoFar + 1;
}

// One ROW being read: the first element of each column, in any order.
struct RowCells {
    explicit RowCells(int columns) : texts(std::size_t(columns)), held(std::size_t(columns), false) {}
    void take(int column, QByteArray text)
    {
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
                const int sheetRow = sheetRowOf(xml.attribute("SHEETROW"), table.rowCount());
                RowCells row(int(names.size()));
                int expected = 0; // the elements come in column order: that one is looked at first
                while (xml.next() != XmlScanner::EndElement) {
                    if (xml.token() == XmlScanner::StartElement) {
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

// Any well-formed document (the FIELD anywhere), with QXmlStreamReader.
bool readSlow(const QString &text, ImportTable &table)
{
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement())
        return false;
    // Each ROW's elements as they stand, put in column order once the columns are known.
    struct RowRead {
        QString sheetRow;
        QList<QPair<QString, QString>> elements;
    };
    QStringList columns;
    QList<RowRead> rows;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("FIELD")) {
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("COL"))
                    columns.append(reader.readElementText());
                else
                    reader.skipCurrentElement();
            }
        } else if (reader.name() == QLatin1String("ROW")) {
            RowRead row{reader.attributes().value(QLatin1String("SHEETROW")).toString(), {}};
            while (reader.readNextStartElement()) {
                const QString name = reader.name().toString();
                row.elements.append({name, reader.readElementText(QXmlStreamReader::IncludeChildElements)});
            }
            rows.append(row);
        } else {
            reader.skipCurrentElement();
        }
    }
    if (reader.hasError())
        return false;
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

ImportTable::ImportTable(const QStringList &columns) : m_columns(columns) {}

void ImportTable::reserve(int rows, qsizetype textBytes)
{
    m_sheetRows.reserve(std::size_t(rows));
    m_ends.reserve(std::size_t(rows) * std::size_t(columnCount()));
    m_text.reserve(textBytes);
}

void ImportTable::startRow(int sheetRow)
{
    m_sheetRows.push_back(sheetRow);
}

void ImportTable::endCell()
{
    const qsizetype start = m_ends.empty() ? 0 : qsizetype(m_ends.back());
    const QByteArrayView added = QByteArrayView(m_text).sliced(start);
    if (holdsUncarriable(added)) {
        const QByteArray kept = XmlCarriableText(QString::fromUtf8(added)).toUtf8();
        m_text.truncate(start);
        m_text += kept;
    }
    m_ends.push_back(quint32(m_text.size()));
    if (!m_left.empty())
        m_left.push_back(false);
}

void ImportTable::leaveCell()
{
    // The first cell left out marks every cell before it as held.
    if (m_left.empty())
        m_left.assign(m_ends.size(), false);
    m_ends.push_back(m_ends.empty() ? 0 : m_ends.back());
    m_left.push_back(true);
}

QByteArrayView ImportTable::cell(int row, int column) const
{
    const std::size_t at = std::size_t(row) * std::size_t(columnCount()) + std::size_t(column);
    const quint32 start = at == 0 ? 0 : m_ends[at - 1];
    return QByteArrayView(m_text).sliced(start, m_ends[at] - start);
}

bool ImportTable::held(int row, int column) const
{
    if (m_left.empty())
        return true;
    return !m_left[std::size_t(row) * std::size_t(columnCount()) + std::size_t(column)];
}

QString ImportDocumentText(const ImportTable &table)
{
    QString document;
    document.reserve(qsizetype(table.rowCount()) * table.columnCount() * 24 + 64);
    document += QLatin1String("<Contents><FIELD>");
    for (const QString &field : table.columns()) {
        document += QLatin1String("<COL>");
        AppendXmlEscaped(document, field, XmlEscaping::Characters);
        document += QLatin1String("</COL>");
    }
    document += QLatin1String("</FIELD>");
    for (int r = 0; r < table.rowCount(); ++r) {
        document += QLatin1String("<ROW SHEETROW=\"");
        document += QString::number(table.sheetRow(r));
        document += QLatin1String("\">");
        for (int c = 0; c < table.columnCount(); ++c) {
            if (!table.held(r, c))
                continue;
            const QString &field = table.columns().at(c);
            document += u'<';
            document += field;
            document += u'>';
            AppendXmlEscaped(document, QString::fromUtf8(table.cell(r, c)), XmlEscaping::StoredText);
            document += QLatin1String("</");
            document += field;
            document += u'>';
        }
        document += QLatin1String("</ROW>");
    }
    document += QLatin1String("</Contents>");
    return document;
}

bool ReadImportDocument(const QString &text, ImportTable *table)
{
    if (readFast(text.toUtf8(), *table))
        return true;
    *table = ImportTable();
    return readSlow(text, *table);
}
