/*
 * Creates a system database at a connection string and, by a separate call, the text-message
 * outbox file. InitSystemDatabase parses the string, checks that it names a target and hands over
 * to the creating function of the engine found. A relative SQLite file is resolved against
 * g_process.ProgramDir, so that has to be set before the call.
 */
#include "server/core/ServerInit.h"

#include "admin/core/ConnStringValue.h"
#include "admin/core/SystemDatabase.h"
#include "data/SmsOutbox.h"
#include "platform/db/ConnectionString.h"
#include "sms/outbox/SmsOutboxFile.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "platform/db/SqliteDriver.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The folder the database file goes into, made when missing (as the home folder's outbox folder is).
bool makeFolderOf(const QString &dataSource, QString *error)
{
    const QString folder = QFileInfo(adodb::SqliteDriver::resolvePath(dataSource, g_process.ProgramDir)).absolutePath();
    // mkpath also succeeds when the folder is already there, so only a real failure reaches the
    // error text.
    if (QDir().mkpath(folder))
        return true;
    *error = QStringLiteral("the folder %1 cannot be created").arg(folder);
    return false;
}

} // namespace

bool InitSystemDatabase(const QString &connectionString, QString *error)
{
    const adodb::ConnectionParams params = adodb::ParseConnectionString(connectionString);
    QString failure;
    bool ok = false;
    switch (params.engine) {
    case adodb::Engine::Sqlite:
        if (params.file.isEmpty()) {
            *error = QStringLiteral("the connection string names no Data Source");
            return false;
        }
        if (!makeFolderOf(params.file, error))
            return false;
        ok = CreateAccessDatabase(params.file, &failure);
        break;
    case adodb::Engine::Postgres:
        // The database named here is the one to be created, so an empty name and the server's own
        // postgres database are refused before any connection is tried.
        if (params.database.isEmpty() || params.database == QLatin1String("postgres")) {
            *error = QStringLiteral("the connection string names no Initial Catalog to create");
            return false;
        }
        // A database cannot be created over a connection to itself, so the same string is passed
        // on with only its Initial Catalog exchanged.
        ok = CreateSqlServerDatabase(
            params.database, SetConnStringValue(connectionString, QStringLiteral("Initial Catalog"),
                                                QStringLiteral("master")),
            &failure);
        break;
    default:
        *error = QStringLiteral(
            "unknown provider in the connection string; it takes one of these forms:\n"
            "  Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<file>   (SQLite; also Provider=SQLite)\n"
            "  Provider=SQLOLEDB;Data Source=<host>[,<port>];Initial Catalog=<database>;"
            "User ID=<user>;Password=<password>   (PostgreSQL; also Provider=PostgreSQL)");
        return false;
    }
    // The creating function's text may quote the connection string, so it is masked before it is
    // handed out.
    if (!ok)
        *error = failure.isEmpty() ? QStringLiteral("the database could not be created")
                                   : adodb::MaskConnectionString(failure);
    return ok;
}

bool CreateServerOutbox(QString *error)
{
    return CreateSmsOutboxIfMissing(ProgramPath(QString::fromLatin1(kSmsOutboxFile)), error);
}
