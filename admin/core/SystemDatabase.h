#pragma once
// Creation of a new system database with the twelve system tables and the seed rows, all in one
// transaction: an "Access" database (a SQLite file) or a "SQL Server" database (PostgreSQL).
#include <QString>

namespace adodb {
class DbError;
}

// Creates the file (relative paths from the program folder). Fails, leaving it untouched, when the
// file exists; a failure after the file was made deletes it again.
// A failure's database error text goes to *error when given, else into a box.
bool CreateAccessDatabase(const QString &path, QString *error = nullptr);
// Creates the database on the server that serverConnectionString reaches (the string the data
// link dialog gives). The name must be a plain name (letters, digits, "_", not starting with a
// digit, at most 63 characters). A failure after the database was made drops it again.
bool CreateSqlServerDatabase(const QString &name, const QString &serverConnectionString,
                             QString *error = nullptr);
// A box with an empty caption: "Code = ...\n\tCode meaning = ...\n\tSource = ...\n\tDescription = ...".
void ShowComError(const adodb::DbError &error);
// Whether the text is a database name CreateSqlServerDatabase accepts.
bool IsValidDatabaseName(const QString &name);
