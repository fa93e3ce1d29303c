#pragma once
// REQ_IMPORT_ROWS: the rows of an imported spreadsheet stored as new records of one table, all or
// nothing, each stored row reported as a status text. Cells are stored as the sheet holds them; a
// row the engine cannot hold is refused, and the reply's message says how many rows were refused
// and why each was.
class CGetData;
class CLocalDataService;
class CSendData;
struct SessionContext;

// TableName = the table; Contents = FIELD with COL column names, then ROW elements whose children
// are named by the columns. Rows marked as from a window opened read-only (Reserved1) are refused.
void HandleImportRows(CLocalDataService &service, CSendData &request, CGetData &reply,
                      const SessionContext &session);
