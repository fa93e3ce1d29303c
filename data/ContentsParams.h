#pragma once
// "?name" parameters of trigger scripts and numbering rules filled from the record a request
// submits (its Contents document). The values come from outside, so each becomes an SQL literal
// of the place it stands in.
#include <QString>

// Replaces every whole-word "?name" of text by the text of the first ITEM of the document whose
// KEY equals name (case-sensitive). Names without such an ITEM stay; an unreadable document
// changes nothing.
void FillParamsFromContents(QString &text, const QString &contents);
