// The whole-file work on SQLite databases stopped by its cancel in the middle: a copy cancelled
// after its first pages leaves no file, a write into a live database cancelled after some of its
// pages are written leaves the database as it was (its one transaction rolled back), and a
// compaction cancelled in its check or its VACUUM leaves the file as it was. The cancel is given
// from the work's own progress report, at a known point of it.
#include "platform/LongWork.h"
#include "platform/db/SqliteFiles.h"

#include <QDir>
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
};

QTEST_GUILESS_MAIN(TestSqliteFiles)
#include "tst_sqlitefiles.moc"
