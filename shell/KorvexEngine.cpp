/*
 * Runs a private PostgreSQL server out of the program's folder and drives the dump and restore
 * tools against it or another server. Server programs go through runServerProgram, which changes
 * to the server's user when root; client programs go through runClientProgram, which hands over
 * the password and can be cancelled. The port is shared state read at each call, so SetPort has to
 * come before Start, and later calls must see the same value to reach that server.
 */
#include "shell/KorvexEngine.h"

#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "platform/LongWork.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QVersionNumber>

#include <csignal>

#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int g_port = KorvexEngine::kDefaultPort;
int g_waitMs = KorvexEngine::kDefaultWaitMs;

// The ceiling for server and client programs alike, so a dump or restore that runs longer than two
// minutes counts as failed.
constexpr int kProgramTimeoutMs = 120000;
// Between two looks at the cancel of the work a client program runs for.
constexpr int kCancelPollMs = 50;
const char *const kServerOwner = "postgres";

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// Gives a path to the server's user when we run as root.
void handToServerOwner(const QString &path)
{
    if (!runningAsRoot())
        return;
    if (const passwd *owner = ::getpwnam(kServerOwner))
        if (::chown(QFile::encodeName(path).constData(), owner->pw_uid, owner->pw_gid) != 0)
            qWarning("Korvex: cannot hand %s to the server user", qPrintable(path));
}

// Runs one of the server programs, as the server's user when we are root. The arguments are a
// list; nothing goes through a shell.
bool runServerProgram(const QString &program, const QStringList &arguments, bool wait = true)
{
    QString executable = KorvexEngine::BinDir() + QLatin1Char('/') + program;
    QStringList args = arguments;
    if (runningAsRoot()) {
        // The "--" ends runuser's own options; what follows, such as -D, reaches the server
        // program untouched.
        args = QStringList{QStringLiteral("-u"), QString::fromLatin1(kServerOwner),
                           QStringLiteral("--"), executable} + arguments;
        executable = QStringLiteral("runuser");
    }
    QProcess process;
    process.setProgram(executable);
    process.setArguments(args);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForStarted())
        return false;
    // Even without wait the program's end is awaited, but its exit code is not looked at: true
    // then means only that it ran.
    if (!wait)
        return process.waitForFinished(kProgramTimeoutMs);
    if (!process.waitForFinished(kProgramTimeoutMs))
        return false;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("Korvex: %s failed: %s", qPrintable(program),
                 qPrintable(QString::fromLocal8Bit(process.readAll()).left(2000)));
        return false;
    }
    return true;
}

// Waits for the program to end, as long as the time allowed; a cancelled work ends it at once.
bool waitForProgram(QProcess &process, LongWork *work)
{
    // With work the wait is cut into 50 ms slices to look at the cancel; without it one slice
    // covers the whole time.
    const QDeadlineTimer deadline(kProgramTimeoutMs);
    while (!process.waitForFinished(work ? kCancelPollMs : kProgramTimeoutMs)) {
        // waitForFinished is false both when a slice has passed and when the process is not
        // running, so the state tells the two apart.
        if (process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        if (work && work->Cancelled()) {
            process.kill();
            // Waits until the killed program is gone, so that it no longer writes its file or
            // database when the caller goes on.
            process.waitForFinished();
            return false;
        }
    }
    return true;
}

bool runClientProgram(const QString &program, const QStringList &arguments, const QString &password,
                      LongWork *work = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), password); // never on the command line
    // Makes libpq give up on an unreachable server after 10 seconds instead of using up the two
    // minutes.
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    process.setProcessEnvironment(environment);
    process.setProgram(KorvexEngine::BinDir() + QLatin1Char('/') + program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The client program (pg_dump, pg_restore) ends with the program that waits for it: a killed
    // backup or restore leaves no dump or restore running on. The parent is checked again in
    // case it ended before the signal was asked for.
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec. Linux sends the signal when the thread that forked
    // ends, so the waiting must stay on the thread that starts the process.
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // parent was read before the fork, as getpid here would give the child's own id. _exit
        // skips the exit handlers and buffers copied from the parent.
        if (::getppid() != parent)
            ::_exit(127);
    });
    process.start();
    if (!process.waitForStarted() || !waitForProgram(process, work))
        return false;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("Korvex: %s failed: %s", qPrintable(program),
                 qPrintable(QString::fromLocal8Bit(process.readAll()).left(2000)));
        return false;
    }
    return true;
}

