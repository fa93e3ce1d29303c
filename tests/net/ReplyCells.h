#pragma once
// The texts of every element of a name in a reply's rows (DataXml), in order.
#include <QStringList>
#include <QXmlStreamReader>

inline QStringList CellsOf(const QString &document, const QString &name)
{
    QStringList out;
    QXmlStreamReader reader(document);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
            out << reader.readElementText(QXmlStreamReader::IncludeChildElements);
    return out;
}
