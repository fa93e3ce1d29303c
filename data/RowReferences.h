#pragma once
// "~name" references of trigger scripts and calculation queries: filled with the values of the
// current record of a record set. The values come from stored rows, so each becomes an SQL
// literal of the place it stands in.
#include <QString>

class CADORecordset;

// Collects the distinct names of the "~" references (a name runs to the next word delimiter) and
// replaces every occurrence of "~name" (a plain replacement, not limited to whole words) by the
// text of that field of the current record. Nothing happens unless the record set is open and
// holds a record and the text is not empty.
void SubstituteRowReferences(QString &text, CADORecordset &recordset);

// Replaces every occurrence of reference (plain, inserted text is not searched again) by value as
// an SQL literal for its place.
void ReplaceReferenceLiteral(QString &text, const QString &reference, const QString &value);
