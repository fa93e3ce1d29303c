// A spreadsheet import in parts (REQ_IMPORT_PART, then REQ_IMPORT_STAGED), on SQLite and
// PostgreSQL: the staged parts are stored as one import, all or nothing; a part belongs to the
// session that sent it; the mark of a window opened read-only refuses every part and the last
// request; a damaged or oversized part imports nothing.
#include "data/CGetData.h"
#include "data/ImportParts.h"
#include "data/ImportTable.h"
#include "data/ReadOnlyWindow.h"
#include "data/RequestCode.h"
#include "foundation/ProcessFacts.h"
#include "tests/common/TempHome.h"
#include "tests/data/service/HandlersFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

using namespace handlers;

namespace {

constexpr quint64 kMine = 7;
constexpr quint64 kOther = 8;

SessionContext session(quint64 id)
{
    SessionContext context;
    context.UserName = QStringLiteral("clerk");
    context.SessionId = id;
    return context;
}

// The rows CODE = "C<n>", QTY = n for n = 1..count; the quantity of row `refused` is no number.
ImportTable goods(int count, int refused = 0)
{
    ImportTable table({QStringLiteral("CODE"), QStringLiteral("QTY")});
    for (int n = 1; n <= count; ++n) {
        table.startRow(n + 1);
        table.cellText() += "C" + QByteArray::number(n);
        table.endCell();
        table.cellText() += n == refused ? QByteArray("多") : QByteArray::number(n);
        table.endCell();
    }
    return table;
}

// The table's import documents, in parts of about partBytes.
QList<QByteArray> parts(const ImportTable &table, qsizetype partBytes)
{
    QList<QByteArray> documents;
    int first = 0;
    do {
        int next = first;
        documents << ImportDocumentPart(table, first, partBytes, &next);
        first = next;
    } while (first < table.rowCount());
    return documents;
}

CSendData importRequest(int command, bool readOnly)
{
    CSendData request;
    request.Command = command;
    request.TableName = QStringLiteral("PartGoods");
    request.KeyField = QStringLiteral("ID");
    if (readOnly)
        MarkFromReadOnlyWindow(request);
    return request;
}

} // namespace

class TestImportParts : public QObject {
    Q_OBJECT
    ServiceDb m_db;
    std::unique_ptr<TempHome> m_home;

    // Stages a packed part for the session: the name it is kept under, or empty with the reply's
    // message in *refusal.
    static QString stage(CLocalDataService *svc, quint64 id, const QByteArray &packed, bool readOnly = false,
                         QString *refusal = nullptr)
    {
        CSendData part = importRequest(REQ_IMPORT_PART, readOnly);
        part.Blob = packed;
        part.Compress = 0;
        const auto reply = svc->ExecuteRequest(&part, session(id));
        if (refusal)
            *refusal = reply->Message;
        return reply->Status == 1 ? reply->FileName : QString();
    }

    static std::unique_ptr<CGetData> commit(CLocalDataService *svc, quint64 id, const QStringList &names,
                                            bool readOnly = false)
    {
        CSendData staged = importRequest(REQ_IMPORT_STAGED, readOnly);
        staged.Contents = names.join(u'\n');
        return svc->ExecuteRequest(&staged, session(id));
    }

    QStringList waitingParts() const
    {
        return QDir(m_home->file(QStringLiteral("Temporary"))).entryList({QStringLiteral("*.importpart")}, QDir::Files);
    }

    static bool freshTable(CDbConnection &db, bool postgres)
    {
        exec(db, QStringLiteral("drop table if exists PartGoods"));
        return exec(db, QStringLiteral("create table PartGoods(ID %1 primary key, CODE varchar(20), QTY int)")
                            .arg(postgres ? QStringLiteral("serial") : QStringLiteral("integer")));
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init()
    {
        m_home = std::make_unique<TempHome>();
        g_process.ProgramDir = m_home->path();
    }
    void cleanupTestCase() { m_db.reset(); }

    // Five thousand rows in parts of 16 KB make one import; the parts are gone after it.
    void partsImportAsOne()
    {
        SERVICE_OR_SKIP(m_db, svc);
        CDbConnection &db = svc->Connection();
        QVERIFY(freshTable(db, m_db.isPostgres(engine)));
        const QList<QByteArray> documents = parts(goods(5000), 16 * 1024);
        QVERIFY2(documents.size() > 10, qPrintable(QString::number(documents.size())));
        QStringList names;
        for (const QByteArray &document : documents)
            names << stage(svc, kMine, PackImportPart(document));
        QVERIFY(!names.contains(QString()));
        QCOMPARE(waitingParts().size(), names.size());
        // Nothing is stored before the last request.
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from PartGoods")), QStringLiteral("0"));
        const auto reply = commit(svc, kMine, names);
        QCOMPARE(reply->Status, 1);
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from PartGoods")), QStringLiteral("5000"));
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from PartGoods where CODE = 'C' || QTY")),
                 QStringLiteral("5000"));
        QCOMPARE(rows(db, QStringLiteral("select CODE, QTY from PartGoods where QTY in (1, 2500, 5000) order by QTY")),
                 (QStringList{"C1|1", "C2500|2500", "C5000|5000"}));
        QCOMPARE(waitingParts(), QStringList());
        // A part serves one import: naming the parts again imports nothing more.
        const auto again = commit(svc, kMine, names);
        QCOMPARE(again->Status, 0);
        QCOMPARE(again->Message, ImportPartsMissingText());
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from PartGoods")), QStringLiteral("5000"));
    }

