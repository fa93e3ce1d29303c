/*
 * Converts a grid's row operations between their XML text and a list. Reading walks the tokens
 * with one flag for being inside an ITEM and collects its fields into a working record, which
 * joins the list at the ITEM's end tag. Writing produces the same element names, so its output can
 * be read back.
 */
#include "grid/GridRowOperation.h"

#include "foundation/XmlItems.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

QList<GridRowOperation> ParseRowOperations(const QString &document)
{
    QList<GridRowOperation> operations;
    QXmlStreamReader xml(document);
    GridRowOperation current;
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (!inItem) {
                if (name == QLatin1String("ITEM")) {
                    inItem = true;
                    // Clears the previous item's values; otherwise a field absent here would keep
                    // the earlier text, since only empty fields are filled below.
                    current = GridRowOperation();
                }
                // Outside an ITEM other elements are merely stepped over, so the root's name is
                // not checked.
                continue;
            }
            QString *field = nullptr;
            if (name == QLatin1String("FIELD")) field = &current.FIELD;
            else if (name == QLatin1String("IMAGENUM")) field = &current.IMAGENUM;
            else if (name == QLatin1String("IMAGETIP")) field = &current.IMAGETIP;
            else if (name == QLatin1String("SQL")) field = &current.SQL;
            else if (name == QLatin1String("SUCCESSTIP")) field = &current.SUCCESSTIP;
            else if (name == QLatin1String("FAILEDTIP")) field = &current.FAILEDTIP;
            else if (name == QLatin1String("VERIFY")) field = &current.VERIFY;
            else if (name == QLatin1String("MESSAGE")) field = &current.MESSAGE;
            // Consumes everything up to the child's end tag, for unknown names too. The ITEM end
            // tag seen below is therefore the item's own, not one nested in a field.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // The first non-empty value wins: with SQL given as "a" and then "b", "a" stays.
            if (field && field->isEmpty())
                *field = text;
        } else if (xml.isEndElement() && inItem && xml.name() == QLatin1String("ITEM")) {
            operations.append(current);
            inItem = false;
        }
    }
    // An error anywhere discards the items already read, so callers never get a partial list.
    if (xml.hasError())
        return {};
    return operations;
}

QString RowOperationsText(const QList<GridRowOperation> &operations)
{
    if (operations.isEmpty())
        return QString();
    QString text;
    QXmlStreamWriter xml(&text);
    xml.writeStartElement(QStringLiteral("Contents"));
    for (const GridRowOperation &op : operations) {
        xml.writeStartElement(QStringLiteral("ITEM"));
        WriteXmlTextElement(xml, QStringLiteral("FIELD"), op.FIELD);
        WriteXmlTextElement(xml, QStringLiteral("IMAGENUM"), op.IMAGENUM);
        WriteXmlTextElement(xml, QStringLiteral("IMAGETIP"), op.IMAGETIP);
        WriteXmlTextElement(xml, QStringLiteral("SQL"), op.SQL);
        WriteXmlTextElement(xml, QStringLiteral("SUCCESSTIP"), op.SUCCESSTIP);
        WriteXmlTextElement(xml, QStringLiteral("FAILEDTIP"), op.FAILEDTIP);
        WriteXmlTextElement(xml, QStringLiteral("VERIFY"), op.VERIFY);
        WriteXmlTextElement(xml, QStringLiteral("MESSAGE"), op.MESSAGE);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    return text;
}
