// The network client's cache update against a real lumo-server on a SQLite system database: the
// first login creates xtgl.dvi, fetches every module and panel with its design and takes the
// server's design-change time; a later, newer time removes what the server deleted, replaces what
// changed and keeps a panel whose name holds a quote; an unchanged time fetches nothing; a copy of
// another system is fetched again; a pass with an error brings over what it can and keeps the old
// time, so that the next login repeats it.
#include "admin/ClientCacheUpdate.h"
#include "admin/LoginReply.h"
#include "admin/digest/CMd5Digest.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "data/COleDateTime.h"
#include "data/ConnectUdl.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/NetClient.h"
#include "tests/net/ServerProcess.h"

#include <QFile>
#include <QTest>

namespace {

const QString kServerDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=srv.dvi");
const QByteArray kWindowDesign("window design bytes");

QString rows(CDbConnection &db, const QString &sql)
{
    CADORecordset rs(&db);
    if (!rs.OpenQuery(sql))
        return QStringLiteral("<no table>");
    QStringList out;
    for (int i = 0; i < rs.GetRecordCount() && rs.MoveTo(i); ++i) {
        QStringList cells;
        for (int c = 0; c < rs.GetFieldCount(); ++c)
            cells << rs.GetFieldTextAt(c, 0, 1);
        out << cells.join(u',');
    }
    return out.join(u'|');
}

} // namespace

class TestClientCache : public QObject {
    Q_OBJECT
    TempHome serverHome;
    TempHome clientHome;
    ServerProcess server;
    ScriptedPrompt prompt;
    CDbConnection serverDb;
    QStringList statusTexts;

    bool serverExecute(const QString &sql) { return serverDb.Execute(sql); }

