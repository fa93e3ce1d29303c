// The literal-aware normaliser and the connection-string reader.
#include "platform/db/ConnectionString.h"
#include "platform/db/SqlNormaliser.h"

#include <QTest>

using namespace adodb;

// These tests work on strings alone and open no database. The normaliser rows give one source text
// and the text each engine should receive; the connection strings are checked field by field.
class TestSqlNormaliser : public QObject {
    Q_OBJECT
private slots:
    // The two expected texts differ only in the rows "functions" and "nested len"; elsewhere both
    // engines get the same rewriting.
    void normalise_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres");
        QTest::newRow("date literal y-m-d")
            << QStringLiteral("select * from t where d>#2024-3-5#")
            << QStringLiteral("select * from t where d>'2024-03-05'")
            << QStringLiteral("select * from t where d>'2024-03-05'");
        // The month comes first, so 3/5 is 5 March. The time 9:05 gains a leading zero and
        // seconds, while the date-only row above gains no time.
        QTest::newRow("date literal m/d/y with time")
            << QStringLiteral("d=#3/5/2024 9:05#") << QStringLiteral("d='2024-03-05 09:05:00'")
            << QStringLiteral("d='2024-03-05 09:05:00'");
        QTest::newRow("no date between hashes")
            << QStringLiteral("a=#x# and b='#2024-1-1#'") << QStringLiteral("a=#x# and b='#2024-1-1#'")
            << QStringLiteral("a=#x# and b='#2024-1-1#'");
        QTest::newRow("delete star")
            << QStringLiteral("DELETE  *  FROM t") << QStringLiteral("delete from t") << QStringLiteral("delete from t");
        // A plain name just loses its brackets, but one with a blank needs double quotes. Inside
        // the like pattern brackets are data and stay.
        QTest::newRow("brackets")
            << QStringLiteral("select [Name],[a b] from [dbo].[T] where x like '[ab]%'")
            << QStringLiteral("select Name,\"a b\" from dbo.T where x like '[ab]%'")
            << QStringLiteral("select Name,\"a b\" from dbo.T where x like '[ab]%'");
        QTest::newRow("subscripts stay")
            << QStringLiteral("select a[1] from t") << QStringLiteral("select a[1] from t")
            << QStringLiteral("select a[1] from t");
        // The word isnull is a function only before a parenthesis; "x isnull" is an operator and
        // stays. The rtrim is there because LEN ignores trailing blanks and char_length counts
        // them.
        QTest::newRow("functions")
            << QStringLiteral("select isnull(a,len(b)), getdate( ), x isnull from t")
            << QStringLiteral("select ifnull(a,len(b)), getdate( ), x isnull from t")
            << QStringLiteral("select coalesce(a,char_length(rtrim(b))), LOCALTIMESTAMP(0), x isnull from t");
        // Each replacement adds a closing parenthesis at its own matching one, so the inner call
        // ends right after x and the outer at the end.
        QTest::newRow("nested len")
            << QStringLiteral("len(f(len(x)))") << QStringLiteral("len(f(len(x)))")
            << QStringLiteral("char_length(rtrim(f(char_length(rtrim(x)))))");
        QTest::newRow("names that only contain the words")
            << QStringLiteral("select mylen(a), t.len(b), lengthy(c)") << QStringLiteral("select mylen(a), t.len(b), lengthy(c)")
            << QStringLiteral("select mylen(a), t.len(b), lengthy(c)");
        QTest::newRow("comments and quoted names untouched")
            << QStringLiteral("select \"getdate()\" -- isnull(a,b)\n/* [x] */ from t")
            << QStringLiteral("select \"getdate()\" -- isnull(a,b)\n/* [x] */ from t")
            << QStringLiteral("select \"getdate()\" -- isnull(a,b)\n/* [x] */ from t");
        // If the doubled quote ended the literal, [x] would lose its brackets and the date would
        // be rewritten.
        QTest::newRow("doubled quotes stay inside the literal")
            << QStringLiteral("select 'it''s [x] #2024-1-1#', [y]") << QStringLiteral("select 'it''s [x] #2024-1-1#', y")
            << QStringLiteral("select 'it''s [x] #2024-1-1#', y");
    }
    void normalise()
    {
        QFETCH(QString, sql);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        QCOMPARE(NormaliseSql(sql, Engine::Sqlite), sqlite);
        QCOMPARE(NormaliseSql(sql, Engine::Postgres), postgres);
    }

    void connectionStrings()
    {
        // The piece "w" has no equals sign, and the keys behind it must still be read. The port
        // follows the comma, and the catalog master becomes the database postgres.
        ConnectionParams p = ParseConnectionString(QStringLiteral(
            "Provider=SQLOLEDB.1;Password=p;w;Persist Security Info=True;User ID=sa;Initial Catalog=master;Data Source=db.example,5433"));
        QCOMPARE(p.engine, Engine::Postgres);
        QCOMPARE(p.host, QStringLiteral("db.example"));
        QCOMPARE(p.port, 5433);
        QCOMPARE(p.database, QStringLiteral("postgres"));
        QCOMPARE(p.user, QStringLiteral("sa"));
        // The instance name after the backslash is dropped, and the quotes keep the semicolon
        // inside the password.
        p = ParseConnectionString(QStringLiteral("Provider=SQLOLEDB;Data Source=(local)\\SQLEXPRESS;Initial Catalog=Lumo;Password=\"a;b\""));
        QCOMPARE(p.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(p.database, QStringLiteral("Lumo"));
        QCOMPARE(p.password, QStringLiteral("a;b"));
        p = ParseConnectionString(QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=Assist\\SMS\\Data.mdb"));
        QCOMPARE(p.engine, Engine::Sqlite);
        QCOMPARE(p.file, QStringLiteral("Assist\\SMS\\Data.mdb"));
        QCOMPARE(ParseConnectionString(QStringLiteral("Provider=MSDASQL;DSN=x")).engine, Engine::None);
        // The mask has a fixed length, so "secret" and "x" look alike, and the blanks around pwd
        // stay.
        QCOMPARE(MaskConnectionString(QStringLiteral("Provider=SQLOLEDB;Password=secret;User ID=sa; pwd =x")),
                 QStringLiteral("Provider=SQLOLEDB;Password=******;User ID=sa; pwd =******"));
    }
};

QTEST_GUILESS_MAIN(TestSqlNormaliser)
#include "tst_sqlnormaliser.moc"
