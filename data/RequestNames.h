#pragma once
// The tables and columns a request names (a save's table and key fields, a list's table, an
// import's table, a cascade's relations) go into statements only as the engine's catalogue has
// them: looked up there and written as its quoted identifier, never as the request wrote them. A
// name that is no table or column there is refused with the reason before any statement of the
// request runs.
#include <QString>

class CADORecordset;
class CDbConnection;

// The table or view the name stands for, as the engine resolves it (PostgreSQL: the search path,
// case folded unless quoted; SQLite: temporary tables, then the main file, then attached ones;
// case ignored), as quoted identifiers for statements (PostgreSQL always with its schema,
// "public"."tgt"; SQLite "tgt", "other"."tgt"). Empty, with the reason in *reason, when the
// database has no table of that name or the text is no name. The answer is kept for the
// connection while its schema stamp holds (DbDriver::keptCatalogName).
// *bareName, when given, receives the table's own name, unquoted and without its schema.
QString CatalogTable(CDbConnection &db, const QString &name, QString *reason, QString *bareName = nullptr);

// The column of an open record set of one table (its columns without rows) that the name stands
// for, quoted; the name as written or in quotes, case ignored unless two columns differ only in
// it. Empty, with the reason, when the table has no such column.
QString CatalogColumn(CADORecordset &table, const QString &name, const QString &tableName, QString *reason);

// Looks the table up (CatalogTable) and opens its columns without rows into recordset; *quoted
// receives the quoted name. False with the reason, also set as the connection's last error, when
// the name is refused or the table does not open.
bool OpenCatalogTable(CDbConnection &db, CADORecordset &recordset, const QString &name, QString *quoted,
                      QString *reason = nullptr);
