// Backup and restore of the program's database on both engines: a backup named by its day is
// restored over a changed row; a second backup of the day keeps the first; a backup that fails or
// is killed keeps the earlier file, and what a killed one left goes at the next backup; a
// damaged or foreign file changes nothing, leaves the program connected and is refused saying why.
// On SQLite another program holds the database (and the backup) open, in either journal mode: the
// restore keeps the rows of the backup's WAL file, leaves a whole file in the database's own
// mode, and the other program's later writes stay; while it writes, the restore is refused. A
// backup onto the database itself or its journal is refused.
#include "admin/core/SystemDatabase.h"
#include "data/CDbConnection.h"
#include "platform/db/AdoRecordset.h"
#include "shell/DatabaseBackup.h"
#include "shell/KorvexEngine.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "tests/common/BusyWindow.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/SqliteHolder.h"
#include "tests/common/TempHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A new system database on the engine.
struct SystemDb {
    QString connectionString;
    QString database; // PostgreSQL
    QString reason;   // why it was not made
    bool serverMissing = false;

    SystemDb(const QString &engine, const TempHome &home)
    {
        if (engine == QLatin1String("sqlite")) {
            if (CreateAccessDatabase(home.file(QStringLiteral("sys.dvi"))))
                connectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");
        } else {
            const QString server = DbTestEngine::serverConnectionString();
            if (server.isEmpty()) {
                reason = DbTestEngine::missingServerReason();
                serverMissing = true;
                return;
            }
            database = DbTestEngine::uniqueName(QStringLiteral("lumo_backup"));
            if (CreateSqlServerDatabase(database, server))
                connectionString = DbTestEngine::withCatalog(server, database);
        }
        if (connectionString.isEmpty() && reason.isEmpty())
            reason = QStringLiteral("the system database was not created");
    }
    // Opens the database and gives it a table Goods with one row named name.
    bool openWithGoods(CDbConnection &db, const QString &name) const
    {
        return db.Open(connectionString)
            && db.Execute(QStringLiteral("create table Goods(ID int primary key, Name varchar(20))"))
            && db.Execute(QStringLiteral("insert into Goods(ID,Name) values(1,'%1')").arg(name));
    }
    ~SystemDb()
    {
        if (!database.isEmpty())
            DbTestEngine::dropDatabase(database);
    }
};

QString goodsName(CDbConnection &db)
{
    adodb::AdoRecordset rs;
    try {
        rs.open(QStringLiteral("select Name from Goods where ID=1"), db.GetConnection());
        return rs.isEOF() ? QString() : rs.value(0).toString();
    } catch (const adodb::DbError &) {
        return QStringLiteral("<error>");
    }
}

QString extensionOf(const QString &engine)
{
    return engine == QLatin1String("sqlite") ? QStringLiteral("dbf") : QStringLiteral("bak");
}

bool backUp(const QString &engine, CDbConnection &db, const QString &target)
{
    return engine == QLatin1String("sqlite") ? BackupAccessDatabase(db.GetConnectionString(), target)
                                             : BackupSqlServerDatabase(db.GetConnectionString(), target);
}

bool restore(const QString &engine, CDbConnection &db, const QString &file)
{
    // The program's connection opened again with its own string.
    const QString connectionString = db.GetConnectionString();
    const DatabaseReconnect reopen = [&db, connectionString] { return db.Open(connectionString); };
    ConnectionLock lock;
    const SharedConnection shared(db, lock);
    return engine == QLatin1String("sqlite") ? RestoreAccessDatabase(shared, file, reopen)
                                             : RestoreSqlServerDatabase(shared, file, reopen);
}

// The journal mode a SQLite file's header gives every connection that opens it.
QString headerJournalMode(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.at(18) == 2 && header.at(19) == 2 ? QStringLiteral("wal")
                                                                            : QStringLiteral("delete");
}

} // namespace

class TestDatabaseBackup : public QObject {
    Q_OBJECT

