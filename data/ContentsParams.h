#pragma once
// "?name" parameters of trigger scripts and numbering rules filled from the record a request
// submits (its Contents document). The values come from outside, so each becomes an SQL literal
// of the place it stands in.
#include "foundation/SafeLiteral.h"

#include <QString>

// The values of a key/value document (ITEM elements, attribute KEY the name, text the value),
// names matched without regard to case; the first ITEM of a name counts. An unreadable document
// gives no values; *readable, when given, tells whether the document could be read.
NamedValues ContentsValues(const QString &contents, bool *readable = nullptr);

// Replaces, in one pass, every "?name" of text whose name has an ITEM in the document by its
// value. Names without such an ITEM stay; an unreadable document changes nothing.
void FillParamsFromContents(QString &text, const QString &contents);
