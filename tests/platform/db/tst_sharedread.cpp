// Statements run inside a shared read see one state of a SQLite file, whatever other
// connections commit meanwhile; a write of the connection's own ends the shared read before it
// runs, so that it commits at once and other connections see it; shared reads nest.
#include "platform/db/AdoConnection.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace adodb;

class TestSharedRead : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString connectionString(const QString &file) const
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + m_dir.filePath(file);
    }

    std::shared_ptr<AdoConnection> open(const QString &file)
    {
        auto db = std::make_shared<AdoConnection>();
        db->open(connectionString(file));
        return db;
    }

    static qint64 rows(AdoConnection &db)
    {
        return db.execute(QStringLiteral("select count(*) from T")).rows.value(0).value(0).toLongLong();
    }

    // A file of the journal mode with a table T of one row.
    std::shared_ptr<AdoConnection> made(const QString &file, const QString &journal)
    {
        AdoConnection::createDatabase(connectionString(file));
        auto db = open(file);
        db->execute(QStringLiteral("pragma journal_mode=") + journal);
        db->execute(QStringLiteral("create table T(x int)"));
        db->execute(QStringLiteral("insert into T values(1)"));
        return db;
    }

private slots:
    // WAL lets another connection commit while the shared read lasts: the reads inside it do not
    // see that commit, the reads after it do.
    void readsInsideSeeOneState()
    {
        const auto reader = made(QStringLiteral("wal.dvi"), QStringLiteral("wal"));
        const auto writer = open(QStringLiteral("wal.dvi"));
        {
            const SharedRead outer(reader);
            QCOMPARE(rows(*reader), 1);
            writer->execute(QStringLiteral("insert into T values(2)"));
            {
                const SharedRead inner(reader);
                QCOMPARE(rows(*reader), 1);
            }
            QCOMPARE(reader->execute(QStringLiteral("select x from T")).rows.size(), 1);
        }
        QCOMPARE(rows(*reader), 2);
    }

    // In the rollback journal a shared read keeps other writers waiting; a write of its own
    // connection ends it and commits, after which another connection writes at once.
    void aWriteEndsIt()
    {
        const auto own = made(QStringLiteral("journal.dvi"), QStringLiteral("delete"));
        const auto other = open(QStringLiteral("journal.dvi"));
        const SharedRead oneState(own);
        QCOMPARE(rows(*own), 1);
        own->execute(QStringLiteral("insert into T values(2)"));
        QCOMPARE(rows(*other), 2);
        QElapsedTimer waited;
        waited.start();
        other->execute(QStringLiteral("insert into T values(3)"));
        QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(rows(*own), 3);
    }

    // Closed or without a connection there is nothing to share; ending one after the connection
    // was opened again leaves the new one as it is.
    void closedAndReopened()
    {
        const SharedRead none(nullptr);
        auto db = made(QStringLiteral("reopened.dvi"), QStringLiteral("delete"));
        {
            const SharedRead oneState(db);
            db->close();
            db->open(connectionString(QStringLiteral("reopened.dvi")));
            QCOMPARE(rows(*db), 1);
        }
        const auto other = open(QStringLiteral("reopened.dvi"));
        other->execute(QStringLiteral("insert into T values(2)"));
        QCOMPARE(rows(*db), 2);
    }
};

QTEST_MAIN(TestSharedRead)
#include "tst_sharedread.moc"
