// Creation of a new system database in both forms.
#include "admin/core/SystemDatabase.h"
#include "admin/core/SystemSchema.h"
#include "admin/digest/CMd5Digest.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "foundation/Session.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/ScriptedPrompt.h"
#include "foundation/ProcessFacts.h"

#include <QFile>
#include <QTest>

// Creates the system database as an "Access" file, which is queried as SQLite, and on a PostgreSQL
// server, then runs the same content checks on both so that the two forms cannot drift apart.
// Other tests cover the password digest and the refusals: an existing file, an existing database
// and unusable database names. The file tests share one temporary folder, which is also the
// program folder.
class TestSystemDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    // Table names of the database, sorted, lower case.
    static QStringList tableNames(CDbConnection &db, bool postgres)
    {
        CADORecordset rs(&db);
        // Each engine lists its tables in its own catalogue. The sqlite% filter leaves out
        // SQLite's internal tables, which are not part of the schema.
        rs.OpenQuery(postgres ? QStringLiteral("select table_name from information_schema.tables "
                                               "where table_schema='public'")
                              : QStringLiteral("select name from sqlite_master where type='table' "
                                               "and name not like 'sqlite%'"));
        QStringList names;
        // A failed query leaves the list empty, so the comparison in checkContents fails instead
        // of the loop reading a closed recordset.
        for (; rs.IsOpen() && !rs.IsEOF(); rs.MoveNext())
            names.append(rs.GetFieldTextAt(0, 0, 1).toLower());
        names.sort();
        return names;
    }

    // The database holds exactly the twelve tables and the three seed rows.
    static void checkContents(CDbConnection &db, bool postgres)
    {
        // Lower case comes before sorting because case changes the order: UserList sorts before
        // model, but userlist sorts after it. PostgreSQL also folds unquoted names to lower case.
        QStringList expected;
        for (const QString &name : SystemTableNames())
            expected.append(name.toLower());
        expected.sort();
        QCOMPARE(tableNames(db, postgres), expected);

        CADORecordset rs(&db);
        QVERIFY(rs.OpenQuery(QStringLiteral("select * from UserOption")));
        QCOMPARE(rs.GetRecordCount(), 1);
        QCOMPARE(rs.GetFieldText(QStringLiteral("GroupName"), 0, 1), QStringLiteral("管理员部门"));
        QCOMPARE(rs.GetFieldText(QStringLiteral("GroupLevel"), 0, 1), QStringLiteral("00"));
        QCOMPARE(rs.GetFieldText(QStringLiteral("ParentLevel"), 0, 1), QStringLiteral("0"));
        // The design right is a yes, which reads "1".
        QCOMPARE(rs.GetFieldText(QStringLiteral("MayDesign"), 0, 1), QStringLiteral("1"));
        QVERIFY(rs.OpenQuery(QStringLiteral("select * from UserList")));
        QCOMPARE(rs.GetRecordCount(), 1);
        QCOMPARE(rs.GetFieldText(QStringLiteral("UserName"), 0, 1), QStringLiteral("管理员"));
        QCOMPARE(rs.GetFieldText(QStringLiteral("GroupLevel"), 0, 1), QStringLiteral("00"));
        // The same digest as the "default password" row of digests_data, so the seeded
        // administrator can log in with that password.
        QCOMPARE(rs.GetFieldText(QStringLiteral("TheOption"), 0, 1),
                 QStringLiteral("cd323449ba0b839bd298e1066b485365"));
        QVERIFY(rs.OpenQuery(QStringLiteral("select * from System")));
        QCOMPARE(rs.GetRecordCount(), 1);
        QCOMPARE(rs.GetFieldText(QStringLiteral("MainWndCaption"), 0, 1), QStringLiteral("新管理系统"));
        QVERIFY(rs.IsFieldNull(QStringLiteral("LastTime")));
        DbFieldInfo info;
        // Field 0 is the first column of System, whose recordset is still open here.
        QVERIFY(rs.GetFieldInfo(0, &info));
        QCOMPARE(int(info.m_lAttributes), 32784); // the auto-number key
        // count(*) gives one row even for an empty table, so there is a text to compare.
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from model")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 1), QStringLiteral("0"));
        // Department codes compare in binary order on both engines.
        QVERIFY(db.Execute(QStringLiteral("insert into UserOption(GroupName,GroupLevel) values('b','0a')")));
        // The extra row makes two in UserOption, so this has to follow the check above that counts
        // one. 0 sorts before a in binary order, hence 00 and then 0a.
        QVERIFY(rs.OpenQuery(QStringLiteral("select GroupLevel from UserOption order by GroupLevel")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 1), QStringLiteral("00"));
        rs.MoveNext();
        QCOMPARE(rs.GetFieldTextAt(0, 0, 1), QStringLiteral("0a"));
    }

