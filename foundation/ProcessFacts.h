#pragma once
// What the running program knows of itself, the same for every user and request it serves: its
// program folder (g_strProgramDir), the number of decimals it shows (g_nSoftPrecision, BaseSet
// SoftPrecision) and the engine kind of its database connection (g_nDbKind: 0 SQLite or Jet,
// 1 PostgreSQL or SQL Server). main() and the start-up and login road set them before other
// threads read them. Values that differ per user, session or request are never kept here: they
// travel in the request's SessionContext or sit in the service's own members.
#include <QString>

struct ProcessFacts {
    // The folder of the executable, or $LUMO_HOME; without a trailing separator.
    QString ProgramDir;
    int SoftPrecision = 2;
    int DbKind = 0;
};

extern ProcessFacts g_process;
