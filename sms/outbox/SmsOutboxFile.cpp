/*
 * Makes the outbox in two steps, first an empty database file, then its tables, and supplies the
 * text for messages with an unknown outcome. An existing file is accepted by its presence alone;
 * its tables are not looked at.
 */
#include "sms/outbox/SmsOutboxFile.h"

#include "platform/db/AdoConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool CreateSmsOutboxIfMissing(const QString &path, QString *error)
{
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path);
    try {
        adodb::AdoConnection::createDatabase(connection);
    } catch (const adodb::DbError &e) {
        // Made by another program meanwhile: that one fills it.
        if (QFileInfo::exists(path))
            return true;
        if (error)
            *error = e.description();
        return false;
    }
    try {
        adodb::AdoConnection db;
        db.open(connection);
        // One transaction for both tables: a program that opens the file meanwhile sees both or
        // neither.
        db.beginTrans();
        // With AUTOINCREMENT SQLite does not give the ID of a deleted row to a new one. So
        // ordering by ID is the order of queuing, and an ID read earlier cannot come to mean a
        // newer message.
        db.executeBound(QStringLiteral("Create Table OutBox(ID integer PRIMARY KEY AUTOINCREMENT,"
                                       "Mbno Text(255) default '',Msg Memo default '',"
                                       "Report int default 0)"),
                        {});
        db.executeBound(QStringLiteral("Create Table badoutbox(ID integer PRIMARY KEY AUTOINCREMENT,"
                                       "mbno Text(255) default '',Msg Memo default '',"
                                       "SendTime datetime,bad_why Text(255) default '')"),
                        {});
        db.commitTrans();
        return true;
    } catch (const adodb::DbError &e) {
        if (error)
            *error = e.description();
        // The file is ours: an outbox without its tables would stay broken.
        QFile::remove(path);
        return false;
    }
}

QString SmsOutcomeUnknownReason()
{
    return QStringLiteral("结果不明:调制解调器在等待时间内没有应答,短信可能已发出,未自动重发");
}
