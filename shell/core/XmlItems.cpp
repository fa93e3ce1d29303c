/*
 * Reads the ITEM children of an XML root in one forward pass and hands them over only when the
 * whole document parsed without error.
 */
#include "shell/core/XmlItems.h"

#include "platform/TextConvert.h"

#include <QXmlStreamReader>

QString XmlItem::attribute(const QString &name) const
{
    return attributes.value(name).toString();
}

int XmlItem::intAttribute(const QString &name) const
{
    return LeadingInt(attribute(name));
}

bool ReadXmlItems(const QString &document, QList<XmlItem> *items)
{
    items->clear();
    QXmlStreamReader reader(document);
    if (!reader.readNextStartElement())
        return false;
    QList<XmlItem> read;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("ITEM")) {
            // Skips the whole subtree, so an ITEM nested inside another element is not picked up.
            reader.skipCurrentElement();
            continue;
        }
        XmlItem item;
        // The attributes are taken first, because reading the text moves the reader on to the end
        // tag.
        item.attributes = reader.attributes();
        item.text = reader.readElementText(QXmlStreamReader::SkipChildElements);
        read.append(item);
    }
    // The rest of the document must be well-formed too.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return false;
    *items = read;
    return true;
}
