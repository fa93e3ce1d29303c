#pragma once
// REQ_WORD_DATA: the data a Word output writes into its templates. For each GRID of the parameter
// document (in TableName) the grid's query is run, optionally filtered by Key/Val or by the
// enclosing record through Related, and every record becomes a ROW of COL values (computed
// through the grid's FIELDSET expressions where given); nested GRIDs are collected per record.
// Values lose the characters XML cannot carry; the root's CHANGED attribute then names the columns
// (joined by ";") whose values lost any.
class CGetData;
class CLocalDataService;
class CSendData;
struct SessionContext;

void HandleWordData(CLocalDataService &service, CSendData &request, CGetData &reply,
                    const SessionContext &session);
