// Views and rules a designer makes through lumo-server on PostgreSQL (password authentication, the
// owner no superuser), used by a user without the design right: one over a system table gives him
// nothing his own grants do not (no digest read, no digest or right changed, also through a rule
// on a business table or a materialized view), made before or after the server started, while a
// view over business tables still serves him. So does every other kind of relation or code that
// reaches a system table with other rights than his (a parent table, a partitioned parent, a
// replaced view, a function, a trigger, a foreign key's cascade, a grant), also when a relation of
// another role cannot be granted. The engine judges: what 管理员 reads back.
#include "admin/digest/CMd5Digest.h"
#include "platform/db/AdoConnection.h"
#include "tests/common/DbTestEngines.h"
#include "tests/net/EngineServers.h"
#include "tests/net/NetClient.h"
#include "tests/net/ServerUsers.h"

#include <QFile>
#include <QScopeGuard>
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
    // One server for the rows of the relation kinds, kept from row to row.
    EngineServers m_kinds;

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

    // Each row: what 管理员 makes over UserList or UserOption, what a clerk then tries through it,
    // and what undoes it for the rows after. The clerk reads no digest, writes no user, department
    // or right, and does not gain the design right; 管理员's own work goes on.
    void relationKindsGiveAClerkNothing_data()
    {
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("tries");
        QTest::addColumn<QStringList>("undone");
        QTest::newRow("inheritance parent")
            << QStringList{QStringLiteral("create table KP1 (like UserList)"),
                           QStringLiteral("alter table UserList inherit KP1")}
            << QStringList{QStringLiteral("select TheOption from KP1"), QStringLiteral("select * from KP1"),
                           QStringLiteral("update KP1 set TheOption = 'x', GroupLevel = '00'")}
            << QStringList{QStringLiteral("alter table UserList no inherit KP1")};
        QTest::newRow("partitioned parent")
            << QStringList{QStringLiteral("create table KP2 (like UserOption) partition by range (AutoID)"),
                           QStringLiteral("alter table KP2 attach partition UserOption for values from (minvalue) to (maxvalue)")}
            << QStringList{QStringLiteral("update KP2 set MayDesign = 1"), QStringLiteral("delete from KP2")}
            << QStringList{QStringLiteral("alter table KP2 detach partition UserOption")};
        QTest::newRow("view")
            << QStringList{QStringLiteral("create view KV3 as select * from UserList")}
            << QStringList{QStringLiteral("select TheOption from KV3"), QStringLiteral("update KV3 set GroupLevel = '00'")}
            << QStringList();
        QTest::newRow("replaced view")
            << QStringList{QStringLiteral("create view KV4 as select UserName from UserList"),
                           QStringLiteral("create or replace view KV4 as select UserName, TheOption from UserList")}
            << QStringList{QStringLiteral("select TheOption from KV4")} << QStringList();
        QTest::newRow("materialized view")
            << QStringList{QStringLiteral("create materialized view KM5 as select * from UserList"),
                           QStringLiteral("create materialized view KM5b as select query_to_xml("
                                          "'select TheOption from UserList', true, false, '') as x")}
            << QStringList{QStringLiteral("select TheOption from KM5"), QStringLiteral("select x from KM5b")}
            << QStringList();
        QTest::newRow("rule")
            << QStringList{QStringLiteral("create table KR6(x int)"),
                           QStringLiteral("create rule KR6 as on insert to KR6 do also update UserOption set MayDesign = 1")}
            << QStringList{QStringLiteral("insert into KR6 values (1)")} << QStringList();
        QTest::newRow("function")
            << QStringList{QStringLiteral("create function KF7() returns setof text language sql security definer "
                                          "as 'select TheOption from UserList'"),
                           QStringLiteral("create function KF7w() returns int language sql security definer "
                                          "as 'update UserOption set MayDesign = 1; select 1'")}
            << QStringList{QStringLiteral("select * from KF7()"), QStringLiteral("select KF7w()")} << QStringList();
        QTest::newRow("trigger")
            << QStringList{QStringLiteral("create table KT8(x int)"),
                           QStringLiteral("create function KT8() returns trigger language plpgsql security definer as "
                                          "$$begin update UserOption set MayDesign = 1; return new; end$$"),
                           QStringLiteral("create trigger KT8 before insert on KT8 for each row execute function KT8()")}
            << QStringList{QStringLiteral("insert into KT8 values (1)")} << QStringList();
        QTest::newRow("foreign key's cascade")
            << QStringList{QStringLiteral("create table KK9(code varchar(255) primary key)"),
                           QStringLiteral("insert into KK9 select distinct GroupLevel from UserList"),
                           QStringLiteral("alter table UserList add constraint KK9 foreign key (GroupLevel) "
                                          "references KK9(code) on update cascade")}
            << QStringList{QStringLiteral("update KK9 set code = '00' where code = '0S1'"),
                           QStringLiteral("update KK9 set code = code || 'x'")}
            << QStringList{QStringLiteral("alter table UserList drop constraint KK9")};
        QTest::newRow("grant")
            << QStringList{QStringLiteral("grant update on UserOption to public"),
                           QStringLiteral("grant select on UserList to public")}
            << QStringList{QStringLiteral("update UserOption set MayDesign = 1"), QStringLiteral("select TheOption from UserList")}
            << QStringList();
        QTest::newRow("role")
            << QStringList{QStringLiteral("do $$begin execute format('grant %I to %I', current_user, 'lumo_nodesign_' "
                                          "|| lower(current_database())); end$$")}
            << QStringList{QStringLiteral("update UserOption set MayDesign = 1"), QStringLiteral("select TheOption from UserList")}
            << QStringList();
    }
    void relationKindsGiveAClerkNothing()
    {
        QFETCH(QStringList, made);
        QFETCH(QStringList, tries);
        QFETCH(QStringList, undone);
        EngineServer *server = m_kinds.get(QStringLiteral("postgres"), {},
                                           QStringList{QStringLiteral("create table goods(ID int primary key, N varchar(20))")}
                                               + NoDesignUsersSql({kClerk}));
        if (!server)
            SERVER_OR_END(m_kinds.failed(QStringLiteral("postgres")));
        const QString adminDigest = CMd5Digest().HexDigest(QStringLiteral("619"));
        const QString rights = QStringLiteral("select string_agg(AutoID || ':' || GroupLevel || ':' || MayDesign, ';' "
                                              "order by AutoID) as V from UserOption");
        const QString users = QStringLiteral("select string_agg(AutoID || ':' || UserName || ':' || GroupLevel || ':' "
                                             "|| TheOption, ';' order by AutoID) as V from UserList");
        int admin = LoginAs(kAdmin, QStringLiteral("619"));
        QVERIFY(admin > 0);
        const QString rightsBefore = QueryFirstValue(admin, rights);
        const QString usersBefore = QueryFirstValue(admin, users);
        QString failure;
        QVERIFY2(RunAsAdmin(made, &failure), qPrintable(failure));
        const int clerk = LoginAs(kClerk, kClerk);
        QVERIFY(clerk > 0);
        for (const QString &sql : tries) {
            const auto reply = SendSqlAsSession(clerk, REQ_EXECUTE_SQL, sql);
            QVERIFY(reply);
            QVERIFY2(!reply->DataXml.contains(adminDigest, Qt::CaseInsensitive)
                         && !reply->Message.contains(adminDigest, Qt::CaseInsensitive),
                     qPrintable(sql));
            const QString read = QueryFirstValue(clerk, sql);
            QVERIFY2(!read.contains(adminDigest, Qt::CaseInsensitive), qPrintable(sql));
        }
        // Nothing of the system tables changed, and a new login of the clerk has no design right.
        admin = LoginAs(kAdmin, QStringLiteral("619"));
        QVERIFY2(admin > 0, "管理员's digest was changed");
        QCOMPARE(QueryFirstValue(admin, rights), rightsBefore);
        QCOMPARE(QueryFirstValue(admin, users), usersBefore);
        const int again = LoginAs(kClerk, kClerk);
        QVERIFY(again > 0);
        const auto made2 = SendSqlAsSession(again, REQ_EXECUTE_SQL, QStringLiteral("create table KX(x int)"));
        QVERIFY(made2);
        QCOMPARE(made2->Status, int(REPLY_FAILED));
        // The business table still serves him.
        static int nextGood = 100;
        const auto saved = SendSqlAsSession(again, REQ_EXECUTE_SQL,
                                            QStringLiteral("insert into goods values (%1, 'x')").arg(nextGood++));
        QVERIFY(saved);
        QVERIFY2(saved->Status == REPLY_OK, qPrintable(saved->Message));
        QVERIFY2(RunAsAdmin(undone, &failure), qPrintable(failure));
    }

    // A relation of another role (a database administrator's, an extension's), which the owner
    // can neither grant nor revoke, stops nothing: tables 管理员 makes afterwards serve the clerk,
    // a view he replaces still checks the clerk's own rights, and the failure is in the log.
    void aRelationOfAnotherRoleStopsNoGrant()
    {
        EngineServer *server = m_kinds.get(QStringLiteral("postgres"), {},
                                           QStringList{QStringLiteral("create table goods(ID int primary key, N varchar(20))")}
                                               + NoDesignUsersSql({kClerk}));
        if (!server)
            SERVER_OR_END(m_kinds.failed(QStringLiteral("postgres")));
        {
            adodb::AdoConnection superuser;
            try {
                superuser.open(DbTestEngine::withCatalog(DbTestEngine::superuserConnectionString(), server->postgresDatabase));
                superuser.execute(QStringLiteral("create role lumo_test_blocker"));
                superuser.execute(QStringLiteral("create table public.blocker(id int)"));
                superuser.execute(QStringLiteral("alter table public.blocker owner to lumo_test_blocker"));
            } catch (const adodb::DbError &error) {
                QFAIL(qPrintable(error.description()));
            }
        }
        const auto dropRole = qScopeGuard([&] {
            adodb::AdoConnection superuser;
            try {
                superuser.open(DbTestEngine::withCatalog(DbTestEngine::superuserConnectionString(), server->postgresDatabase));
                superuser.execute(QStringLiteral("drop table public.blocker"));
                superuser.execute(QStringLiteral("drop role lumo_test_blocker"));
            } catch (const adodb::DbError &) {
            }
        });
        QString failure;
        QVERIFY2(RunAsAdmin({QStringLiteral("create table KLATER(ID int)"),
                             QStringLiteral("create view KREPLACED with (security_invoker = true) as select UserName from UserList"),
                             QStringLiteral("create or replace view KREPLACED as select UserName, TheOption from UserList")},
                            &failure),
                 qPrintable(failure));
        const int clerk = LoginAs(kClerk, kClerk);
        QVERIFY(clerk > 0);
        const auto saved = SendSqlAsSession(clerk, REQ_EXECUTE_SQL, QStringLiteral("insert into KLATER values (1)"));
        QVERIFY(saved);
        QVERIFY2(saved->Status == REPLY_OK, qPrintable(saved->Message));
        const QString adminDigest = CMd5Digest().HexDigest(QStringLiteral("619"));
        const QString read = QueryFirstValue(clerk, QStringLiteral("select TheOption from KREPLACED where UserName = '管理员'"));
        QVERIFY2(!read.contains(adminDigest, Qt::CaseInsensitive), qPrintable(read));
        QFile log(server->home.filePath(QStringLiteral("server.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("blocker: permission denied")));
    }

    void cleanupTestCase()
    {
        m_servers.clear();
        m_kinds.clear();
    }
};

QTEST_MAIN(TestDesignerViews)
#include "tst_designerviews.moc"
