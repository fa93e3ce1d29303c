#include "data/DesignVersion.h"

#include "data/BoundStatement.h"
#include "data/CDbConnection.h"
#include "data/CGetData.h"
#include "platform/db/AdoConnection.h"

#include <QCryptographicHash>

QString DesignVersion(const QByteArray &stored)
{
    return QString::fromLatin1(QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toHex());
}

bool IsDesignChangedReply(const CGetData &reply)
{
    return reply.Status != 1 && reply.Reserved2 == kDesignChangedSinceOpened;
}

bool StoredDesignVersion(CDbConnection &db, const QString &table, const QString &keyColumn,
                         int key, const QString &designColumn, QString *version)
{
    QString select = QStringLiteral("select %1 from %2 where %3=?").arg(designColumn, table, keyColumn);
    const auto connection = db.GetConnection();
    // Two designers saving at once: the second waits here and then sees the first one's design.
    if (connection && connection->engine() == adodb::Engine::Postgres)
        select += QStringLiteral(" for update");
    adodb::QueryResult result;
    if (!QueryBound(db, select, {key}, result) || result.rows.isEmpty())
        return false;
    const QVariant cell = result.rows.first().value(0);
    *version = DesignVersion(adodb::IsDbEmptyOrNull(cell) ? QByteArray() : cell.toByteArray());
    return true;
}

bool DesignStillAsOpened(CDbConnection &db, const QString &table, const QString &keyColumn, int key,
                         const QString &designColumn, const QString &base, CGetData &reply)
{
    if (base.isEmpty())
        return true;
    QString stored;
    if (!StoredDesignVersion(db, table, keyColumn, key, designColumn, &stored))
        return false;
    if (stored == base)
        return true;
    reply.Status = 0;
    reply.Reserved2 = kDesignChangedSinceOpened;
    reply.Text10 = stored;
    reply.Message = QStringLiteral("这个设计在您打开之后已被他人保存");
    return false;
}