    void engines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

private slots:
    void namesAndKinds()
    {
        QCOMPARE(BackupFileName(QDate(2024, 3, 5), QStringLiteral("bak")), QStringLiteral("2024-3-5.bak"));
        QCOMPARE(BackupFileName(QDate(2024, 12, 25), QStringLiteral("dbf")), QStringLiteral("2024-12-25.dbf"));
        QVERIFY(IsAccessConnection(QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data Source=a.dvi")));
        QVERIFY(IsAccessConnection(QStringLiteral("provider=sqlite;Data Source=a.dvi")));
        QVERIFY(!IsAccessConnection(QStringLiteral("Provider=SQLOLEDB;Data Source=127.0.0.1")));
    }

    void backupThenRestoreBringsTheRowBack_data() { engines(); }
    void backupThenRestoreBringsTheRowBack()
    {
        QFETCH(QString, engine);
        TempHome home;
        g_process.ProgramDir = home.path();
        SystemDb system(engine, home);
        if (!system.reason.isEmpty())
            END_FOR_DATABASE(system.serverMissing, system.reason);
        CDbConnection db;
        QVERIFY(system.openWithGoods(db, QStringLiteral("before")));

        ScriptedPrompt prompt;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("BackUp")));
        const QString target =
            BackupFolder() + QLatin1Char('/') + BackupFileName(QDate(2024, 3, 5), extensionOf(engine));
        QVERIFY(backUp(engine, db, target));
        QVERIFY(QFileInfo(target).size() > 0);
        QCOMPARE(QDir(BackupFolder()).entryList(QDir::Files), QStringList{QFileInfo(target).fileName()});

        QVERIFY(db.Execute(QStringLiteral("update Goods set Name='after' where ID=1")));
        QVERIFY(restore(engine, db, target));
        QVERIFY(db.IsOpen());
        QCOMPARE(goodsName(db), QStringLiteral("before"));
        const QString restored = engine == QLatin1String("sqlite") ? QStringLiteral("成功恢复数据库!")
                                                                     : QStringLiteral("成功恢复数据库");
        QCOMPARE(prompt.texts(), QStringList({QStringLiteral("备份成功完成!"), restored}));
        // Nothing is left beside the database or the backups.
        QCOMPARE(QDir(BackupFolder()).entryList(QDir::Files).size(), 1);
        QVERIFY(QDir(home.path()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
        if (engine == QLatin1String("postgres")) {
            // The old database went once the restored one had taken its name.
            CDbConnection master;
            QVERIFY(master.Open(DbTestEngine::serverConnectionString()));
            adodb::AdoRecordset rs;
            rs.open(QStringLiteral("select count(*) from pg_database where datname like '%1%%'")
                        .arg(system.database),
                    master.GetConnection());
            QCOMPARE(rs.value(0).toInt(), 1);
        }
    }

    // A damaged file, a file of another kind and a missing file change nothing, and the program
    // stays connected.
    void badBackupChangesNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QString>("reason");
        for (const char *engine : {"sqlite", "postgres"}) {
            const bool sqlite = QByteArray(engine) == "sqlite";
            QTest::addRow("%s damaged", engine) << QString::fromLatin1(engine)
                                                << QByteArray("SQLite format 3\0garbage", 24)
                                                << (sqlite ? QStringLiteral("不是数据库文件") : QStringLiteral("不是数据库备份文件"));
            QTest::addRow("%s text", engine) << QString::fromLatin1(engine) << QByteArray("not a backup")
                                             << (sqlite ? QStringLiteral("不是数据库文件") : QStringLiteral("不是数据库备份文件"));
            QTest::addRow("%s missing", engine) << QString::fromLatin1(engine) << QByteArray()
                                                << QStringLiteral("不存在");
        }
    }
    void badBackupChangesNothing()
    {
        QFETCH(QString, engine);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        TempHome home;
        g_process.ProgramDir = home.path();
        SystemDb system(engine, home);
        if (!system.reason.isEmpty())
            END_FOR_DATABASE(system.serverMissing, system.reason);
        CDbConnection db;
        QVERIFY(system.openWithGoods(db, QStringLiteral("kept")));
        const QString file = home.file(QStringLiteral("bad.") + extensionOf(engine));
        if (!content.isEmpty()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        ScriptedPrompt prompt;
        QVERIFY(!restore(engine, db, file));
        // The heading the user knows, then why, naming the file.
        const QString heading = engine == QLatin1String("sqlite") ? QStringLiteral("恢复数据库失败!\n")
                                                                    : QStringLiteral("恢复数据库失败\n");
        QCOMPARE(prompt.texts().size(), 1);
        const QString text = prompt.texts().first();
        QVERIFY2(text.startsWith(heading) && text.contains(reason) && text.contains(file), qPrintable(text));
        QVERIFY(db.IsOpen());
        QCOMPARE(goodsName(db), QStringLiteral("kept"));
    }

    // 备份当前数据 twice a day: the second backup takes the next name of the day and the first
    // keeps what it held; what a killed backup of a program that is gone left goes.
    void secondBackupOfTheDayKeepsTheFirst_data() { engines(); }
    void secondBackupOfTheDayKeepsTheFirst()
    {
        QFETCH(QString, engine);
        TempHome home;
        g_process.ProgramDir = home.path();
        SystemDb system(engine, home);
        if (!system.reason.isEmpty())
            END_FOR_DATABASE(system.serverMissing, system.reason);
        CDbConnection db;
        QVERIFY(system.openWithGoods(db, QStringLiteral("first")));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("BackUp")));
        const QString day = BackupFileName(QDate::currentDate(), extensionOf(engine));
        const QString left = day + QStringLiteral(".2147483640-0badc0de.part");
        for (const QString &name : {left, left + QStringLiteral("-journal")}) {
            QFile file(BackupFolder() + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("unfinished");
        }
        ScriptedPrompt prompt;
        QVERIFY(backUp(engine, db, QString()));
        const QString first = BackupFolder() + QLatin1Char('/') + day;
        QFile firstFile(first);
        QVERIFY(firstFile.open(QIODevice::ReadOnly));
        const QByteArray firstBytes = firstFile.readAll();
        firstFile.close();
        QVERIFY(db.Execute(QStringLiteral("update Goods set Name='second' where ID=1")));
        QVERIFY(backUp(engine, db, QString()));
        const QString second = QStringLiteral("%1(2).%2").arg(day.section(u'.', 0, 0), extensionOf(engine));
        QStringList expected{day, second};
        expected.sort();
        QStringList names = QDir(BackupFolder()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        QCOMPARE(names, expected);
        QVERIFY(firstFile.open(QIODevice::ReadOnly));
        QCOMPARE(firstFile.readAll(), firstBytes);
        // The first backup still holds the row as it was.
        QVERIFY(restore(engine, db, first));
        QCOMPARE(goodsName(db), QStringLiteral("first"));
        QVERIFY(restore(engine, db, BackupFolder() + QLatin1Char('/') + second));
        QCOMPARE(goodsName(db), QStringLiteral("second"));
    }

    // A SQLite file that is sound but not a system database is refused too.
    void foreignSqliteFileIsRefused()
    {
        TempHome home;
        g_process.ProgramDir = home.path();
        SystemDb system(QStringLiteral("sqlite"), home);
        CDbConnection db;
        QVERIFY(db.Open(system.connectionString));
        const QString other = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=other.dbf");
        {
            adodb::AdoConnection::createDatabase(other, home.path());
            CDbConnection foreign;
            QVERIFY(foreign.Open(other));
            QVERIFY(foreign.Execute(QStringLiteral("create table T(A int)")));
        }
        ScriptedPrompt prompt;
        QVERIFY(!restore(QStringLiteral("sqlite"), db, home.file(QStringLiteral("other.dbf"))));
        QVERIFY(db.IsOpen());
        QVERIFY(db.Execute(QStringLiteral("select count(*) from model")));
    }

    // A backup that fails halfway (SQLite: the database file is gone; PostgreSQL: pg_dump is
    // killed while writing) keeps the earlier backup of the same name.
    void failedBackupKeepsTheEarlierFile_data() { engines(); }
    void failedBackupKeepsTheEarlierFile()
    {
        QFETCH(QString, engine);
        TempHome home;
        g_process.ProgramDir = home.path();
        SystemDb system(engine, home);
        if (!system.reason.isEmpty())
            END_FOR_DATABASE(system.serverMissing, system.reason);
        CDbConnection db;
        QVERIFY(db.Open(system.connectionString));
        ScriptedPrompt prompt;
        const QString target = home.file(QStringLiteral("earlier.") + extensionOf(engine));
        {
            QFile earlier(target);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("the earlier backup");
        }
        QTemporaryDir fakeBin;
        if (engine == QLatin1String("sqlite")) {
            db.Close();
            QVERIFY(QFile::rename(home.file(QStringLiteral("sys.dvi")), home.file(QStringLiteral("moved.dvi"))));
            QVERIFY(!BackupAccessDatabase(db.GetConnectionString(), target));
            QVERIFY(prompt.texts().last().startsWith(QStringLiteral("备份失败.原文件位置:sys.dvi")));
        } else {
            // A pg_dump that writes part of its file and dies.
            const QString script = fakeBin.filePath(QStringLiteral("pg_dump"));
            QFile out(script);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("#!/bin/sh\nwhile [ $# -gt 0 ]; do [ \"$1\" = -f ] && out=$2; shift; done\n"
                      "printf 'PGDMP partial' > \"$out\"\nkill -9 $$\n");
            out.close();
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("LUMO_PG_BINDIR", QFile::encodeName(fakeBin.path()));
            const bool backedUp = BackupSqlServerDatabase(db.GetConnectionString(), target);
            qunsetenv("LUMO_PG_BINDIR");
            QVERIFY(!backedUp);
            QCOMPARE(prompt.boxes.last().caption, QStringLiteral("备份数据失败!"));
        }
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("the earlier backup"));
        QCOMPARE(QDir(home.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    }

    // On PostgreSQL pg_dump and pg_restore run behind the busy window; its 取消 ends them (here
    // they would not end by themselves): the cancelled backup leaves no file, the cancelled
    // restore leaves the database with its rows and no side database.
    void cancelledDumpAndRestoreChangeNothing()
    {
        TempHome home;
        g_process.ProgramDir = home.path();
        SystemDb system(QStringLiteral("postgres"), home);
        if (!system.reason.isEmpty())
            END_FOR_DATABASE(system.serverMissing, system.reason);
        CDbConnection db;
        QVERIFY(system.openWithGoods(db, QStringLiteral("before")));
        ScriptedPrompt prompt;
        const QString target = home.file(QStringLiteral("chosen.bak"));
        QVERIFY(BackupSqlServerDatabase(db.GetConnectionString(), target));
        QVERIFY(db.Execute(QStringLiteral("update Goods set Name='after' where ID=1")));

        // pg_dump writes part of its file and waits; pg_restore reads a file's contents as the
        // real one does, and waits when asked to restore.
        const QString realBin = KorvexEngine::BinDir();
        QTemporaryDir fakeBin;
        const auto script = [&](const char *name, const QByteArray &text) {
            QFile out(fakeBin.filePath(QString::fromLatin1(name)));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("#!/bin/sh\n" + text);
            out.close();
            QFile::setPermissions(out.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        script("pg_dump", "while [ $# -gt 0 ]; do [ \"$1\" = -f ] && out=$2; shift; done\n"
                          "printf 'PGDMP partial' > \"$out\"\nexec sleep 600\n");
        script("pg_restore", "case \"$*\" in *--list*) exec '" + QFile::encodeName(realBin) + "/pg_restore' \"$@\";; esac\n"
                             "exec sleep 600\n");
        qputenv("LUMO_PG_BINDIR", QFile::encodeName(fakeBin.path()));
        prompt.boxes.clear();
        busywindow::CancelAtStage(QStringLiteral("正在备份数据库"));
        const QString cancelled = home.file(QStringLiteral("cancelled.bak"));
        const bool backedUp = BackupSqlServerDatabase(db.GetConnectionString(), cancelled);
        busywindow::CancelAtStage(QStringLiteral("正在从备份文件"));
        const bool restored = restore(QStringLiteral("postgres"), db, target);
        qunsetenv("LUMO_PG_BINDIR");
        QVERIFY(!backedUp && !restored);
        QCOMPARE(prompt.texts(), (QStringList{QStringLiteral("备份已取消,没有生成备份文件。"),
                                              QStringLiteral("恢复已取消,数据库未作改动。")}));
        QCOMPARE(QDir(home.path()).entryList({QStringLiteral("*.bak*")}, QDir::Files),
                 QStringList{QStringLiteral("chosen.bak")});
        QVERIFY(db.IsOpen());
        QCOMPARE(goodsName(db), QStringLiteral("after"));
        CDbConnection master;
        QVERIFY(master.Open(DbTestEngine::serverConnectionString()));
        adodb::AdoRecordset rs;
        rs.open(QStringLiteral("select count(*) from pg_database where datname like '%1%%'").arg(system.database),
                master.GetConnection());
        QCOMPARE(rs.value(0).toInt(), 1);
    }

    // The backup is a database in WAL mode that another program holds open, its last rows only
    // in the WAL file; the program's database is held open by a third program in the journal
    // mode of the row, with rows of its own not yet written back.
    void restoreUnderAnotherProgram_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<bool>("writing"); // the other program holds a write transaction
        for (const char *journal : {"delete", "wal"}) {
            QTest::addRow("%s", journal) << QString::fromLatin1(journal) << false;
            QTest::addRow("%s, other program writing", journal) << QString::fromLatin1(journal) << true;
        }
    }
    void restoreUnderAnotherProgram()
    {
        QFETCH(QString, journal);
        QFETCH(bool, writing);
        TempHome home;
        g_process.ProgramDir = home.path();
        SystemDb system(QStringLiteral("sqlite"), home);
        QVERIFY(system.reason.isEmpty());
        const QString live = home.file(QStringLiteral("sys.dvi"));
        const QString backup = home.file(QStringLiteral("backup.dbf"));
        CDbConnection db;
        QVERIFY(system.openWithGoods(db, QStringLiteral("live")));
        ScriptedPrompt prompt;
        QVERIFY(BackupAccessDatabase(db.GetConnectionString(), backup));

        SqliteHolder server(backup);
        QCOMPARE(server.run(QStringLiteral("pragma journal_mode=wal; pragma wal_autocheckpoint=0;\n"
                                           "update Goods set Name='backup' where ID=1;\n"
                                           "insert into Goods values(2,'only in the wal');")),
                 QStringLiteral("wal\n0"));
        QVERIFY(QFileInfo(backup + QStringLiteral("-wal")).size() > 0);

        db.Close();
        SqliteHolder other(live);
        QCOMPARE(other.run(QStringLiteral("pragma journal_mode=%1; pragma wal_autocheckpoint=0;\n"
                                          "insert into Goods values(10,'other before');").arg(journal)),
                 journal == QLatin1String("wal") ? QStringLiteral("wal\n0") : QStringLiteral("delete\n0"));
        QVERIFY(db.Open(system.connectionString));
        if (writing)
            QCOMPARE(other.run(QStringLiteral("begin immediate; insert into Goods values(11,'other pending');")),
                     QString());

        prompt.boxes.clear();
        const bool restored = restore(QStringLiteral("sqlite"), db, backup);
        QVERIFY(db.IsOpen());
        if (writing) {
            QVERIFY(!restored);
            QVERIFY2(prompt.texts().value(0).contains(QStringLiteral("正被其他程序写入")), qPrintable(prompt.texts().join(u'|')));
            QCOMPARE(other.run(QStringLiteral("commit;")), QString());
            QCOMPARE(other.run(QStringLiteral("select group_concat(Name,'|') from (select Name from Goods order by ID);")),
                     QStringLiteral("live|other before|other pending"));
        } else {
            QVERIFY(restored);
            QCOMPARE(prompt.texts(), QStringList{QStringLiteral("成功恢复数据库!")});
            QCOMPARE(other.run(QStringLiteral("pragma integrity_check;")), QStringLiteral("ok"));
            QCOMPARE(other.run(QStringLiteral("select group_concat(Name,'|') from (select Name from Goods order by ID);")),
                     QStringLiteral("backup|only in the wal"));
            QCOMPARE(goodsName(db), QStringLiteral("backup"));
        }
        // What the other program writes afterwards is in the database file.
        QCOMPARE(other.run(QStringLiteral("insert into Goods values(12,'other after');")), QString());
        QCOMPARE(other.run(QStringLiteral("select count(*) from Goods where ID=12;")), QStringLiteral("1"));
        QCOMPARE(goodsName(db), restored ? QStringLiteral("backup") : QStringLiteral("live"));
        adodb::AdoRecordset rs;
        rs.open(QStringLiteral("select count(*) from Goods where ID=12"), db.GetConnection());
        QCOMPARE(rs.value(0).toInt(), 1);
        // The database keeps its journal mode, and nothing of the restore stays beside it.
        QCOMPARE(headerJournalMode(live), journal);
        QCOMPARE(QDir(home.path()).entryList({QStringLiteral("*.part*")}, QDir::Files), QStringList());
        QVERIFY(!QFileInfo::exists(BackupFolder() + QStringLiteral("/unfinished-backups.txt")));
    }

    // 备份至目录 onto the database file, its journal or a link to it: refused saying why, and the
    // program goes on writing.
    void backupOntoTheDatabaseIsRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("the file") << QStringLiteral("sys.dvi");
        QTest::newRow("another spelling") << QStringLiteral("sub/../sys.dvi");
        QTest::newRow("its journal") << QStringLiteral("sys.dvi-journal");
        QTest::newRow("its wal") << QStringLiteral("sys.dvi-wal");
        QTest::newRow("a link") << QStringLiteral("link.dvi");
    }
    void backupOntoTheDatabaseIsRefused()
    {
        QFETCH(QString, target);
        TempHome home;
        g_process.ProgramDir = home.path();
        SystemDb system(QStringLiteral("sqlite"), home);
        QVERIFY(system.reason.isEmpty());
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("sub")));
        QVERIFY(QFile::link(home.file(QStringLiteral("sys.dvi")), home.file(QStringLiteral("link.dvi"))));
        CDbConnection db;
        QVERIFY(system.openWithGoods(db, QStringLiteral("kept")));
        const QByteArray before = [&] {
            QFile file(home.file(QStringLiteral("sys.dvi")));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        ScriptedPrompt prompt;
        QVERIFY(!BackupAccessDatabase(db.GetConnectionString(), home.file(target)));
        QCOMPARE(prompt.texts().size(), 1);
        QVERIFY2(prompt.texts().first().startsWith(QStringLiteral("不能备份到当前数据库文件")), qPrintable(prompt.texts().first()));
        QFile file(home.file(QStringLiteral("sys.dvi")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QVERIFY(db.Execute(QStringLiteral("update Goods set Name='saved' where ID=1")));
        QCOMPARE(goodsName(db), QStringLiteral("saved"));
    }
};

QTEST_MAIN(TestDatabaseBackup)
#include "tst_databasebackup.moc"
