#pragma once
// The texts of every element of a name in a document (a reply's rows, a save's contents), in order.
#include <QStringList>
#include <QXmlStreamReader>

inline QStringList elementTexts(const QString &document, const QString &name)
{
    QStringList out;
    QXmlStreamReader reader(document);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
            out << reader.readElementText(QXmlStreamReader::IncludeChildElements);
    return out;
}
