#pragma once
// One record as a key/value text: "<Contents>", one <ITEM KEY="field">value</ITEM> per field that
// is not binary, "</Contents>", XML-escaped so that it parses back to the same names and values.
#include "foundation/SafeLiteral.h"

#include <QString>

class CADORecordset;
class CLocalDataService;

// The current record of the open record set.
QString RecordAsContentsText(CADORecordset &recordset);
// The first record of the select (one statement of the system's own, its values bound) on the service's first connection; empty when the query does not
// open or finds nothing.
QString QueryAsContentsText(CLocalDataService &service, const BoundText &select);
