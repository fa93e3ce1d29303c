#pragma once
// 新建系统数据库: asks for the kind, then for a file ("Access") or a database name ("SQL
// Server", on the server of the program's connection, or the local engine when the program
// runs on a file), and creates a new system database there.
#include <QString>

// current: the program's connection string (empty when it has none).
void RunNewSystemDatabase(const QString &current);
