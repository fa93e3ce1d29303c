#pragma once
// The three record saves of a panel: add, update and delete of one record, each in one
// transaction on the service's first connection and under its mutex, with the saving control's
// triggers around the store, its SQL calculations after it, and the panel's query re-run for
// fresh counts and totals. Anything that fails inside the transaction rolls all of it back,
// attached-file changes included.
#include "data/SessionContext.h"

class CGetData;
class CLocalDataService;
class CSendData;

// REQ_ADD_RECORD: TableName, Contents, KeyField (written back into KeyValue), AutoField/AutoRule,
// StampGroupLevel. Reply: DataXml = the stored record, Text4, RecordCount, TotalsXml, PageCount,
// PageIndex.
void HandleAddRecord(CLocalDataService &service, CSendData &request, CGetData &reply,
                     const SessionContext &session);
// REQ_UPDATE_RECORD: the record of TableName, KeyField and KeyValue (exactly one). Reply: DataXml,
// Text4, TotalsXml, FileName = CountSql. Table "MODEL" or "NAVIGATE" (exact case) also stamps
// System.LastTime.
void HandleUpdateRecord(CLocalDataService &service, CSendData &request, CGetData &reply,
                        const SessionContext &session);
// REQ_DELETE_RECORD: the record of TableName, KeyField and KeyValue, with the detail lists of
// KeyConditions when Reserved1 is 0. Reply: Text4, FileName = CountSql, RecordCount, TotalsXml,
// PageCount, PageIndex.
void HandleDeleteRecord(CLocalDataService &service, CSendData &request, CGetData &reply,
                        const SessionContext &session);
// Whether the request names the table, key fields and key values of the one record it changes or
// deletes; otherwise false, and the reply's message says which is missing.
bool RecordRequestNamesItsRow(const CSendData &request, CGetData &reply);
