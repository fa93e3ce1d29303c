#pragma once
// The requests whose texts the request-bounds suite and the growth bench make grow: a page of a
// query with its filter and "?name" values, and the Word data of a parameter document.
#include "data/CSendData.h"
#include "data/RequestCode.h"

#include <QString>

inline CSendData GrowthQuery(const QString &sql, const QString &filter = {}, const QString &contents = {})
{
    CSendData send;
    send.Command = REQ_QUERY;
    send.Sql = sql;
    send.Filter = filter;
    send.Contents = contents;
    send.PageSize = 20;
    send.PageIndex = 1;
    return send;
}

inline CSendData GrowthWordData(const QString &parameters)
{
    CSendData send;
    send.Command = REQ_WORD_DATA;
    send.TableName = parameters;
    return send;
}
