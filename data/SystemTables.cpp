/*
 * Keeps the fixed list of system table names in one place and answers membership from it without
 * regard to case: "MODEL" matches "model".
 */
#include "data/SystemTables.h"

QStringList SystemTableNames()
{
    return {QStringLiteral("Auto"), QStringLiteral("Navigate"), QStringLiteral("SQLCal"),
            QStringLiteral("TheTrigger"), QStringLiteral("UserFuction"), QStringLiteral("UserOption"),
            QStringLiteral("UserList"), QStringLiteral("model"), QStringLiteral("Msg"),
            QStringLiteral("System"), QStringLiteral("Log"), QStringLiteral("Report")};
}

bool IsSystemTable(const QString &name)
{
    return SystemTableNames().contains(name, Qt::CaseInsensitive);
}
