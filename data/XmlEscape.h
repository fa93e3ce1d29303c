#pragma once
// Appends text to a document being written by hand, escaped exactly as QXmlStreamWriter escapes
// it, so that hand-written reply documents read the same as the writer's.
#include <QString>
#include <QStringView>

enum class XmlEscaping {
    Characters, // as writeCharacters: <, >, &, " as entities
    StoredText, // as WriteXmlText: also a carriage return as "&#13;"
    Attribute,  // as writeAttribute: also tab, line feed and carriage return as references
};

// Characters XML cannot carry are left out (XmlCarriableText), as the writer leaves most of them
// out.
void AppendXmlEscaped(QString &out, QStringView text, XmlEscaping escaping);
