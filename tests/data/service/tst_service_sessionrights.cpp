// The stand-alone client's requests by the road the application server gives them, on SQLite and
// PostgreSQL: a session without the design right is refused the administration requests and
// another user's password on both engines, and its SQL may neither write a system table nor read
// the password digests (on SQLite on the client's one connection, whose restriction lasts only
// while its request runs, so the program's own statements on it keep the owner's rights; on
// PostgreSQL on the server's restricted connection, RestrictedRoad).
#include "data/NoDesignRightAccess.h"
#include "data/RequestGate.h"
#include "data/SessionContext.h"
#include "tests/data/service/RestrictedRoad.h"
#include "tests/data/service/ServiceDb.h"
#include "tests/data/service/ServiceTestText.h"

#include <QTest>

namespace {

void exec(CLocalDataService *svc, const QString &sql)
{
    QVERIFY2(svc->Connection().Execute(sql), qPrintable(svc->Connection().GetLastError() + sql));
}

QString firstValue(CLocalDataService *svc, const QString &sql)
{
    adodb::QueryResult result;
    try {
        result = svc->Connection().GetConnection()->executeBound(sql, {});
    } catch (const adodb::DbError &error) {
        return QStringLiteral("<failed> ") + error.description();
    }
    return result.rows.isEmpty() ? QString() : result.rows.first().value(0).toString();
}

// The session of a clerk, with the design right or without it.
SessionContext clerkSession(int mayDesign)
{
    SessionContext session;
    session.UserName = QStringLiteral("clerk");
    session.UserLevel = QStringLiteral("001");
    session.MayDesign = mayDesign;
    return session;
}

} // namespace

class TestServiceSessionRights : public QObject {
    Q_OBJECT
    ServiceDb m_db;
    RestrictedRoad m_road;

private slots:
    void initTestCase_data() { addEngineRows(); }
    void cleanupTestCase()
    {
        m_road.reset();
        m_db.reset();
    }