    void nothingStored_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("message");
        QTest::newRow("a refused row in the last part") << QStringLiteral("refused row") << QStringLiteral("第3000行: ");
        QTest::newRow("another session names my parts") << QStringLiteral("other session") << ImportPartsMissingText();
        QTest::newRow("a part never arrived") << QStringLiteral("part lost") << ImportPartsMissingText();
        QTest::newRow("the last request from a read-only window") << QStringLiteral("read-only last")
                                                                  << QStringLiteral("您的权限不允许修改");
        QTest::newRow("a damaged part") << QStringLiteral("damaged") << QStringLiteral("损坏");
        // Taken on arrival (its head and length are right); the import reads it and refuses it.
        QTest::newRow("a part whose rows are not well-formed") << QStringLiteral("malformed rows")
                                                               << QStringLiteral("损坏");
    }
    void nothingStored()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, road);
        QFETCH(QString, message);
        CDbConnection &db = svc->Connection();
        QVERIFY(freshTable(db, m_db.isPostgres(engine)));
        const QList<QByteArray> documents = parts(goods(3000, road == QLatin1String("refused row") ? 2999 : 0), 16 * 1024);
        QVERIFY(documents.size() > 3);
        QStringList names;
        for (const QByteArray &document : documents) {
            QByteArray packed = PackImportPart(document);
            // Cut on the way: the last part's bytes end half-way. It is read as it arrives:
            // refused, and not kept (the client sends no last request after a refused part).
            if (road == QLatin1String("damaged") && &document == &documents.last()) {
                packed.chop(packed.size() / 2);
                QString refusal;
                QCOMPARE(stage(svc, kMine, packed, false, &refusal), QString());
                QVERIFY2(refusal.contains(message), qPrintable(refusal));
                QCOMPARE(waitingParts().size(), names.size());
                QCOMPARE(scalar(db, QStringLiteral("select count(*) from PartGoods")), QStringLiteral("0"));
                return;
            }
            if (road == QLatin1String("malformed rows") && &document == &documents.last()) {
                QByteArray broken = document;
                broken.replace(broken.indexOf("</ROW>"), 6, "</RW>");
                packed = PackImportPart(broken);
            }
            names << stage(svc, kMine, packed);
        }
        QVERIFY(!names.contains(QString()));
        quint64 committer = kMine;
        bool readOnly = false;
        if (road == QLatin1String("other session"))
            committer = kOther;
        else if (road == QLatin1String("part lost"))
            svc->Uploads().Remove(names.at(1)); // as a restart of the server removes it
        else if (road == QLatin1String("read-only last"))
            readOnly = true;
        const auto reply = commit(svc, committer, names, readOnly);
        QCOMPARE(reply->Status, 0);
        QVERIFY2(reply->Message.contains(message), qPrintable(reply->Message.left(300)));
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from PartGoods")), QStringLiteral("0"));
        if (committer == kOther) {
            // Nor can the other session read them.
            CSendData download;
            download.Command = REQ_DOWNLOAD_FILE;
            download.CtrlName = names.first();
            download.KeyField = QStringLiteral("Temporary");
            download.KeyValue = m_home->file(QStringLiteral("read.bin"));
            QCOMPARE(svc->ExecuteRequest(&download, session(kOther))->Status, 0);
            QVERIFY(!QFile::exists(download.KeyValue));
            // The parts stay their sender's, who imports them.
            QCOMPARE(waitingParts().size(), names.size());
            QCOMPARE(commit(svc, kMine, names)->Status, 1);
            QCOMPARE(scalar(db, QStringLiteral("select count(*) from PartGoods")), QStringLiteral("3000"));
        }
        QCOMPARE(waitingParts(), QStringList());
    }

    // A part from a window opened read-only is refused before it is kept; so is a part that would
    // expand past the limit, and one that says nothing.
    void partsRefused_data()
    {
        QTest::addColumn<QByteArray>("packed");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("message");
        QTest::newRow("read-only window") << PackImportPart(parts(goods(10), 1 << 20).first()) << true
                                          << QStringLiteral("您的权限不允许修改");
        QByteArray oversized = PackImportPart("<Contents/>");
        qToBigEndian<quint32>(quint32(kMaxImportPartBytes + 1), oversized.data());
        QTest::newRow("past the limit") << oversized << false << QStringLiteral("超过16MB的上限");
        QTest::newRow("empty") << QByteArray() << false << QStringLiteral("损坏");
    }
    void partsRefused()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QByteArray, packed);
        QFETCH(bool, readOnly);
        QFETCH(QString, message);
        QString refusal;
        QCOMPARE(stage(svc, kMine, packed, readOnly, &refusal), QString());
        QVERIFY2(refusal.contains(message), qPrintable(refusal));
        QCOMPARE(waitingParts(), QStringList());
    }

    // A packed part expands to what was packed, and no further than the length it says.
    void packing()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("engine-independent");
        int end = 0;
        const QByteArray document = ImportDocumentPart(goods(2000), 0, 1 << 30, &end);
        QCOMPARE(end, 2000);
        QByteArray back;
        QVERIFY(UnpackImportPart(PackImportPart(document), kMaxImportPartBytes, &back));
        QCOMPARE(back, document);
        // A part that says it is shorter than it expands is refused, not grown.
        QByteArray lying = PackImportPart(QByteArray(1 << 20, 'x'));
        qToBigEndian<quint32>(quint32(1000), lying.data());
        QVERIFY(!UnpackImportPart(lying, kMaxImportPartBytes, &back));
        QVERIFY(!UnpackImportPart(PackImportPart(document), document.size() - 1, &back));
        QVERIFY(!UnpackImportPart(QByteArray("\0\0\0\5xyz", 7), kMaxImportPartBytes, &back));
    }
};

QTEST_GUILESS_MAIN(TestImportParts)
#include "tst_importparts.moc"
