// A spreadsheet import (REQ_IMPORT_ROWS) through lumo-server ended before its reply, on SQLite
// and on PostgreSQL: by the client leaving at a table of moments (its wait for the reply runs
// out) and by the server's stop, into a plain table and into one whose row trigger makes each
// insert slow (so that a moment lands inside an insert). The database then holds none of the
// import's rows or all of them, never a part; an answered success holds all.
#include "data/TcpTransport.h"
#include "tests/common/DbTestEngines.h"
#include "tests/data/service/ServiceTestText.h"
#include "tests/net/EngineServers.h"
#include "tests/net/NetClient.h"
#include "tests/net/ServerUsers.h"

#include <QTest>

#include <atomic>
#include <thread>

namespace {

const QString kAdmin = QStringLiteral("管理员");
const QString kAdminPassword = QStringLiteral("619");
// The lines the server logs once an import request has ended, answered or not (its client gone
// first), and when it refused the request (its client left before the request was whole, or
// before it started).
const QString kImportEnded = QStringLiteral("code=%1 user=").arg(REQ_IMPORT_ROWS);
const QString kRefused = QStringLiteral("refused: ");

qsizetype importsEnded(ServerProcess &server)
{
    const QString log = server.log();
    return log.count(kImportEnded) + log.count(kRefused);
}

// The tables of the suite: Fast without triggers, Slow with a row trigger that joins a table of
// 120 rows with itself before each insert.
QStringList setUpSql(const QString &engine)
{
    QStringList sql = {QStringLiteral("create table Fast(ID int, N varchar(40))"),
                       QStringLiteral("create table Slow(ID int, N varchar(40))"), QStringLiteral("create table Pad(X int)")};
    if (engine == QLatin1String("postgres"))
        return sql << QStringLiteral("insert into Pad select generate_series(1, 120)")
                   << QStringLiteral("create function slow_row() returns trigger language plpgsql as "
                                     "$$begin perform count(*) from Pad a, Pad b; return new; end$$")
                   << QStringLiteral("create trigger slow_row before insert on Slow for each row execute function slow_row()");
    return sql << QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 120) "
                                 "insert into Pad select x from c")
               << QStringLiteral("create trigger SlowRow before insert on Slow begin "
                                 "select count(*) from Pad a, Pad b; end");
}

// The import of rows numbered 1..count into the table, as the import document gives them.
CSendData importRequest(const QString &table, int count)
{
    QString document = QStringLiteral("<X><FIELD><COL>ID</COL><COL>N</COL></FIELD>");
    document.reserve(count * 48);
    for (int i = 1; i <= count; ++i)
        document += QStringLiteral("<ROW><ID>%1</ID><N>第%1行</N></ROW>").arg(i);
    document += QStringLiteral("</X>");
    CSendData send;
    send.Command = REQ_IMPORT_ROWS;
    send.TableName = table;
    send.KeyField = QStringLiteral("ID");
    send.Contents = document;
    return send;
}

// The rows the table holds, read from the database itself; -1 when it cannot be read.
qint64 storedRows(EngineServer &slot, const QString &engine, const QString &table)
{
    QString local = slot.connectionString;
    if (engine == QLatin1String("sqlite"))
        local.replace(QStringLiteral("sys.dvi"), slot.home.filePath(QStringLiteral("sys.dvi")));
    CDbConnection db;
    if (!db.Open(local))
        return -1;
    const QStringList counted = servicetest::rows(db, QStringLiteral("select count(*) from %1").arg(table), 0);
    return counted.isEmpty() ? -1 : counted.first().toLongLong();
}

void addCases(bool stop)
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("momentMs");
    // Without a trigger the rows are many (the import takes a few hundred milliseconds); with
    // the slow trigger few (it takes seconds, nearly all inside inserts).
    const QList<int> moments = stop ? QList<int>{50, 400, 1500} : QList<int>{1, 40, 150, 400, 1200};
    for (const int moment : moments) {
        QTest::addRow("plain, %d ms", moment) << QStringLiteral("Fast") << 50000 << moment;
        QTest::addRow("slow trigger, %d ms", moment) << QStringLiteral("Slow") << 3000 << moment;
    }
}

} // namespace

class TestImportCancel : public QObject {
    Q_OBJECT

    EngineServers m_servers;

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

    // The client leaves when its wait for the reply runs out, the moment after it has sent the
    // import: the server cancels the import's statement.
    void clientLeavesImport_data() { addCases(false); }
    void clientLeavesImport()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, table);
        QFETCH(int, rows);
        QFETCH(int, momentMs);
        EngineServer *server = m_servers.get(engine, {QStringLiteral("--threads"), QStringLiteral("2")}, setUpSql(engine));
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        QString failure;
        QVERIFY2(RunAsAdmin({QStringLiteral("delete from %1").arg(table)}, &failure), qPrintable(failure));
        const int admin = LoginAs(kAdmin, kAdminPassword);
        QVERIFY(admin > 0);
        const qsizetype before = importsEnded(server->server);
        CSendData send = importRequest(table, rows);
        send.Token = admin;
        const std::unique_ptr<CGetData> reply = RequestRoundTrip(send, momentMs);
        // The import has ended on the server (its line is logged then), or was never started.
        QTRY_VERIFY_WITH_TIMEOUT(importsEnded(server->server) > before, 120000);
        const qint64 stored = storedRows(*server, engine, table);
        QVERIFY2(stored == 0 || stored == rows, qPrintable(QStringLiteral("%1 of %2 rows stored").arg(stored).arg(rows)));
        if (reply && reply->Status == REPLY_OK)
            QCOMPARE(stored, qint64(rows));
    }

    // The server is stopped (SIGTERM) the moment after the import was sent: it waits a second for
    // the request, then cancels it.
    void serverStopsDuringImport_data() { addCases(true); }
    void serverStopsDuringImport()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, table);
        QFETCH(int, rows);
        QFETCH(int, momentMs);
        EngineServer own;
        if (!own.start(engine, {QStringLiteral("--stop-wait"), QStringLiteral("1")}))
            SERVER_OR_END(own);
        UseServer(own.server.port());
        QString failure;
        QVERIFY2(RunAsAdmin(setUpSql(engine), &failure), qPrintable(failure));
        const int admin = LoginAs(kAdmin, kAdminPassword);
        QVERIFY(admin > 0);
        CSendData send = importRequest(table, rows);
        send.Token = admin;
        std::atomic<bool> answered{false};
        std::atomic<int> status{-1};
        std::thread client([&] {
            const std::unique_ptr<CGetData> reply = RequestRoundTrip(send, 300000);
            status = reply ? reply->Status : -1;
            answered = true;
        });
        QTest::qWait(momentMs);
        own.server.stop(120000);
        // The client's texts pass through this thread while it ends.
        const bool ended = QTest::qWaitFor([&] { return answered.load(); }, 120000);
        client.join();
        StopReconnecting();
        g_nConnectionState = CONN_OK;
        QVERIFY(ended);
        const qint64 stored = storedRows(own, engine, table);
        QVERIFY2(stored == 0 || stored == rows, qPrintable(QStringLiteral("%1 of %2 rows stored").arg(stored).arg(rows)));
        if (status == REPLY_OK)
            QCOMPARE(stored, qint64(rows));
    }
};

QTEST_MAIN(TestImportCancel)
#include "tst_importcancel.moc"