    void requestsBySessionRoad_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("mayDesign");
        QTest::addColumn<bool>("engineRestriction"); // held by the engine's restriction
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // the reply's message begins with it
        const QString refusal = NoDesignRightPolicy().refusal;
        QTest::newRow("SQL writing a design table")
            << int(REQ_QUERY) << QStringLiteral("update model set NodeName='x' where ID=1") << 0 << true << 0
            << refusal;
        QTest::newRow("SQL reading the digests")
            << int(REQ_QUERY) << QStringLiteral("select UserName,TheOption from UserList") << 0 << true << 0
            << refusal;
        QTest::newRow("SQL on a business table")
            << int(REQ_QUERY) << QStringLiteral("update Goods set Name='x' where ID=1") << 0 << false << 1
            << QString();
        // Refused in the middle: the change before the refused statement does not stay either.
        QTest::newRow("SQL changing a business table, then reading the digests")
            << int(REQ_QUERY) << QStringLiteral("update Goods set Name='x' where ID=1; select TheOption from UserList")
            << 0 << true << 0 << refusal;
        QTest::newRow("administration request") << int(REQ_RESET_RIGHTS) << QString() << 0 << false << 0
                                                << NoDesignRightText();
        QTest::newRow("another user's password") << int(REQ_SET_PASSWORD) << QString() << 0 << false << 0
                                                 << NoDesignRightText();
        QTest::newRow("design right: SQL writing a design table")
            << int(REQ_QUERY) << QStringLiteral("update model set NodeName='x' where ID=1") << 1 << false << 1
            << QString();
    }
    void requestsBySessionRoad()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(int, code);
        QFETCH(QString, sql);
        QFETCH(int, mayDesign);
        QFETCH(bool, engineRestriction);
        QFETCH(int, status);
        QFETCH(QString, message);
        for (const char *table : {"model", "UserList", "UserOption"})
            exec(svc, QStringLiteral("delete from %1").arg(QLatin1String(table)));
        exec(svc, QStringLiteral("drop table if exists Goods"));
        exec(svc, QStringLiteral("create table Goods(ID int primary key, Name varchar(50))"));
        exec(svc, QStringLiteral("insert into Goods(ID,Name) values(1,'螺丝')"));
        exec(svc, QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType) values(1,0,'商品',2)"));
        exec(svc, SeedDepartmentStatement());
        exec(svc, SeedUserStatement(QStringLiteral("'管理员'"), QStringLiteral("'00'"), QStringLiteral("'digest'")));

        const SessionContext session = clerkSession(mayDesign);
        CSendData request;
        request.Command = code;
        request.Sql = sql;
        request.KeyValue = QStringLiteral("管理员");
        request.KeyField = QStringLiteral("new-digest");
        request.TableName = QStringLiteral("00");
        std::unique_ptr<CGetData> reply;
        if (engineRestriction && m_db.isPostgres(engine)) {
            // The client's one PostgreSQL connection cannot take the restricted role for a
            // request: the SQL goes the server's road, to a connection that logs in as it.
            QString failure;
            CLocalDataService *restricted = m_road.service(*svc, &failure);
            QVERIFY2(restricted, qPrintable(failure));
            reply = ExecuteByServerRoad(*svc, *restricted, request, session);
        } else {
            reply = ExecuteSessionRequest(*svc, request, session);
        }
        QVERIFY(reply);
        QCOMPARE(reply->Status, status);
        QVERIFY2(reply->Message.startsWith(message), qPrintable(reply->Message));
        QVERIFY(!reply->DataXml.contains(QStringLiteral("digest")));
        const QString expectedName = status == 1 && mayDesign ? QStringLiteral("x") : QStringLiteral("商品");
        QCOMPARE(firstValue(svc, QStringLiteral("select NodeName from model where ID=1")), expectedName);
        QCOMPARE(firstValue(svc, QStringLiteral("select count(*) from UserOption")), QStringLiteral("1"));
        QCOMPARE(firstValue(svc, QStringLiteral("select TheOption from UserList")), QStringLiteral("digest"));
        QCOMPARE(firstValue(svc, QStringLiteral("select Name from Goods where ID=1")),
                 status == 1 && sql.contains(QLatin1String("Goods")) ? QStringLiteral("x") : QStringLiteral("螺丝"));

        // Afterwards the program's own statements run with the owner's rights again.
        QVERIFY(!svc->Connection().GetConnection()->isRestricted());
        exec(svc, QStringLiteral("update model set NodeName='自己' where ID=1"));
        QCOMPARE(firstValue(svc, QStringLiteral("select TheOption from UserList")), QStringLiteral("digest"));
    }

    // A read that may be answered again (a window's design) is answered again only on the road
    // it was read on: the owner's reply never reaches a session without the design right, which
    // gets what its road gives without any kept reply.
    void reusedReplyStaysOnItsRoad()
    {
        SERVICE_OR_SKIP(m_db, svc);
        for (const char *table : {"UserList", "UserOption"})
            exec(svc, QStringLiteral("delete from %1").arg(QLatin1String(table)));
        exec(svc, SeedDepartmentStatement());
        exec(svc, SeedUserStatement(QStringLiteral("'管理员'"), QStringLiteral("'00'"), QStringLiteral("'digest'")));
        const auto read = [&](int mayDesign, bool reuses) {
            CSendData request;
            request.Command = REQ_QUERY;
            request.Sql = QStringLiteral("select UserName,TheOption from UserList");
            request.ReusesReply = reuses;
            return ExecuteSessionRequest(*svc, request, clerkSession(mayDesign));
        };
        const auto owners = read(1, true);
        QCOMPARE(owners->Status, 1);
        QVERIFY(owners->DataXml.contains(QLatin1String("digest")));
        QCOMPARE(read(1, true)->DataXml, owners->DataXml);
        std::vector<std::unique_ptr<CGetData>> restricted;
        restricted.push_back(read(0, true));
        restricted.push_back(read(0, true));
        const auto plain = read(0, false);
        for (const auto &reply : restricted) {
            QCOMPARE(reply->Status, plain->Status);
            QCOMPARE(reply->Message, plain->Message);
            QCOMPARE(reply->DataXml, plain->DataXml);
        }
        if (!m_db.isPostgres(engine))
            QVERIFY(!plain->DataXml.contains(QLatin1String("digest")));
    }

    // A save whose statement fails after the engine ended the transaction itself (a sequence at
    // its end: SQLite rolls back at once) answers with the statement's reason, not with the
    // failing rollback's "no transaction is active"; nothing is stored.
    void failedSaveKeepsTheStatementsReason_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("table");
        QTest::newRow("add a user") << int(REQ_ADD_USER) << QStringLiteral("UserList");
        QTest::newRow("add a record") << int(REQ_ADD_RECORD) << QStringLiteral("Counted");
    }
    void failedSaveKeepsTheStatementsReason()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(int, code);
        QFETCH(QString, table);
        if (m_db.isPostgres(engine))
            QSKIP("PostgreSQL keeps a transaction open until it is rolled back");
        exec(svc, QStringLiteral("delete from sqlite_sequence"));
        exec(svc, QStringLiteral("delete from UserList"));
        exec(svc, QStringLiteral("drop table if exists Counted"));
        exec(svc, QStringLiteral("create table Counted(AutoID integer primary key autoincrement, Name varchar(50))"));
        exec(svc, QStringLiteral("insert into Counted(Name) values('a')"));
        exec(svc, SeedUserStatement(QStringLiteral("'管理员'"), QStringLiteral("'00'"), QStringLiteral("'digest'")));
        exec(svc, QStringLiteral("update sqlite_sequence set seq=9223372036854775807"));
        const QString before = firstValue(svc, QStringLiteral("select count(*) from ") + table);

        SessionContext session;
        session.UserName = QStringLiteral("管理员");
        session.UserLevel = QStringLiteral("00");
        session.MayDesign = 1;
        CSendData request;
        request.Command = code;
        if (code == REQ_ADD_USER) {
            request.KeyField = QStringLiteral("新用户");
            request.KeyValue = QStringLiteral("00");
        } else {
            request.Sql = QStringLiteral("select * from Counted");
            request.TableName = table;
            request.KeyField = QStringLiteral("AutoID");
            request.Contents = servicetest::contents({{QStringLiteral("Name"), QStringLiteral("b")}});
        }
        const std::unique_ptr<CGetData> reply = ExecuteSessionRequest(*svc, request, session);
        QVERIFY(reply);
        QCOMPARE(reply->Status, 0);
        QVERIFY2(reply->Message.contains(QStringLiteral("full")), qPrintable(reply->Message));
        QVERIFY2(!reply->Message.contains(QStringLiteral("rollback")), qPrintable(reply->Message));
        QCOMPARE(firstValue(svc, QStringLiteral("select count(*) from ") + table), before);
    }
};

QTEST_MAIN(TestServiceSessionRights)
#include "tst_service_sessionrights.moc"
