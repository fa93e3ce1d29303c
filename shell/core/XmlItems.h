#pragma once
// Reading the behaviour lists that designers store: an XML document whose root, of any name,
// holds ITEM elements with attributes and a text.
#include <QList>
#include <QString>
#include <QXmlStreamAttributes>

struct XmlItem {
    QString text;                    // the element's own text
    QXmlStreamAttributes attributes;

    // The attribute's text, empty when absent.
    QString attribute(const QString &name) const;
    // The attribute read as a decimal integer; 0 when absent or not a number.
    int intAttribute(const QString &name) const;
};

// The ITEM children of the root, in document order. False (and no items) when the text is not a
// well-formed document with a root element.
bool ReadXmlItems(const QString &document, QList<XmlItem> *items);