// A folder of its own below the cluster folder, because initdb wants an empty one and the password
// file and server log lie beside it.
QString dataDir()
{
    return KorvexEngine::ClusterDir() + QStringLiteral("/data");
}

// The folder must belong to the server's user before initdb runs, since as root initdb runs as
// that user and creates the data folder in it. The password set here stays in the cluster: a later
// change of the setting does not change the login's.
bool createCluster()
{
    const QString cluster = KorvexEngine::ClusterDir();
    if (!QDir().mkpath(cluster))
        return false;
    // Mode 0751: the owner has full access, the group may list and enter, and others may only pass
    // through.
    QFile::setPermissions(cluster, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                       | QFile::ReadGroup | QFile::ExeGroup | QFile::ExeOther);
    handToServerOwner(cluster);
    const QString pwfile = cluster + QStringLiteral("/pwfile");
    {
        // The block closes the file, which flushes it, before initdb reads it.
        QFile file(pwfile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // Narrowed to the owner while still empty, before the password goes in.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file.write(KorvexEngine::Password().toUtf8() + '\n');
    }
    handToServerOwner(pwfile);
    const bool ok = runServerProgram(
        QStringLiteral("initdb"),
        {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), KorvexEngine::kUser,
         QStringLiteral("--pwfile=") + pwfile, QStringLiteral("-E"), QStringLiteral("UTF8"),
         QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--auth-local=scram-sha-256"),
         QStringLiteral("--auth-host=scram-sha-256")});
    // Removed whether or not initdb succeeded, so the plain password does not stay on disk.
    QFile::remove(pwfile);
    return ok;
}

} // namespace

int KorvexEngine::Port()
{
    return g_port;
}

void KorvexEngine::SetPort(int port)
{
    g_port = port;
}

int KorvexEngine::WaitMs()
{
    return g_waitMs;
}

void KorvexEngine::SetWaitMs(int milliseconds)
{
    g_waitMs = milliseconds;
}

// The configured folder is returned unchecked, which leaves the check to IsInstalled; the result
// is empty when nothing is found.
QString KorvexEngine::BinDir()
{
    const QString configured = qEnvironmentVariable("LUMO_PG_BINDIR");
    if (!configured.isEmpty())
        return configured;
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString &entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Compared as numbers: 14 beats 9.6, which would win as text. A name that is no version
        // gives a null number, never greater than the null start value, so it is passed over.
        const QVersionNumber version = QVersionNumber::fromString(entry);
        if (QFileInfo(root.filePath(entry + QStringLiteral("/bin/pg_ctl"))).isExecutable()
            && version > bestVersion) {
            bestVersion = version;
            best = root.filePath(entry + QStringLiteral("/bin"));
        }
    }
    return best;
}

bool KorvexEngine::IsInstalled()
{
    const QString bin = BinDir();
    return !bin.isEmpty() && QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable()
        && QFileInfo(bin + QStringLiteral("/initdb")).isExecutable();
}

QString KorvexEngine::ClusterDir()
{
    return ProgramPath(QStringLiteral("\\Korvex"));
}

QString KorvexEngine::Password()
{
    const QString value = ReadSetting(kBaseSet, kPasswordKey);
    return value.isEmpty() ? kDefaultPassword : value;
}

QString KorvexEngine::ServerAddress()
{
    return QStringLiteral("127.0.0.1,%1").arg(Port());
}

