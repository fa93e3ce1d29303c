#include "shell/DatabaseBackup.h"

#include "admin/core/ConnStringValue.h"
#include "data/BoundStatement.h"
#include "data/CDbConnection.h"
#include "data/SystemTables.h"
#include "platform/Prompt.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/SqliteFiles.h"
#include "shell/KorvexEngine.h"
#include "foundation/Session.h"
#include "foundation/SystemUtils.h"
#include "foundation/ProcessFacts.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

namespace {

const QString kCaption = QStringLiteral("系统提示");

void report(const QString &text, const QString &caption = kCaption)
{
    platform::prompt().messageBox(g_hMainWnd, text, caption, platform::MB_OK);
}

QString defaultTarget(const QString &extension)
{
    return BackupFolder() + QLatin1Char('/') + BackupFileName(QDate::currentDate(), extension);
}

QString quotedName(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString sideName(const QString &database, const char *purpose)
{
    return QStringLiteral("%1_%2_%3").arg(database, QLatin1String(purpose))
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Ends every other session on the database, so that it can be renamed or dropped.
void endOtherSessions(CDbConnection &master, const QString &database)
{
    ExecuteBound(master, QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                        "where datname=? and pid<>pg_backend_pid()"),
                 {database});
}

bool renameDatabase(CDbConnection &master, const QString &from, const QString &to)
{
    // A session that connects again between the termination and the rename makes it fail: try
    // a few times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        endOtherSessions(master, from);
        if (master.Execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quotedName(from), quotedName(to))))
            return true;
    }
    return false;
}

} // namespace

bool IsAccessConnection(const QString &connectionString)
{
    const QString text = connectionString.toLower();
    return text.contains(QLatin1String("provider=microsoft.jet.oledb"))
        || text.contains(QLatin1String("provider=microsoft.ace.oledb"))
        || text.contains(QLatin1String("provider=sqlite"));
}

QString AccessDatabaseFile(const QString &connectionString)
{
    QString path = GetConnStringValue(connectionString, QStringLiteral("Data Source"));
    if (path.isEmpty())
        return path;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(path).isRelative())
        path = g_process.ProgramDir + QLatin1Char('/') + path;
    return path;
}

QString BackupFileName(const QDate &day, const QString &extension)
{
    return QStringLiteral("%1-%2-%3.%4").arg(day.year()).arg(day.month()).arg(day.day()).arg(extension);
}

QString BackupFolder()
{
    return g_process.ProgramDir + QStringLiteral("/BackUp");
}

bool BackupAccessDatabase(const QString &connectionString, const QString &target)
{
    const QString dataSource = GetConnStringValue(connectionString, QStringLiteral("Data Source"));
    const QString path = target.isEmpty() ? defaultTarget(QStringLiteral("dbf")) : target;
    if (target.isEmpty())
        EnsureDirectory(BackupFolder());
    QString error;
    if (!dataSource.isEmpty() && adodb::CopySqliteDatabase(AccessDatabaseFile(connectionString), path, &error)) {
        report(QStringLiteral("备份成功完成!"));
        return true;
    }
    if (!error.isEmpty())
        qWarning("backup: %s", qPrintable(error));
    report(QStringLiteral("备份失败.原文件位置:%1,目标文件位置:%2").arg(dataSource, path));
    return false;
}

bool BackupSqlServerDatabase(const QString &connectionString, const QString &target)
{
    QString path = target;
    if (path.isEmpty()) {
        EnsureDirectory(BackupFolder());
        path = defaultTarget(QStringLiteral("bak"));
    }
    const adodb::ConnectionParams params = adodb::ParseConnectionString(connectionString);
    if (params.database.isEmpty()) {
        report(QStringLiteral("获取数据库名称失败!"));
        return false;
    }
    // pg_dump writes a file beside the target: a dump that fails or is killed halfway leaves the
    // earlier backup as it was.
    const QString part = adodb::SiblingTempPath(path);
    const bool dumped =
        KorvexEngine::Dump(params.host, params.port, params.user, params.password, params.database, part)
        && ::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) == 0;
    QFile::remove(part);
    if (!dumped) {
        report(QStringLiteral("备份数据库 %1 失败").arg(params.database), QStringLiteral("备份数据失败!"));
        return false;
    }
    report(QStringLiteral("备份成功完成!"));
    return true;
}

