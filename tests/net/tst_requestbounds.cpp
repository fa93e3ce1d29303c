// The texts of one request that the server reads or fills, at their bounds and past them, through
// lumo-server on SQLite and PostgreSQL, sent by a user without the design right: a filter nested
// in parentheses (REQ_QUERY and a Word grid's Related), nested Word grids and markup, a document of
// values with too many attributes on one element, a filled statement's length, the messages of
// REQ_SEND_SMS_LIST and a long "?name" of Chinese text. Within a bound the request is served;
// past it the reply says which bound it passed; after either the server answers the next login,
// and the server's peak memory stays small.
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ReplyStatus.h"
#include "data/RequestCode.h"
#include "tests/common/DbTestEngines.h"
#include "tests/net/EngineServers.h"
#include "tests/net/FrameFuzzer.h"
#include "tests/net/GrowthRequests.h"
#include "tests/net/NetClient.h"
#include "tests/net/ServerUsers.h"

#include <QTest>

Q_DECLARE_METATYPE(CSendData)

namespace {

const QString kClerk = QStringLiteral("clerk");

QString nested(const QString &open, const QString &inner, const QString &close, int depth)
{
    return open.repeated(depth) + inner + close.repeated(depth);
}

// A Word parameter document of grids nested depth deep (the root counts one level more), each
// reading one row of T and linked to the grid above by ID; related gives the innermost grid's
// Related text.
QString nestedGrids(int depth, const QString &related = QStringLiteral("ID=ID"))
{
    QString document = QStringLiteral("<Word>");
    for (int level = 0; level < depth; ++level)
        document += QStringLiteral("<GRID FIELD=\"ID\" CTRL=\"select ID from T\" DOT=\"a.dotx\" SPLIT=\"0\"%1>")
                        .arg(level == 0 ? QString() : QStringLiteral(" Related=\"%1\"").arg(level == depth - 1 ? related : QStringLiteral("ID=ID")));
    document += QStringLiteral("</GRID>").repeated(depth) + QStringLiteral("</Word>");
    return document;
}

} // namespace

class TestRequestBounds : public QObject {
    Q_OBJECT

    EngineServers m_servers;