    // Logs the administrator in and runs the update with the login's design-change time.
    bool loginAndUpdate(CDataGateway &gateway)
    {
        UseServer(server.port());
        const QString digest = CMd5Digest().HexDigest(QStringLiteral("619"));
        CSendData login;
        login.Command = REQ_LOGIN;
        login.CtrlName = QStringLiteral("管理员");
        login.KeyValue = digest;
        CGetData reply;
        if (SendRequest(reply, login) != 1 || reply.Status != 1)
            return false;
        SetStoredLogin(login.CtrlName, digest);
        ApplyLoginReply(reply, nullptr);
        const QDateTime designTime =
            ReadLastTime(ReadContentsItems(reply.TotalsXml).value(QStringLiteral("LASTTIME")));
        statusTexts.clear();
        ClientCacheUpdate update{gateway, designTime, [this](const QString &text) { statusTexts << text; }};
        const bool ran = update.Run();
        CSendData logout;
        logout.Command = REQ_LOGOUT;
        CGetData done;
        SendRequest(done, logout);
        return ran;
    }

private slots:
    void initTestCase()
    {
        QString output;
        QVERIFY2(ServerProcess::init(kServerDb, serverHome.path(), &output), qPrintable(output));
        QVERIFY(serverDb.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                              + serverHome.file(QStringLiteral("srv.dvi"))));
        for (const char *sql : {
                 "insert into model(ID,ParentID,NodeName,NodeType,ShowType,ModifyTime) values(1,0,'仓库',0,0,'2024-03-01 08:00:00')",
                 "insert into model(ID,ParentID,NodeName,NodeType,ShowType,ModifyTime) values(2,1,'库存',2,1,'2024-03-01 08:00:00')",
                 "insert into model(ID,ParentID,NodeName,NodeType,ShowType,ModifyTime) values(3,1,'报表',4,0,'2024-03-01 08:00:00')",
                 "insert into Navigate(NavigateName,ModifyTime) values('O''Neil','2024-03-01 08:00:00')",
                 "insert into Navigate(NavigateName,ModifyTime) values('主面板','2024-03-01 08:00:00')",
                 "update System set MainWndCaption='进销存',LastTime='2024-03-05 10:00:00'",
             })
            QVERIFY2(serverExecute(QString::fromUtf8(sql)), sql);
        CADORecordset design(&serverDb);
        QVERIFY(design.OpenQuery(QStringLiteral("select ID,ShowObject from model where ID=2")));
        design.Edit();
        QVERIFY(design.SetFieldBlob(QStringLiteral("ShowObject"), kWindowDesign) && design.Update());
        CADORecordset panel(&serverDb);
        QVERIFY(panel.OpenQuery(QStringLiteral("select AutoID,Navigate from Navigate")));
        panel.MoveFirst();
        panel.Edit();
        QVERIFY(panel.SetFieldBlob(QStringLiteral("Navigate"), QByteArray("panel")) && panel.Update());
        QVERIFY2(server.start(kServerDb, serverHome.path()), qPrintable(server.failure()));
        g_process.ProgramDir = clientHome.path();
    }

    void cleanupTestCase()
    {
        StopReconnecting();
        g_nNetSign = 0;
        // This suite's own connection to the server's file lets go first: a file another program
        // holds open stays in WAL mode at the stop, and the stop says so (status 5).
        serverDb.Close();
        QCOMPARE(server.stop(), 0);
    }

    // First login of a new client: the cache is made and filled, its time is the server's.
    void firstLoginFillsTheCache()
    {
        CDataGateway gateway;
        QVERIFY(!QFile::exists(clientHome.file(QStringLiteral("xtgl.dvi"))));
        QVERIFY(loginAndUpdate(gateway));
        QVERIFY(QFile::exists(clientHome.file(QStringLiteral("xtgl.dvi"))));
        QCOMPARE(ReadConnectUdl(), ClientCacheConnectionString());
        CDbConnection &cache = gateway.DataService().Connection();
        QCOMPARE(rows(cache, QStringLiteral("select ID,ParentID,NodeName,NodeType,ShowType from model order by ID")),
                 QStringLiteral("1,0,仓库,0,0|2,1,库存,2,1|3,1,报表,4,0"));
        QCOMPARE(rows(cache, QStringLiteral("select NavigateName from Navigate order by NavigateName")),
                 QStringLiteral("O'Neil|主面板"));
        CADORecordset design(&cache);
        QByteArray bytes;
        QVERIFY(design.OpenQuery(QStringLiteral("select ShowObject from model where ID=2")));
        QVERIFY(design.GetFieldBlob(QStringLiteral("ShowObject"), bytes));
        QCOMPARE(bytes, kWindowDesign);
        QCOMPARE(rows(cache, QStringLiteral("select MainWndCaption,LastTime from System")),
                 QStringLiteral("进销存,2024-03-05 10:00:00"));
        QCOMPARE(statusTexts.first(), QStringLiteral("正在更新客户端"));
        QVERIFY(statusTexts.contains(QStringLiteral("正在更新模块:库存")));
        QVERIFY(statusTexts.contains(QStringLiteral("正在更新面板:O'Neil")));
        QCOMPARE(statusTexts.last(), QString());
        // The marking column is gone again.
        CADORecordset columns(&cache);
        QVERIFY(columns.OpenQuery(QStringLiteral("select * from model where 1=2")));
        QVERIFY(!columns.FieldExists(QStringLiteral("DelSign")));
    }

    // The same time again: nothing is fetched. A newer time after a server-side delete and a
    // changed module: the deleted row goes, the changed one is replaced, O'Neil stays.
    void newerTimeRemovesDeletedRows()
    {
        CDataGateway gateway;
        QVERIFY(gateway.OpenLocalDatabase());
        QVERIFY(loginAndUpdate(gateway));
        QCOMPARE(statusTexts, QStringList());

        // A cached row without a time is never replaced, only kept while the server has it.
        CDbConnection &cache = gateway.DataService().Connection();
        QVERIFY(cache.Execute(QStringLiteral("update model set NodeName='本地',ModifyTime=null where ID=1")));
        QVERIFY(serverExecute(QStringLiteral("update model set ModifyTime='2024-03-06 09:00:00' where ID=1")));
        QVERIFY(serverExecute(QStringLiteral("delete from model where ID=3")));
        QVERIFY(serverExecute(QStringLiteral("update model set NodeName='库存查询',ModifyTime='2024-03-06 09:00:00' where ID=2")));
        QVERIFY(serverExecute(QStringLiteral("update System set LastTime='2024-03-06 10:00:00'")));
        QVERIFY(loginAndUpdate(gateway));
        QCOMPARE(rows(cache, QStringLiteral("select ID,NodeName from model order by ID")),
                 QStringLiteral("1,本地|2,库存查询"));
        QCOMPARE(rows(cache, QStringLiteral("select NavigateName from Navigate order by NavigateName")),
                 QStringLiteral("O'Neil|主面板"));
        QCOMPARE(rows(cache, QStringLiteral("select LastTime from System")), QStringLiteral("2024-03-06 10:00:00"));
    }

    // A copy of another system is emptied and fetched again, whatever its time says.
    void otherSystemIsFetchedAgain()
    {
        CDataGateway gateway;
        QVERIFY(gateway.OpenLocalDatabase());
        QVERIFY(serverExecute(QStringLiteral("update System set MainWndCaption='新系统'")));
        QVERIFY(loginAndUpdate(gateway));
        CDbConnection &cache = gateway.DataService().Connection();
        QCOMPARE(rows(cache, QStringLiteral("select ID,NodeName from model order by ID")),
                 QStringLiteral("1,仓库|2,库存查询"));
        QCOMPARE(rows(cache, QStringLiteral("select MainWndCaption,LastTime from System")),
                 QStringLiteral("新系统,2024-03-06 10:00:00"));
    }

    // A table of the cache that cannot be read: the modules are still brought over, the time stays.
    void errorKeepsTheTime()
    {
        CDataGateway gateway;
        QVERIFY(gateway.OpenLocalDatabase());
        QVERIFY(gateway.UseConnection()->Execute(QStringLiteral("drop table Navigate")));
        QVERIFY(serverExecute(QStringLiteral("delete from model where ID=2")));
        QVERIFY(serverExecute(QStringLiteral("update System set LastTime='2024-03-07 10:00:00'")));
        QVERIFY(loginAndUpdate(gateway));
        CDbConnection &cache = gateway.DataService().Connection();
        QCOMPARE(rows(cache, QStringLiteral("select ID from model")), QStringLiteral("1"));
        QCOMPARE(rows(cache, QStringLiteral("select LastTime from System")), QStringLiteral("2024-03-06 10:00:00"));
    }
};

QTEST_MAIN(TestClientCache)
#include "tst_clientcache.moc"
