// The statements of a text where each engine ends them, and what each does, as the checks read
// them; and that the engine, given the pieces, runs exactly those statements.
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlNormaliser.h"
#include "platform/db/SqlStatements.h"

#include <QTemporaryDir>
#include <QTest>

using adodb::Engine;
using adodb::StatementKind;

namespace {

// "WORDS:kind" of each statement, joined with " | ".
QString readingOf(const QString &text, Engine engine)
{
    QStringList out;
    for (const adodb::SqlStatement &statement : adodb::ReadSqlStatements(text, engine))
        out << QStringLiteral("%1:%2").arg(statement.words).arg(int(statement.kind));
    return out.join(QStringLiteral(" | "));
}

QString kindText(StatementKind kind)
{
    return QString::number(int(kind));
}

} // namespace

class TestSqlStatements : public QObject {
    Q_OBJECT

private slots:
    void statementsAsTheEngineEndsThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres");
        const QString control = kindText(StatementKind::TransactionControl);
        const QString other = kindText(StatementKind::Other);
        const QString read = kindText(StatementKind::Read);
        const QString alone = kindText(StatementKind::RunsAlone);
        const QString procedure = kindText(StatementKind::Procedure);
        const auto both = [](const char *name, const QString &text, const QString &reading) {
            QTest::newRow(name) << text << reading << reading;
        };
        both("one read", QStringLiteral("select 1"), QStringLiteral("SELECT:") + read);
        both("commit in the middle", QStringLiteral("insert into T values(1); commit; select 1/0"),
             QStringLiteral("INSERT:%1 | COMMIT:%2 | SELECT:%3").arg(other, control, read));
        both("behind comments and in capitals", QStringLiteral("/* a */ -- b\n  END ;"), QStringLiteral("END:") + control);
        both("a semicolon in a string", QStringLiteral("select ';commit;'"), QStringLiteral("SELECT:") + read);
        // A quoted word is a name, no keyword: a statement of no code words the engine still receives.
        both("quoted word is no keyword", QStringLiteral("\"commit\"; 'x'"), QStringLiteral(":%1 | :%1").arg(other));
        both("only blanks and comments", QStringLiteral(" ; /* x */ ;"), QString());
        both("vacuum after a write", QStringLiteral("delete from T; vacuum"),
             QStringLiteral("DELETE:%1 | VACUUM:%2").arg(other, alone));
        both("role settings", QStringLiteral("alter  role current_user set work_mem='8MB'"),
             QStringLiteral("ALTER ROLE:") + kindText(StatementKind::StoredSettings));
        // SQLite keeps a trigger body whole; PostgreSQL has no such body and ends at each ";".
        QTest::newRow("trigger body")
            << QStringLiteral("create temp trigger t after insert on T begin insert into U values(1); end; commit")
            << QStringLiteral("CREATE:%1 | COMMIT:%2").arg(other, control)
            << QStringLiteral("CREATE:%1 | END:%2 | COMMIT:%2").arg(other, control);
        // PostgreSQL keeps a BEGIN ATOMIC body (CASE ... END inside it) and parentheses whole.
        QTest::newRow("atomic function body")
            << QStringLiteral("create or replace function f() returns int language sql begin atomic select case "
                              "when true then 1 end; select 2; end; rollback")
            << QStringLiteral("CREATE:%1 | SELECT:%2 | END:%3 | ROLLBACK:%3").arg(other, read, control)
            << QStringLiteral("CREATE:%1 | ROLLBACK:%2").arg(other, control);
        QTest::newRow("rule with parentheses")
            << QStringLiteral("create rule r as on insert to T do also (insert into U values(1); delete from U); abort")
            << QStringLiteral("CREATE:%1 | DELETE:%1 | ABORT:%2").arg(other, control)
            << QStringLiteral("CREATE:%1 | ABORT:%2").arg(other, control);
        QTest::newRow("procedure bodies")
            << QStringLiteral("do $$begin commit; end$$; call p()")
            << QStringLiteral("DO:%1 | END$$:%2 | CALL:%1").arg(procedure, control)
            << QStringLiteral("DO:%1 | CALL:%1").arg(procedure);
    }
    void statementsAsTheEngineEndsThem()
    {
        QFETCH(QString, text);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        QCOMPARE(readingOf(text, Engine::Sqlite), sqlite);
        QCOMPARE(readingOf(text, Engine::Postgres), postgres);
    }

    // The checks read the normalised text: a bracketed word is the keyword the engine receives.
    void bracketedWordsAreReadAsTheEngineReceivesThem()
    {
        for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const QString sent = adodb::NormaliseSql(QStringLiteral("[commit]; [alter] role x set a=1"), engine);
            const QList<adodb::SqlStatement> statements = adodb::ReadSqlStatements(sent, engine);
            QCOMPARE(statements.size(), 2);
            QCOMPARE(int(statements.at(0).kind), int(StatementKind::TransactionControl));
            QCOMPARE(statements.at(1).words, QStringLiteral("ALTER ROLE"));
        }
    }

    // Inside the program's transaction the connection refuses a text that would end it, before
    // any of the text runs; outside one a designer's text runs as written.
    void transactionControlInsideTheProgramsTransaction()
    {
        QTemporaryDir dir;
        adodb::AdoConnection::createDatabase(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=t.db"),
                                             dir.path());
        adodb::AdoConnection db;
        db.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=t.db"), dir.path());
        db.execute(QStringLiteral("create table T(x int)"));
        db.beginTrans();
        db.execute(QStringLiteral("insert into T values(1)"));
        QVERIFY_THROWS_EXCEPTION(adodb::DbError, db.execute(QStringLiteral("insert into T values(2); [commit]")));
        db.rollbackTrans();
        QCOMPARE(db.execute(QStringLiteral("select count(*) from T")).rows.value(0).value(0).toInt(), 0);
        db.execute(QStringLiteral("begin; insert into T values(3); [commit]"));
        QCOMPARE(db.execute(QStringLiteral("select count(*) from T")).rows.value(0).value(0).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSqlStatements)
#include "tst_sqlstatements.moc"
