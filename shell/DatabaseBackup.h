#pragma once
// Backup and restore of the program's database in the folder "BackUp": an "Access" (SQLite) file
// is copied through SQLite's online backup, a "SQL Server" (PostgreSQL) database is dumped with
// pg_dump in its custom format. A backup is written beside its target and renamed over it when
// complete, so a failed backup never destroys an earlier one; a backup onto the database itself is
// refused. A restore checks the backup first and has the engine write it into the database under
// its locks (SQLite's online backup; another program that writes meanwhile makes it refuse); any
// failure leaves the current database as it was and connected. Every operation reports to the
// user with a box owned by the main window, as the dialog and the exit backup both need; a failed
// restore says why. A backup reads the database through a connection of its own or pg_dump; a
// restore takes the program's connection only to close it, and no box is shown while it is taken.
// The long part of each runs on a worker behind a busy window (LongWorkWindow) whose 取消 stops
// it with nothing changed: no backup file, the database as it was.
// A backup under the day's name in the folder "BackUp" never replaces an earlier one: the second
// of a day is "<day>(2).dbf", and so on.
#include "data/SharedConnection.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

// Opens the program's database again after a restore closed its connection: the program's own
// road searches the connection again (connect.udl, the "SQL" folder, the connection dialog) and
// ends, after saying why, when none opens. True when the connection is open again.
using DatabaseReconnect = std::function<bool()>;

// True when the connection string names an "Access" database (the embedded SQLite file).
bool IsAccessConnection(const QString &connectionString);
// The file of an "Access" connection string's Data Source (relative to the program folder).
QString AccessDatabaseFile(const QString &connectionString);
// The line a box of work that ended adds when its 取消 came during its last step; work names it
// ("恢复", "压缩").
QString TooLateCancelText(const QString &work);
// "%d-%d-%d.dbf" / "%d-%d-%d.bak" of the day.
QString BackupFileName(const QDate &day, const QString &extension);
// The one backup folder, "BackUp" under the program folder.
QString BackupFolder();
// Removes what backups that did not finish left (a copy being written and its journal, of a
// program that no longer runs) in the backup folder and beside every file a user chose to back up
// to (listed in the backup folder while such a backup is written): at the start of the program
// and of a backup. What cannot be removed is kept listed, the user is told where it is, and it is
// returned.
QStringList RemoveUnfinishedBackups();
// Whether the process that left something unfinished is gone (or is this process, run again
// under the number a gone one had).
bool UnfinishedWriterGone(qint64 pid);
// The lines of a list of unfinished work in the backup folder; empty when there is none.
QStringList ReadBackupList(const QString &name);
// Writes the list, removing its file when there are no lines.
void WriteBackupList(const QString &name, const QStringList &lines);

// A copy written beside a database or a backup target (a SiblingTempPath), listed while it is
// written when listed is true, so that what a killed program left is removed at the next start
// (RemoveUnfinishedBackups).
class ListedPart {
public:
    ListedPart(const QString &part, bool listed);
    ~ListedPart();
    ListedPart(const ListedPart &) = delete;
    ListedPart &operator=(const ListedPart &) = delete;

private:
    QString m_part;
    bool m_listed;
};

// Copies the database file of the connection string to the target (replaced when it exists), or
// by default to "BackUp/<today>.dbf" (numbered when the day has one). True on success.
bool BackupAccessDatabase(const QString &connectionString, const QString &target);
// Dumps the connection string's database to the target, as BackupAccessDatabase names it
// ("BackUp/<today>.bak" by default).
bool BackupSqlServerDatabase(const QString &connectionString, const QString &target);
// Writes a checked backup (read with the rows of its WAL file) into the database file through the
// engine, keeping the file and its journal mode, and reconnects.
bool RestoreAccessDatabase(SharedConnection connection, const QString &backupFile,
                           const DatabaseReconnect &reconnect);
// Restores a checked dump into a new database, which then takes the current one's name, and
// reconnects; the old database is dropped only once the program is connected again.
bool RestoreSqlServerDatabase(SharedConnection connection, const QString &backupFile,
                              const DatabaseReconnect &reconnect);
