// What a killed backup to a file the user chose ("备份至目录") left beside that file, on both
// engines: removed at the next start of the program and at the next backup to that place, never
// a backup still under way there; a file of a killed backup that cannot be removed is kept listed
// and the user is told where it is.
#include "admin/core/SystemDatabase.h"
#include "data/CDbConnection.h"
#include "foundation/ProcessFacts.h"
#include "shell/DatabaseBackup.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kChildConnection = QStringLiteral("LUMO_BACKUP_CHILD_CONNECTION");
const QString kChildTarget = QStringLiteral("LUMO_BACKUP_CHILD_TARGET");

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
};

// The backup that killedBackupGoesAtTheNextStart runs in a process of its own (this program,
// started again with the backup's connection and target).
int backUpInChild(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    g_process.ProgramDir = qEnvironmentVariable("LUMO_PROGRAM_DIR_FOR_CHILD");
    ScriptedPrompt prompt;
    return BackupSqlServerDatabase(qEnvironmentVariable(qPrintable(kChildConnection)),
                                   qEnvironmentVariable(qPrintable(kChildTarget)))
        ? 0
        : 1;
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