    EngineServer *serverFor(const QString &engine)
    {
        return m_servers.get(engine, {QStringLiteral("--threads"), QStringLiteral("2")},
                             QStringList{QStringLiteral("create table T(ID int, N varchar(20))"),
                                         QStringLiteral("insert into T(ID, N) values(1, 'a')")}
                                 + NoDesignUsersSql({kClerk}));
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

    void requestsAtAndPastTheirBounds_data()
    {
        QTest::addColumn<CSendData>("request");
        // Empty: served (status 1); else the reply fails with a message holding it.
        QTest::addColumn<QString>("refusal");

        const QString select = QStringLiteral("select ID, N from T");
        QTest::newRow("filter nested 100") << GrowthQuery(select, nested("(", "ID=1", ")", 100)) << QString();
        QTest::newRow("filter nested 101") << GrowthQuery(select, nested("(", "ID=1", ")", 101)) << QStringLiteral("嵌套超过100层");
        QTest::newRow("filter nested 20000")
            << GrowthQuery(select, nested("(", "ID=1", ")", 20000)) << QStringLiteral("嵌套超过100层");
        QTest::newRow("Word grids 32 levels") << GrowthWordData(nestedGrids(31)) << QString();
        QTest::newRow("Word grids 33 levels") << GrowthWordData(nestedGrids(32)) << QStringLiteral("嵌套超过32层");
        // Any XML of a request: 256 levels, 256 attributes of one element.
        QTest::newRow("Word grids 2001 levels") << GrowthWordData(nestedGrids(2000)) << QStringLiteral("嵌套超过256层");
        QTest::newRow("Word markup 200,000 levels")
            << GrowthWordData(nested("<a>", "", "</a>", 200000)) << QStringLiteral("嵌套超过256层");
        // The inner grid's side of Related ends with the column its row's value is compared with.
        const auto related = [](int depth) {
            return QStringLiteral("ID=") + nested("(", "ID=1", ")", depth) + QStringLiteral(" and ID");
        };
        QTest::newRow("Word Related nested 100") << GrowthWordData(nestedGrids(2, related(100))) << QString();
        QTest::newRow("Word Related nested 101") << GrowthWordData(nestedGrids(2, related(101))) << QStringLiteral("嵌套超过100层");
        QTest::newRow("Word Related nested 20000")
            << GrowthWordData(nestedGrids(2, related(20000))) << QStringLiteral("嵌套超过100层");
        const QString attributes64 = QStringLiteral("<Word><GRID FIELD=\"ID\" CTRL=\"select ID from T\" %1/></Word>");
        QString many;
        for (int i = 0; i < 62; ++i)
            many += QStringLiteral(" a%1=\"\"").arg(i);
        QTest::newRow("Word grid of 64 attributes") << GrowthWordData(attributes64.arg(many)) << QString();
        QTest::newRow("Word grid of 65 attributes")
            << GrowthWordData(attributes64.arg(many + QStringLiteral(" a62=\"\""))) << QStringLiteral("属性超过64个");

        // Filter() put in many times over: 100 copies of 80,000 characters stay within the
        // 8,388,608 characters of a filled statement, 105 copies pass it.
        const QString filter = QStringLiteral("ID = 1") + QString(80000 - 6, u' ');
        const QString copies100 = QStringLiteral("select ID from T where ") + QStringList(100, QStringLiteral("Filter()")).join(QStringLiteral(" and "));
        const QString copies105 = QStringLiteral("select ID from T where ") + QStringList(105, QStringLiteral("Filter()")).join(QStringLiteral(" and "));
        QTest::newRow("Filter() filled to 8,000,000") << GrowthQuery(copies100, filter) << QString();
        QTest::newRow("Filter() filled to 8,400,000") << GrowthQuery(copies105, filter) << QStringLiteral("8388608个字符");

        const auto values = [](int attributes) {
            QString wide = QStringLiteral("<Contents><ITEM KEY=\"v\"");
            for (int i = 1; i < attributes; ++i)
                wide += QStringLiteral(" a%1=\"\"").arg(i);
            return GrowthQuery(QStringLiteral("select ID from T where ID=?v"), {}, wide + QStringLiteral(">1</ITEM></Contents>"));
        };
        QTest::newRow("values of 256 attributes") << values(256) << QString();
        QTest::newRow("values of 257 attributes") << values(257) << QStringLiteral("属性超过256个");
        QTest::newRow("values of 200,000 attributes") << values(200000) << QStringLiteral("属性超过256个");
        const auto importRow = [](int attributes) {
            CSendData send;
            send.Command = REQ_IMPORT_ROWS;
            send.TableName = QStringLiteral("T");
            send.KeyField = QStringLiteral("ID");
            QString row = QStringLiteral("<ROW");
            for (int i = 0; i < attributes; ++i)
                row += QStringLiteral(" a%1=\"\"").arg(i);
            send.Contents = QStringLiteral("<Contents><FIELD><COL>ID</COL></FIELD>") + row
                + QStringLiteral("><ID>7</ID></ROW></Contents>");
            return send;
        };
        QTest::newRow("import row of 200,000 attributes") << importRow(200000) << QStringLiteral("属性超过256个");
    }

    // Each request is served or refused with the bound it passed, and the server answers the
    // next login.
    void requestsAtAndPastTheirBounds()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(CSendData, request);
        QFETCH(QString, refusal);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int clerk = LoginAs(kClerk, kClerk);
        QVERIFY(clerk > 0);
        const auto reply = SendWithToken(clerk, request);
        QVERIFY(reply);
        if (refusal.isEmpty()) {
            QVERIFY2(reply->Status == REPLY_OK, qPrintable(reply->Message.left(300)));
        } else {
            QVERIFY(reply->Status != REPLY_OK);
            QVERIFY2(reply->Message.contains(refusal), qPrintable(reply->Message.left(300)));
        }
        QVERIFY(LoginAs(kClerk, kClerk) > 0);
    }

