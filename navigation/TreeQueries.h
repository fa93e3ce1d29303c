#pragma once
// The module tree's requests: a query on the tree's route and the node edits.
#include <QString>

class CGetData;
class CSendData;

// A synchronous REQ_QUERY on the module tree's route: in-process stand-alone, the server in the
// network setting. True when the reply's Status is 1.
bool TreeQuery(const QString &sql, CGetData *reply);
// A synchronous node edit (route 0). True when the reply's Status is 1.
bool TreeEdit(CSendData &request, CGetData *reply);
