// The data gateway: opening the local database, engine detection, the schema upgrade of an older
// PostgreSQL system database, and the rule flags in stored designs.
#include "admin/core/SystemDatabase.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/CDlgFile1.h"
#include "data/ConnectUdl.h"
#include "data/ObjectArchive.h"
#include "tests/common/TempHome.h"
#include "tests/data/service/ServiceDb.h"
#include "foundation/ProcessFacts.h"

#include <QFile>
#include <QTest>

namespace {

// Builds a design node from the fields the tests look at; the others keep their defaults.
std::unique_ptr<CDlgFile1> record(int kind, const QString &name)
{
    auto r = std::make_unique<CDlgFile1>();
    r->Kind = kind;
    r->Str1 = name;
    return r;
}

// Window W > (tab T > grid Grid1), grid Grid1, edit E.
std::unique_ptr<CDlgFile1> design()
{
    // The name Grid1 occurs twice on purpose, once inside the tab and once directly in the window.
    // The nested one comes first in depth-first order, so the flags show which of the two a search
    // by name reaches.
    auto window = record(0, QStringLiteral("W"));
    auto tab = record(14, QStringLiteral("T"));
    tab->Children.push_back(record(8, QStringLiteral("Grid1")));
    // The window takes ownership of the tab, so the tab has to receive its own child before this
    // line.
    window->Children.push_back(std::move(tab));
    window->Children.push_back(record(8, QStringLiteral("Grid1")));
    window->Children.push_back(record(1, QStringLiteral("E")));
    return window;
}

// The flags of every record in depth-first order: "name:Ext6,Ext7".
QStringList flags(const CDlgFile1 &r)
{
    // The numbers are filled in after the name, so a name containing a marker such as %2 would
    // spoil the text; the names in design() have none.
    QStringList out{QStringLiteral("%1:%2,%3").arg(r.Str1).arg(r.Ext6).arg(r.Ext7)};
    for (const auto &child : r.Children)
        out += flags(*child);
    return out;
}

// Columns with type and default, and constraints, of the current schema.
QStringList catalogue(CDbConnection &db)
{
    // Gives one line per column and per primary key, as in "auto.transactiontype integer 0"
    // followed by whether NULL is allowed. The sorted order makes two lists comparable with ==. A
    // query that fails yields an empty list, so callers must not take equality alone as proof.
    QStringList out;
    CADORecordset rs(&db);
    if (rs.OpenQuery(QStringLiteral(
            "select table_name || '.' || column_name || ' ' || data_type || ' ' || "
            "coalesce(column_default,'-') || ' ' || is_nullable as d from information_schema.columns "
            "where table_schema=current_schema() union all select table_name || ' ' || constraint_name "
            "|| ' ' || constraint_type from information_schema.table_constraints where "
            "table_schema=current_schema() and constraint_type in ('PRIMARY KEY') order by 1"))) {
        while (!rs.IsEOF()) {
            QString text;
            rs.GetFieldStringAt(0, text);
            out << text;
            rs.MoveNext();
        }
    }
    return out;
}

} // namespace

// Drives CDataGateway through engine detection, flagging of stored designs, schema upgrade and
// opening of the local database. Several tests steer it through the process-wide g_nNetSign and
// g_process, which must be set before the call under test and are put back by cleanup(). Tests
// limited to one engine skip the other engine's global row.
class TestServiceGateway : public QObject {
    Q_OBJECT
    ServiceDb m_db;

private slots:
    void initTestCase_data() { addEngineRows(); }
    // QtTest calls this after each test function and data row, also after a skip or failure, so
    // settings changed by one test do not reach the next.
    void cleanup()
    {
        g_nNetSign = 0;
        g_process.DbKind = 0;
        CDataGateway::SetCacheDatabaseCreator({});
    }
    void cleanupTestCase() { m_db.reset(); }

