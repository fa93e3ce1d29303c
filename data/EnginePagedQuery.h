#pragma once
// REQ_QUERY for a query that does not page itself, paged by the engine: instead of loading every
// record and writing one page of them, the service counts the records, fetches only the page with
// LIMIT/OFFSET over the query in its sort order, and lets the engine compute the totals. The reply
// is the one the whole record set gives: the same page, record count, page count and totals.
#include "data/QueryStep.h"

class CGetData;
class CLocalDataService;
class CSendData;

enum class EnginePaging {
    Done,          // the reply is written
    NotApplicable, // the query is not one the engine can page this way: open the whole record set
};

// Used for a prepared query that is a single SELECT, asked for with a PageSize above 0; a pending
// record-set filter becomes the WHERE of the paged statements when SQL can say it with the same
// meaning. Takes the service's mutex while its statements run.
EnginePaging RunEnginePagedQuery(CLocalDataService &service, const PreparedQuery &query,
                                 CSendData &request, CGetData &reply);

// The record count and the totals document of a prepared query, by the engine's count and sum
// statements, without reading its rows; for the same queries as RunEnginePagedQuery (any
// PageSize).
EnginePaging CountEngineQuery(CLocalDataService &service, const PreparedQuery &query,
                              const CSendData &request, int *recordCount, QString *totalsXml);

// The statement that fetches the page, or an empty text when the query cannot be paged this way.
// Exposed for the benchmark, which times the same statement on the raw engine.
QString EnginePageStatement(CLocalDataService &service, const PreparedQuery &query,
                            const CSendData &request);
