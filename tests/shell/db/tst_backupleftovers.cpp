// What a killed backup to a file the user chose ("备份至目录") left beside that file, on both
// engines: removed at the next start of the program and at the next backup to that place, never
// a backup still under way there; a file of a killed backup that cannot be removed is kept listed
// and the user is told where it is. A restore or compaction killed halfway (SQLite: while it
// waits for another program's lock; PostgreSQL: while pg_restore runs) leaves the database whole
// and nothing of its own after the next start; the pg_restore it ran ends with it.
#include "admin/core/SystemDatabase.h"
#include "data/CDbConnection.h"
#include "foundation/ProcessFacts.h"
#include "data/CADORecordset.h"
#include "shell/DatabaseBackup.h"
#include "shell/DatabaseCompaction.h"
#include "shell/RestoreSideDatabases.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/SqliteHolder.h"
#include "tests/common/TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <csignal>

namespace {

const QString kChildConnection = QStringLiteral("LUMO_BACKUP_CHILD_CONNECTION");
const QString kChildTarget = QStringLiteral("LUMO_BACKUP_CHILD_TARGET");
// What the child does: "backup" (the default), "restore" (from the target) or "compact".
const QString kChildAction = QStringLiteral("LUMO_BACKUP_CHILD_ACTION");

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList filesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Whether the process is gone (a zombie no one reaps counts as gone).
bool processGone(qint64 pid)
{
    const QString stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.isEmpty() || stat.section(u')', -1).trimmed().startsWith(u'Z');
}

// The program, started again to run a backup, restore or compaction in a process of its own.
struct Child {
    QProcess process;
    Child(const QString &action, const QString &connection, const QString &target, const QString &home,
          const QString &pgBin = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildAction, action);
        environment.insert(kChildConnection, connection);
        environment.insert(kChildTarget, target);
        environment.insert(QStringLiteral("LUMO_PROGRAM_DIR_FOR_CHILD"), home);
        if (!pgBin.isEmpty())
            environment.insert(QStringLiteral("LUMO_PG_BINDIR"), pgBin);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QCoreApplication::applicationFilePath(), {});
    }
    bool kill()
    {
        process.kill();
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::CrashExit;
    }
};

} // namespace

class TestBackupLeftovers : public QObject {
    Q_OBJECT

    // A new system database on the engine, dropped again at the end; empty, with the test ended,
    // when it could not be made.
    QString systemDatabase(const QString &engine, const TempHome &home, QString *pgDatabase)
    {
        if (engine == QLatin1String("sqlite"))
            return CreateAccessDatabase(home.file(QStringLiteral("sys.dvi")))
                ? QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi")
                : QString();
        const QString server = DbTestEngine::serverConnectionString();
        if (server.isEmpty())
            return QString();
        *pgDatabase = DbTestEngine::uniqueName(QStringLiteral("lumo_leftover"));
        return CreateSqlServerDatabase(*pgDatabase, server) ? DbTestEngine::withCatalog(server, *pgDatabase) : QString();
    }

