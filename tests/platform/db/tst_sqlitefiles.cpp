// The whole-file work on SQLite databases stopped by its cancel in the middle: a copy cancelled
// after its first pages leaves no file, a write into a live database cancelled after some of its
// pages are written leaves the database as it was (its one transaction rolled back), and a
// compaction cancelled in any stage before its last step leaves the file's bytes as they were; a
// cancel in the last step comes too late, and the work ends done. The cancel is given from the
// work's own progress report, at a known point of it. A write of another connection while a
// compaction runs is never lost.
#include "platform/LongWork.h"
#include "platform/db/SqliteFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

// Rows of 4 kB: a file of about 8 MB, many steps of the online backup.
constexpr int kRows = 2000;

QString run(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    QString result;
    if (sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK) {
            int rc;
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
                result += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
            if (rc != SQLITE_DONE)
                result = QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            result = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

bool makeDatabase(const QString &path, const QString &name)
{
    return run(path, QStringLiteral("create table T(ID int primary key, Name text, Data blob)")).isEmpty()
        && run(path, QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                                    "insert into T select i, '%2', randomblob(4000) from n")
                         .arg(kRows)
                         .arg(name))
               .isEmpty();
}

// Cancels itself once a report shows at least `after` done of a measured stage; counts reports.
struct CancelAfter {
    qint64 after;
    int reports = 0;
    qint64 lastDone = 0;
    LongWork work{[this](const QString &, qint64 done, qint64 total) {
        if (total <= 0)
            return;
        ++reports;
        lastDone = done;
        if (done >= after && done < total)
            work.Cancel();
    }};
    explicit CancelAfter(qint64 pages) : after(pages) {}
};

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Cancels itself at the first report of the stage that starts with `stage` once `after` units of
// it are done (0: at the stage's start); the stages it saw, and whether it saw the final step.
struct CancelAtStage {
    QString stage;
    qint64 after;
    QStringList stages;
    bool finalStep = false;
    bool cancelTaken = false;
    LongWork work{[this](const QString &now, qint64 done, qint64) {
                      if (stages.isEmpty() || stages.last() != now)
                          stages << now;
                      if (!cancelTaken && now.startsWith(stage) && done >= after)
                          cancelTaken = work.Cancel();
                  },
                  [this] { finalStep = true; }};
    CancelAtStage(const QString &s, qint64 units) : stage(s), after(units) {}
};

} // namespace

class TestSqliteFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString live, other;

