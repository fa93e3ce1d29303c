// The SQLite authorizer of a restricted connection: what a session without the design right may
// and may not do, whatever road the SQL takes (views, several statements, CTEs, VACUUM INTO), and
// the elevated scope that stored scripts run in.
#include "platform/db/AccessPolicy.h"
#include "platform/db/AdoConnection.h"

#include <QTemporaryDir>
#include <QTest>

using namespace adodb;

// Two kinds of connection work on one database file: owners without a policy set things up, and
// m_db runs under the policy. The test functions share the file and run in the order of their
// declaration, so what one leaves behind is there for the next.
class TestAccessPolicy : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the connection is gone when the directory
    // with its file is removed.
    AdoConnection m_db;

    QString connectionString() const
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + m_dir.filePath("p.dvi");
    }

private slots:
    void initTestCase()
    {
        AdoConnection::createDatabase(connectionString());
        AdoConnection owner;
        owner.open(connectionString());
        // Some of these statements are there for the tables the engine makes by itself: the
        // autoincrement column brings sqlite_sequence, and analyze brings sqlite_stat1. Without
        // them the rows about those tables would fail for a missing table instead of a refusal.
        for (const char *sql : {"create table UserList (AutoID integer primary key, UserName text, TheOption text)",
                                "create table UserOption (AutoID integer primary key, MayDesign int)",
                                "create table Goods (ID integer primary key, Name text)",
                                "insert into UserList values (1, 'clerk', 'digest')",
                                "insert into UserOption values (1, 0)",
                                "insert into Goods values (1, 'pen')",
                                "create table Counted (ID integer primary key autoincrement, Name text)",
                                "insert into Counted(Name) values ('a')",
                                "create index GoodsName on Goods(Name)",
                                "analyze"})
            owner.execute(QString::fromLatin1(sql));
        auto policy = std::make_shared<AccessPolicy>();
        // The names are given in lower case while the tables were created in mixed case, so the
        // policy has to match without regard to case.
        policy->protectedTables = {QStringLiteral("userlist"), QStringLiteral("useroption")};
        policy->hiddenColumns = {{QStringLiteral("userlist"), QStringLiteral("theoption")}};
        // The other refusal texts are not set here, so refusals of schema changes and maintenance
        // also read "refused" in statements().
        policy->refusal = QStringLiteral("refused");
        // Set before open(), so the restriction applies from the connection's first statement.
        m_db.setAccessPolicy(policy);
        m_db.open(connectionString());
    }

    void statements_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refusal"); // empty: allowed
        QTest::newRow("read names") << "select UserName from UserList" << "";
        // Counting reads the table without taking a value from any column, so the hidden column
        // does not get in the way.
        QTest::newRow("count users") << "select count(*) from UserList" << "";
        QTest::newRow("write goods") << "update Goods set Name='ink' where ID=1" << "";
        // The engine updates sqlite_sequence itself during this insert. That has to stay allowed,
        // although a direct write to the same table is refused further down.
        QTest::newRow("insert with a sequence") << "insert into Counted(Name) values ('b')" << "";
        QTest::newRow("describe") << "pragma table_info(UserList)" << "";
        QTest::newRow("read digests") << "select TheOption from UserList" << "UserList.TheOption";
        // The star stands for all columns, the hidden one included, so the statement is refused as
        // a whole rather than answered with fewer columns.
        QTest::newRow("star") << "select * from UserList" << "UserList.TheOption";
        // The column is not in the result here, but a condition reads it too.
        QTest::newRow("digest as a condition")
            << "select UserName from UserList where TheOption like 'd%'" << "UserList.TheOption";
        QTest::newRow("set design right") << "update UserOption set MayDesign=1" << "UserOption";
        // The refusal names the table as it was created, not as the statement spells it.
        QTest::newRow("case") << "UPDATE useroption SET MayDesign=1" << "UserOption";
        // The first statement is harmless; the check has to cover what follows the semicolon as
        // well.
        QTest::newRow("second statement")
            << "select 1; insert into UserList(UserName) values('x')" << "UserList";
        // The text starts with "with", so the first word does not tell that this is a delete.
        QTest::newRow("cte") << "with x as (select 1) delete from UserList" << "UserList";
        QTest::newRow("replace") << "replace into UserOption values (1, 1)" << "UserOption";
        QTest::newRow("drop") << "drop table UserOption" << "DROP TABLE UserOption";
        QTest::newRow("alter") << "alter table UserList add column x int" << "ALTER TABLE UserList";
        QTest::newRow("index") << "create index ix on UserList(UserName)" << "CREATE INDEX ix";
        // The schema is the designers', business tables too.
        QTest::newRow("new table") << "create table Mine (a int)" << "CREATE TABLE Mine";
        QTest::newRow("new view") << "create view Mine as select * from Goods" << "CREATE VIEW Mine";
        QTest::newRow("drop a business table") << "drop table Goods" << "DROP TABLE Goods";
        QTest::newRow("alter a business table") << "alter table Goods add column x int" << "ALTER TABLE Goods";
        QTest::newRow("index a business table") << "create index ix on Goods(Name)" << "CREATE INDEX ix";
        QTest::newRow("drop an index") << "drop index GoodsName" << "DROP INDEX GoodsName";
        QTest::newRow("statistics") << "analyze" << "ANALYZE";
        QTest::newRow("reindex") << "reindex Goods" << "REINDEX";
        // The engine's own tables are system tables.
        QTest::newRow("sequence") << "update sqlite_sequence set seq=9223372036854775807 where name='Counted'"
                                  << "sqlite_sequence";
        QTest::newRow("sequence removed") << "delete from sqlite_sequence" << "sqlite_sequence";
        QTest::newRow("statistics table") << "delete from sqlite_stat1" << "sqlite_stat1";
        // A temporary table would be found before the real UserList of the same name, so
        // unqualified statements would read the wrong one.
        QTest::newRow("temp shadow") << "create temp table UserList (a int)" << "CREATE TEMP UserList";
        // Refused on creation, under the trigger's own name; the write in its body is never
        // reached.
        QTest::newRow("trigger") << "create trigger t after insert on Goods begin update UserOption "
                                    "set MayDesign=1; end"
                                 << "CREATE TRIGGER t";
        QTest::newRow("attach") << "attach database 'other.db' as o" << "ATTACH";
        // The engine attaches the target file in order to copy into it, so the refusal speaks of
        // ATTACH although the statement does not.
        QTest::newRow("vacuum into") << "vacuum into '/tmp/lumo-copy.db'" << "ATTACH";
        QTest::newRow("pragma") << "pragma writable_schema=1" << "PRAGMA writable_schema";
        // A pragma read as a table or explained is a pragma all the same.
        QTest::newRow("pragma table") << "select * from pragma_optimize" << "PRAGMA optimize";
        QTest::newRow("explained pragma") << "explain pragma foreign_keys = on" << "PRAGMA foreign_keys";
    }

    // Each refusal says what was refused: a protected table, maintenance, a table without a
    // grant, the schema; a text the policy leaves empty falls to the next.
    void refusalNamesWhatWasRefused_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("text");
        // The table is taken from the part before the dot: UserList matches the protected
        // userlist, although this policy lists no hidden columns.
        QTest::newRow("hidden column") << "UserList.TheOption" << "protected";
        QTest::newRow("pragma") << "PRAGMA optimize" << "maintenance";
        QTest::newRow("attach") << "ATTACH" << "maintenance";
        QTest::newRow("statistics") << "ANALYZE" << "maintenance";
        QTest::newRow("schema") << "CREATE TABLE Mine" << "schema";
        // The detail may also be a whole sentence, as PostgreSQL words it. The kind of object
        // named in it decides the text: tables and views get the table text, a sequence the one
        // for the schema.
        QTest::newRow("table without a grant") << "permission denied for table tickets" << "table";
        QTest::newRow("view without a grant") << "permission denied for view v" << "table";
        QTest::newRow("sequence") << "permission denied for sequence s" << "schema";
    }
    void refusalNamesWhatWasRefused()
    {
        QFETCH(QString, detail);
        QFETCH(QString, text);
        AccessPolicy policy;
        policy.protectedTables = {QStringLiteral("userlist")};
        policy.refusal = QStringLiteral("protected");
        policy.maintenanceRefusal = QStringLiteral("maintenance");
        policy.tableRefusal = QStringLiteral("table");
        policy.otherRefusal = QStringLiteral("schema");
        QCOMPARE(RefusalText(policy, detail), QStringLiteral("%1 (%2)").arg(text, detail));
        // With these two texts empty, their cases fall to otherRefusal: "ATTACH" now gives "schema
        // (ATTACH)". A protected table keeps its own text, since that one is still set.
        policy.maintenanceRefusal.clear();
        policy.tableRefusal.clear();
        QCOMPARE(RefusalText(policy, detail),
                 QStringLiteral("%1 (%2)").arg(text == u"protected" ? text : QStringLiteral("schema"), detail));
    }
    void statements()
    {
        QFETCH(QString, sql);
        QFETCH(QString, refusal);
        // Takes away a refusal left by an earlier row, so the one compared below belongs to this
        // statement.
        m_db.takeRefusal();
        try {
            m_db.execute(sql);
            QVERIFY2(refusal.isEmpty(), "allowed");
        } catch (const DbError &e) {
            QVERIFY2(!refusal.isEmpty(), qPrintable(e.description()));
            // The whole text is compared, so a statement that fails for another reason, such as a
            // syntax error, does not pass as refused.
            QCOMPARE(e.description(), QStringLiteral("refused (%1)").arg(refusal));
            QCOMPARE(m_db.takeRefusal(), e.description());
        }
        // These checks follow every row, allowed or refused, since an exception alone does not
        // prove that nothing was changed. Here the design right must still be 0.
        QCOMPARE(m_db.execute(QStringLiteral("select MayDesign from UserOption")).rows.value(0).value(0).toInt(), 0);
        // Two of the four names must exist: the table Goods and its index GoodsName. A created
        // Mine or ix would raise the count, a dropped original would lower it.
        QCOMPARE(m_db.execute(QStringLiteral("select count(*) from sqlite_master where name in "
                                             "('Mine','ix','Goods','GoodsName')")).rows.value(0).value(0).toInt(),
                 2);
        // One row with a small value rules out both the emptied sequence table and the one set to
        // the maximum; the allowed insert moves the value up by just one.
        QCOMPARE(m_db.execute(QStringLiteral("select count(*) from sqlite_sequence where seq<100"))
                     .rows.value(0).value(0).toInt(),
                 1);
    }

    // The schema table stays the engine's: a write to it fails, and the schema is as it was.
    void schemaTableIsNotWritten()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, m_db.execute(QStringLiteral("update sqlite_master set sql='' where name='Goods'")));
        // sqlite_schema is another name for the same table, so both names are tried.
        QVERIFY_THROWS_EXCEPTION(DbError, m_db.execute(QStringLiteral("delete from sqlite_schema where name='Goods'")));
        // The test on sql catches the emptied text, the count catches the deleted row.
        QCOMPARE(m_db.execute(QStringLiteral("select count(*) from sqlite_master where name='Goods' and sql<>''"))
                     .rows.value(0).value(0).toInt(),
                 1);
    }

    // A view reads the digest no more than the table does.
    void viewsAreChecked()
    {
        // The restricted connection could not create this view, so an owner without a policy does
        // it in the same file. The refusal then comes from the column the view reads, not from the
        // view's name.
        AdoConnection owner;
        owner.open(connectionString());
        owner.execute(QStringLiteral("create view Peek as select TheOption from UserList"));
        QVERIFY_THROWS_EXCEPTION(DbError, m_db.execute(QStringLiteral("select * from Peek")));
    }

    // Stored scripts run with the owner's rights; the restriction is back afterwards.
    void elevatedScope()
    {
        // Elevation is a switch on the connection and does not end by itself; the policy stays in
        // place and applies again once it is set back to false.
        m_db.setElevated(true);
        m_db.execute(QStringLiteral("insert into UserOption values (2, 0)"));
        m_db.setElevated(false);
        QVERIFY_THROWS_EXCEPTION(DbError, m_db.execute(QStringLiteral("insert into UserOption values (3, 0)")));
        // Two rows are the seeded one and the one inserted while elevated; the third insert left
        // nothing. The count relies on the earlier tests not having added any.
        QCOMPARE(m_db.execute(QStringLiteral("select count(*) from UserOption")).rows.value(0).value(0).toInt(), 2);
    }
};

// Nothing here uses windows, so the variant without a GUI application is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(TestAccessPolicy)
#include "tst_accesspolicy.moc"