    // A "?name" of 20,000 Chinese characters that nothing answers is looked up in shorter names of
    // at most 128 characters: the server's memory grows by little, not by the square.
    void longReferenceWithoutValue()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int clerk = LoginAs(kClerk, kClerk);
        QVERIFY(clerk > 0);
        QVERIFY(fuzz::ResetPeakResident(server->server.pid()));
        const qint64 before = fuzz::PeakResidentKilobytes(server->server.pid()) * 1024;
        QVERIFY(before > 0);
        const auto reply = SendWithToken(
            clerk, GrowthQuery(QStringLiteral("select ID from T where N=?") + QString(20000, QChar(0x4E2D)), {},
                         QStringLiteral("<Contents><ITEM KEY=\"other\">1</ITEM></Contents>")));
        QVERIFY(reply);
        QVERIFY(reply->Status != REPLY_OK);
        const qint64 grown = fuzz::PeakResidentKilobytes(server->server.pid()) * 1024 - before;
        QVERIFY2(grown < qint64(64) << 20, qPrintable(QStringLiteral("%1 MB").arg(grown >> 20)));
        QVERIFY(LoginAs(kClerk, kClerk) > 0);
    }

    // The messages of one REQ_SEND_SMS_LIST hold at most 4 Mi characters together: three rows of
    // a template of 2 M characters are refused before any is queued.
    void textMessagesOfAListAreBounded()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int clerk = LoginAs(kClerk, kClerk);
        QVERIFY(clerk > 0);
        CSendData send;
        send.Command = REQ_SEND_SMS_LIST;
        send.Sql = QStringLiteral("select '13800000000' as M, N from T union all select '13800000001', N from T "
                                  "union all select '13800000002', N from T");
        send.KeyField = QStringLiteral("M@") + QString(2 << 20, u'x') + QStringLiteral("?N");
        const auto reply = SendWithToken(clerk, send);
        QVERIFY(reply);
        QVERIFY(reply->Status != REPLY_OK);
        QVERIFY2(reply->Message.contains(QStringLiteral("4194304个字符")), qPrintable(reply->Message.left(300)));
        QVERIFY(LoginAs(kClerk, kClerk) > 0);
    }

    // A message template holds at most 100 "?name" references; past that the list is refused
    // before its statement runs.
    void textMessageReferences_data()
    {
        QTest::addColumn<int>("references");
        QTest::addColumn<bool>("refused");
        QTest::newRow("100") << 100 << false;
        QTest::newRow("101") << 101 << true;
        QTest::newRow("200,000") << 200000 << true;
    }

    void textMessageReferences()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(int, references);
        QFETCH(bool, refused);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int clerk = LoginAs(kClerk, kClerk);
        QVERIFY(clerk > 0);
        CSendData send;
        send.Command = REQ_SEND_SMS_LIST;
        // No row has a usable number: nothing would be queued.
        send.Sql = QStringLiteral("select '0' as M, N from T");
        QStringList names;
        for (int i = 0; i < references; ++i)
            names << QStringLiteral("?n%1").arg(i);
        send.KeyField = QStringLiteral("M@") + names.join(u' ');
        const auto reply = SendWithToken(clerk, send);
        QVERIFY(reply);
        QCOMPARE(reply->Message.contains(QStringLiteral("参数超过100个")), refused);
        QVERIFY(LoginAs(kClerk, kClerk) > 0);
    }

    // SQLite makes no string or blob longer than 64 MiB: a larger one is refused by the engine.
    void engineValueLength_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("made");
        QTest::newRow("64 MiB") << (qint64(64) << 20) << true;
        QTest::newRow("64 MiB and one") << (qint64(64) << 20) + 1 << false;
        QTest::newRow("900 MB") << qint64(900000000) << false;
    }

    void engineValueLength()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(qint64, bytes);
        QFETCH(bool, made);
        if (engine != QLatin1String("sqlite"))
            QSKIP("SQLite's limit");
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int clerk = LoginAs(kClerk, kClerk);
        QVERIFY(clerk > 0);
        const auto reply = SendWithToken(clerk, GrowthQuery(QStringLiteral("select length(zeroblob(%1)) as L").arg(bytes)));
        QVERIFY(reply);
        QCOMPARE(reply->Status == REPLY_OK, made);
        if (!made)
            QVERIFY2(reply->Message.contains(QLatin1String("too big")), qPrintable(reply->Message));
        QVERIFY(LoginAs(kClerk, kClerk) > 0);
    }
};

QTEST_GUILESS_MAIN(TestRequestBounds)
#include "tst_requestbounds.moc"
