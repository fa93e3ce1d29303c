#pragma once
// A record-set filter (ADO's Filter grammar: "field op value" clauses, AND / OR, parentheses,
// 'text', numbers, NULL, LIKE with * or %) as an SQL condition that selects the same records, so
// that the engine can filter and page a query instead of the client cursor.
#include "platform/db/ConnectionString.h"
#include "platform/db/DbDriver.h"

#include <QString>

#include <functional>

// The condition over the query's columns, each named by columnRef(index); values go in as SQL
// literals. Empty when the filter does not parse or uses a comparison whose meaning the engine
// would not reproduce exactly (dates, booleans, money, mixed kinds, LIKE on non-text columns):
// such a filter stays the record set's.
QString AdoFilterToSql(const QString &filter, const QList<adodb::ColumnDesc> &columns,
                       const std::function<QString(int)> &columnRef, adodb::Engine engine);