private slots:
    void initTestCase()
    {
        live = dir.filePath(QStringLiteral("live.db"));
        other = dir.filePath(QStringLiteral("other.db"));
        QVERIFY(makeDatabase(live, QStringLiteral("old")));
        QVERIFY(makeDatabase(other, QStringLiteral("new")));
    }

    // A copy cancelled after its first pages removes what it wrote; one not cancelled reports
    // every step up to the whole file.
    void cancelledCopyLeavesNoFile()
    {
        const QString part = dir.filePath(QStringLiteral("copy.part"));
        CancelAfter cancel(1);
        QString error;
        QVERIFY(!adodb::WriteSqliteCopy(live, part, &error, &cancel.work));
        QCOMPARE(error, QStringLiteral("cancelled"));
        QCOMPARE(cancel.reports, 1);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("copy.part*")}, QDir::Files), QStringList());

        CancelAfter never(std::numeric_limits<qint64>::max());
        QVERIFY2(adodb::WriteSqliteCopy(live, part, &error, &never.work), qPrintable(error));
        QVERIFY(never.reports > 3);
        QCOMPARE(never.lastDone, QFileInfo(live).size() / 4096);
        QCOMPARE(run(part, QStringLiteral("select count(*) from T where Name='old'")), QString::number(kRows));
    }

    // The write into the live database, cancelled halfway through its pages: the database keeps
    // its rows, whole; another connection reads it meanwhile as it was.
    void cancelledWriteIntoLeavesTheDatabase()
    {
        const qint64 pages = QFileInfo(other).size() / 4096;
        CancelAfter cancel(pages / 2);
        QString error;
        QCOMPARE(adodb::WriteSqliteDatabaseInto(other, live, &error, &cancel.work), adodb::LiveChange::Cancelled);
        QVERIFY(cancel.lastDone >= pages / 2 && cancel.lastDone < pages);
        QCOMPARE(run(live, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
        QCOMPARE(run(live, QStringLiteral("select count(*) from T where Name='old'")), QString::number(kRows));
        QVERIFY(!QFileInfo::exists(live + QStringLiteral("-journal")));

        CancelAfter never(std::numeric_limits<qint64>::max());
        QCOMPARE(adodb::WriteSqliteDatabaseInto(other, live, &error, &never.work), adodb::LiveChange::Done);
        QCOMPARE(run(live, QStringLiteral("select count(*) from T where Name='new'")), QString::number(kRows));
    }

    // A compaction cancelled before it starts (its check is interrupted at once) leaves the file's
    // bytes as they were.
    void cancelledCompactionLeavesTheFile()
    {
        QVERIFY(run(live, QStringLiteral("delete from T where ID>10")).isEmpty());
        const qint64 size = QFileInfo(live).size();
        LongWork work;
        work.Cancel();
        QString error;
        QCOMPARE(adodb::CompactSqliteDatabase(live, &error, &work), adodb::LiveChange::Cancelled);
        QCOMPARE(QFileInfo(live).size(), size);
        QCOMPARE(run(live, QStringLiteral("select count(*) from T")), QStringLiteral("10"));
        QCOMPARE(adodb::CompactSqliteDatabase(live, &error, nullptr), adodb::LiveChange::Done);
        QVERIFY(QFileInfo(live).size() < size / 10);
    }

    // A compaction cancelled in its rebuild, at the start of its write or halfway through the
    // write's pages leaves the database's bytes as they were and no file beside it.
    void compactionCancelledAtEachStage_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<qint64>("after");
        QTest::newRow("rebuild") << QStringLiteral("正在压缩数据库") << qint64(0);
        QTest::newRow("write, start") << QStringLiteral("正在写入数据库") << qint64(0);
        QTest::newRow("write, halfway") << QStringLiteral("正在写入数据库") << qint64(300);
    }
    void compactionCancelledAtEachStage()
    {
        QFETCH(QString, stage);
        QFETCH(qint64, after);
        const QString path = dir.filePath(QStringLiteral("stages.db"));
        QVERIFY(makeDatabase(path, QStringLiteral("kept")));
        QVERIFY(run(path, QStringLiteral("delete from T where ID>1000")).isEmpty());
        const QByteArray hash = fileHash(path);
        CancelAtStage cancel(stage, after);
        QString error;
        QCOMPARE(adodb::CompactSqliteDatabase(path, &error, &cancel.work), adodb::LiveChange::Cancelled);
        QVERIFY(cancel.cancelTaken);
        QVERIFY(!cancel.finalStep);
        QCOMPARE(fileHash(path), hash);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("stages.db?*")}, QDir::Files), QStringList());
        QFile::remove(path);
    }

    // A cancel that comes once the write has begun its last step is refused: the compaction ends
    // done, and the work knows the cancel came too late.
    void cancelInTheLastStepComesTooLate()
    {
        const QString path = dir.filePath(QStringLiteral("late.db"));
        QVERIFY(makeDatabase(path, QStringLiteral("kept")));
        QVERIFY(run(path, QStringLiteral("delete from T where ID>1000")).isEmpty());
        const qint64 size = QFileInfo(path).size();
        bool refused = false;
        LongWork work({}, [&] { refused = !work.Cancel(); });
        QString error;
        QCOMPARE(adodb::CompactSqliteDatabase(path, &error, &work), adodb::LiveChange::Done);
        QVERIFY(refused);
        QVERIFY(work.CancelCameTooLate());
        QVERIFY(!work.Cancelled());
        QVERIFY(QFileInfo(path).size() < size * 2 / 3);
        QCOMPARE(run(path, QStringLiteral("select count(*) from T where Name='kept'")), QStringLiteral("1000"));
        QFile::remove(path);
    }

    // Another connection writes after the rebuild was made and before it is written in: the
    // compaction makes it again, and the row is kept.
    void writeDuringCompactionIsKept_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::newRow("rollback journal") << QStringLiteral("delete");
        QTest::newRow("wal") << QStringLiteral("wal");
    }
    void writeDuringCompactionIsKept()
    {
        QFETCH(QString, journal);
        const QString path = dir.filePath(QStringLiteral("written.db"));
        QVERIFY(makeDatabase(path, QStringLiteral("kept")));
        QCOMPARE(run(path, QStringLiteral("pragma journal_mode=%1").arg(journal)), journal);
        QVERIFY(run(path, QStringLiteral("delete from T where ID>1000")).isEmpty());
        int writes = 0;
        LongWork work([&](const QString &stage, qint64, qint64 total) {
            if (stage.startsWith(QStringLiteral("正在写入数据库")) && total == 0 && writes++ == 0)
                QVERIFY(run(path, QStringLiteral("insert into T values(5001,'meanwhile',null)")).isEmpty());
        });
        QString error;
        QCOMPARE(adodb::CompactSqliteDatabase(path, &error, &work), adodb::LiveChange::Done);
        QCOMPARE(writes, 2); // the write stage twice: the first rebuild gave way
        QCOMPARE(run(path, QStringLiteral("select Name from T where ID=5001")), QStringLiteral("meanwhile"));
        QCOMPARE(run(path, QStringLiteral("select count(*) from T")), QStringLiteral("1001"));
        QCOMPARE(run(path, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
        QFile::remove(path);
    }
};

QTEST_GUILESS_MAIN(TestSqliteFiles)
#include "tst_sqlitefiles.moc"
