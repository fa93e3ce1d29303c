#pragma once
// The small, fixed rewrite that lets statements written for the Access and SQL Server engines run
// on SQLite and PostgreSQL. It never touches the inside of quoted literals, quoted names or
// comments, as the engine reads them (platform/SqlLexer):
//   #date#            -> 'yyyy-MM-dd[ HH:mm:ss]' (m/d/y dates as Access reads them)
//   delete * from     -> delete from
//   [name]            -> name ("name" when it is not a plain word)
//   isnull(a,b)       -> ifnull(a,b) on SQLite, coalesce(a,b) on PostgreSQL
//   getdate(), len(s) -> LOCALTIMESTAMP(0), char_length(rtrim(s)) on PostgreSQL
//                        (SQLite has them as functions of the connection)
#include "platform/SqlLexer.h"
#include "platform/db/ConnectionString.h"

#include <QString>

namespace adodb {

QString NormaliseSql(const QString &sql, Engine engine);

// The lexical rules of the engine (SQLite's for an unknown one).
platform::SqlDialect SqlDialectOf(Engine engine);

// Marks the characters of a statement that are SQL code on the engine: false inside its strings,
// quoted names and comments.
QList<bool> SqlCodeMask(const QString &sql, Engine engine);
// The same for a statement whose engine the reader does not know: empty when the two engines read
// the statement differently (only then does it matter which one runs it).
QList<bool> PortableSqlCodeMask(const QString &sql);

} // namespace adodb
