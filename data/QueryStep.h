#pragma once
// The query step: turns the designer's query text with its macros (paging, order, filter and key
// conditions, user built-ins) and the request's page, filter, key conditions and sort order into
// the statement that runs; and the column totals that grids show under their columns.
#include "data/SessionContext.h"
#include "data/StatementLiteral.h"

#include <QList>
#include <QString>

class CADORecordset;
class CLocalDataService;
class CSendData;

// One requested total: the average (1) or the sum (0) of a column, returned under a key.
struct TotalEntry {
    int Average = 0;
    QString Column;
    QString Key;
};

// The statement the query step runs, before it is opened.
struct PreparedQuery {
    bool Empty = false;     // the request's Sql is empty: nothing is opened
    bool SelfPaged = false; // the text holds "PageSize()" or "PageIndex()" after its first character
    QString Statement;      // the expanded text
    // The statements with values bound, when a value stands in code: they run only as a whole
    // record set (OpenPreparedQuery), never rewritten into engine pages; empty otherwise.
    BoundScript Script;
    BoundScript Count;      // the same for a self-paged query's count statement (request.CountSql)
    QString PendingFilter;  // a condition no placeholder took: applied as the record set's filter
    QString Refusal;        // a value or built-in would stand where none can: nothing is opened
};

// Whether the query text pages itself.
bool QueryPagesItself(const QString &sql);

// Key conditions and the request's Filter joined into one condition. Key values from outside are
// made SQL literals for their place (quotes doubled; a number type takes only a number).
QString BuildKeyConditionFilter(const CSendData &request);

// Expands the macros of a copy of request.Sql in one pass with the values of its "?name"
// references that travel in request.Contents (a record save's in Text17), each bound to the
// statement where it stands in code, for the engine of the statement kind literal; rewrites
// request.CountSql of a self-paged query the same way. stop, where set, is the request's: a
// filling it stops ends with a refusal.
PreparedQuery PrepareQueryStatement(CSendData &request, const SessionContext &session,
                                    ParamLiteral literal = ParamLiteral::Sql, const RunStop *stop = nullptr);

// Builds the statement and opens it into the record set (made on the service's first
// connection); applies a pending filter and the sort order as the record set's filter and sort.
// True when the statement opened and a pending filter was accepted.
bool ExpandQueryMacros(CLocalDataService &service, CADORecordset &recordset, CSendData &request,
                       const SessionContext &session);
// Opens a prepared query as ExpandQueryMacros does; a self-paged query's count statement.
bool OpenPreparedCount(CADORecordset &recordset, const PreparedQuery &query, const CSendData &request);
// Opens a prepared query as ExpandQueryMacros does.
bool OpenPreparedQuery(CADORecordset &recordset, const PreparedQuery &query,
                       const CSendData &request);

// The entries of Totals (sums) then Text12 (averages); entries without a key are left out.
QList<TotalEntry> ParseTotalEntries(const CSendData &request);
// DATA with one ITEM (KEY = the entry's key) per entry, the sum or average over the whole record
// set with 6 decimals; empty when the record set is not open or no totals are asked for.
QString BuildTotalsXml(const CSendData &request, CADORecordset &recordset);
// The totals document from values already computed, one per entry of ParseTotalEntries.
QString TotalsDocument(const QList<TotalEntry> &entries, const QStringList &values);
