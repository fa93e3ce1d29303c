#include "foundation/XmlItems.h"

#include "platform/TextConvert.h"
#include "platform/XmlShape.h"
#include "platform/XmlText.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

QString XmlItem::attribute(const QString &name) const
{
    return attributes.value(name).toString();
}

int XmlItem::intAttribute(const QString &name) const
{
    return LeadingInt(attribute(name));
}

bool ForEachXmlItem(const QString &document, const std::function<void(QXmlStreamReader &)> &read)
{
    // Most stored lists are empty: no document, and no reader to make for it.
    if (document.isEmpty())
        return false;
    // A document too deep or too wide for the reader to take in linear time is no list.
    if (!XmlShapeRefusal(document).isEmpty())
        return false;
    QXmlStreamReader reader(document);
    if (!reader.readNextStartElement())
        return false;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("ITEM"))
            read(reader);
        else
            reader.skipCurrentElement();
    }
    // The rest of the document must be well-formed too.
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

bool ReadXmlItems(const QString &document, QList<XmlItem> *items)
{
    items->clear();
    QList<XmlItem> read;
    const bool ok = ForEachXmlItem(document, [&read](QXmlStreamReader &reader) {
        XmlItem item;
        item.attributes = reader.attributes();
        item.text = reader.readElementText(QXmlStreamReader::SkipChildElements);
        read.append(item);
    });
    if (ok)
        *items = read;
    return ok;
}

void WriteXmlText(QXmlStreamWriter &writer, const QString &given)
{
    const QString text = IsXmlCarriable(given) ? given : XmlCarriableText(given);
    qsizetype from = 0;
    for (qsizetype cr = text.indexOf(u'\r'); cr >= 0; cr = text.indexOf(u'\r', from)) {
        writer.writeCharacters(text.mid(from, cr - from));
        writer.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    writer.writeCharacters(text.mid(from));
}

void WriteXmlTextElement(QXmlStreamWriter &writer, const QString &name, const QString &text)
{
    writer.writeStartElement(name);
    WriteXmlText(writer, text);
    writer.writeEndElement();
}
