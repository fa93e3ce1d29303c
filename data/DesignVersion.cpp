/*
 * Detects that a stored design changed between opening and saving, by comparing SHA-256 digests of
 * its bytes. The check before a save reads the row through StoredDesignVersion and looks for its
 * digest in the ';' list the request brought. On a mismatch the reply carries the stored digest
 * and a marker that IsDesignChangedReply recognises. Check and store must share one transaction,
 * or the PostgreSQL row lock would end between them.
 */
#include "data/DesignVersion.h"

#include "data/Base64.h"
#include "data/BoundStatement.h"
#include "data/CDbConnection.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/KeyValueItems.h"
#include "platform/db/AdoConnection.h"

#include <QCryptographicHash>

QString DesignVersion(const QByteArray &stored)
{
    // Hex digits never contain ';', so versions can be joined and split by it.
    return QString::fromLatin1(QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toHex());
}

QString SentDesignVersion(const CSendData &request)
{
    // The data service stores the item's Base64 text as the bytes it names.
    for (const auto &[key, text] : ReadKeyValueItems(request.Contents, false))
        if (key.compare(QLatin1String("SHOWOBJECT"), Qt::CaseInsensitive) == 0
            || key.compare(QLatin1String("NAVIGATE"), Qt::CaseInsensitive) == 0)
            return DesignVersion(DecodeBase64(text));
    return {};
}

QString VersionsAfterUnknownSave(const QString &versions, const QString &sentVersion)
{
    // An empty list stores without the check: it stays so.
    if (versions.isEmpty() || sentVersion.isEmpty())
        return versions;
    // With "a;b", sending "c" gives "a;b;c", while sending "b" again leaves the list unchanged.
    QStringList list = versions.split(u';');
    if (!list.contains(sentVersion))
        list.append(sentVersion);
    return list.join(u';');
}

QString DesignGoneText()
{
    return QStringLiteral("这个设计已不存在(在您打开之后已被他人删除),没有保存");
}

bool IsDesignChangedReply(const CGetData &reply)
{
    return reply.Status != 1 && reply.Reserved2 == kDesignChangedSinceOpened;
}

bool StoredDesignVersion(CDbConnection &db, const QString &table, const QString &keyColumn,
                         int key, const QString &designColumn, QString *version, bool *missing)
{
    if (missing)
        *missing = false;
    QString select = QStringLiteral("select %1 from %2 where %3=?").arg(designColumn, table, keyColumn);
    const auto connection = db.GetConnection();
    // Two designers saving at once: the second waits here and then sees the first one's design.
    if (connection && connection->engine() == adodb::Engine::Postgres)
        select += QStringLiteral(" for update");
    adodb::QueryResult result;
    if (!QueryBound(db, select, {key}, result))
        return false;
    // A missing row is told apart from a failed query: only here does *missing become true.
    if (result.rows.isEmpty()) {
        if (missing)
            *missing = true;
        return false;
    }
    // A NULL cell counts as empty bytes, so a row without a design still has a version to compare.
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
    bool missing = false;
    if (!StoredDesignVersion(db, table, keyColumn, key, designColumn, &stored, &missing)) {
        // Another designer deleted it: nothing to store over, and the designer is told so.
        if (missing)
            reply.Message = DesignGoneText();
        return false;
    }
    // Whole entries are compared, so the stored digest must equal one of them exactly.
    if (base.split(u';').contains(stored))
        return true;
    reply.Status = 0;
    reply.Reserved2 = kDesignChangedSinceOpened;
    reply.Text10 = stored;
    reply.Message = QStringLiteral("这个设计在您打开之后已被他人保存");
    return false;
}