QString KorvexEngine::MasterConnectionString()
{
    // The two-argument arg fills both places in one pass, so a password containing "%2" is not
    // replaced by the address.
    return QStringLiteral("Provider=SQLOLEDB.1;Password=%1;Persist Security Info=True;User ID=sa;"
                          "Initial Catalog=master;Data Source=%2")
        .arg(Password(), ServerAddress());
}

// True does not mean that the server takes connections yet: -W makes pg_ctl return at once, so the
// caller has to check until it answers.
bool KorvexEngine::Start()
{
    if (!IsInstalled())
        return false;
    // initdb writes PG_VERSION, so its absence marks a cluster still to be created.
    if (!QFileInfo(dataDir() + QStringLiteral("/PG_VERSION")).isFile() && !createCluster())
        return false;
    // TCP on loopback only; no Unix socket, whose path length the program folder could exceed.
    const QString options =
        QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -c unix_socket_directories=''").arg(Port());
    // The port goes on the command line at each start, so a changed port needs no edit of the
    // cluster's configuration.
    return runServerProgram(QStringLiteral("pg_ctl"),
                            {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"),
                             ClusterDir() + QStringLiteral("/server.log"), QStringLiteral("-W"),
                             QStringLiteral("-o"), options, QStringLiteral("start")},
                            false);
}

bool KorvexEngine::Stop()
{
    // The server keeps this file while it runs; without it there is nothing to stop, which counts
    // as success.
    if (!QFileInfo(dataDir() + QStringLiteral("/postmaster.pid")).isFile())
        return true;
    return runServerProgram(QStringLiteral("pg_ctl"),
                            {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"),
                             QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
}

// Objects come to belong to the login used, not to the owners named in the dump. The first error
// ends the restore, but what was restored before it stays, as no single transaction is asked for.
bool KorvexEngine::Restore(const QString &dumpFile, const QString &database)
{
    return runClientProgram(QStringLiteral("pg_restore"),
                            {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                             QStringLiteral("--exit-on-error"), QStringLiteral("-h"),
                             QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                             QString::number(Port()), QStringLiteral("-U"), kUser,
                             QStringLiteral("-d"), database, dumpFile},
                            Password());
}

bool KorvexEngine::RestoreInto(const QString &host, int port, const QString &user,
                               const QString &password, const QString &database,
                               const QString &dumpFile, LongWork *work)
{
    QStringList arguments{QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                          QStringLiteral("--exit-on-error"), QStringLiteral("-h"), host};
    // With a port of 0 or less -p is left out and libpq uses its default, PGPORT or else 5432.
    if (port > 0)
        arguments << QStringLiteral("-p") << QString::number(port);
    arguments << QStringLiteral("-U") << user << QStringLiteral("-d") << database << dumpFile;
    return runClientProgram(QStringLiteral("pg_restore"), arguments, password, work);
}

// Listing needs no server, hence the empty password, and the list itself is thrown away. The
// isFile test comes first because pg_restore also accepts directories.
bool KorvexEngine::IsDumpFile(const QString &dumpFile)
{
    return QFileInfo(dumpFile).isFile()
        && runClientProgram(QStringLiteral("pg_restore"),
                            {QStringLiteral("--list"), QStringLiteral("-f"), QStringLiteral("/dev/null"),
                             dumpFile},
                            QString());
}

// pg_dump writes target itself, so a cancelled or failed run can leave part of it behind.
bool KorvexEngine::Dump(const QString &host, int port, const QString &user,
                        const QString &password, const QString &database, const QString &target,
                        LongWork *work)
{
    QStringList arguments{QStringLiteral("-Fc"), QStringLiteral("-h"), host};
    if (port > 0)
        arguments << QStringLiteral("-p") << QString::number(port);
    arguments << QStringLiteral("-U") << user << QStringLiteral("-f") << target << database;
    return runClientProgram(QStringLiteral("pg_dump"), arguments, password, work);
}
