#pragma once
// The reading requests (one query with paging and totals, several named queries, a query with a
// count of child rows per row) and the two statement requests.
#include "data/SessionContext.h"
#include "platform/db/ConnectionString.h"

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

void HandleQuery(CLocalDataService &service, CSendData &request, CGetData &reply,
                 const SessionContext &session);
void HandleMultiQuery(CLocalDataService &service, CSendData &request, CGetData &reply,
                      const SessionContext &session);
void HandleQueryByKeys(CLocalDataService &service, CSendData &request, CGetData &reply,
                       const SessionContext &session);
// REQ_EXECUTE_SQL: a text of several statements runs in one transaction (RunsAsOneTransaction).
void HandleExecuteSql(CLocalDataService &service, CSendData &request, CGetData &reply,
                      const SessionContext &session);
// Whether a statement text runs all or nothing in one transaction: it holds several statements,
// none of which controls transactions itself or is refused by the engines inside a transaction
// (VACUUM, CREATE DATABASE and the like); such texts run as written.
bool RunsAsOneTransaction(const QString &script, adodb::Engine engine);
void HandleExecuteCount(CLocalDataService &service, CSendData &request, CGetData &reply,
                        const SessionContext &session);
