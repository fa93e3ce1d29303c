#pragma once
// References filled with the values of the current record of a record set ("~name" of trigger
// scripts, "?name" and "~name" of calculation queries) and the values that the "?name" of a
// record save takes. The values come from stored rows, so each becomes an SQL literal of the
// place it stands in.
#include "foundation/SafeLiteral.h"

#include <QString>

class CADORecordset;
class CLocalDataService;
class CSendData;

// The text of a field of the record set's current record (the pending values while it is being
// added or edited), the field's name matched without regard to case; none when the field does not
// exist or the set has no current record. The record set must outlive the lookup.
ReferenceLookup RecordValues(CADORecordset &recordset);

// The values of the record set's current record as they are now, kept apart from it (the stored
// record before a save changes it); empty without a current record.
NamedValues RecordSnapshot(CADORecordset &recordset);

// The fields of the first record of the select, read on the service's first connection when a
// name is first asked for (inside the caller's transaction) and then kept; none when the select
// finds nothing.
ReferenceLookup QueriedRecordValues(CLocalDataService &service, const QString &select);

// "?name" of a record save: a save sends only the fields the user changed, yet a name that names
// a field is filled. An add's self-numbered field (AutoField) takes the number, a submitted field
// (the request's Contents) its submitted value, and any other field its value in record, the
// record as saved.
ReferenceLookup SaveQuestionValues(const CSendData &request, const QString &autoNumber,
                                   ReferenceLookup record);

// Replaces, in one pass, every "~name" of text by the text of that field of the current record.
// Nothing happens unless the record set is open and holds a record and the text is not empty.
void SubstituteRowReferences(QString &text, CADORecordset &recordset);
