#pragma once
// The module tree's requests: the rows of a DATA reply, a query on the tree's route, and the
// node edits.
#include <QHash>
#include <QList>
#include <QString>

class CGetData;
class CSendData;

// The rows of a DATA document: upper-case element name -> text, one map per ROW.
QList<QHash<QString, QString>> TreeDataRows(const QString &xml);
// A synchronous REQ_QUERY on the module tree's route: in-process stand-alone, the server in the
// network setting. True when the reply's Status is 1.
bool TreeQuery(const QString &sql, CGetData *reply);
// A synchronous node edit (route 0). True when the reply's Status is 1.
bool TreeEdit(CSendData &request, CGetData *reply);
