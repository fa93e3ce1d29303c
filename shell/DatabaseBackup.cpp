#include "shell/DatabaseBackup.h"

#include "admin/core/ConnStringValue.h"
#include "data/BoundStatement.h"
#include "data/CDbConnection.h"
#include "data/SystemTables.h"
#include "platform/Prompt.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/SqliteFiles.h"
#include "shell/KorvexEngine.h"
#include "shell/LongWorkWindow.h"
#include "shell/RestoreSideDatabases.h"
#include "foundation/Session.h"
#include "foundation/SystemUtils.h"
#include "foundation/ProcessFacts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

namespace {

const QString kCaption = QStringLiteral("系统提示");
// Backups a day may have in the backup folder under its name.
constexpr int kBackupsPerDay = 1000;

void report(const QString &text, const QString &caption = kCaption)
{
    platform::prompt().messageBox(g_hMainWnd, text, caption, platform::MB_OK);
}

// The window the busy window of a backup or restore belongs to: the dialog it was asked from, or
// the main window (the backup at exit); none in a program without windows.
QWidget *busyOwner()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return qobject_cast<QWidget *>(g_hMainWnd.data());
}

QString defaultTarget(const QString &extension)
{
    return BackupFolder() + QLatin1Char('/') + BackupFileName(QDate::currentDate(), extension);
}

// "2024-3-5.dbf" as the n-th backup of its day: "2024-3-5(n).dbf".
QString numberedName(const QString &path, int n)
{
    const QFileInfo file(path);
    return file.dir().filePath(QStringLiteral("%1(%2).%3").arg(file.completeBaseName()).arg(n).arg(file.suffix()));
}

// Gives a finished backup (part, written beside target) its name; empty, part removed, when it
// cannot. A target the user chose is replaced (the file dialog asked); the day's name in the
// backup folder never replaces an earlier backup: a later one of the day is numbered.
QString publishBackup(const QString &part, const QString &target, bool chosen, QString *error)
{
    if (chosen) {
        if (adodb::RenameFile(part, target, true, error))
            return target;
    } else {
        for (int n = 1; n < kBackupsPerDay; ++n) {
            const QString name = n == 1 ? target : numberedName(target, n);
            if (adodb::RenameFile(part, name, false, error))
                return name;
            if (!QFileInfo::exists(name))
                break;
        }
    }
    QFile::remove(part);
    return {};
}

// Why a restore refuses a file, in the words the user is told.
QString refusalText(adodb::SqliteFileFault fault, const QString &file, const QString &error)
{
    const QString name = QDir::toNativeSeparators(file);
    switch (fault) {
    case adodb::SqliteFileFault::Missing:
        return QStringLiteral("备份文件%1不存在。").arg(name);
    case adodb::SqliteFileFault::NotDatabase:
        return QStringLiteral("文件%1不是数据库文件。").arg(name);
    case adodb::SqliteFileFault::Damaged:
        return QStringLiteral("备份文件%1已损坏或不完整(可能被截断)。").arg(name);
    case adodb::SqliteFileFault::MissingTable:
        return QStringLiteral("文件%1不是本系统的数据库备份(缺少系统表)。").arg(name);
    default:
        return QStringLiteral("无法读取备份文件%1: %2").arg(name, error);
    }
}

// The failure box of a restore: the heading the user knows, then why.
void reportRestoreFailure(const QString &heading, const QString &reason)
{
    report(reason.isEmpty() ? heading : heading + QLatin1Char('\n') + reason);
}

// A file of an unfinished backup whose writer is gone: a writer still running is another
// program's backup under way.
bool writerGone(const QString &fileName)
{
    const qint64 writer = adodb::SiblingTempWriter(fileName);
    return writer > 0 && UnfinishedWriterGone(writer);
}

// Backups to a file the user chose, and the copies a restore writes beside the database, are
// listed here while they are written: what a killed one left is found again at the next start.
const QString kUnfinishedList = QStringLiteral("unfinished-backups.txt");

QStringList unfinishedList()
{
    return ReadBackupList(kUnfinishedList);
}

void writeUnfinishedList(const QStringList &parts)
{
    WriteBackupList(kUnfinishedList, parts);
}

// What killed backups of the target's name left beside it.
void removeUnfinishedBeside(const QString &target)
{
    const QFileInfo info(target);
    for (const QFileInfo &file :
         info.dir().entryInfoList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
        if (writerGone(file.fileName()))
            QFile::remove(file.filePath());
}

} // namespace

ListedPart::ListedPart(const QString &part, bool listed) : m_part(part), m_listed(listed)
{
    if (m_listed)
        writeUnfinishedList(unfinishedList() << m_part);
}

ListedPart::~ListedPart()
{
    if (!m_listed)
        return;
    QStringList parts = unfinishedList();
    parts.removeAll(m_part);
    writeUnfinishedList(parts);
}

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

