#pragma once
// References filled with the values of the current record of a record set ("~name" of trigger
// scripts, "?name" and "~name" of calculation queries). The values come from stored rows, so
// each becomes an SQL literal of the place it stands in.
#include "foundation/SafeLiteral.h"

#include <QString>

class CADORecordset;

// The text of a field of the record set's current record, the field's name matched without
// regard to case; none when the field does not exist or the set has no current record. The
// record set must outlive the lookup.
ReferenceLookup RecordValues(CADORecordset &recordset);

