/*
 * Finds a query's record count and totals by the first way that applies: none for an empty query,
 * the request's count statement for a self-paged one, a count by the engine for another, and last
 * the query opened whole. The result is cleared at the start, so an empty query answers 0 records
 * and no totals.
 */
#include "data/QueryCounts.h"

#include "data/BoundStatement.h"
#include "data/CADORecordset.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/EnginePagedQuery.h"
#include "data/QueryStep.h"
#include "data/StatementLiteral.h"

bool CountQueryRecords(CLocalDataService &service, CSendData &request,
                       const SessionContext &session, QueryCounts *counts)
{
    *counts = QueryCounts();
    const PreparedQuery query =
        PrepareQueryStatement(request, session, StatementLiteral(service.Connection()), &service.Stop());
    if (query.Empty)
        return true;
    CADORecordset recordset(&service.Connection());
    if (!query.Refusal.isEmpty()) {
        recordset.SetLastError(query.Refusal);
        return false;
    }
    if (query.SelfPaged) {
        // A self-paged query without a count statement is no failure: it succeeds with the cleared
        // counts.
        if (request.CountSql.isEmpty())
            return true;
        // A grid's edit or delete carries its row number there, not a statement.
        if (IsDecimalInteger(request.CountSql.trimmed()))
            return false;
        if (!OpenPreparedCount(recordset, query, request))
            return false;
        int count = 0;
        recordset.GetFieldInt(QStringLiteral("Count"), count);
        counts->RecordCount = count;
        counts->TotalsXml = BuildTotalsXml(request, recordset);
        return true;
    }
    if (CountEngineQuery(service, query, request, &counts->RecordCount, &counts->TotalsXml)
        == EnginePaging::Done)
        return true;
    if (!OpenPreparedQuery(recordset, query, request))
        return false;
    // A statement can succeed without opening a result set; it then counts as 0 records.
    counts->RecordCount = recordset.IsOpen() ? recordset.GetRecordCount() : 0;
    counts->TotalsXml = BuildTotalsXml(request, recordset);
    return true;
}
