#pragma once
// Reads a written .docx back as a reader of documents sees it: the tables of word/document.xml
// cell by cell, a cell that continues a merge from the row above as "^". Header-only: suites that
// use it link lumo_platform_office (its zip reader).
#include "platform/office/ZipReader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// The rows of every table of the document, in order; each row its cells' texts. Empty when the
// document cannot be read.
inline QList<QStringList> DocxTableRows(const QString &path)
{
    office::ZipReader zip;
    QByteArray xml;
    if (!zip.open(path) || !zip.read(QStringLiteral("word/document.xml"), &xml))
        return {};
    QList<QStringList> rows;
    QString text;
    bool continues = false;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        const QStringView name = reader.name();
        if (reader.isStartElement()) {
            if (name == QLatin1String("tr")) {
                rows.append(QStringList());
            } else if (name == QLatin1String("tc")) {
                text.clear();
                continues = false;
            } else if (name == QLatin1String("vMerge")) {
                continues = reader.attributes().value(QLatin1String("w:val")) != QLatin1String("restart");
            } else if (name == QLatin1String("t")) {
                text += reader.readElementText();
            }
        } else if (reader.isEndElement() && name == QLatin1String("tc") && !rows.isEmpty()) {
            rows.last().append(continues ? QStringLiteral("^") : text);
        }
    }
    return reader.hasError() ? QList<QStringList>() : rows;
}

// The same rows as one text: cells joined by ",", rows by "|".
inline QString DocxTableText(const QString &path)
{
    QStringList rows;
    for (const QStringList &row : DocxTableRows(path))
        rows.append(row.join(u','));
    return rows.join(u'|');
}
