#pragma once
// The synchronous one-page query that the shell's helpers send through the request path
// (REQ_QUERY with Sql and PageSize). The program installs the handler that builds the request and
// sends it; without one every query fails.
#include <QString>

#include <functional>

struct QueryReply {
    int Status = 0;       // 1: success
    QString Message;
    QString DataXml;      // the record-set document (root DATA, FIELD, ROW ...)
    int RecordCount = 0;
};

// Sends the query; false when the send itself failed. reply is filled when it returns true.
using QueryRequestHandler =
    std::function<bool(const QString &sql, int pageSize, QueryReply *reply)>;

void SetQueryRequestHandler(QueryRequestHandler handler);
bool SendQueryRequest(const QString &sql, int pageSize, QueryReply *reply);
