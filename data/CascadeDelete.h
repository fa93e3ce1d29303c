#pragma once
// Deleting a record of a table that stores a tree (each row names its parent row in the same
// table) together with every row below it, in one transaction: the delete statements are
// collected first, depth first, then run in order under the service's mutex.
#include "data/SessionContext.h"
#include "foundation/SafeLiteral.h"

#include <QList>

class CGetData;
class CLocalDataService;
class CSendData;

// Appends the delete statement of every row below the parent value: the rows whose childLink
// field holds it, each followed by the rows below it, in the query's order at each level. The
// child select binds the value by the identifying field's ADO type (KeyValueParameter: a plain
// number of a number type as a number, else a text; any other type collects nothing). A row whose
// delete (text and values) is already in the list is not collected again, so parent links that
// form a cycle end.
void CollectDependentDeletes(CLocalDataService &service, QList<BoundText> &statements,
                             const QString &childLink, const QString &parentValue,
                             const QString &identifyingField, int type, const QString &table,
                             const QString &keyFields);

// REQ_CASCADE_DELETE: TableName, KeyField, KeyValue (the record), Text6 (its identifying field),
// Text7 (the field in which a child holds its parent's value). Status 1 when every statement ran
// and was committed (also when the key finds no record); else Status 0 and Message = the last
// database error text.
void HandleCascadeDelete(CLocalDataService &service, CSendData &request, CGetData &reply,
                         const SessionContext &session);
