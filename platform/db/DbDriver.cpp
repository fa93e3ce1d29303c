#include "platform/db/DbDriver.h"

#include "platform/db/AdoTypes.h"

namespace adodb {

void DbDriver::createDatabaseFile(const QString &)
{
    throw DbError(kE_FAIL, sourceName(), QStringLiteral("Database files are not supported."));
}

QString DbDriver::quoteIdentifier(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""))
        + QLatin1Char('"');
}

} // namespace adodb
