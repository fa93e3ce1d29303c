/*
 * Asks for one row of model with an SQL request through SendRequest and takes the values from the
 * first row of the reply. The caller's facts stay untouched unless a row came back.
 */
#include "data/ModelNodeQuery.h"

#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"

bool QueryModelNode(int id, ModelNodeFacts *facts)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = QStringLiteral("select NodeName,NodeType,ShowType from model where ID=%1").arg(id);
    CGetData reply;
    if (!SendRequest(reply, request) || reply.Status != 1)
        return false;
    const QList<QHash<QString, QString>> rows = ReplyTextRows(reply.DataXml);
    if (rows.isEmpty())
        return false;
    const QHash<QString, QString> &row = rows.first();
    // The hash is looked up by upper-case names, unlike the spelling in the query. A missing or
    // non-numeric value becomes 0.
    facts->name = row.value(QStringLiteral("NODENAME"));
    facts->nodeType = row.value(QStringLiteral("NODETYPE")).toInt();
    facts->showType = row.value(QStringLiteral("SHOWTYPE")).toInt();
    return true;
}
