/*
 * Forwards queries to one installed handler, kept in a function-local static so that it exists at
 * first use.
 */
#include "foundation/QueryRequest.h"

namespace {
QueryRequestHandler &handler()
{
    static QueryRequestHandler installed;
    return installed;
}
} // namespace

void SetQueryRequestHandler(QueryRequestHandler h)
{
    handler() = std::move(h);
}

bool SendQueryRequest(const QString &sql, int pageSize, QueryReply *reply)
{
    *reply = QueryReply();
    return handler() ? handler()(sql, pageSize, reply) : false;
}
