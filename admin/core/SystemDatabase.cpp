/*
 * Creates a system database and fills it, or removes what it made. Both creators first make the
 * empty database, then open a second connection to it and run the schema and seed rows inside one
 * transaction through runSchema and finishTransaction. The reason for a failure is copied out
 * before the connection closes, because the clean-up that follows must not replace it.
 */
#include "admin/core/SystemDatabase.h"

#include "admin/core/ConnStringValue.h"
#include "admin/core/SystemSchema.h"
#include "admin/digest/DefaultPassword.h"
#include "data/CDbConnection.h"
#include "platform/Prompt.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqliteDriver.h"
#include "foundation/ProcessFacts.h"

#include <QFile>
#include <QRegularExpression>

using adodb::DbError;

namespace {

// Runs the statements and the seed rows; the administrator's values are bound.
bool runSchema(CDbConnection &db, const QStringList &statements)
{
    const auto connection = db.GetConnection();
    for (const QString &statement : statements)
        if (!db.Execute(statement))
            return false;
    if (!db.Execute(SeedDepartmentStatement()))
        return false;
    adodb::DbDriver *driver = connection->driver();
    // The driver supplies the parameter marks, so the same seed statement serves both databases.
    const QString user = SeedUserStatement(driver->placeholder(1), driver->placeholder(2),
                                           driver->placeholder(3));
    try {
        // The code "00" must equal the GroupLevel in SeedDepartmentStatement, or the administrator
        // would belong to no department. executeBound reports failure by throwing, unlike Execute,
        // so the error is caught here and turned into a false result.
        connection->executeBound(user, {QStringLiteral("管理员"), QStringLiteral("00"),
                                        DefaultPasswordDigest()});
    } catch (const DbError &error) {
        db.ReportComError(error);
        return false;
    }
    return db.Execute(SeedSystemStatement());
}

// Commits when ok, else rolls back; false when the commit itself fails.
bool finishTransaction(CDbConnection &db, bool ok)
{
    if (!ok) {
        // The failure's reason stays the connection's last error, whatever the rollback says.
        const QString reason = db.GetLastError();
        db.RollbackTrans();
        db.SetLastError(reason);
        return false;
    }
    return db.CommitTrans();
}

// Hands the failure's text to the caller that asked for it.
bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

void ShowComError(const DbError &error)
{
    // The cast to unsigned makes a negative code print as eight hexadecimal digits: -2147467259
    // becomes 80004005.
    const QString text = QStringLiteral("Code = %1\n\tCode meaning = %2\n\tSource = %3\n\tDescription = %4")
                             .arg(quint32(error.code()), 8, 16, QLatin1Char('0'))
                             .arg(adodb::HResultMessage(error.code()), error.source(), error.description());
    platform::prompt().messageBox(nullptr, text, QString(), platform::MB_OK);
}

bool IsValidDatabaseName(const QString &name)
{
    // One leading character plus up to 62 more gives PostgreSQL's limit of 63. "db_2024" passes,
    // "2024db" does not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return plain.match(name).hasMatch();
}

bool CreateAccessDatabase(const QString &path, QString *error)
{
    const QString connectionString = QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data Source=%1").arg(path);
    // Deleting needs the real file path, so the path is resolved against the same program folder
    // that createDatabase gets.
    const QString file = adodb::SqliteDriver::resolvePath(path, g_process.ProgramDir);
    try {
        adodb::AdoConnection::createDatabase(connectionString, g_process.ProgramDir);
    } catch (const DbError &failure) {
        // Said once: by the caller that takes the text, else in a box.
        if (!error)
            ShowComError(failure);
        return failWith(error, FormatDbErrorText(failure, QString()));
    }
    CDbConnection db;
    if (!db.Open(connectionString)) {
        // The file made above is empty: no half-made database stays behind.
        QFile::remove(file);
        return failWith(error, db.GetLastError());
    }
    // The schema runs only when BeginTrans returns 1; otherwise ok stays false and the file is
    // removed below.
    bool ok = db.BeginTrans() == 1;
    if (ok)
        ok = finishTransaction(db, runSchema(db, AccessSchemaStatements()));
    const QString failure = db.GetLastError();
    // Closed before the file is removed, since Windows does not delete a file that is still open.
    db.Close();
    if (!ok) {
        QFile::remove(file);
        return failWith(error, failure);
    }
    return true;
}

bool CreateSqlServerDatabase(const QString &name, const QString &serverConnectionString,
                             QString *error)
{
    if (serverConnectionString.isEmpty())
        return false;
    if (!IsValidDatabaseName(name))
        return failWith(error, QStringLiteral("Invalid database name: %1").arg(name));
    CDbConnection server;
    if (!server.Open(serverConnectionString))
        return failWith(error, server.GetLastError());
    const QString quoted = adodb::DbDriver::quoteIdentifier(name);
    // PostgreSQL creates databases only outside a transaction.
    if (!server.Execute(QStringLiteral("CREATE DATABASE ") + quoted)) {
        const QString failure = server.GetLastError();
        server.Close();
        return failWith(error, failure);
    }
    // The new connection uses the same server and login but the new database. "Server=a" becomes
    // "Server=a;Initial Catalog=name"; a catalog already present, even an empty one, is replaced
    // in place.
    QString target = serverConnectionString;
    if (GetConnStringValue(target, QStringLiteral("Initial Catalog")).isEmpty()
        && !target.contains(QLatin1String("Initial Catalog="), Qt::CaseInsensitive))
        target += QStringLiteral(";Initial Catalog=") + name;
    else
        target = SetConnStringValue(target, QStringLiteral("Initial Catalog"), name);

    bool ok = false;
    QString failure;
    {
        // PostgreSQL refuses to drop a database that has sessions, so this connection is closed
        // before the DROP below. The server connection stays open meanwhile to run it.
        CDbConnection db;
        if (db.Open(target) && db.BeginTrans() == 1)
            ok = finishTransaction(db, runSchema(db, SqlServerSchemaStatements()));
        failure = db.GetLastError();
        db.Close();
    }
    if (!ok)
        server.Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted);
    server.Close();
    return ok || failWith(error, failure);
}
