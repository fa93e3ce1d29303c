/*
 * Sends the module tree's queries and edits through the request road and reduces each outcome to
 * one bool.
 */
#include "navigation/TreeQueries.h"

#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/Session.h"

bool TreeQuery(const QString &sql, CGetData *reply)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = sql;
    request.Route = g_nNetSign == 1 ? 0 : 1;
    // Status counts only after a nonzero send result; reply is dereferenced and must not be null.
    return SendRequest(*reply, request) != 0 && reply->Status == 1;
}

bool TreeEdit(CSendData &request, CGetData *reply)
{
    request.Route = 0;
    return SendWriteRequest(*reply, request) != 0 && reply->Status == 1;
}
