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

// The value of a field of the record set's current record (the pending values while it is being
// added or edited) exactly as the record holds it, typed by the field (a number, a date, a text,
// NULL), with its exact text; the field's name matched without regard to case; none when the
// field does not exist or the set has no current record. The record set must outlive the lookup.
ValueLookup RecordValues(CADORecordset &recordset);

// The values of the record set's current record as they are now, kept apart from it (the stored
// record before a save changes it); no value without a current record.
ValueLookup RecordSnapshot(CADORecordset &recordset);

// Texts (a request's values) as stored values: each binds as text, for the engine to read by its
// place.
ValueLookup TextValues(ReferenceLookup texts);

// The fields of the first record of the select, read on the service's first connection when a
// name is first asked for (inside the caller's transaction) and then kept; none when the select
// finds nothing.
ReferenceLookup QueriedRecordValues(CLocalDataService &service, const BoundText &select);

// "?name" of a record save: a save sends only the fields the user changed, yet a name that names
// a field is filled. An add's self-numbered field (AutoField) takes the number, a field its value
// in record (the record as saved, a submitted value as the record took it; an attached file's
// field its submitted text), and a submitted name that names no field its submitted text.
ValueLookup SaveQuestionValues(const CSendData &request, const QString &autoNumber, ValueLookup record);
