// A statement that waits for SQLite's write lock, which another connection holds: an interrupt
// (a cancel of a client that left, the server's stop) ends the wait soon with an error, as it
// ends a running statement, instead of after the whole busy time; without one the statement
// stores once the lock is free.
#include "platform/db/AdoConnection.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace adodb;

class TestSqliteWaits : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString connectionString() const
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + m_dir.filePath("w.dvi");
    }

    QString rows(AdoConnection &db)
    {
        return db.execute(QStringLiteral("select count(*) from T")).rows.value(0).value(0).toString();
    }

private slots:
    void initTestCase()
    {
        AdoConnection::createDatabase(connectionString());
        AdoConnection owner;
        owner.open(connectionString());
        owner.execute(QStringLiteral("create table T(x int)"));
    }

    void waitForALock_data()
    {
        QTest::addColumn<bool>("interrupted");
        QTest::newRow("interrupted") << true;
        QTest::newRow("lock freed") << false;
    }

    void waitForALock()
    {
        QFETCH(bool, interrupted);
        AdoConnection holder;
        holder.open(connectionString());
        holder.execute(QStringLiteral("delete from T"));
        holder.execute(QStringLiteral("begin immediate"));
        AdoConnection waiter;
        waiter.open(connectionString());
        std::atomic<bool> done{false};
        QString error;
        QElapsedTimer waited;
        waited.start();
        std::thread worker([&] {
            try {
                waiter.execute(QStringLiteral("insert into T values(1)"));
            } catch (const DbError &e) {
                error = e.description();
            }
            done = true;
        });
        // As the server's cancel does: again and again while the statement runs.
        while (interrupted && !done && waited.elapsed() < 60000) {
            waiter.interrupt();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!interrupted)
            holder.execute(QStringLiteral("commit"));
        worker.join();
        if (interrupted) {
            QVERIFY2(waited.elapsed() < 10000, qPrintable(QString::number(waited.elapsed())));
            QVERIFY(!error.isEmpty());
            holder.execute(QStringLiteral("commit"));
            QCOMPARE(rows(holder), QStringLiteral("0"));
        } else {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(rows(holder), QStringLiteral("1"));
        }
    }
};

QTEST_MAIN(TestSqliteWaits)
#include "tst_sqlitewaits.moc"
