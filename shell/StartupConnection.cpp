/*
 * Finds a working database connection at start-up and stores it for the gateway to open.
 * FindDatabaseConnection tries the stored string first, then a single dump file in the program's
 * SQL folder, and asks the user only when no such dump is found. The dump route goes through
 * ConnectLocalServer, which waits for the local engine if need be, and AttachOnEngine, which
 * restores the dump and stores the connection. Progress is reported as start-up text along the
 * way.
 */
#include "shell/StartupConnection.h"

#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "data/ConnectUdl.h"
#include "data/SocketIo.h"
#include "platform/InterfaceThread.h"
#include "platform/Prompt.h"
#include "res/Strings.h"
#include "shell/FrameParts.h"
#include "shell/KorvexEngine.h"
#include "shell/ShellServices.h"
#include "foundation/SafeLiteral.h"
#include "foundation/Session.h"
#include "foundation/StartupText.h"
#include "foundation/SystemUtils.h"
#include "foundation/ProcessFacts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

constexpr int kConnectionTimeoutSeconds = 5;
constexpr int kEngineAttempts = 6;
// Limits one probe of the engine's port. Six attempts therefore take at most six engine waits plus
// about three seconds of probing.
constexpr int kEngineProbeMs = 500;

// The search runs on the login's worker at start-up: its boxes are shown on the interface thread,
// owned by the main frame (which outlives the search).
void box(QObject *owner, const QString &text, const QString &caption = res::AFX_IDS_APP_TITLE)
{
    platform::CallOnInterfaceThread(
        [&] { platform::prompt().messageBox(owner, text, caption, platform::MB_OK); });
}

bool openConnection(CDbConnection &connection, const QString &connectionString)
{
    // Set before opening, so that the limit applies to this attempt.
    connection.SetConnectionTimeout(kConnectionTimeoutSeconds);
    return connection.Open(connectionString, QString(), QString());
}

// A database name as a PostgreSQL identifier.
QString quotedIdentifier(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""))
        + QLatin1Char('"');
}

} // namespace

bool FindDatabaseConnection(QObject *owner)
{
    // A stored string that fails its test is not the end: the search goes on with the dump file.
    const QString stored = ReadConnectUdl();
    if (!stored.isEmpty() && TestConnectionString(stored))
        return true;
    QString dataPath, logPath, databaseName, reason;
    // Once a single dump is found, the local server's result is final and the connection dialog is
    // not offered.
    if (LocateDatabaseFiles(owner, &dataPath, &logPath, &databaseName, &reason))
        return ConnectLocalServer(owner, dataPath, logPath, databaseName);
    const QString chosen = PromptDataLink();
    if (chosen.isEmpty())
        return false;
    // The chosen string is tested before it is written, so a failing choice does not replace the
    // stored one.
    if (TestConnectionString(chosen))
        return WriteConnectUdl(chosen);
    box(owner, QStringLiteral("数据链接失败,系统退出!"));
    return false;
}

bool ReconnectDatabase(QObject *owner, CDataGateway &gateway)
{
    // A program without its database cannot go on: it says so and ends, rather than running on
    // with a closed connection.
    if (FindDatabaseConnection(owner) && gateway.OpenLocalDatabase() != 0)
        return true;
    box(owner, QStringLiteral("无法重新连接数据库,系统退出!"));
    // Posted rather than sent, so the application quits when its event loop reaches the event; the
    // caller still gets false and runs on until then.
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
    return false;
}

bool TestConnectionString(const QString &connectionString)
{
    SendStartupText(QStringLiteral("正在测试连接数据库..."));
    // A throwaway connection: it is closed again whatever the outcome, and the caller learns only
    // whether it opened.
    CDbConnection connection;
    const bool ok = openConnection(connection, connectionString);
    connection.Close();
    SendStartupText(ok ? QStringLiteral("数据库测试连接成功") : QStringLiteral("数据库测试连接失败"));
    return ok;
}

QString DatabaseNameFromFile(const QString &fileName)
{
    // The name ends at the first underscore, otherwise at the first dot: shop_2020.dump and
    // shop.dump both give shop. An underscore in first place would leave an empty name, so _x.dump
    // falls through to the dot and gives _x.
    const qsizetype underscore = fileName.indexOf(QLatin1Char('_'));
    if (underscore > 0)
        return fileName.left(underscore);
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return dot >= 0 ? fileName.left(dot) : fileName;
}

bool LocateDatabaseFiles(QObject *, QString *dataPath, QString *logPath, QString *databaseName,
                         QString *reason)
{
    SendStartupText(QStringLiteral("正在确定数据库文件是否存在且正确..."));
    const QString folder = ProgramPath(QStringLiteral("\\SQL"));
    if (!IsDirectory(folder)) {
        *reason = QStringLiteral("安装文件夹下的SQL文件夹不存在,找不到要附加的数据库文件");
        return false;
    }
    const int dumps = CountFiles(folder, kDatabaseDumpExtension);
    // Exactly one dump is accepted, since with several there is no telling which to restore. The
    // log path is emptied because a dump has no separate log file.
    if (dumps == 1) {
        *dataPath = FindFileWithExt(folder, kDatabaseDumpExtension);
        logPath->clear();
        const QString fileName = dataPath->mid(dataPath->lastIndexOf(QLatin1Char('/')) + 1);
        *databaseName = DatabaseNameFromFile(fileName);
        return true;
    }
    *reason = dumps < 1 ? QStringLiteral("安装文件夹下的SQL文件夹里没有MDF数据库文件")
                        : QStringLiteral("安装文件夹下的SQL文件夹里有不止一个MDF文件,无法确认附加哪一个");
    return false;
}

