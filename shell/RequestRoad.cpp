/*
 * Installs two callbacks that let lower layers reach code above them: one sends a page query as a
 * request and copies the reply's fields back, the other creates a database file at a given path.
 */
#include "shell/RequestRoad.h"

#include "admin/core/SystemDatabase.h"
#include "data/CDataGateway.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/QueryRequest.h"

namespace {

bool sendQuery(const QString &sql, int pageSize, QueryReply *reply)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = sql;
    request.PageSize = pageSize;
    CGetData data;
    // On failure the caller's reply stays untouched; on true, Status is passed on unchecked for
    // the caller to judge.
    if (!SendRequest(data, request))
        return false;
    reply->Status = data.Status;
    reply->Message = data.Message;
    reply->DataXml = data.DataXml;
    reply->RecordCount = data.RecordCount;
    return true;
}

} // namespace

void InstallRequestRoad()
{
    SetQueryRequestHandler(sendQuery);
    CDataGateway::SetCacheDatabaseCreator([](const QString &path) { return CreateAccessDatabase(path); });
}
