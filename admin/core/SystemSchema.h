#pragma once
// The twelve system tables and their seed rows, in the statements of each database form.
#include "data/SystemTables.h"

#include <QString>
#include <QStringList>

// The "Access" form (a SQLite file), tables in creation order.
QStringList AccessSchemaStatements();
// The "SQL Server" form (PostgreSQL), tables and key statements in creation order; the first
// statement creates the yesno domain that the bit columns use.
QStringList SqlServerSchemaStatements();
// The two constant seed rows; the administrator user is inserted between them with bound values.
QString SeedDepartmentStatement();
QString SeedSystemStatement();
// The administrator user, with placeholders for user name, department code and digest.
QString SeedUserStatement(const QString &first, const QString &second, const QString &third);
