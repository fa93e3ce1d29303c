// A spreadsheet import in parts through lumo-server, on SQLite and on PostgreSQL, sent by a user
// without the design right, against the server's --max-import: parts that expand far are refused
// once a user's parts (all its logins together) would pass the limit, before any is expanded, with
// the limit in the reason; the server's peak memory (read from /proc) stays within twice the limit
// and its disk within the limit; a session keeps a bounded number of parts; a part is checked as it arrives
// (its table is the database's, its columns the table's, the user may write it); and a
// session's parts go with it.
#include "data/ImportParts.h"
#include "data/ImportTable.h"
#include "foundation/Session.h"
#include "tests/common/DbTestEngines.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/net/EngineServers.h"
#include "tests/net/FrameFuzzer.h"
#include "tests/net/NetClient.h"
#include "tests/net/ServerUsers.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <map>
#include <memory>

namespace {

const QString kClerk = QStringLiteral("clerk");
// The server's limit in the suite: 96 MB.
constexpr qint64 kLimit = qint64(96) * 1024 * 1024;

// A packed part of one row whose cell N holds cellBytes letters (it packs to a few kilobytes).
QByteArray bigPart(qsizetype cellBytes, const QStringList &columns = {QStringLiteral("ID"), QStringLiteral("N")})
{
    ImportTable rows(columns);
    rows.startRow(2);
    rows.cellText() += "1";
    rows.endCell();
    rows.cellText() += QByteArray(cellBytes, 'a');
    rows.endCell();
    int next = 0;
    return PackImportPart(ImportDocumentPart(rows, 0, cellBytes + 1024, &next));
}

CSendData partRequest(const QByteArray &packed, const QString &table = QStringLiteral("Sheet"))
{
    CSendData send;
    send.Command = REQ_IMPORT_PART;
    send.TableName = table;
    send.KeyField = QStringLiteral("ID");
    send.Blob = packed;
    send.Compress = 0;
    return send;
}

CSendData stagedRequest(const QStringList &names, const QString &table = QStringLiteral("Sheet"))
{
    CSendData send;
    send.Command = REQ_IMPORT_STAGED;
    send.TableName = table;
    send.KeyField = QStringLiteral("ID");
    send.Contents = names.join(u'\n');
    return send;
}

// The process's peak resident memory in bytes (VmHWM); -1 when it cannot be read.
qint64 peakMemory(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Packed parts of about 15 MB each of rows whose cell N holds cellBytes letters, rows in all;
// the ID of the last row is that of the first.
QList<QByteArray> manyRowParts(int rows, qsizetype cellBytes)
{
    ImportTable table({QStringLiteral("ID"), QStringLiteral("N")});
    for (int r = 0; r < rows; ++r) {
        table.startRow(r + 2);
        table.cellText() += QByteArray::number(r + 1 < rows ? r + 1 : 1);
        table.endCell();
        table.cellText() += QByteArray(cellBytes, char('a' + r % 26));
        table.endCell();
    }
    QList<QByteArray> parts;
    for (int first = 0, next = 0; first < rows; first = next)
        parts << PackImportPart(ImportDocumentPart(table, first, 15 * 1024 * 1024, &next));
    return parts;
}


// The bytes of the files under the folder.
qint64 folderBytes(const QString &folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += it.nextFileInfo().size();
    return bytes;
}

} // namespace

class TestImportLimits : public QObject {
    Q_OBJECT

    EngineServers m_servers;
    ScriptedPrompt m_prompt;

    EngineServer *serverFor(const QString &engine)
    {
#ifdef __SANITIZE_ADDRESS__
        // The server inherits this: freed blocks kept for use-after-free checks would otherwise
        // count 256 MB towards the peak memory the suite measures.
        if (!qgetenv("ASAN_OPTIONS").contains("quarantine_size_mb"))
            qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":quarantine_size_mb=16");
#endif
        return m_servers.get(engine,
                             {QStringLiteral("--threads"), QStringLiteral("2"), QStringLiteral("--max-import"),
                              QString::number(kLimit)},
                             QStringList{QStringLiteral("create table Sheet(ID int, N text)"),
                                         QStringLiteral("create table SheetKey(ID int primary key, N text)"),
                                         QStringLiteral("create table SheetCheck(ID int, N text check (length(N) < 10))")}
                                 + NoDesignUsersSql({kClerk}));
    }

