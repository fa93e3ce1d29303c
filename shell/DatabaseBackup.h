#pragma once
// Backups of the program's database into the folder "BackUp", as the exit of the stand-alone
// setting makes them: an Access (SQLite) file is copied, a SQL Server (PostgreSQL) database is
// dumped with pg_dump. Both report to the user with a box owned by the main window.
#include <QDate>
#include <QString>

class CDbConnection;

// "%d-%d-%d.dbf" / "%d-%d-%d.bak" of the day.
QString BackupFileName(const QDate &day, const QString &extension);
// Copies the file of the connection's Data Source to the target (default "\BackUp\<day>.dbf").
// The copy is written beside the target and renamed over it, so an existing backup is replaced
// only by a complete one. True on success.
bool BackupAccessDatabase(CDbConnection &connection, const QString &target);
// Dumps the connection's database to the target (default "\BackUp\<day>.bak").
bool BackupSqlServerDatabase(CDbConnection &connection, const QString &target);
