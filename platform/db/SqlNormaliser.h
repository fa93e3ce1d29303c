#pragma once
// The small, fixed rewrite that lets statements written for the Access and SQL Server engines run
// on SQLite and PostgreSQL. It never touches the inside of quoted literals, quoted names or
// comments:
//   #date#            -> 'yyyy-MM-dd[ HH:mm:ss]' (m/d/y dates as Access reads them)
//   delete * from     -> delete from
//   [name]            -> name ("name" when it is not a plain word)
//   isnull(a,b)       -> ifnull(a,b) on SQLite, coalesce(a,b) on PostgreSQL
//   getdate(), len(s) -> LOCALTIMESTAMP(0), char_length(rtrim(s)) on PostgreSQL
//                        (SQLite has them as functions of the connection)
#include "platform/db/ConnectionString.h"

#include <QString>

namespace adodb {

QString NormaliseSql(const QString &sql, Engine engine);

// Marks the characters of a statement that are SQL code: false inside '...', "...", -- and /* */.
QList<bool> SqlCodeMask(const QString &sql);

} // namespace adodb
