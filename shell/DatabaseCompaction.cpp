#include "shell/DatabaseCompaction.h"

#include "data/CDbConnection.h"
#include "platform/db/SqliteFiles.h"
#include "shell/DatabaseBackup.h"

#include <QFile>

#include <cstdio>

bool CompactAccessDatabase(CDbConnection &connection, QString *error)
{
    const QString connectionString = connection.GetConnectionString();
    const QString file = AccessDatabaseFile(connectionString);
    if (file.isEmpty()) {
        *error = QStringLiteral("no database file");
        return false;
    }
    const QString part = adodb::SiblingTempPath(file);
    connection.Close();
    bool compacted = adodb::VacuumSqliteDatabase(file, part, error);
    if (compacted && ::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) != 0) {
        *error = QStringLiteral("cannot replace %1").arg(file);
        compacted = false;
    }
    QFile::remove(part);
    if (!connection.Open(connectionString)) {
        if (compacted)
            *error = connection.GetLastError();
        return false;
    }
    return compacted;
}
