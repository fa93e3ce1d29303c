/*
 * Converts between ordered name/value lists and XML text with Qt's stream reader and writer; each
 * function works on its arguments alone, and repeated names are kept in both directions.
 */
#include "reminders/core/ParameterDocument.h"

#include "foundation/WholeWords.h"
#include "foundation/XmlItems.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

ParameterValues ReadParameterDocument(const QString &document)
{
    ParameterValues values;
    QXmlStreamReader reader(document);
    // Empty text has no root element and ends here; the root's name is not checked.
    if (!reader.readNextStartElement())
        return {};
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        values.append({name, reader.readElementText(QXmlStreamReader::IncludeChildElements)});
    }
    // A syntax error ends the loop just as the root's end tag does, so this check tells them apart
    // and drops the pairs already read.
    if (reader.hasError())
        return {};
    return values;
}

QString WriteParameterDocument(const ParameterValues &values)
{
    QString out;
    QXmlStreamWriter writer(&out);
    writer.writeStartElement(QStringLiteral("Contents"));
    for (const auto &[name, value] : values)
        WriteXmlTextElement(writer, name, value);
    writer.writeEndElement();
    return out;
}

QStringList QueryParameterNames(const QString &sqlText)
{
    QStringList names = ExtractParamNames(sqlText).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    names.removeDuplicates();
    return names;
}

QString StoredParameter(const ParameterValues &values, const QString &name)
{
    // The first of several equal names wins, and a null value becomes an empty string, so that
    // null means only an absent name.
    for (const auto &[key, value] : values)
        if (key == name)
            return value.isNull() ? QStringLiteral("") : value;
    return QString();
}

QString WriteKeyItems(const QString &root, const ParameterValues &items)
{
    QString out;
    QXmlStreamWriter writer(&out);
    writer.writeStartElement(root);
    for (const auto &[key, value] : items) {
        writer.writeStartElement(QStringLiteral("ITEM"));
        writer.writeAttribute(QStringLiteral("KEY"), key);
        WriteXmlText(writer, value);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return out;
}