    QString temporary(EngineServer &server) { return server.home.filePath(QStringLiteral("Temporary")); }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

    // Parts of 15 MB each that pack to a few kilobytes: six fit the limit, the seventh and every
    // later one is refused with the limit; the six import within twice the limit of memory.
    void partsExpandingFarAreBounded()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int clerk = LoginAs(kClerk, kClerk);
        QVERIFY(clerk > 0);
        const qint64 before = peakMemory(server->server.pid());
        QVERIFY(before > 0);
        const QByteArray packed = bigPart(15 * 1024 * 1024);
        QVERIFY(packed.size() < 100 * 1024);
        QStringList names;
        int refused = 0;
        for (int i = 0; i < 40; ++i) {
            const auto reply = SendWithToken(clerk, partRequest(packed));
            QVERIFY(reply);
            if (reply->Status == REPLY_OK) {
                names << reply->FileName;
                continue;
            }
            ++refused;
            QVERIFY2(reply->Message.contains(QLatin1String("96MB")), qPrintable(reply->Message));
        }
        QCOMPARE(names.size(), 6);
        QCOMPARE(refused, 34);
        QVERIFY(folderBytes(temporary(*server)) <= kLimit);
        // The six held parts go in one import (or are refused by the engine as rows); the
        // memory stays within twice the limit either way, and the parts are gone.
        const auto reply = SendWithToken(clerk, stagedRequest(names));
        QVERIFY(reply);
        const qint64 peak = peakMemory(server->server.pid());
        qInfo("peak memory: %lld MB more than before the parts", (peak - before) >> 20);
        QVERIFY2(peak - before < 2 * kLimit, qPrintable(QStringLiteral("%1 MB more").arg((peak - before) >> 20)));
        QCOMPARE(folderBytes(temporary(*server)), qint64(0));
        QVERIFY2(reply->Message.size() < 64 * 1024, qPrintable(reply->Message.left(200)));
    }

    // The limit is the user's, not each login's: parts sent through two logins of the clerk fill
    // one limit together.
    // Parts of many rows, of which the engine refuses one (a key the first row has too) or every
    // one: the refused rows are named, and the server's memory still stays within twice the limit.
    void refusedRowsStayWithinTwiceTheLimit_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("one row refused") << QStringLiteral("SheetKey");
        QTest::newRow("every row refused") << QStringLiteral("SheetCheck");
    }
    void refusedRowsStayWithinTwiceTheLimit()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, table);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int clerk = LoginAs(kClerk, kClerk);
        QVERIFY(clerk > 0);
        // 90 MB of rows of 8 KB.
        const QList<QByteArray> parts = manyRowParts(11500, 8 * 1024);
        QStringList names;
        for (const QByteArray &packed : parts) {
            const auto reply = SendWithToken(clerk, partRequest(packed, table));
            QVERIFY(reply);
            QVERIFY2(reply->Status == REPLY_OK, qPrintable(reply->Message));
            names << reply->FileName;
        }
        const qint64 pid = server->server.pid();
        const qint64 before = qint64(fuzz::ResidentKilobytes(pid)) * 1024;
        QVERIFY(before > 0);
        if (!fuzz::ResetPeakResident(pid))
            QSKIP("the peak memory of the server cannot be started again");
        const auto reply = SendWithToken(clerk, stagedRequest(names, table));
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_FAILED));
        QVERIFY2(reply->Message.contains(QStringLiteral("不能导入")), qPrintable(reply->Message.left(400)));
        const qint64 peak = peakMemory(pid);
        qInfo("peak memory: %lld MB more than before the import", (peak - before) >> 20);
        QVERIFY2(peak - before < 2 * kLimit, qPrintable(QStringLiteral("%1 MB more").arg((peak - before) >> 20)));
        QCOMPARE(folderBytes(temporary(*server)), qint64(0));
    }

    void partsOfAUserAreCountedOverLogins()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int logins[] = {LoginAs(kClerk, kClerk), LoginAs(kClerk, kClerk)};
        QVERIFY(logins[0] > 0 && logins[1] > 0);
        const QByteArray packed = bigPart(15 * 1024 * 1024);
        int held = 0;
        for (int i = 0; i < 12; ++i) {
            const auto reply = SendWithToken(logins[i % 2], partRequest(packed));
            QVERIFY(reply);
            held += reply->Status == REPLY_OK ? 1 : 0;
        }
        QCOMPARE(held, 6);
        for (int token : logins) {
            CSendData logout;
            logout.Command = REQ_LOGOUT;
            SendWithToken(token, logout);
        }
        QTRY_COMPARE(folderBytes(temporary(*server)), qint64(0));
    }

    // A session keeps at most 1024 parts, however small.
    void partsOfASessionAreCounted()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int clerk = LoginAs(kClerk, kClerk);
        const QByteArray packed = bigPart(1);
        int held = 0;
        QString refusal;
        for (int i = 0; i < 1030 && refusal.isEmpty(); ++i) {
            const auto reply = SendWithToken(clerk, partRequest(packed));
            QVERIFY(reply);
            if (reply->Status == REPLY_OK)
                ++held;
            else
                refusal = reply->Message;
        }
        QCOMPARE(held, 1024);
        QVERIFY2(refusal.contains(QLatin1String("1024")), qPrintable(refusal));
        // The session's end takes its parts with it.
        CSendData logout;
        logout.Command = REQ_LOGOUT;
        SendWithToken(clerk, logout);
        QTRY_COMPARE(folderBytes(temporary(*server)), qint64(0));
    }

    // Each row: a part that is refused when it arrives, and a word of the reason.
    void partsAreCheckedAsTheyArrive_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("packed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such table") << QStringLiteral("NoSheet") << bigPart(10) << QStringLiteral("NoSheet");
        QTest::newRow("table name with a statement")
            << QStringLiteral("Sheet; delete from Sheet") << bigPart(10) << QStringLiteral("Sheet; delete");
        QTest::newRow("column of another table")
            << QStringLiteral("Sheet") << bigPart(10, {QStringLiteral("ID"), QStringLiteral("TheOption")})
            << QStringLiteral("TheOption");
        QTest::newRow("table the user may not write")
            << QStringLiteral("UserList") << bigPart(10, {QStringLiteral("UserName"), QStringLiteral("TheOption")})
            << QStringLiteral("UserList");
        QByteArray noise(200000, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        noise[0] = 0;
        noise[1] = 0;
        QTest::newRow("random bytes") << QStringLiteral("Sheet") << noise << QStringLiteral("损坏");
        QByteArray overstated = bigPart(10);
        overstated[1] = char(0x10); // says a megabyte more than it expands to
        QTest::newRow("length said wrong") << QStringLiteral("Sheet") << overstated << QStringLiteral("损坏");
    }
    void partsAreCheckedAsTheyArrive()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, table);
        QFETCH(QByteArray, packed);
        QFETCH(QString, reason);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int clerk = LoginAs(kClerk, kClerk);
        const auto reply = SendWithToken(clerk, partRequest(packed, table));
        QVERIFY(reply);
        QVERIFY2(reply->Status != REPLY_OK, qPrintable(reply->FileName));
        QVERIFY2(reply->Message.contains(reason, Qt::CaseInsensitive), qPrintable(reply->Message));
        QCOMPARE(folderBytes(temporary(*server)), qint64(0));
    }

    // A part sent before a logout is not there for the next login.
    void partsGoWithTheSession()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int first = LoginAs(kClerk, kClerk);
        const auto part = SendWithToken(first, partRequest(bigPart(10)));
        QVERIFY(part && part->Status == REPLY_OK);
        CSendData logout;
        logout.Command = REQ_LOGOUT;
        SendWithToken(first, logout);
        const int second = LoginAs(kClerk, kClerk);
        const auto reply = SendWithToken(second, stagedRequest({part->FileName}));
        QVERIFY(reply);
        QVERIFY(reply->Status != REPLY_OK);
        QCOMPARE(reply->Message, ImportPartsMissingText());
        QCOMPARE(folderBytes(temporary(*server)), qint64(0));
    }
};

QTEST_MAIN(TestImportLimits)
#include "tst_importlimits.moc"
