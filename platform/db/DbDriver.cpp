#include "platform/db/DbDriver.h"

#include "platform/db/AdoTypes.h"

#include <utility>

namespace adodb {

void DbDriver::createDatabaseFile(const QString &)
{
    throw DbError(kE_FAIL, sourceName(), QStringLiteral("Database files are not supported."));
}

void DbDriver::setAccessPolicy(std::shared_ptr<const AccessPolicy>) {}

void DbDriver::setElevated(bool) {}

void DbDriver::interrupt() {}

QString DbDriver::changeStamp()
{
    return {};
}

QString DbDriver::takeRefusal()
{
    return std::exchange(m_refusal, QString());
}

QString DbDriver::quoteIdentifier(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""))
        + QLatin1Char('"');
}

} // namespace adodb
