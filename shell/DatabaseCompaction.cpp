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
    // The engine works through connections of its own; the program's, idle while the work holds
    // it, stays open on the same file, which keeps its content. The rebuild beside the database
    // is listed while it is there, so that the next start removes what a killed compaction left.
    QString reason;
    if (work)
        work->Stage(QStringLiteral("正在检查数据库…"));
    const QString part = adodb::SiblingTempPath(file);
    adodb::LiveChange change;
    {
        const ListedPart listed(part, true);
        change = adodb::CompactSqliteDatabase(file, &reason, work, part);
    }
    switch (change) {
    case adodb::LiveChange::Done:
        return CompactionOutcome::Done;
    case adodb::LiveChange::Cancelled:
        return CompactionOutcome::Cancelled;
    case adodb::LiveChange::Busy:
        *error = QStringLiteral("数据库正被其他程序使用,压缩没有进行,数据库未作改动。请其他程序结束写入后再试。");
        return CompactionOutcome::Failed;
    case adodb::LiveChange::Failed:
        break;
    }
    *error = QStringLiteral("数据库压缩失败,数据库未作改动: %1").arg(reason);
    return CompactionOutcome::Failed;
}

bool CompactAccessDatabase(CDbConnection &connection, QString *error)
{
    return CompactAccessDatabase(connection, error, nullptr) == CompactionOutcome::Done;
}

CompactionOutcome CompactAccessDatabase(QWidget *owner, SharedConnection connection, QString *error)
{
    CompactionOutcome outcome = CompactionOutcome::Failed;
    const CancelOutcome cancel = RunLongWork(owner, QStringLiteral("压缩数据库"), [&](LongWork &work) {
        const ConnectionUse use = connection.Use();
        outcome = CompactAccessDatabase(*use, error, &work);
    });
    // A 取消 in the last step reaches the window only: it may come after the work saw its end.
    if (outcome == CompactionOutcome::Done && cancel == CancelOutcome::TooLate)
        return CompactionOutcome::DoneCancelTooLate;
    return outcome;
}
