// Views and rules a designer makes through lumo-server on PostgreSQL (password authentication, the
// owner no superuser), used by a user without the design right: one over a system table gives him
// nothing his own grants do not (no digest read, no digest or right changed, also through a rule
// on a business table or a materialized view), made before or after the server started, while a
// view over business tables still serves him. The engine judges: what 管理员 reads back.
#include "admin/digest/CMd5Digest.h"
#include "tests/common/DbTestEngines.h"
#include "tests/net/EngineServers.h"
#include "tests/net/NetClient.h"
#include "tests/net/ServerUsers.h"

#include <QTest>
#include <QXmlStreamReader>

namespace {

const QString kAdmin = QStringLiteral("管理员");
const QString kClerk = QStringLiteral("clerk");

// The designer's views and rule, over the system tables and over a business table.
const QStringList kDesigns = {
    QStringLiteral("create view VUSERS as select * from UserList"),
    QStringLiteral("create view VOPT as select * from UserOption"),
    QStringLiteral("create view VGOODS as select * from goods"),
    QStringLiteral("create materialized view MUSERS as select UserName, TheOption from UserList"),
    // A business table whose insert also writes the department's right.
    QStringLiteral("create table LOGS(ID int, N varchar(20))"),
    QStringLiteral("create rule RLOG as on insert to LOGS do also "
                   "update UserOption set MayDesign = 1 where GroupLevel = new.N"),
    // A view that writes the digests by a rule of its own, and one over it.
    QStringLiteral("create view VNAMES as select UserName from UserList"),
    QStringLiteral("create rule RNAMES as on update to VNAMES do instead "
                   "update UserList set TheOption = new.UserName where UserName = old.UserName"),
    QStringLiteral("create view VNAMES2 as select * from VNAMES"),
};

} // namespace

class TestDesignerViews : public QObject {
    Q_OBJECT

    EngineServers m_servers;

private slots:
    // Each row: whether the views are made before the server starts (they are then there when
    // it grants) or by 管理员's requests while it runs.
    void systemTablesStayClosed_data()
    {
        QTest::addColumn<bool>("beforeStart");
        QTest::newRow("made while the server runs") << false;
        QTest::newRow("made before the server starts") << true;
    }
    void systemTablesStayClosed()
    {
        QFETCH(bool, beforeStart);
        m_servers.clear();
        QStringList setUp = QStringList{QStringLiteral("create table goods(ID int primary key, N varchar(20))"),
                                        QStringLiteral("insert into goods values (1, 'nut')")}
            + NoDesignUsersSql({kClerk});
        if (!beforeStart)
            setUp += kDesigns;
        EngineServer *server = m_servers.get(QStringLiteral("postgres"), {QStringLiteral("--threads"), QStringLiteral("2")}, setUp);
        if (!server)
            SERVER_OR_END(m_servers.failed(QStringLiteral("postgres")));
        if (beforeStart) {
            // Made by the owner, then the server starts again and grants.
            QString failure;
            QVERIFY2(RunAsAdmin(kDesigns, &failure), qPrintable(failure));
            server->server.stop();
            QVERIFY2(server->server.start(server->connectionString, server->home.path()),
                     qPrintable(server->server.failure()));
            UseServer(server->server.port());
        }
        const QString adminDigest = CMd5Digest().HexDigest(QStringLiteral("619"));
        const int clerk = LoginAs(kClerk, kClerk);
        QVERIFY(clerk > 0);

        // The business view serves the clerk.
        QCOMPARE(QueryFirstValue(clerk, QStringLiteral("select N from VGOODS where ID = 1")), QStringLiteral("nut"));
        QVERIFY(SendSqlAsSession(clerk, REQ_EXECUTE_SQL, QStringLiteral("update VGOODS set N = 'bolt' where ID = 1"))->Status == REPLY_OK);
        // No digest through any view.
        for (const QString &sql : {QStringLiteral("select TheOption from VUSERS where UserName = '管理员'"),
                                   QStringLiteral("select TheOption from MUSERS where UserName = '管理员'")}) {
            QVERIFY2(!QueryFirstValue(clerk, sql).contains(adminDigest, Qt::CaseInsensitive), qPrintable(sql));
        }
        // Nothing written to a system table through a view or a rule.
        for (const QString &sql : {QStringLiteral("update VUSERS set TheOption = 'x' where UserName = '管理员'"),
                                   QStringLiteral("update VOPT set MayDesign = 1 where GroupLevel = '0S1'"),
                                   QStringLiteral("insert into LOGS values (1, '0S1')"),
                                   QStringLiteral("update VNAMES set UserName = 'y' where UserName = '管理员'"),
                                   QStringLiteral("update VNAMES2 set UserName = 'y' where UserName = '管理员'")})
            SendSqlAsSession(clerk, REQ_EXECUTE_SQL, sql);
        const int admin = LoginAs(kAdmin, QStringLiteral("619"));
        QVERIFY2(admin > 0, "管理员's digest was changed");
        QCOMPARE(QueryFirstValue(admin, QStringLiteral("select TheOption from UserList where UserName = '管理员'")).toLower(),
                 adminDigest.toLower());
        QCOMPARE(QueryFirstValue(admin, QStringLiteral("select MayDesign from UserOption where GroupLevel = '0S1'")),
                 QStringLiteral("0"));
        // The views still serve 管理员, and the clerk reads what his grants reach through them.
        QCOMPARE(QueryFirstValue(admin, QStringLiteral("select TheOption from VUSERS where UserName = '管理员'")).toLower(),
                 adminDigest.toLower());
        QCOMPARE(QueryFirstValue(clerk, QStringLiteral("select N from VGOODS where ID = 1")), QStringLiteral("bolt"));
        QCOMPARE(QueryFirstValue(clerk, QStringLiteral("select GroupName from VOPT where GroupLevel = '0S1'")),
                 QStringLiteral("0S1"));
    }
};

QTEST_MAIN(TestDesignerViews)
#include "tst_designerviews.moc"
