#pragma once
// Self-numbering of a new record: the request's AutoRule is a select whose first column of its
// first record is the new value of the field named by AutoField.
#include <QString>

class CADORecordset;
class CLocalDataService;
class CSendData;

// Fills the rule's "?name" parameters from the request's Contents (as SQL literals), runs it on
// the service's first connection under the lock of the table's numbering (held until the save's
// transaction ends, so that numbers stay unique under any number of sessions; the lock belongs
// to the table itself, however the request spells its name) and stores the value in AutoField by
// the field's type: a text field takes it as it is, a number field a number (a whole number for
// a whole-number field), a date field a date. True with nothing done when AutoField or AutoRule
// is empty; false, with the reason in *reason, when the rule does not open or finds nothing, or
// the value does not fit the field.
bool ApplySelfNumbering(CLocalDataService &service, CADORecordset &recordset,
                        const CSendData &request, QString *number, QString *reason = nullptr);
