#pragma once
// The batch save of the edited rows of list controls (the icon view's arrangement, for one): every
// row is added to its table or written over the record its key finds, all in one transaction.
#include "data/SessionContext.h"

class CGetData;
class CLocalDataService;
class CSendData;

// REQ_SAVE_LIST: Contents = a root of list ITEMs (LIST = table, ID, CTRLNAME, SELFAUTOFIELD,
// AUTOFIELDREGULATION) holding ROWs (STATUS 1 write over by KEYFIELD/KEYVAL, 2 add, else left
// alone) of field ITEMs. All or nothing: the first row that cannot be stored (refused by the
// engine, a value the column does not take, a field the table lacks, a row to write over that is
// gone, a list that names no table) ends the save and nothing of it stays. Reply: Status 1 when
// committed (also when no list holds a row); else Status 0 and Message naming the list, the row
// (its place in the list, from 1) and the reason; empty when Contents does not parse. A failed
// save leaves the files of its attachments as they were.
void HandleSaveList(CLocalDataService &service, CSendData &request, CGetData &reply,
                    const SessionContext &session);
