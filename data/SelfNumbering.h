#pragma once
// Self-numbering of a new record: the request's AutoRule is a select whose first column of its
// first record is the new value of the field named by AutoField.
#include <QString>

class CADORecordset;
class CLocalDataService;
class CSendData;

// Fills the rule's "?name" parameters from the request's Contents (as SQL literals), runs it on
// the service's first connection under the lock of the table's numbering (held until the save's
// transaction ends, so that numbers stay unique under any number of sessions) and writes the value into AutoField, which must be of a text
// type. True with nothing done when AutoField or AutoRule is empty; false when the rule does not
// open or finds nothing, or the field is of another type, or the write is refused.
bool ApplySelfNumbering(CLocalDataService &service, CADORecordset &recordset,
                        const CSendData &request, QString *number);
