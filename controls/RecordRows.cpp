/*
 * Reads record-set replies into columns and rows, and writes and reads back the values of a
 * collection window. ReadRecordRows tries ReadPlainRecordRows first and starts over with
 * QXmlStreamReader when that declines. The stream loops go one element level at a time;
 * readNextStartElement ends a loop at the parent's end tag and on a fault alike, so the closing
 * hasError check tells the two apart.
 */
#include "controls/RecordRows.h"

#include "controls/PlainRecordRows.h"
#include "foundation/XmlItems.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

bool ReadRecordRows(const QString &xml, QList<DataReplyColumn> *columns, QList<RecordRow> *rows)
{
    // Documents as the data service writes them are read quickly; any other with the stream reader.
    if (ReadPlainRecordRows(xml, columns, rows))
        return true;
    // The quick reader may have left part of its work in both lists when it gave up, and the loops
    // below only append.
    columns->clear();
    rows->clear();
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    if (!reader.readNextStartElement())
        return false;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("FIELD")) {
            while (reader.readNextStartElement()) {
                if (reader.name() != QLatin1String("COL")) {
                    reader.skipCurrentElement();
                    continue;
                }
                DataReplyColumn column;
                // toInt gives 0 for a missing or non-numeric attribute; hasType and hasAttr tell a
                // missing one from a written 0. Attributes are read before readElementText, which
                // moves the reader on to the end tag.
                column.type = reader.attributes().value(QLatin1String("TYPE")).toInt();
                column.attr = reader.attributes().value(QLatin1String("ATTR")).toInt();
                column.hasType = reader.attributes().hasAttribute(QLatin1String("TYPE"));
                column.hasAttr = reader.attributes().hasAttribute(QLatin1String("ATTR"));
                column.name = reader.readElementText(QXmlStreamReader::SkipChildElements);
                columns->append(std::move(column));
            }
        } else if (reader.name() == QLatin1String("ROW")) {
            RecordRow row;
            row.childCount = reader.attributes().value(QLatin1String("CNT")).toInt();
            row.cells.reserve(columns->size());
            while (reader.readNextStartElement()) {
                DataReplyCell cell;
                // The cells are named after the columns: their names are shared, not copied.
                const QStringView name = reader.name();
                // The cell's own position is tried first, so a row in column order needs one
                // comparison a cell. With columns A, B, C and a row of A and C, the C at position
                // 1 fails against B and is found by the search; a name that no column has keeps
                // its own copy.
                const int at = int(row.cells.size());
                if (at < columns->size() && columns->at(at).name == name) {
                    cell.name = columns->at(at).name;
                } else {
                    cell.name = name.toString();
                    for (const DataReplyColumn &column : std::as_const(*columns))
                        if (column.name == name) {
                            cell.name = column.name;
                            break;
                        }
                }
                cell.text = reader.readElementText(QXmlStreamReader::SkipChildElements);
                row.cells.append(std::move(cell));
            }
            rows->append(std::move(row));
        } else {
            reader.skipCurrentElement();
        }
    }
    return !reader.hasError();
}

bool ReadChildValues(const QString &xml, QList<DataReplyCell> *values)
{
    values->clear();
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement())
        return false;
    while (reader.readNextStartElement()) {
        DataReplyCell cell;
        cell.name = reader.name().toString();
        // Only the exact text 1 counts as the mark; a missing attribute compares unequal.
        cell.untouched = reader.attributes().value(kUntouchedAttribute) == QLatin1String("1");
        cell.text = reader.readElementText(QXmlStreamReader::SkipChildElements);
        values->append(cell);
    }
    return !reader.hasError();
}

void WriteCollectedValue(QXmlStreamWriter &writer, const QString &name, const QString &text,
                         bool untouched)
{
    writer.writeStartElement(name);
    // The attribute has to come before the text, which closes the start tag.
    if (untouched)
        writer.writeAttribute(kUntouchedAttribute, QStringLiteral("1"));
    WriteXmlText(writer, text);
    writer.writeEndElement();
}
