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

// Other control characters and the non-characters U+FFFE and U+FFFF are left out, as the writer
// leaves them out.
void AppendXmlEscaped(QString &out, QStringView text, XmlEscaping escaping);
