#pragma once
// Settles the database connection before login: keeps the stored connect.udl string when it still
// opens; otherwise restores the program's own database dump from the folder "SQL" into the local
// engine Korvex (started here when needed); as a last resort asks for a connection in our
// connection dialog. Every successful road ends with the string written to connect.udl.
// Progress goes out as status texts (SendStartupText).
#include <QString>

class CDataGateway;
class CDbConnection;
class QObject;

// The extension of the program's database dump in "SQL" (pg_dump custom format).
inline const QString kDatabaseDumpExtension = QStringLiteral("dump");

bool FindDatabaseConnection(QObject *owner);
// FindDatabaseConnection, then the gateway opens its database. When either fails: a box says
// why and the quit message is posted; false.
bool ReconnectDatabase(QObject *owner, CDataGateway &gateway);
bool TestConnectionString(const QString &connectionString);
// The dump file in g_process.ProgramDir + "\SQL" and the database name taken from its file name. The
// log path stays empty: a dump is one file.
bool LocateDatabaseFiles(QObject *owner, QString *dataPath, QString *logPath, QString *databaseName,
                         QString *reason);
// "Stock_Data.MDF" gives "Stock"; "_Stock_Data.dump" gives "_Stock_Data"; "Stock.mdf" "Stock".
QString DatabaseNameFromFile(const QString &fileName);
// The engine first (started when it is not running), then the local SQL Server service, which
// this platform does not have.
bool ConnectLocalServer(QObject *owner, const QString &dataPath, const QString &logPath,
                        const QString &databaseName);
// Whether the engine accepts a TCP connection on 127.0.0.1 at its port.
bool IsEngineRunning();
bool AttachOnEngine(QObject *owner, const QString &dataPath, const QString &logPath,
                    const QString &databaseName);
// False when the query ran and found no such database; a query that cannot run counts as found.
bool DatabaseExists(CDbConnection &connection, const QString &databaseName);
// Writes the stored form: Windows authentication for an empty user, else the login form. False
// when connect.udl could not be written.
bool StoreSqlServerConnection(const QString &user, const QString &password, const QString &server,
                              const QString &database);
// Where the engine's programs are looked for: the program folder.
QString GetProgramFilesDir();