QString GetProgramFilesDir()
{
    return g_process.ProgramDir;
}

bool ConnectLocalServer(QObject *owner, const QString &dataPath, const QString &logPath,
                        const QString &databaseName)
{
    SendStartupText(QStringLiteral("正在确认是否安装了Korvex"));
    if (KorvexEngine::IsInstalled()) {
        // A running engine gets one attach attempt. If that fails, control goes on to the download
        // step below instead of returning.
        if (IsEngineRunning()) {
            if (AttachOnEngine(owner, dataPath, logPath, databaseName))
                return true;
        } else {
            SendStartupText(QStringLiteral("正在启动Korvex..."));
            KorvexEngine::Start();
            bool answered = false;
            // Each round waits first and probes afterwards, giving the engine just started time to
            // open its port.
            for (int attempt = 0; attempt < kEngineAttempts; ++attempt) {
                SendStartupText(QStringLiteral("正在等待Korvex完成启动"));
                QThread::msleep(KorvexEngine::WaitMs());
                SendStartupText(QStringLiteral("第%1次检查Korvex是否启动").arg(attempt));
                if (IsEngineRunning()) {
                    answered = true;
                    if (AttachOnEngine(owner, dataPath, logPath, databaseName))
                        return true;
                    // The engine has answered, so a failed attach is not repeated; answered keeps
                    // the start-the-engine message from showing.
                    break;
                }
            }
            if (!answered) {
                box(owner, QStringLiteral("请先启动Korvex数据库引擎,在引擎启动后再启动本软件"),
                    QStringLiteral("提示"));
                return false;
            }
        }
    }
    // A local SQL Server service: this platform has no service manager to ask, which ends the
    // search without a message, as a manager that cannot be opened does.
    SendStartupText(QStringLiteral("正在检查本机是否安装了SQL Server"));
    SendStartupText(QStringLiteral("本机未安装SQL Server,也没有安装Korvex。请在下载窗口中下载安装Korvex"));
    // The download window is optional: without an installed handler the search simply ends with
    // false.
    if (const auto &download = InstalledFrameParts().engineDownload)
        platform::CallOnInterfaceThread([&] { download(owner); });
    return false;
}

bool IsEngineRunning()
{
    SendStartupText(QStringLiteral("正在确认Korvex是否启动"));
    // Being installed says nothing about running, so the test is whether something accepts a TCP
    // connection on the engine's port of the loopback address.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(KorvexEngine::Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool accepted = ConnectWithin(fd, &address, sizeof address, kEngineProbeMs);
    // Closed on both outcomes; the probe sends no data.
    CloseSocket(fd);
    if (accepted)
        SendStartupText(QStringLiteral("Korvex已经启动"));
    return accepted;
}

bool AttachOnEngine(QObject *, const QString &dataPath, const QString &,
                    const QString &databaseName)
{
    SendStartupText(QStringLiteral("正在附加数据库"));
    CDbConnection master;
    if (!openConnection(master, KorvexEngine::MasterConnectionString())) {
        SendStartupText(QStringLiteral("连接SQL数据库引擎失败"));
        return false;
    }
    // A database that already has the name is used as it stands: the dump is not restored over it,
    // and only the connection is stored.
    if (DatabaseExists(master, databaseName)) {
        master.Close();
        return StoreSqlServerConnection(KorvexEngine::kUser, KorvexEngine::Password(),
                                        KorvexEngine::ServerAddress(), databaseName);
    }
    // "Attaching" restores the dump into a new database; a failed restore drops it again, so
    // nothing half-made stays behind and nothing is stored.
    bool ok = master.Execute(QStringLiteral("CREATE DATABASE %1").arg(quotedIdentifier(databaseName)));
    // Restoring and dropping happen only after this call created the database, so a failed CREATE
    // never leads to dropping one that was there before.
    if (ok) {
        ok = KorvexEngine::Restore(dataPath, databaseName);
        if (!ok)
            master.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                               .arg(quotedIdentifier(databaseName)));
    }
    master.Close();
    if (!ok) {
        SendStartupText(QStringLiteral("SQL引擎附加数据库失败"));
        return false;
    }
    // Stored last, so the saved string names the new database only after its restore has
    // succeeded.
    if (!StoreSqlServerConnection(KorvexEngine::kUser, KorvexEngine::Password(),
                                  KorvexEngine::ServerAddress(), databaseName))
        return false;
    SendStartupText(QStringLiteral("SQL引擎附加数据库成功"));
    return true;
}

bool DatabaseExists(CDbConnection &connection, const QString &databaseName)
{
    CADORecordset recordset(&connection);
    // A lookup that fails counts as existing, which keeps AttachOnEngine from creating a database
    // on an unknown state. The name goes into the statement as a quoted literal.
    if (!recordset.OpenQuery(QStringLiteral("select datname from pg_database where datname=%1")
                                 .arg(SqlStringLiteral(databaseName))))
        return true;
    return recordset.GetRecordCount() > 0;
}

bool StoreSqlServerConnection(const QString &user, const QString &password, const QString &server,
                              const QString &database)
{
    // No user name selects integrated security, and the password is then ignored.
    if (user.isEmpty())
        return WriteConnectUdl(QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist "
                                              "Security Info=False;Initial Catalog=%1;Data Source=%2")
                                   .arg(database, server));
    // All four values are filled in by one arg call, so a password containing %2 is kept as it is
    // and not taken for a placeholder.
    return WriteConnectUdl(QStringLiteral("Provider=SQLOLEDB.1;Password=%1;Persist Security Info=True;"
                                          "User ID=%2;Initial Catalog=%3;Data Source=%4")
                               .arg(password, user, database, server));
}
