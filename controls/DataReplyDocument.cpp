/*
 * Reads a reply document in one forward pass with a stream reader. ReadDataReply keeps the columns
 * and the first row, which cell and firstValue then look up; ReadFirstColumnValues gathers one
 * column over the rows instead. Both read to the end of the text, so an XML error after the needed
 * data still makes the whole reply fail and leaves the output empty.
 */
#include "controls/DataReplyDocument.h"

#include <QXmlStreamReader>

QString DataReplyDocument::cell(const QString &name, bool *found) const
{
    return CellText(firstRow, name, found);
}

QString DataReplyDocument::firstValue(bool *found) const
{
    // Cleared before the early return below, so a caller's variable is set on that path too.
    if (found)
        *found = false;
    // The emptiness test must stay first, because first() requires a non-empty list.
    if (columns.isEmpty() || columns.first().name.isEmpty() || !hasRow)
        return {};
    return cell(columns.first().name, found);
}

bool ReadDataReply(const QString &xml, DataReplyDocument *document)
{
    *document = DataReplyDocument();
    QXmlStreamReader reader(xml);
    bool haveRoot = false;
    bool fieldDone = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The first element is the root whatever its name; it is passed over here and its children
        // are read by the next rounds.
        if (!haveRoot) {
            haveRoot = true;
            continue;
        }
        // Elements of other names are not skipped, so the loop also enters them and finds a FIELD
        // or ROW nested inside.
        const QStringView name = reader.name();
        if (name == u"FIELD" && !fieldDone) {
            fieldDone = true;
            document->hasField = true;
            while (reader.readNextStartElement()) {
                if (reader.name() == u"COL") {
                    DataReplyColumn col;
                    // The attributes must be read before the text, because readElementText moves
                    // the reader on to the end tag. A TYPE of "0" and a missing one both read as
                    // 0; hasType tells them apart.
                    col.type = reader.attributes().value(QLatin1String("TYPE")).toInt();
                    col.attr = reader.attributes().value(QLatin1String("ATTR")).toInt();
                    col.hasType = reader.attributes().hasAttribute(QLatin1String("TYPE"));
                    col.hasAttr = reader.attributes().hasAttribute(QLatin1String("ATTR"));
                    col.name = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                    document->columns.append(col);
                } else {
                    reader.skipCurrentElement();
                }
            }
        } else if (name == u"ROW" && !document->hasRow) {
            document->hasRow = true;
            while (reader.readNextStartElement()) {
                DataReplyCell c;
                c.name = reader.name().toString();
                c.text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                document->firstRow.append(c);
            }
        } else if (name == u"ROW" || name == u"FIELD") {
            // Later FIELD and ROW elements are passed over whole, so that nothing inside them is
            // taken for a first one.
            reader.skipCurrentElement();
        }
    }
    if (reader.hasError() || !haveRoot) {
        *document = DataReplyDocument();
        return false;
    }
    return true;
}

bool ReadFirstColumnValues(const QString &xml, QStringList *values)
{
    values->clear();
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement())
        return false;
    QString column;
    QStringList read;
    while (reader.readNextStartElement()) {
        // Only direct children of the root count here. A ROW standing before the column is known
        // is skipped and adds no value.
        if (reader.name() == u"FIELD" && column.isEmpty()) {
            while (reader.readNextStartElement()) {
                // A COL without text leaves column empty, so the next COL with text names the
                // column.
                if (reader.name() == u"COL" && column.isEmpty())
                    column = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                else
                    reader.skipCurrentElement();
            }
        } else if (reader.name() == u"ROW" && !column.isEmpty()) {
            QString value;
            bool found = false;
            while (reader.readNextStartElement()) {
                if (!found && reader.name() == column) {
                    value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                    found = true;
                } else {
                    reader.skipCurrentElement();
                }
            }
            // Appended for a row without the element too, so the value at index 2 belongs to the
            // third row read.
            read.append(value);
        } else {
            reader.skipCurrentElement();
        }
    }
    // The loop above stops at the root's end tag. Reading on brings out errors behind it, such as
    // a second root element.
    while (!reader.atEnd())
        reader.readNext();
    // A named column with no ROW is a success with an empty list.
    if (reader.hasError() || column.isEmpty())
        return false;
    *values = read;
    return true;
}