bool RestoreAccessDatabase(SharedConnection connection, const QString &backupFile,
                           const DatabaseReconnect &reconnect)
{
    const QString connectionString = connection.Use()->GetConnectionString();
    const QString dataSource = GetConnStringValue(connectionString, QStringLiteral("Data Source"));
    QString error;
    bool restored = false;
    if (!dataSource.isEmpty()
        // A restore takes only a sound file that holds the system tables.
        && adodb::CheckSqliteDatabase(backupFile, SystemTableNames(), &error)) {
        {
            const ConnectionUse use = connection.Use();
            use->Close();
            restored = adodb::ReplaceFileWithCopy(backupFile, AccessDatabaseFile(connectionString), &error);
        }
        // Whether the file was replaced or not, the program goes on only with a connected
        // database; the reconnection has said why when it ends the program. It may ask for a
        // connection: the program's connection is not taken meanwhile.
        if (!reconnect())
            return false;
    }
    if (!error.isEmpty())
        qWarning("restore: %s", qPrintable(error));
    report(restored ? QStringLiteral("成功恢复数据库!") : QStringLiteral("恢复数据库失败!"));
    return restored;
}

bool RestoreSqlServerDatabase(SharedConnection connection, const QString &backupFile,
                              const DatabaseReconnect &reconnect)
{
    const QString connectionString = connection.Use()->GetConnectionString();
    const adodb::ConnectionParams params = adodb::ParseConnectionString(connectionString);
    const QString database = params.database;
    auto fail = [](const QString &why) {
        if (!why.isEmpty())
            qWarning("restore: %s", qPrintable(why));
        report(QStringLiteral("恢复数据库失败"));
        return false;
    };
    if (database.isEmpty() || database == QLatin1String("postgres"))
        return fail(QStringLiteral("no database to restore"));
    if (!KorvexEngine::IsDumpFile(backupFile))
        return fail(QStringLiteral("%1 is not a database dump").arg(backupFile));

    CDbConnection master;
    if (!master.Open(SetConnStringValue(connectionString, QStringLiteral("Initial Catalog"),
                                        QStringLiteral("master"))))
        return fail(master.GetLastError());
    const QString fresh = sideName(database, "restore");
    if (!master.Execute(QStringLiteral("CREATE DATABASE %1").arg(quotedName(fresh))))
        return fail(master.GetLastError());
    auto dropFresh = [&] {
        endOtherSessions(master, fresh);
        master.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedName(fresh)));
    };
    if (!KorvexEngine::RestoreInto(params.host, params.port, params.user, params.password, fresh,
                                   backupFile)) {
        dropFresh();
        return fail(QStringLiteral("pg_restore failed"));
    }

    // The swap: the current database steps aside, the restored one takes its name, and the old
    // one is dropped only when the program is connected to the new one.
    const QString old = sideName(database, "replaced");
    bool restored = false;
    {
        // Closed and swapped in one piece: no request runs on the database meanwhile.
        const ConnectionUse use = connection.Use();
        use->Close();
        restored = renameDatabase(master, database, old);
        if (restored && !renameDatabase(master, fresh, database)) {
            renameDatabase(master, old, database);
            restored = false;
        }
    }
    if (!restored) {
        qWarning("restore: %s", qPrintable(master.GetLastError()));
        dropFresh();
    }
    report(restored ? QStringLiteral("成功恢复数据库") : QStringLiteral("恢复数据库失败"));
    // The program connects again whatever the outcome; when it cannot, it ends and the database
    // that stepped aside stays for the administrator.
    if (!reconnect() || !restored)
        return false;
    endOtherSessions(master, old);
    master.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedName(old)));
    return true;
}
