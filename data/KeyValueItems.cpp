/*
 * Converts between key/value XML and lists of (key, text) pairs, and puts such pairs into a
 * record. A list rather than a map carries them, so document order and repeated keys survive.
 */
#include "data/KeyValueItems.h"

#include "data/CADORecordset.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

QList<QPair<QString, QString>> ReadKeyValueItems(const QString &document, bool anyElementName)
{
    QList<QPair<QString, QString>> items;
    QXmlStreamReader reader(document);
    if (!reader.readNextStartElement())
        return {};
    while (reader.readNextStartElement()) {
        if (!anyElementName && reader.name() != QLatin1String("ITEM")) {
            // Without the skip, the next readNextStartElement would step into this element's
            // children and take them for the root's.
            reader.skipCurrentElement();
            continue;
        }
        const QString key = reader.attributes().value(QStringLiteral("KEY")).toString();
        items.append({key, reader.readElementText(QXmlStreamReader::IncludeChildElements)});
    }
    // An error late in the document also drops the pairs read before it.
    if (reader.hasError())
        return {};
    return items;
}

QString KeyValueText(const QList<QPair<QString, QString>> &items, const QString &key)
{
    for (const auto &[name, text] : items)
        if (name == key)
            return text;
    return {};
}

bool WriteKeyValueItems(CADORecordset &recordset, const QList<QPair<QString, QString>> &items)
{
    bool ok = true;
    // SetFieldText stands before ok, so one refused value does not keep the later pairs from being
    // written.
    for (const auto &[key, text] : items)
        ok = recordset.SetFieldText(text, key) && ok;
    return ok;
}

QString KeyValueDocument(const QList<QPair<QString, QString>> &items)
{
    // Room for the whole document up front: a design's text runs to megabytes.
    qsizetype size = 32;
    // The markup of one pair takes 20 characters, which leaves 12 for escapes.
    for (const auto &[key, text] : items)
        size += key.size() + text.size() + 32;
    QString document;
    document.reserve(size);
    QXmlStreamWriter writer(&document);
    writer.writeStartElement(QStringLiteral("Contents"));
    for (const auto &[key, text] : items) {
        writer.writeStartElement(QStringLiteral("ITEM"));
        writer.writeAttribute(QStringLiteral("KEY"), key);
        writer.writeCharacters(text);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return document;
}
