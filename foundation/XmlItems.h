#pragma once
// Reading the behaviour lists that designers store: an XML document whose root, of any name,
// holds ITEM elements with attributes and a text.
#include <QList>
#include <QString>
#include <QXmlStreamAttributes>

#include <functional>

class QXmlStreamReader;
class QXmlStreamWriter;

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

// Calls read for each ITEM child of the document's root, in document order, with the reader at
// the ITEM's start; read consumes the element (its text, its children or skipCurrentElement).
// False when the text is not a well-formed document with a root element.
bool ForEachXmlItem(const QString &document, const std::function<void(QXmlStreamReader &)> &read);

// Writes text as character data that reads back unchanged: a carriage return goes as the
// reference "&#13;", which readers keep, where a bare one would be read as a line feed.
// Characters XML cannot carry are left out.
void WriteXmlText(QXmlStreamWriter &writer, const QString &text);
// An element of that name holding text, written as WriteXmlText does.
void WriteXmlTextElement(QXmlStreamWriter &writer, const QString &name, const QString &text);
