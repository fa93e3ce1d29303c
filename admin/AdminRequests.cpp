/*
 * Sends a request synchronously and reduces the outcome to true or false; a query is such a
 * request with its reply unpacked into rows and a count.
 */
#include "admin/AdminRequests.h"

#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"

bool AdminRequest(CSendData &request, CGetData *reply)
{
    request.Route = 0;
    return SendRequest(*reply, request) != 0 && reply->Status == 1;
}

bool AdminQuery(const QString &sql, AdminRows *rows, int *recordCount)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = sql;
    CGetData reply;
    // On failure neither output is written, so the caller's variables keep their values.
    if (!AdminRequest(request, &reply))
        return false;
    if (rows)
        *rows = ReplyTextRows(reply.DataXml);
    if (recordCount)
        *recordCount = reply.RecordCount;
    return true;
}
