#pragma once
// The batch save of the edited rows of list controls (the icon view's arrangement, for one): every
// row is added to its table or written over the record its key finds, all in one transaction.
#include "data/SessionContext.h"

class CGetData;
class CLocalDataService;
class CSendData;

// REQ_SAVE_LIST: Contents = a root of list ITEMs (LIST = table, ID, CTRLNAME, SELFAUTOFIELD,
// AUTOFIELDREGULATION) holding ROWs (STATUS 1 write over by KEYFIELD/KEYVAL, 2 add, else left
// alone) of field ITEMs. A failed row is skipped; the save commits once any row was stored, and
// the lists after one in which no row was stored are not looked at. Reply: Status 1 when
// committed; else Status 0 and Message = the last database error text (empty when Contents does
// not parse). A failed row leaves the files of its attachments as they were.
void HandleSaveList(CLocalDataService &service, CSendData &request, CGetData &reply,
                    const SessionContext &session);
