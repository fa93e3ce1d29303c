#include "shell/DatabaseCompaction.h"

#include "data/CDbConnection.h"
#include "platform/LongWork.h"
#include "platform/db/SqliteFiles.h"
#include "shell/DatabaseBackup.h"
#include "shell/LongWorkWindow.h"

CompactionOutcome CompactAccessDatabase(CDbConnection &connection, QString *error, LongWork *work)
{
    const QString connectionString = connection.GetConnectionString();
    const QString file = AccessDatabaseFile(connectionString);
    if (file.isEmpty()) {
        *error = QStringLiteral("no database file");
        return CompactionOutcome::Failed;
    }
    // VACUUM fails on a connection with statements under way: the program's own is closed
    // meanwhile and the engine works through a connection of its own.
    connection.Close();
    QString reason;
    if (work)
        work->Stage(QStringLiteral("正在检查数据库…"));
    const adodb::LiveChange change = adodb::CompactSqliteDatabase(file, &reason, work);
    if (change == adodb::LiveChange::Busy)
        *error = QStringLiteral("数据库正被其他程序使用,压缩没有进行,数据库未作改动。请其他程序结束写入后再试。");
    else if (change == adodb::LiveChange::Failed)
        *error = QStringLiteral("数据库压缩失败,数据库未作改动: %1").arg(reason);
    if (!connection.Open(connectionString)) {
        if (change == adodb::LiveChange::Done || change == adodb::LiveChange::Cancelled)
            *error = connection.GetLastError();
        return CompactionOutcome::Failed;
    }
    if (change == adodb::LiveChange::Cancelled)
        return CompactionOutcome::Cancelled;
    return change == adodb::LiveChange::Done ? CompactionOutcome::Done : CompactionOutcome::Failed;
}

bool CompactAccessDatabase(CDbConnection &connection, QString *error)
{
    return CompactAccessDatabase(connection, error, nullptr) == CompactionOutcome::Done;
}

CompactionOutcome CompactAccessDatabase(QWidget *owner, SharedConnection connection, QString *error)
{
    CompactionOutcome outcome = CompactionOutcome::Failed;
    RunLongWork(owner, QStringLiteral("压缩数据库"), [&](LongWork &work) {
        const ConnectionUse use = connection.Use();
        outcome = CompactAccessDatabase(*use, error, &work);
    });
    return outcome;
}
