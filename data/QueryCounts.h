#pragma once
// The record count and column totals of a panel's query, as a save or delete answers them after
// changing a record: by count and sum statements, never by reading the query's rows. A query that
// pages itself takes both from its count statement (CountSql, column "Count"); another query is
// counted by the engine; a query the engine cannot count that way is opened whole.
#include "data/SessionContext.h"

#include <QString>

class CLocalDataService;
class CSendData;

struct QueryCounts {
    int RecordCount = 0;
    QString TotalsXml;
};

// False when the query (or its count statement) does not run, or when a self-paged query has no
// count statement but a number (a grid's row number). An empty query counts nothing.
bool CountQueryRecords(CLocalDataService &service, CSendData &request,
                       const SessionContext &session, QueryCounts *counts);
