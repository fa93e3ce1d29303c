#pragma once
#include <QString>
#include <QStringView>

// Characters XML 1.0 cannot carry are left out of every document the program writes: control
// characters other than tab, line feed and carriage return, the non-characters U+FFFE and U+FFFF,
// and surrogates without their pair. A reader would stop at them, so one such character in a
// stored value would stop a whole reply or export.
// Whether text holds none of them.
bool IsXmlCarriable(QStringView text);
// text without them; *changed (when given) tells whether any was left out.
QString XmlCarriableText(QStringView text, bool *changed = nullptr);

// Whether the text can stand as the name of an XML element (XML 1.0, fifth edition).
bool IsXmlElementName(QStringView name);
