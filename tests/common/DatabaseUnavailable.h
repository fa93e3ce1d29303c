#pragma once
// How a test ends when the database it needs is not there. The suite's command installs
// PostgreSQL and ctest starts the fixture, so a test that finds no server fails and says so; only
// where LUMO_PG_OPTIONAL=1 is set (a developer's machine without PostgreSQL) does it skip
// instead. A database that cannot be made on a server that is there is always a failure.
#include "tests/common/DbTestEngines.h"

#include <QTest>

// Records the end of a test that cannot run on its database: a skip when the reason is the missing
// PostgreSQL server and LUMO_PG_OPTIONAL=1 allows it, a failure otherwise. The caller returns from
// the test next (the macros below do).
inline void RecordDatabaseUnavailable(bool serverMissing, const QString &reason, const char *file, int line)
{
    if (serverMissing && qEnvironmentVariable("LUMO_PG_OPTIONAL") == QLatin1String("1"))
        QTest::qSkip(qPrintable(reason), file, line);
    else
        QTest::qFail(qPrintable(reason), file, line);
}

// Ends the test function (RecordDatabaseUnavailable): serverMissing says whether for want of the
// PostgreSQL server.
#define END_FOR_DATABASE(serverMissing, reason)                                                    \
    do {                                                                                           \
        RecordDatabaseUnavailable((serverMissing), (reason), __FILE__, __LINE__);                  \
        return;                                                                                    \
    } while (false)

// Ends the test function when the DbTestEngine could not be made.
#define ENGINE_OR_END(engine)                                                                      \
    do {                                                                                           \
        if (!(engine).isValid())                                                                   \
            END_FOR_DATABASE((engine).isMissing(), (engine).reason());                             \
    } while (false)

// Declares `name`, the fixture's server connection string; ends the test function without one.
#define POSTGRES_SERVER_OR_END(name)                                                               \
    const QString name = DbTestEngine::serverConnectionString();                                   \
    if (name.isEmpty())                                                                            \
        END_FOR_DATABASE(true, DbTestEngine::missingServerReason())