    static bool backUp(const QString &engine, const QString &connection, const QString &target)
    {
        return engine == QLatin1String("sqlite") ? BackupAccessDatabase(connection, target)
                                                 : BackupSqlServerDatabase(connection, target);
    }

private slots:
    // The next backup to a chosen place removes what killed backups of that file's name left
    // there (the copy and its journal); a backup under way there, and other files, stay.
    void nextBackupOfThePlaceRemovesLeftovers_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }
    void nextBackupOfThePlaceRemovesLeftovers()
    {
        QFETCH(QString, engine);
        TempHome home;
        g_process.ProgramDir = home.path();
        QString pgDatabase;
        const QString connection = systemDatabase(engine, home, &pgDatabase);
        if (connection.isEmpty())
            END_FOR_DATABASE(engine == QLatin1String("postgres") && DbTestEngine::serverConnectionString().isEmpty(),
                             DbTestEngine::missingServerReason());
        QTemporaryDir place;
        const QString target = place.filePath(QStringLiteral("月末.bak"));
        // Process 2147483640 is gone (no process has so high a number); process 1 always runs.
        const QStringList gone = {QStringLiteral("月末.bak.2147483640-0badc0de.part"),
                                  QStringLiteral("月末.bak.2147483640-0badc0de.part-journal")};
        const QString underWay = QStringLiteral("月末.bak.1-0badc0de.part");
        const QString other = QStringLiteral("别的.bak.2147483640-0badc0de.part");
        for (const QString &name : gone + QStringList{underWay, other})
            QVERIFY(writeFile(place.filePath(name), "unfinished"));
        ScriptedPrompt prompt;
        const bool backedUp = backUp(engine, connection, target);
        if (!pgDatabase.isEmpty())
            DbTestEngine::dropDatabase(pgDatabase);
        QVERIFY2(backedUp, qPrintable(prompt.texts().join(u'|')));
        QStringList expected{QStringLiteral("月末.bak"), underWay, other};
        expected.sort();
        QCOMPARE(filesIn(place.path()), expected);
        // Nothing stays listed once a backup is done.
        QCOMPARE(filesIn(BackupFolder()), QStringList());
    }

    // A backup killed while it writes beside a chosen file (pg_dump writes part of it, and the
    // program running the backup is killed): its copy stays there until the next start removes
    // it, wherever it is.
    void killedBackupGoesAtTheNextStart()
    {
        const QString server = DbTestEngine::serverConnectionString();
        if (server.isEmpty())
            END_FOR_DATABASE(true, DbTestEngine::missingServerReason());
        TempHome home;
        g_process.ProgramDir = home.path();
        QString pgDatabase;
        const QString connection = systemDatabase(QStringLiteral("postgres"), home, &pgDatabase);
        QVERIFY(!connection.isEmpty());
        QTemporaryDir place, fakeBin;
        const QString script = fakeBin.filePath(QStringLiteral("pg_dump"));
        // A pg_dump that writes part of its file, then the program that runs it is killed.
        QVERIFY(writeFile(script, "#!/bin/sh\nwhile [ $# -gt 0 ]; do [ \"$1\" = -f ] && out=$2; shift; done\n"
                                  "printf 'PGDMP partial' > \"$out\"\nkill -9 $PPID\nexit 1\n"));
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildConnection, connection);
        environment.insert(kChildTarget, place.filePath(QStringLiteral("月末.bak")));
        environment.insert(QStringLiteral("LUMO_PROGRAM_DIR_FOR_CHILD"), home.path());
        environment.insert(QStringLiteral("LUMO_PG_BINDIR"), fakeBin.path());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        DbTestEngine::dropDatabase(pgDatabase);
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QStringList left = QDir(place.path()).entryList({QStringLiteral("*.part")}, QDir::Files);
        QCOMPARE(left.size(), 1);

        ScriptedPrompt prompt;
        QCOMPARE(RemoveUnfinishedBackups(), QStringList());
        QCOMPARE(filesIn(place.path()), QStringList());
        QCOMPARE(filesIn(BackupFolder()), QStringList());
        QCOMPARE(prompt.texts(), QStringList());
    }

    // What cannot be removed (here a folder took the copy's name) stays listed, and the user is
    // told where it is; once it can go, the next start removes it and forgets it.
    void leftoverThatCannotGoIsTold()
    {
        TempHome home;
        g_process.ProgramDir = home.path();
        QTemporaryDir place;
        const QString part = place.filePath(QStringLiteral("月末.dbf.2147483640-0badc0de.part"));
        QVERIFY(QDir(place.path()).mkpath(QStringLiteral("月末.dbf.2147483640-0badc0de.part/in")));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("BackUp")));
        QVERIFY(writeFile(BackupFolder() + QStringLiteral("/unfinished-backups.txt"), part.toUtf8() + '\n'));
        ScriptedPrompt prompt;
        QCOMPARE(RemoveUnfinishedBackups(), QStringList{part});
        QCOMPARE(prompt.texts().size(), 1);
        QVERIFY2(prompt.texts().first().contains(QDir::toNativeSeparators(part)), qPrintable(prompt.texts().first()));
        QVERIFY(QDir(part).removeRecursively());
        QVERIFY(writeFile(part, "unfinished"));
        QVERIFY(writeFile(part + QStringLiteral("-journal"), "unfinished"));
        QCOMPARE(RemoveUnfinishedBackups(), QStringList());
        QCOMPARE(filesIn(place.path()), QStringList());
        QCOMPARE(filesIn(BackupFolder()), QStringList());
        QCOMPARE(prompt.texts().size(), 1);
    }

    // A restore killed while it waits for another program's write lock (its copy of the backup is
    // written): the database is as it was with the other program's rows, and the next restore
    // (as the next start) removes the copy.
    void killedSqliteRestoreLeavesTheDatabase()
    {
        TempHome home;
        g_process.ProgramDir = home.path();
        QString unused;
        const QString connection = systemDatabase(QStringLiteral("sqlite"), home, &unused);
        QVERIFY(!connection.isEmpty());
        const QString live = home.file(QStringLiteral("sys.dvi"));
        const QString backup = home.file(QStringLiteral("backup.dbf"));
        QVERIFY(QFile::copy(live, backup));
        SqliteHolder other(live);
        QCOMPARE(other.run(QStringLiteral("begin immediate; create table Mine(A int); insert into Mine values(1);")), QString());
        Child child(QStringLiteral("restore"), connection, backup, home.path());
        const QString listed = BackupFolder() + QStringLiteral("/unfinished-backups.txt");
        const auto copyWritten = [&] {
            const QStringList parts = QDir(home.path()).entryList({QStringLiteral("sys.dvi.*.part")}, QDir::Files);
            return parts.size() == 1 && readFile(listed).contains(parts.first());
        };
        QTRY_VERIFY_WITH_TIMEOUT(copyWritten(), 60000);
        QVERIFY(child.kill());
        QCOMPARE(other.run(QStringLiteral("commit; pragma integrity_check; select count(*) from Mine;")),
                 QStringLiteral("ok\n1"));

        ScriptedPrompt prompt;
        CDbConnection db;
        QVERIFY(db.Open(connection));
        ConnectionLock lock;
        const SharedConnection shared(db, lock);
        QVERIFY(RestoreAccessDatabase(shared, backup, [&db, connection] { return db.Open(connection); }));
        QCOMPARE(filesIn(home.path()), (QStringList{QStringLiteral("backup.dbf"), QStringLiteral("sys.dvi")}));
        QCOMPARE(filesIn(BackupFolder()), QStringList());
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("成功恢复数据库!")});
    }

    // A compaction killed while it waits for another program's read to end, holding the lock that
    // keeps new readers out: every row is there, and nothing of it stays beside the database once
    // the program starts again.
    void killedCompactionLeavesTheDatabase()
    {
        TempHome home;
        g_process.ProgramDir = home.path();
        QString unused;
        const QString connection = systemDatabase(QStringLiteral("sqlite"), home, &unused);
        QVERIFY(!connection.isEmpty());
        const QString live = home.file(QStringLiteral("sys.dvi"));
        SqliteHolder other(live);
        QCOMPARE(other.run(QStringLiteral("create table Mine(A int); insert into Mine values(1),(2);\n"
                                          "begin; select count(*) from Mine;")),
                 QStringLiteral("2"));
        Child child(QStringLiteral("compact"), connection, QString(), home.path());
        // A new reader is kept out once the compaction waits for the file to itself.
        const auto newReaderKeptOut = [&] {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(QFile::encodeName(live).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            const bool busy = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) == SQLITE_BUSY;
            sqlite3_close(db);
            return busy;
        };
        QTRY_VERIFY_WITH_TIMEOUT(newReaderKeptOut(), 60000);
        QVERIFY(child.kill());
        QCOMPARE(other.run(QStringLiteral("commit;")), QString());

        CDbConnection db;
        QVERIFY(db.Open(connection));
        CADORecordset rs(&db);
        QVERIFY(rs.OpenQuery(QStringLiteral("pragma integrity_check")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 0), QStringLiteral("ok"));
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from Mine")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 0), QStringLiteral("2"));
        // Its rebuild beside the database goes at the next start.
        QCOMPARE(RemoveUnfinishedBackups(), QStringList());
        QCOMPARE(filesIn(home.path()), QStringList{QStringLiteral("sys.dvi")});
        QCOMPARE(ReadBackupList(QStringLiteral("unfinished-backups.txt")), QStringList());
    }

    // A backup to a chosen file killed while another program holds the database exclusively:
    // the next start removes its copy.
    void killedSqliteBackupGoesAtTheNextStart()
    {
        TempHome home;
        g_process.ProgramDir = home.path();
        QString unused;
        const QString connection = systemDatabase(QStringLiteral("sqlite"), home, &unused);
        QVERIFY(!connection.isEmpty());
        QTemporaryDir place;
        SqliteHolder other(home.file(QStringLiteral("sys.dvi")));
        QCOMPARE(other.run(QStringLiteral("begin exclusive;")), QString());
        Child child(QStringLiteral("backup"), connection, place.filePath(QStringLiteral("月末.dbf")), home.path());
        QTRY_COMPARE_WITH_TIMEOUT(QDir(place.path()).entryList({QStringLiteral("*.part")}, QDir::Files).size(), 1, 60000);
        QVERIFY(child.kill());
        QCOMPARE(other.run(QStringLiteral("commit;")), QString());
        ScriptedPrompt prompt;
        QCOMPARE(RemoveUnfinishedBackups(), QStringList());
        QCOMPARE(filesIn(place.path()), QStringList());
        QCOMPARE(filesIn(BackupFolder()), QStringList());
        QCOMPARE(prompt.texts(), QStringList());
    }

    // A PostgreSQL restore killed while pg_restore runs: pg_restore ends with it, and the next
    // start drops the database it was restoring into; the program's database stays.
    void killedPostgresRestoreGoesAtTheNextStart()
    {
        const QString server = DbTestEngine::serverConnectionString();
        if (server.isEmpty())
            END_FOR_DATABASE(true, DbTestEngine::missingServerReason());
        TempHome home;
        g_process.ProgramDir = home.path();
        QString pgDatabase;
        const QString connection = systemDatabase(QStringLiteral("postgres"), home, &pgDatabase);
        QVERIFY(!connection.isEmpty());
        const auto dropDatabase = qScopeGuard([&] { DbTestEngine::dropDatabase(pgDatabase); });
        QTemporaryDir fakeBin;
        const QString pidFile = fakeBin.filePath(QStringLiteral("pg_restore.pid"));
        // A pg_restore that accepts any file as a dump, and one that, restoring, has the program
        // that runs it killed and runs on.
        QVERIFY(writeFile(fakeBin.filePath(QStringLiteral("pg_restore")),
                          "#!/bin/sh\nfor a; do [ \"$a\" = --list ] && exit 0; done\n"
                          "echo $$ > '" + QFile::encodeName(pidFile) + "'\nkill -9 $PPID\nexec sleep 600\n"));
        QFile::setPermissions(fakeBin.filePath(QStringLiteral("pg_restore")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(writeFile(home.file(QStringLiteral("dump.bak")), "PGDMP"));
        Child child(QStringLiteral("restore"), connection, home.file(QStringLiteral("dump.bak")), home.path(),
                    fakeBin.path());
        QVERIFY(child.process.waitForFinished(60000));
        QCOMPARE(child.process.exitStatus(), QProcess::CrashExit);
        const qint64 restorer = readFile(pidFile).trimmed().toLongLong();
        QVERIFY(restorer > 0);
        const auto endRestorer = qScopeGuard([&] {
            if (!processGone(restorer))
                ::kill(pid_t(restorer), SIGKILL);
        });
        QTRY_VERIFY_WITH_TIMEOUT(processGone(restorer), 60000);

        CDbConnection master;
        QVERIFY(master.Open(DbTestEngine::superuserConnectionString()));
        const auto sideDatabases = [&] {
            CADORecordset rs(&master);
            rs.OpenQuery(QStringLiteral("select count(*) from pg_database where datname like '%1\\_%%'").arg(pgDatabase));
            return rs.GetFieldTextAt(0, 0, 0);
        };
        QCOMPARE(sideDatabases(), QStringLiteral("1"));
        ScriptedPrompt prompt;
        QCOMPARE(RemoveUnfinishedRestores(connection), QStringList());
        QCOMPARE(sideDatabases(), QStringLiteral("0"));
        CDbConnection db;
        QVERIFY(db.Open(connection));
        QCOMPARE(filesIn(BackupFolder()), QStringList());
        QCOMPARE(prompt.texts(), QStringList());
    }
};

// The backup that killedBackupGoesAtTheNextStart runs in a process of its own (this program,
// started again with the backup's connection and target).
int backUpInChild(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    g_process.ProgramDir = qEnvironmentVariable("LUMO_PROGRAM_DIR_FOR_CHILD");
    ScriptedPrompt prompt;
    const QString connection = qEnvironmentVariable(qPrintable(kChildConnection));
    const QString target = qEnvironmentVariable(qPrintable(kChildTarget));
    const QString action = qEnvironmentVariable(qPrintable(kChildAction));
    const bool sqlite = IsAccessConnection(connection);
    if (action == QLatin1String("restore") || action == QLatin1String("compact")) {
        CDbConnection db;
        if (!db.Open(connection))
            return 2;
        if (action == QLatin1String("compact")) {
            QString error;
            return CompactAccessDatabase(db, &error) ? 0 : 1;
        }
        ConnectionLock lock;
        const SharedConnection shared(db, lock);
        const DatabaseReconnect reopen = [&db, connection] { return db.Open(connection); };
        return (sqlite ? RestoreAccessDatabase(shared, target, reopen) : RestoreSqlServerDatabase(shared, target, reopen))
            ? 0
            : 1;
    }
    return (sqlite ? BackupAccessDatabase(connection, target) : BackupSqlServerDatabase(connection, target)) ? 0 : 1;
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(qPrintable(kChildConnection)))
        return backUpInChild(argc, argv);
    QTEST_MAIN_SETUP()
    TestBackupLeftovers test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_backupleftovers.moc"
