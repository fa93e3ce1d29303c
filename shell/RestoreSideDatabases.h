#pragma once
// The databases a PostgreSQL restore makes beside the program's database on its server: the one
// the dump is restored into ("<db>_restore_<id>") and the current one once it has stepped aside
// ("<db>_replaced_<id>"). Each is listed in the backup folder while it exists, with the process
// that made it, so that what a killed restore left is found again: the next start (and the next
// backup or restore) drops a restore database, drops a replaced one once the restored database
// has the name, and gives a replaced one its name back when the swap was cut off halfway.
#include <QString>
#include <QStringList>

class CDbConnection;

// A side database, listed from construction until Unlist: one that could not be dropped stays
// listed.
class ListedSideDatabase {
public:
    // connectionString: the program's database; side: the side database's name; replaced: the
    // program's database once it has stepped aside.
    ListedSideDatabase(const QString &connectionString, const QString &side, bool replaced);
    ListedSideDatabase(const ListedSideDatabase &) = delete;
    ListedSideDatabase &operator=(const ListedSideDatabase &) = delete;
    void Unlist();

private:
    QString m_line;
};

// "<database>_<purpose>_<eight hexadecimal digits>".
QString SideDatabaseName(const QString &database, const char *purpose);
// The name in double quotes, as an identifier.
QString QuotedDatabaseName(QString name);
// Ends every other session on the database, so that it can be renamed or dropped.
void EndOtherSessions(CDbConnection &master, const QString &database);
// Renames a database, ending the sessions that come in the way; true when it was renamed.
bool RenameDatabase(CDbConnection &master, const QString &from, const QString &to);
bool DropDatabase(CDbConnection &master, const QString &database);

// Puts right what restores of processes that are gone left on the server of the connection string
// (a PostgreSQL one; other strings change nothing). What cannot be put right (a database that
// cannot be dropped or renamed, or no connection to the server when tellUnreachable) stays
// listed, the user is told which database on which server it is, and it is returned.
QStringList RemoveUnfinishedRestores(const QString &connectionString, bool tellUnreachable = true);
