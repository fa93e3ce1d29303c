// Compaction of the "Access" (SQLite) database: the file shrinks and keeps every row; a damaged
// file that cannot be compacted stays byte for byte as it was, and the connection is open again.
// Another program that holds the database open, in either journal mode, keeps every row it wrote
// before and after; while it holds a write transaction the compaction is refused.
#include "admin/core/SystemDatabase.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "shell/DatabaseCompaction.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "tests/common/SqliteHolder.h"
#include "tests/common/TempHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

int rowCount(CDbConnection &db)
{
    CADORecordset rs(&db);
    if (!rs.OpenQuery(QStringLiteral("select count(*) from Filler")))
        return -1;
    return rs.GetFieldTextAt(0, 0, 0).toInt();
}

} // namespace

class TestDatabaseCompaction : public QObject {
    Q_OBJECT

    // A system database with a table of 2000 rows, of which the first 1900 were deleted again.
    static bool fill(CDbConnection &db)
    {
        if (!db.Execute(QStringLiteral("create table Filler(ID int primary key, Text varchar(400))")))
            return false;
        db.BeginTrans();
        for (int i = 1; i <= 2000; ++i)
            if (!db.Execute(QStringLiteral("insert into Filler(ID,Text) values(%1,'%2')")
                                .arg(i).arg(QString(300, QLatin1Char('x')))))
                return false;
        return db.CommitTrans() && db.Execute(QStringLiteral("delete from Filler where ID<=1900"));
    }

private slots:
    void shrinksAndKeepsEveryRow()
    {
        TempHome home;
        g_process.ProgramDir = home.path();
        QVERIFY(CreateAccessDatabase(home.file(QStringLiteral("sys.dvi"))));
        CDbConnection db;
        QVERIFY(db.Open(kConnection));
        QVERIFY(fill(db));
        const qint64 before = QFileInfo(home.file(QStringLiteral("sys.dvi"))).size();
        QString error;
        QVERIFY2(CompactAccessDatabase(db, &error), qPrintable(error));
        QVERIFY(db.IsOpen());
        QVERIFY(QFileInfo(home.file(QStringLiteral("sys.dvi"))).size() < before / 2);
        QCOMPARE(rowCount(db), 100);
        QVERIFY(db.Execute(QStringLiteral("select count(*) from model")));
        QCOMPARE(QDir(home.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    }

    void damagedFileStaysAsItWas()
    {
        TempHome home;
        g_process.ProgramDir = home.path();
        const QString path = home.file(QStringLiteral("sys.dvi"));
        QVERIFY(CreateAccessDatabase(path));
        CDbConnection db;
        QVERIFY(db.Open(kConnection));
        QVERIFY(fill(db));
        db.Close();
        {
            // The last page (a data page of Filler) becomes garbage; the schema stays readable.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(file.size() - 4096));
            file.write(QByteArray(4096, '\xA5'));
        }
        QVERIFY(db.Open(kConnection));
        const QByteArray hash = fileHash(path);
        QString error;
        QVERIFY(!CompactAccessDatabase(db, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(fileHash(path), hash);
        QVERIFY(db.IsOpen());
        QCOMPARE(QDir(home.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    }

    void anotherProgramHoldsTheDatabase_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<bool>("writing"); // the other program holds a write transaction
        for (const char *journal : {"delete", "wal"}) {
            QTest::addRow("%s", journal) << QString::fromLatin1(journal) << false;
            QTest::addRow("%s, other program writing", journal) << QString::fromLatin1(journal) << true;
        }
    }
    void anotherProgramHoldsTheDatabase()
    {
        QFETCH(QString, journal);
        QFETCH(bool, writing);
        TempHome home;
        g_process.ProgramDir = home.path();
        const QString path = home.file(QStringLiteral("sys.dvi"));
        QVERIFY(CreateAccessDatabase(path));
        CDbConnection db;
        QVERIFY(db.Open(kConnection));
        QVERIFY(fill(db));
        db.Close();
        // Its rows not yet written back from the WAL file.
        auto held = std::make_unique<SqliteHolder>(path);
        SqliteHolder &other = *held;
        QCOMPARE(other.run(QStringLiteral("pragma journal_mode=%1; pragma wal_autocheckpoint=0;\n"
                                          "insert into Filler values(5001,'other before');").arg(journal)),
                 journal + QStringLiteral("\n0"));
        QVERIFY(db.Open(kConnection));
        if (writing)
            QCOMPARE(other.run(QStringLiteral("begin immediate; insert into Filler values(5002,'pending');")), QString());
        const qint64 before = QFileInfo(path).size();
        QString error;
        const bool compacted = CompactAccessDatabase(db, &error);
        QVERIFY(db.IsOpen());
        if (writing) {
            QVERIFY(!compacted);
            QVERIFY2(error.contains(QStringLiteral("正被其他程序使用")), qPrintable(error));
            QCOMPARE(other.run(QStringLiteral("commit;")), QString());
        } else {
            QVERIFY2(compacted, qPrintable(error));
            QVERIFY(QFileInfo(path).size() < before / 2);
        }
        QCOMPARE(other.run(QStringLiteral("pragma integrity_check;")), QStringLiteral("ok"));
        QCOMPARE(other.run(QStringLiteral("insert into Filler values(5003,'other after');")), QString());
        QCOMPARE(rowCount(db), writing ? 103 : 102);
        QCOMPARE(other.run(QStringLiteral("select count(*) from Filler;")), QString::number(writing ? 103 : 102));
        // Once both programs have closed it (the WAL file written back), the file is whole.
        held.reset();
        db.Close();
        QVERIFY(db.Open(kConnection));
        QCOMPARE(rowCount(db), writing ? 103 : 102);
        CADORecordset check(&db);
        QVERIFY(check.OpenQuery(QStringLiteral("pragma integrity_check")));
        QCOMPARE(check.GetFieldTextAt(0, 0, 0), QStringLiteral("ok"));
        QCOMPARE(QDir(home.path()).entryList({QStringLiteral("*.part*")}, QDir::Files), QStringList());
    }
};

QTEST_MAIN(TestDatabaseCompaction)
#include "tst_databasecompaction.moc"