private slots:
    // The connection strings below name their files without a folder, while the files are created
    // in m_home by full path.
    void initTestCase() { g_process.ProgramDir = m_home.path(); }

    void digests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        QTest::newRow("default password") << QStringLiteral("619") << QStringLiteral("cd323449ba0b839bd298e1066b485365");
        // In GBK the three characters take two bytes each, six in all. UTF-8 would give nine bytes
        // and another digest.
        QTest::newRow("GBK bytes") << QStringLiteral("管理员") << QStringLiteral("8178134ede762c42e41a7b1695082e28");
        QTest::newRow("empty") << QString() << QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
        // MD5 works on blocks of 64 bytes and ends with a marker byte and an 8-byte length: 56 + 1
        // + 8 = 65, so the padding spills into a second block.
        QTest::newRow("56 bytes") << QString(56, QLatin1Char('a')) << QStringLiteral("3b0c8ac703f828b04c6c197006d17218");
        // The text fills one block exactly, so the padding takes a whole block of its own.
        QTest::newRow("64 bytes") << QString(64, QLatin1Char('a')) << QStringLiteral("014842d480b571495a4a0363793f7367");
    }
    void digests()
    {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        QCOMPARE(CMd5Digest().HexDigest(text), digest);
    }

    void accessDatabase()
    {
        const QString path = m_home.path() + QStringLiteral("/new.dvi");
        QVERIFY(CreateAccessDatabase(path));
        CDbConnection db;
        QVERIFY(db.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=new.dvi")));
        checkContents(db, false);
    }

    // A file already at the path must be refused with one box and keep its bytes, even when it is
    // no database.
    void accessOverExistingFile()
    {
        const QString path = m_home.path() + QStringLiteral("/existing.dvi");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
        file.close();
        // Has to exist before the call so that the error box is recorded in it.
        ScriptedPrompt prompt;
        QVERIFY(!CreateAccessDatabase(path));
        QCOMPARE(prompt.boxes.size(), 1);
        // Only the start is compared; the meaning that follows the code is left open.
        QVERIFY(prompt.boxes.first().text.startsWith(QLatin1String("Code = 80004005\n\tCode meaning = ")));
        QCOMPARE(prompt.boxes.first().caption, QString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
    }

    void sqlServerDatabase()
    {
        POSTGRES_SERVER_OR_END(server);
        const QString name = DbTestEngine::uniqueName(QStringLiteral("LumoSys"));
        QString failure;
        const bool created = CreateSqlServerDatabase(name, server, &failure);
        // Set up before created is checked, because a failing QVERIFY2 returns at once and a
        // partly made database would stay on the server. db and rs are declared later, so they are
        // destroyed before the drop runs.
        const auto drop = qScopeGuard([&] { DbTestEngine::dropDatabase(name); });
        QVERIFY2(created, qPrintable(failure));
        CDbConnection db;
        QVERIFY(db.Open(DbTestEngine::withCatalog(server, name)));
        checkContents(db, true);
        db.Close();
        // The same name again: the database exists, nothing is changed.
        QVERIFY(!CreateSqlServerDatabase(name, server));
        QVERIFY(db.Open(QString()));
        CADORecordset rs(&db);
        // Still one user: the refused second call did not insert the seed row again.
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from UserList")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 1), QStringLiteral("1"));
    }

    void sqlServerNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blank") << QStringLiteral("my db");
        // The name is x";drop, whose double quote would end a quoted SQL identifier early.
        QTest::newRow("quote") << QStringLiteral("x\";drop");
        QTest::newRow("digit first") << QStringLiteral("1db");
        QTest::newRow("empty") << QString();
    }
    void sqlServerNames()
    {
        QFETCH(QString, name);
        POSTGRES_SERVER_OR_END(server);
        // A refusal is expected for each name, so there is no database to drop afterwards.
        QVERIFY(!CreateSqlServerDatabase(name, server));
    }
};

// No widgets are used here, so the tests need no display.
QTEST_GUILESS_MAIN(TestSystemDatabase)
#include "tst_systemdatabase.moc"