QString TooLateCancelText(const QString &work)
{
    return QStringLiteral("(取消来得太晚:%1已在完成最后的写入,没有取消。)").arg(work);
}

QString BackupFileName(const QDate &day, const QString &extension)
{
    return QStringLiteral("%1-%2-%3.%4").arg(day.year()).arg(day.month()).arg(day.day()).arg(extension);
}

QString BackupFolder()
{
    return g_process.ProgramDir + QStringLiteral("/BackUp");
}

bool UnfinishedWriterGone(qint64 pid)
{
    return pid == QCoreApplication::applicationPid() || !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

QStringList ReadBackupList(const QString &name)
{
    QFile file(BackupFolder() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void WriteBackupList(const QString &name, const QStringList &lines)
{
    const QString path = BackupFolder() + QLatin1Char('/') + name;
    if (lines.isEmpty()) {
        QFile::remove(path);
        return;
    }
    EnsureDirectory(BackupFolder());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(lines.join(u'\n').toUtf8() + '\n');
}

QStringList RemoveUnfinishedBackups()
{
    for (const QFileInfo &file : QDir(BackupFolder()).entryInfoList(QDir::Files | QDir::Hidden))
        if (writerGone(file.fileName()))
            QFile::remove(file.filePath());
    // Those beside files the user chose, wherever they are.
    const QStringList listed = unfinishedList();
    QStringList kept, stays;
    for (const QString &part : listed) {
        if (!writerGone(QFileInfo(part).fileName()))
            kept.append(part);
        else if (!adodb::RemoveSqliteFiles(part))
            stays.append(part);
    }
    if (kept.size() + stays.size() != listed.size())
        writeUnfinishedList(kept + stays);
    if (!stays.isEmpty()) {
        QStringList names;
        for (const QString &part : std::as_const(stays))
            names.append(QDir::toNativeSeparators(part));
        report(QStringLiteral("未完成的备份留下的文件不能删除,请删除:\n%1").arg(names.join(u'\n')));
    }
    return stays;
}

bool BackupAccessDatabase(const QString &connectionString, const QString &target)
{
    const QString dataSource = GetConnStringValue(connectionString, QStringLiteral("Data Source"));
    const QString path = target.isEmpty() ? defaultTarget(QStringLiteral("dbf")) : target;
    // A copy renamed over the database (or its journal) would leave the program's connection on
    // a deleted file, or take the journal's rollback from the database.
    if (!dataSource.isEmpty() && adodb::IsDatabaseOrJournal(path, AccessDatabaseFile(connectionString))) {
        report(QStringLiteral("不能备份到当前数据库文件%1本身或它的日志文件,请选择其他文件。")
                   .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (target.isEmpty())
        EnsureDirectory(BackupFolder());
    else
        removeUnfinishedBeside(path);
    RemoveUnfinishedBackups();
    QString error;
    const QString part = adodb::SiblingTempPath(path);
    const ListedPart listed(part, !target.isEmpty());
    // The copy runs behind the busy window; a cancelled one removes what it wrote, also when the
    // 取消 came as the copy ended: the backup is published only after the window closed.
    bool copied = false;
    bool cancelled = false;
    if (!dataSource.isEmpty()) {
        cancelled = RunLongWork(busyOwner(), QStringLiteral("备份数据库"), [&](LongWork &work) {
            work.Stage(QStringLiteral("正在备份数据库到%1…").arg(QDir::toNativeSeparators(path)));
            copied = adodb::WriteSqliteCopy(AccessDatabaseFile(connectionString), part, &error, &work);
        }) == CancelOutcome::Honoured;
    }
    if (cancelled) {
        adodb::RemoveSqliteFiles(part);
        report(QStringLiteral("备份已取消,没有生成备份文件。"));
        return false;
    }
    if (copied && !publishBackup(part, path, !target.isEmpty(), &error).isEmpty()) {
        report(QStringLiteral("备份成功完成!"));
        return true;
    }
    if (!error.isEmpty())
        qWarning("backup: %s", qPrintable(error));
    const QString failure = QStringLiteral("备份失败.原文件位置:%1,目标文件位置:%2").arg(dataSource, path);
    report(error.isEmpty() ? failure : failure + QLatin1Char('\n') + error);
    return false;
}

bool BackupSqlServerDatabase(const QString &connectionString, const QString &target)
{
    QString path = target;
    if (path.isEmpty()) {
        EnsureDirectory(BackupFolder());
        path = defaultTarget(QStringLiteral("bak"));
    } else {
        removeUnfinishedBeside(path);
    }
    RemoveUnfinishedBackups();
    RemoveUnfinishedRestores(connectionString);
    const adodb::ConnectionParams params = adodb::ParseConnectionString(connectionString);
    if (params.database.isEmpty()) {
        report(QStringLiteral("获取数据库名称失败!"));
        return false;
    }
    // pg_dump writes a file beside the target: a dump that fails, is cancelled or is killed
    // halfway leaves the earlier backup as it was. It runs behind the busy window.
    const QString part = adodb::SiblingTempPath(path);
    const ListedPart listed(part, !target.isEmpty());
    QString error;
    bool written = false;
    const bool cancelled = RunLongWork(busyOwner(), QStringLiteral("备份数据库"), [&](LongWork &work) {
        work.Stage(QStringLiteral("正在备份数据库到%1…").arg(QDir::toNativeSeparators(path)));
        written = KorvexEngine::Dump(params.host, params.port, params.user, params.password, params.database,
                                     part, &work);
    }) == CancelOutcome::Honoured;
    if (cancelled) {
        QFile::remove(part);
        report(QStringLiteral("备份已取消,没有生成备份文件。"));
        return false;
    }
    const bool dumped = written && !publishBackup(part, path, !target.isEmpty(), &error).isEmpty();
    QFile::remove(part);
    if (!dumped) {
        if (!error.isEmpty())
            qWarning("backup: %s", qPrintable(error));
        report(QStringLiteral("备份数据库 %1 失败").arg(params.database), QStringLiteral("备份数据失败!"));
        return false;
    }
    report(QStringLiteral("备份成功完成!"));
    return true;
}

bool RestoreAccessDatabase(SharedConnection connection, const QString &backupFile,
                           const DatabaseReconnect &reconnect)
{
    // What a killed restore (or backup) left goes first, not only at the next start.
    RemoveUnfinishedBackups();
    const QString connectionString = connection.Use()->GetConnectionString();
    const QString dataSource = GetConnStringValue(connectionString, QStringLiteral("Data Source"));
    QString error, reason;
    bool restored = false;
    CancelOutcome cancel = CancelOutcome::NotAsked;
    adodb::SqliteFileFault fault = adodb::SqliteFileFault::None;
    if (dataSource.isEmpty()) {
        reason = QStringLiteral("当前连接没有指明数据库文件。");
    } else {
        // The whole work runs behind the busy window, each stage of it stopped by its 取消 with
        // the database as it was. A restore takes only a sound file that holds the system
        // tables. The backup is read through its own journal (a WAL file holds committed rows)
        // into a copy beside the database, listed so that the next start removes what a killed
        // restore left; the copy is given the rollback journal, so that the database keeps its
        // own mode. The engine then writes it into the database under its locks (one
        // transaction, rolled back when cancelled): other programs that hold the database open
        // go on with the restored content in the same file. The worker takes the program's
        // connection only to close it for the write, and waits for nothing meanwhile.
        const QString database = AccessDatabaseFile(connectionString);
        const QString part = adodb::SiblingTempPath(database);
        const ListedPart listed(part, true);
        adodb::LiveChange change = adodb::LiveChange::Failed;
        bool checked = false;
        cancel = RunLongWork(busyOwner(), QStringLiteral("恢复数据库"), [&](LongWork &work) {
            work.Stage(QStringLiteral("正在检查备份文件%1…").arg(QDir::toNativeSeparators(backupFile)));
            checked = adodb::CheckSqliteDatabase(backupFile, SystemTableNames(), &error, &fault, &work);
            if (!checked)
                return;
            work.Stage(QStringLiteral("正在读取备份文件…"));
            // It is also given the database's page size: the engine writes no database of another
            // page size into one in WAL mode (a server's), and the database keeps its own.
            if (!adodb::WriteSqliteCopy(backupFile, part, &error, &work) || !adodb::SetRollbackJournal(part, &error)
                || !adodb::SetPageSizeLike(part, database, &error, &work))
                return;
            work.Stage(QStringLiteral("正在写入数据库…"));
            const ConnectionUse use = connection.Use();
            use->Close();
            change = adodb::WriteSqliteDatabaseInto(part, database, &error, &work);
        });
        adodb::RemoveSqliteFiles(part);
        restored = change == adodb::LiveChange::Done;
        if (!restored && cancel == CancelOutcome::Honoured) {
            if (checked && !reconnect())
                return false;
            report(QStringLiteral("恢复已取消,数据库未作改动。"));
            return false;
        }
        if (!checked)
            reason = refusalText(fault, backupFile, error);
        else if (change == adodb::LiveChange::Busy)
            reason = QStringLiteral("数据库正被其他程序写入,恢复没有进行,数据库未作改动。请其他程序结束写入后再试。");
        else if (!restored)
            reason = QStringLiteral("无法写入数据库文件,数据库未作改动: %1").arg(error);
        // Whether the file was replaced or not, the program goes on only with a connected
        // database; the reconnection has said why when it ends the program. It may ask for a
        // connection: the program's connection is not taken meanwhile.
        if (checked && !reconnect())
            return false;
    }
    if (!error.isEmpty())
        qWarning("restore: %s", qPrintable(error));
    if (restored && cancel == CancelOutcome::TooLate)
        report(QStringLiteral("成功恢复数据库!\n") + TooLateCancelText(QStringLiteral("恢复")));
    else if (restored)
        report(QStringLiteral("成功恢复数据库!"));
    else
        reportRestoreFailure(QStringLiteral("恢复数据库失败!"), reason);
    return restored;
}

bool RestoreSqlServerDatabase(SharedConnection connection, const QString &backupFile,
                              const DatabaseReconnect &reconnect)
{
    RemoveUnfinishedBackups();
    const QString connectionString = connection.Use()->GetConnectionString();
    const adodb::ConnectionParams params = adodb::ParseConnectionString(connectionString);
    const QString database = params.database;
    const QString file = QDir::toNativeSeparators(backupFile);
    auto fail = [](const QString &reason, const QString &detail = {}) {
        if (!detail.isEmpty())
            qWarning("restore: %s", qPrintable(detail));
        reportRestoreFailure(QStringLiteral("恢复数据库失败"), reason);
        return false;
    };
    if (database.isEmpty() || database == QLatin1String("postgres"))
        return fail(QStringLiteral("当前连接没有指明要恢复的数据库。"));
    if (!QFileInfo(backupFile).isFile())
        return fail(QStringLiteral("备份文件%1不存在。").arg(file));
    if (!KorvexEngine::IsDumpFile(backupFile))
        return fail(QStringLiteral("文件%1不是数据库备份文件。").arg(file));
    RemoveUnfinishedRestores(connectionString);

    CDbConnection master;
    if (!master.Open(SetConnStringValue(connectionString, QStringLiteral("Initial Catalog"),
                                        QStringLiteral("master"))))
        return fail(QStringLiteral("无法连接数据库服务器: %1").arg(master.GetLastError()));
    // Listed before it exists: what a killed restore left is dropped at the next start.
    const QString fresh = SideDatabaseName(database, "restore");
    ListedSideDatabase freshListed(connectionString, fresh, false);
    if (!master.Execute(QStringLiteral("CREATE DATABASE %1").arg(QuotedDatabaseName(fresh)))) {
        freshListed.Unlist();
        return fail(QStringLiteral("无法建立恢复用的数据库: %1").arg(master.GetLastError()));
    }
    // pg_restore fills the new database behind the busy window; a cancel ends it and the new
    // database goes, the current one untouched.
    // A 取消 that came as pg_restore ended is honoured too: the swap follows the window.
    bool filled = false;
    const bool cancelled = RunLongWork(busyOwner(), QStringLiteral("恢复数据库"), [&](LongWork &work) {
        work.Stage(QStringLiteral("正在从备份文件%1恢复数据…").arg(file));
        filled = KorvexEngine::RestoreInto(params.host, params.port, params.user, params.password, fresh,
                                           backupFile, &work);
    }) == CancelOutcome::Honoured;
    if (!filled || cancelled) {
        if (DropDatabase(master, fresh))
            freshListed.Unlist();
        if (cancelled) {
            report(QStringLiteral("恢复已取消,数据库未作改动。"));
            return false;
        }
        return fail(QStringLiteral("备份文件%1已损坏或不完整,无法恢复。").arg(file), QStringLiteral("pg_restore failed"));
    }

    // The swap: the current database steps aside, the restored one takes its name, and the old
    // one is dropped only when the program is connected to the new one.
    const QString old = SideDatabaseName(database, "replaced");
    ListedSideDatabase oldListed(connectionString, old, true);
    bool restored = false;
    {
        // Closed and swapped in one piece: no request runs on the database meanwhile.
        const ConnectionUse use = connection.Use();
        use->Close();
        restored = RenameDatabase(master, database, old);
        bool nameBack = !restored;
        if (restored && !RenameDatabase(master, fresh, database)) {
            nameBack = RenameDatabase(master, old, database);
            restored = false;
        }
        if (nameBack)
            oldListed.Unlist();
    }
    if (restored) {
        freshListed.Unlist();
        report(QStringLiteral("成功恢复数据库"));
    } else {
        const QString why = master.GetLastError();
        if (DropDatabase(master, fresh))
            freshListed.Unlist();
        fail(QStringLiteral("无法替换当前数据库: %1").arg(why), why);
    }
    // The program connects again whatever the outcome; when it cannot, it ends and the database
    // that stepped aside stays for the administrator (and the next start drops it once the
    // restored database is in use).
    if (!reconnect() || !restored)
        return false;
    if (DropDatabase(master, old))
        oldListed.Unlist();
    return true;
}
