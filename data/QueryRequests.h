#pragma once
// The reading requests (one query with paging and totals, several named queries, a query with a
// count of child rows per row) and the two statement requests.
#include "data/SessionContext.h"
#include "data/StatementUnit.h"

#include <QString>

class CGetData;
class CLocalDataService;
class CSendData;

struct PreparedQuery;

// REQ_QUERY over the whole record set: opens the prepared query with its record-set filter and
// sort, then writes the requested page, record count, page count and totals from it. HandleQuery
// uses it where the engine cannot page the query itself.
void RunWholeRecordsetQuery(CLocalDataService &service, const PreparedQuery &query,
                            CSendData &request, CGetData &reply);

// The Contents document of a REQ_MULTI_QUERY request that asks for no list, and of its reply:
// each side writes it so and takes it without reading it as XML.
inline const QString kNoListsDocument = QStringLiteral("<Contents/>");

void HandleQuery(CLocalDataService &service, CSendData &request, CGetData &reply,
                 const SessionContext &session);
void HandleMultiQuery(CLocalDataService &service, CSendData &request, CGetData &reply,
                      const SessionContext &session);
void HandleQueryByKeys(CLocalDataService &service, CSendData &request, CGetData &reply,
                       const SessionContext &session);
// REQ_EXECUTE_SQL: the text runs as one unit (RunStatementUnit); a failure answers Status 0 with
// its reason. The "?name" values of a button's statement travel in Contents; a statement whose
// values cannot be read or that keeps a name without a value is not run.
void HandleExecuteSql(CLocalDataService &service, CSendData &request, CGetData &reply,
                      const SessionContext &session);
// REQ_EXECUTE_COUNT (the asynchronous button): runs and answers as REQ_EXECUTE_SQL.
void HandleExecuteCount(CLocalDataService &service, CSendData &request, CGetData &reply,
                        const SessionContext &session);
