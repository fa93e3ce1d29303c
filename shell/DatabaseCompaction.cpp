#include "shell/DatabaseCompaction.h"

#include "data/CDbConnection.h"
#include "platform/db/SqliteFiles.h"
#include "shell/DatabaseBackup.h"

bool CompactAccessDatabase(CDbConnection &connection, QString *error)
{
    const QString connectionString = connection.GetConnectionString();
    const QString file = AccessDatabaseFile(connectionString);
    if (file.isEmpty()) {
        *error = QStringLiteral("no database file");
        return false;
    }
    // VACUUM fails on a connection with statements under way: the program's own is closed
    // meanwhile and the engine works through a connection of its own.
    connection.Close();
    QString reason;
    const adodb::LiveChange change = adodb::CompactSqliteDatabase(file, &reason);
    if (change == adodb::LiveChange::Busy)
        *error = QStringLiteral("数据库正被其他程序使用,压缩没有进行,数据库未作改动。请其他程序结束写入后再试。");
    else if (change == adodb::LiveChange::Failed)
        *error = QStringLiteral("数据库压缩失败,数据库未作改动: %1").arg(reason);
    if (!connection.Open(connectionString)) {
        if (change == adodb::LiveChange::Done)
            *error = connection.GetLastError();
        return false;
    }
    return change == adodb::LiveChange::Done;
}