    // The column before is the engine kind in force ahead of the call, kind the one expected after
    // it. An SQLOLEDB provider gives 1 and a Jet provider 0, matched without regard to case; for
    // another provider the kind must stay as it was, which is tried from both 1 and 0.
    void detectEngine_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("kind");
        QTest::newRow("sqloledb") << "Provider=SQLOLEDB;Data Source=127.0.0.1,1;Initial Catalog=x" << 0 << 1;
        QTest::newRow("jet any case") << "PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source=/nonexistent/dir/x.dvi" << 1 << 0;
        QTest::newRow("neither") << "Provider=Other;Data Source=x" << 1 << 1;
        QTest::newRow("neither keeps 0") << "Provider=Other;Data Source=x" << 0 << 0;
    }
    void detectEngine()
    {
        QFETCH_GLOBAL(QString, engine);
        // The outcome does not depend on the engine, so one pass under the sqlite row is enough.
        if (engine != QLatin1String("sqlite"))
            QSKIP("engine-independent");
        QFETCH(QString, connection);
        QFETCH(int, before);
        QFETCH(int, kind);
        CDataGateway gateway;
        // The result is not checked, since these sources are not meant to open: DetectEngine has
        // to decide from the connection text.
        gateway.UseConnection()->Open(connection);
        // Set after Open and right before the call, so that a changed value can come only from
        // DetectEngine.
        g_process.DbKind = before;
        gateway.DetectEngine();
        QCOMPARE(g_process.DbKind, kind);
    }

    // The last argument is 1 for a trigger and 0 for an SQL calculation. On a control a trigger
    // sets Ext6 and a calculation Ext7; the window itself follows other rules, shown further down.
    void markRuleFlags()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("engine-independent");
        auto tree = design();
        QCOMPARE(MarkControlRuleFlag(*tree, QStringLiteral("Grid1"), 1), 1);
        // Only the first Grid1 in depth-first order is marked; the one directly in the window
        // stays 0,0.
        QCOMPARE(flags(*tree), (QStringList{"W:0,0", "T:0,0", "Grid1:1,0", "Grid1:0,0", "E:0,0"}));
        QCOMPARE(MarkControlRuleFlag(*tree, QStringLiteral("Grid1"), 0), 1);
        // The second mark adds to the first: Ext6 keeps its 1 while Ext7 is set.
        QCOMPARE(flags(*tree), (QStringList{"W:0,0", "T:0,0", "Grid1:1,1", "Grid1:0,0", "E:0,0"}));
        // An SQL calculation of the window leaves it unchanged; a trigger of it sets Ext7.
        QCOMPARE(MarkControlRuleFlag(*tree, QStringLiteral("W"), 0), 1);
        QCOMPARE(tree->Ext7, 0);
        QCOMPARE(MarkControlRuleFlag(*tree, QStringLiteral("W"), 1), 1);
        QCOMPARE(tree->Ext7, 1);
        QCOMPARE(MarkControlRuleFlag(*tree, QStringLiteral("None"), 1), 0);
        // An empty name matches nothing and returns 0, just like an unknown one.
        QCOMPARE(MarkControlRuleFlag(*tree, QString(), 1), 0);
    }

    // Stores a design in model, adds rule rows for it and checks that the gateway writes the flags
    // into the stored object.
    void updateDesignRuleFlags()
    {
        SERVICE_OR_SKIP(m_db, svc);
        CDataGateway gateway;
        // The gateway's own connection on the suite's database.
        QVERIFY(gateway.UseConnection()->Open(svc->Connection().GetConnectionString()));
        CDbConnection &db = gateway.DataService().Connection();
        // The three tables are emptied first, so the flags can come only from the rows inserted
        // below.
        QVERIFY(db.Execute(QStringLiteral("delete from model")));
        QVERIFY(db.Execute(QStringLiteral("delete from TheTrigger")));
        QVERIFY(db.Execute(QStringLiteral("delete from SQLCal")));
        // Window 7 receives a design next. Window 8 keeps none but does get a trigger row, so the
        // update must cope with a missing object.
        QVERIFY(db.Execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                                          "values (7,0,'w',2,0),(8,0,'empty',2,0)")));
        {
            CADORecordset rs(&db);
            QVERIFY(rs.OpenQuery(QStringLiteral("select ID,ShowObject from model where ID=7")));
            auto tree = design();
            rs.Edit();
            // The object is passed as a plain pointer; tree keeps ownership and frees it at the
            // end of the block.
            QVERIFY(rs.SetFieldObject(tree.get(), QStringLiteral("ShowObject")));
            QVERIFY(rs.Update());
        }
        {
            CADORecordset rs(&db);
            QVERIFY(rs.OpenQuery(QStringLiteral("select ID,ShowObject from model where ID=7")));
            // Reading the object back before the update separates a storage failure from a wrong
            // flag.
            QVERIFY2(ObjectAs<CDlgFile1>(rs.GetFieldObject(QStringLiteral("ShowObject"))), qPrintable(rs.GetLastError()));
        }
        QVERIFY(db.Execute(QStringLiteral("insert into TheTrigger(ID,CtrlName,STime) values (7,'Grid1',0),(8,'Grid1',0)")));
        // The row for W is an SQL calculation of the window and must change nothing, while the one
        // for Grid1 sets Ext7.
        QVERIFY(db.Execute(QStringLiteral("insert into SQLCal(ID,CtrlName,STime) values (7,'W',0),(7,'Grid1',1)")));
        gateway.UpdateDesignRuleFlags();
        CADORecordset rs(&db);
        QVERIFY(rs.OpenQuery(QStringLiteral("select ID,ShowObject from model where ID=7")));
        auto stored = ObjectAs<CDlgFile1>(rs.GetFieldObject(QStringLiteral("ShowObject")));
        QVERIFY(stored);
        // Grid1 has 1,1: the first from its TheTrigger row, the second from its SQLCal row.
        QCOMPARE(flags(*stored), (QStringList{"W:0,0", "T:0,0", "Grid1:1,1", "Grid1:0,0", "E:0,0"}));
    }

    // Creates the older tables by hand, upgrades them and looks for the changes in the catalogue,
    // then upgrades again to show that the result is stable.
    void upgradeOlderPostgresSchema()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgres"))
            QSKIP("the upgrade is the \"SQL Server\" database's");
        // A database of its own, because the older tables would clash with the current schema in
        // the suite's database.
        DbTestEngine old(engine);
        ENGINE_OR_END(old);
        CDataGateway gateway;
        CDbConnection &db = gateway.DataService().Connection();
        QVERIFY(db.Open(old.connectionString()));
        // The order matters: the yesno domain must exist before the tables that use it, and model
        // before the row inserted last.
        for (const char *statement : {
                 "CREATE DOMAIN yesno AS smallint",
                 "CREATE TABLE Auto (AutoID int GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
                 " TransactionName varchar(255), TransactionType int, RunCircle int)",
                 "CREATE TABLE model (AutoID int GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, ID int,"
                 " ParentID int, NodeName varchar(255), NodeType int, ShowType int, ShowObject bytea,"
                 " ModifyTime varchar(30), FlowFlag int)",
                 "CREATE TABLE SQLCal (AutoID int GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, ID int,"
                 " CtrlName varchar(255), STime int, Name varchar(255), Command text)",
                 "CREATE TABLE TheTrigger (ID int not null, CtrlName varchar(255) not null,"
                 " STime int not null, Name varchar(255), SQLText text)",
                 "CREATE TABLE System (AutoID int GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
                 " MainWndCaption varchar(255), DatabaseVersion float, LastTime varchar(30), IsLevel yesno)",
                 "CREATE TABLE UserOption (AutoID int GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
                 " GroupLevel varchar(255), maydesign yesno)",
                 "CREATE TABLE UserFuction (AutoID int GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
                 " ID int, ParentID int, NodeType int, NodeShow yesno, ReadOnly yesno, NoAdd yesno,"
                 " NoDelete yesno)",
                 "insert into model(ID,NodeName,ModifyTime) values (1,'a','2026-01-02 03:04:05')"})
            QVERIFY2(db.Execute(QString::fromUtf8(statement)), qPrintable(db.GetLastError()));
        g_nNetSign = 0;
        // Kind 1 together with a net sign of 0 is the setting under which the upgrade is run; both
        // must be set before the call.
        g_process.DbKind = 1;
        gateway.UpgradeDatabase();
        const QStringList once = catalogue(db);
        // Joined into one text so that the checks can look for the start of a line without
        // spelling out its default or nullability.
        const QString all = once.join(u'\n');
        QVERIFY2(all.contains(QStringLiteral("auto.postfilter character varying")), qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("auto.transactiontype integer 0")));
        // The older model had its primary key on AutoID. That column has to go before the table
        // can have pk_model as its key.
        QVERIFY(!all.contains(QStringLiteral("model.autoid")));
        QVERIFY(!all.contains(QStringLiteral("model.flowflag")));
        QVERIFY(all.contains(QStringLiteral("model pk_model PRIMARY KEY")));
        QVERIFY(all.contains(QStringLiteral("model.modifytime timestamp without time zone")));
        QVERIFY(!all.contains(QStringLiteral("sqlcal.autoid")));
        QVERIFY(all.contains(QStringLiteral("sqlcal pk_sqlcal PRIMARY KEY")));
        // TheTrigger had NOT NULL columns but no key at all, so here the key is purely added.
        QVERIFY(all.contains(QStringLiteral("thetrigger pk_thetrigger PRIMARY KEY")));
        QVERIFY(all.contains(QStringLiteral("system.lasttime timestamp")));
        // The catalogue reports a domain column by its underlying type, so yesno appears as
        // smallint; the default 0 is new.
        QVERIFY(all.contains(QStringLiteral("userfuction.nodelete smallint 0")));
        // No statement above creates a msg table, so its column shows that the upgrade adds whole
        // tables too.
        QVERIFY(all.contains(QStringLiteral("msg.content")));
        // The stored date survives the type change.
        CADORecordset rs(&db);
        QVERIFY(rs.OpenQuery(QStringLiteral("select ModifyTime from model where ID=1")));
        QCOMPARE(rs.GetFieldText(QStringLiteral("ModifyTime"), 6, 1), QStringLiteral("2026-01-02 03:04:05"));
        // A second run changes nothing.
        gateway.UpgradeDatabase();
        QCOMPARE(catalogue(db), once);
    }

    // On a schema that is already current the upgrade must be without effect.
    void upgradeLeavesCurrentSchema()
    {
        SERVICE_OR_SKIP(m_db, svc);
        if (!m_db.isPostgres(engine))
            QSKIP("the upgrade is the \"SQL Server\" database's");
        const QStringList before = catalogue(svc->Connection());
        // Without this check, a catalogue query that failed both times would give two empty lists
        // and pass.
        QVERIFY(!before.isEmpty());
        CDataGateway gateway;
        QVERIFY(gateway.UseConnection()->Open(svc->Connection().GetConnectionString()));
        g_nNetSign = 0;
        g_process.DbKind = 1;
        gateway.UpgradeDatabase();
        // Read through the suite's connection, not the gateway's, so the comparison sees what is
        // really stored.
        QCOMPARE(catalogue(svc->Connection()), before);
    }

    // Goes through the states in order, each building on the file and stored connection left by
    // the one before. A new gateway is made for each step, so nothing is carried over in the
    // object itself.
    void openCacheDatabaseInNetworkSetting()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("engine-independent");
        TempHome home;
        g_process.ProgramDir = home.path();
        // The gateway makes the file through this hook, which has to be set before the network
        // step; cleanup() takes it out again.
        CDataGateway::SetCacheDatabaseCreator([](const QString &path) { return CreateAccessDatabase(path); });
        // Stand-alone without a stored connection: nothing.
        g_nNetSign = 0;
        {
            CDataGateway gateway;
            QCOMPARE(gateway.OpenLocalDatabase(), 0);
        }
        QVERIFY(!QFile::exists(home.file(QStringLiteral("xtgl.dvi"))));
        // Network setting: the cache file is made, stored and opened.
        g_nNetSign = 1;
        // Starting from 1 makes the later check for 0 meaningful: opening the cache file must have
        // switched the kind.
        g_process.DbKind = 1;
        {
            CDataGateway gateway;
            QCOMPARE(gateway.OpenLocalDatabase(), 1);
            QVERIFY(gateway.UseConnection()->IsOpen());
            QCOMPARE(g_process.DbKind, 0);
        }
        QVERIFY(QFile::exists(home.file(QStringLiteral("xtgl.dvi"))));
        // The connection is stored as well as opened, which the next gateway relies on when it
        // opens the existing file.
        QVERIFY(ReadConnectUdl().endsWith(QStringLiteral("xtgl.dvi")));
        {
            CDataGateway gateway;
            QCOMPARE(gateway.OpenLocalDatabase(), 1);
        }
        // A stored connection that does not open, with the cache file present: 0, nothing made.
        WriteConnectUdl(QStringLiteral("Provider=Other;Data Source=x"));
        {
            CDataGateway gateway;
            QCOMPARE(gateway.OpenLocalDatabase(), 0);
        }
        // The failed attempt must leave the stored text alone and not replace it with a connection
        // to the cache file.
        QCOMPARE(ReadConnectUdl(), QStringLiteral("Provider=Other;Data Source=x"));
    }
};

QTEST_GUILESS_MAIN(TestServiceGateway)
#include "tst_service_gateway.moc"
