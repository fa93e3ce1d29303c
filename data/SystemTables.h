#pragma once
// The twelve system tables of a system database.
#include <QString>
#include <QStringList>

// Their names as the schema spells them, in creation order of the "Access" form.
QStringList SystemTableNames();
// Whether name is one of them; table names compare without regard to case.
bool IsSystemTable(const QString &name);
