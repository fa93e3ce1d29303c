/*
 * Two readers walk the same document shape, a root whose ROW children hold one element per cell,
 * and differ in strictness. ReadReplyRows gives all rows or none and keeps each cell's BufIndex
 * beside its text, which ReplyBufferBytes then turns into the bytes of a reply buffer.
 * ReplyTextRows keeps texts only and returns what it had read when the document breaks off.
 */
#include "data/ReplyRows.h"

#include "data/CGetData.h"

#include <QXmlStreamReader>

bool ReadReplyRows(const QString &xml, QList<ReplyRow> *rows)
{
    rows->clear();
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement())
        return false;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("ROW")) {
            // Skipping consumes the whole element. Without it the next readNextStartElement would
            // step inside and could take a nested ROW for a row.
            reader.skipCurrentElement();
            continue;
        }
        ReplyRow row;
        while (reader.readNextStartElement()) {
            const QString name = reader.name().toString();
            ReplyCell cell;
            // The attributes must be read first, because readElementText moves the reader on to
            // the cell's end tag.
            cell.bufIndex = reader.attributes().value(QLatin1String("BufIndex")).toString();
            cell.text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!row.contains(name))
                row.insert(name, cell);
        }
        rows->append(row);
    }
    // The row loop also ends at the root's end tag, so the rest is read to bring out an error
    // behind it, such as text after the root.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError()) {
        rows->clear();
        return false;
    }
    return true;
}

const QByteArray *ReplyBufferBytes(const CGetData &reply, const QString &bufIndex)
{
    bool ok = false;
    const int index = bufIndex.toInt(&ok);
    if (bufIndex.isEmpty() || !ok || index < 0 || index >= int(reply.Buffers.size()))
        return nullptr;
    const auto &buffer = reply.Buffers[size_t(index)];
    if (!buffer || buffer->Length() < 1)
        return nullptr;
    return &buffer->Data;
}

QList<QHash<QString, QString>> ReplyTextRows(const QString &xml)
{
    QList<QHash<QString, QString>> rows;
    QXmlStreamReader reader(xml);
    int depth = 0;
    bool inRow = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2) {
                // Set anew for each child of the root, so rows.last() below is reached only after
                // a row was appended.
                inRow = reader.name() == QLatin1String("ROW");
                if (inRow)
                    rows.append(QHash<QString, QString>());
            } else if (depth == 3 && inRow) {
                const QString name = reader.name().toString().toUpper();
                // insert replaces, so of two cells with the same upper-case name the last one
                // counts, while ReadReplyRows keeps the first.
                rows.last().insert(name,
                                   reader.readElementText(QXmlStreamReader::IncludeChildElements));
                // readElementText has consumed the cell's end tag, so the EndElement branch never
                // sees it and the level is taken back here.
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return rows;
}
