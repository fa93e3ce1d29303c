// The statements of a text where each engine ends them, and what each does, as the checks read
// them; and that the engine, given the pieces, runs exactly those statements. On SQLite the engine
// itself prepares them: a fuzz compares that reading, and what a judged text does, with what
// SQLite prepares from texts that hold its variables ("$a('x)" is one word to SQLite).
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlNormaliser.h"
#include "platform/db/SqlStatements.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using adodb::Engine;
using adodb::StatementKind;

namespace {

const QString kSqliteFile = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=t.db");

// "WORDS:kind" of each statement, joined with " | "; a reading the engine could not finish ends
// with " | ...".
QString readingText(const adodb::StatementReading &reading)
{
    QStringList out;
    for (const adodb::SqlStatement &statement : reading.statements)
        out << QStringLiteral("%1:%2").arg(statement.words).arg(int(statement.kind));
    if (!reading.complete)
        out << QStringLiteral("...");
    return out.join(QStringLiteral(" | "));
}

QString kindText(StatementKind kind)
{
    return QString::number(int(kind));
}

// One statement as SQLite prepared it: its text and whether the authorizer named transaction
// control or a savepoint while it was prepared.
struct Prepared {
    QString text;
    bool transactionControl = false;
    bool operator==(const Prepared &) const = default;
};

int noteTransaction(void *seen, int action, const char *, const char *, const char *, const char *)
{
    if (action == SQLITE_TRANSACTION || action == SQLITE_SAVEPOINT)
        *static_cast<bool *>(seen) = true;
    return SQLITE_OK;
}

// What SQLite itself prepares from the text, one statement after another, on its own connection
// to the file; *complete false when a statement could not be prepared.
QList<Prepared> preparedBySqlite(const QString &file, const QString &text, bool *complete)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    bool seen = false;
    sqlite3_set_authorizer(db, noteTransaction, &seen);
    const QByteArray utf8 = text.toUtf8();
    const char *at = utf8.constData();
    const char *end = at + utf8.size();
    QList<Prepared> out;
    *complete = true;
    while (at < end) {
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        seen = false;
        if (sqlite3_prepare_v2(db, at, int(end - at), &stmt, &tail) != SQLITE_OK) {
            *complete = false;
            break;
        }
        if (!stmt)
            break;
        out.append({QString::fromUtf8(sqlite3_sql(stmt)), seen});
        sqlite3_finalize(stmt);
        at = tail;
    }
    sqlite3_close(db);
    return out;
}

} // namespace

class TestSqlStatements : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    adodb::AdoConnection m_sqlite; // on a file with the tables T and U

    QString readingOf(const QString &text, Engine engine)
    {
        return readingText(engine == Engine::Postgres ? adodb::StatementReading{adodb::ReadPostgresStatements(text), true}
                                                      : m_sqlite.readStatements(text));
    }

private slots:
    void initTestCase()
    {
        adodb::AdoConnection::createDatabase(kSqliteFile, m_dir.path());
        m_sqlite.open(kSqliteFile, m_dir.path());
        m_sqlite.execute(QStringLiteral("create table T(x int); create table U(x int)"));
    }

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
        // What SQLite cannot prepare (another engine's statement) ends its reading there.
        const QString unread = QStringLiteral("...");
        const auto both = [](const char *name, const QString &text, const QString &reading) {
            QTest::newRow(name) << text << reading << reading;
        };
        both("one read", QStringLiteral("select 1"), QStringLiteral("SELECT:") + read);
        both("commit in the middle", QStringLiteral("insert into T values(1); commit; select 1/0"),
             QStringLiteral("INSERT:%1 | COMMIT:%2 | SELECT:%3").arg(other, control, read));
        both("behind comments and in capitals", QStringLiteral("/* a */ -- b\n  END ;"), QStringLiteral("END:") + control);
        both("a semicolon in a string", QStringLiteral("select ';commit;'"), QStringLiteral("SELECT:") + read);
        // A quoted word is a name, no keyword: a statement of no code words PostgreSQL still
        // receives, and one SQLite cannot prepare.
        QTest::newRow("quoted word is no keyword")
            << QStringLiteral("\"commit\"; 'x'") << unread << QStringLiteral(":%1 | :%1").arg(other);
        both("only blanks and comments", QStringLiteral(" ; /* x */ ;"), QString());
        both("vacuum after a write", QStringLiteral("delete from T; vacuum"),
             QStringLiteral("DELETE:%1 | VACUUM:%2").arg(other, alone));
        QTest::newRow("role settings")
            << QStringLiteral("alter  role current_user set work_mem='8MB'") << unread
            << QStringLiteral("ALTER ROLE:") + kindText(StatementKind::StoredSettings);
        // SQLite keeps a trigger body whole; PostgreSQL has no such body and ends at each ";".
        QTest::newRow("trigger body")
            << QStringLiteral("create temp trigger t after insert on T begin insert into U values(1); end; commit")
            << QStringLiteral("CREATE:%1 | COMMIT:%2").arg(other, control)
            << QStringLiteral("CREATE:%1 | END:%2 | COMMIT:%2").arg(other, control);
        // PostgreSQL keeps a BEGIN ATOMIC body (CASE ... END inside it) and parentheses whole.
        QTest::newRow("atomic function body")
            << QStringLiteral("create or replace function f() returns int language sql begin atomic select case "
                              "when true then 1 end; select 2; end; rollback")
            << unread << QStringLiteral("CREATE:%1 | ROLLBACK:%2").arg(other, control);
        QTest::newRow("rule with parentheses")
            << QStringLiteral("create rule r as on insert to T do also (insert into U values(1); delete from U); abort")
            << unread << QStringLiteral("CREATE:%1 | ABORT:%2").arg(other, control);
        QTest::newRow("procedure bodies")
            << QStringLiteral("do $$begin commit; end$$; call p()") << unread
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

    // SQLite reads "$a('x)", ":a('x)", "@a('x)" and "#a('x)" as one word, the quote inside it: no
    // string begins there, and the statements after it are statements.
    void sqliteVariablesHideNoStatement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reading");
        const QString control = kindText(StatementKind::TransactionControl);
        const QString other = kindText(StatementKind::Other);
        const QString read = kindText(StatementKind::Read);
        for (const char *variable : {"$a('x)", ":a('x)", "@a('x)", "#a('x)", "$a::b(';')"}) {
            const QString v = QString::fromLatin1(variable);
            QTest::newRow(QByteArray(variable) + " commit")
                << QStringLiteral("insert into T values (1); select %1; commit; insert into T values (2); select ' '").arg(v)
                << QStringLiteral("INSERT:%1 | SELECT:%2 | COMMIT:%3 | INSERT:%1 | SELECT:%2").arg(other, read, control);
            QTest::newRow(QByteArray(variable) + " savepoint")
                << QStringLiteral("select 1, %1, 2; savepoint s; delete from T; release s").arg(v)
                << QStringLiteral("SELECT:%1 | SAVEPOINT:%2 | DELETE:%3 | RELEASE:%2").arg(read, control, other);
            QTest::newRow(QByteArray(variable) + " write")
                << QStringLiteral("select %1; insert into T values (4); select abs(-9223372036854775808)").arg(v)
                << QStringLiteral("SELECT:%1 | INSERT:%2 | SELECT:%1").arg(read, other);
        }
        // A text SQLite stops reading at its first ";" (a trigger body takes no empty statement):
        // read once, however many follow.
        QTest::newRow("200,000 semicolons in a trigger body")
            << QStringLiteral("create trigger r after insert on T begin") + QString(200000, u';') << QStringLiteral("...");
    }
    void sqliteVariablesHideNoStatement()
    {
        QFETCH(QString, text);
        QFETCH(QString, reading);
        QCOMPARE(readingOf(text, Engine::Sqlite), reading);
    }

    // Texts made of statements, variables, strings, quoted names and comments in any order: the
    // statements the connection reads (and judges) are the ones SQLite prepares, and a text run
    // inside the program's transaction either holds no transaction control or is refused, leaving
    // the transaction and T as they were.
    void sqliteReadingIsWhatTheEnginePrepares()
    {
        const QStringList pieces = {
            QStringLiteral("insert into T values (7)"), QStringLiteral("select $a('x)"),
            QStringLiteral("select :b('y), 1"), QStringLiteral("select @c('z)"), QStringLiteral("select #d('w)"),
            QStringLiteral("select $e::f(';')"), QStringLiteral("commit"), QStringLiteral("rollback"),
            QStringLiteral("begin"), QStringLiteral("end"), QStringLiteral("savepoint s"), QStringLiteral("release s"),
            QStringLiteral("select ';'"), QStringLiteral("select 'a''b;'"), QStringLiteral("select x'3b'"),
            QStringLiteral("select \"x;y\" from (select 1 as \"x;y\")"),
            QStringLiteral("select [a;b] from (select 1 as [a;b])"), QStringLiteral("select `a;b` from (select 1 as `a;b`)"),
            QStringLiteral("/* ; commit; */ select 2"), QStringLiteral("-- ; commit;\nselect 3"),
            QStringLiteral("create temp trigger tr%1 after insert on T begin select $a('x); delete from U; end"),
            QStringLiteral("update U set x = 1 where x = $g('k)"), QStringLiteral("pragma user_version"),
        };
        const QStringList separators = {QStringLiteral(";"), QStringLiteral("; "), QStringLiteral(";\n"),
                                        QStringLiteral(" ;; "), QStringLiteral(";/* ' */")};
        const QString file = m_dir.filePath(QStringLiteral("t.db"));
        QRandomGenerator random(105);
        int controlled = 0;
        for (int n = 0; n < 600; ++n) {
            QString text;
            const int count = 1 + int(random.bounded(6));
            for (int i = 0; i < count; ++i) {
                if (i > 0)
                    text += separators.at(random.bounded(separators.size()));
                const QString piece = pieces.at(random.bounded(pieces.size()));
                text += piece.contains(QLatin1String("%1")) ? piece.arg(n * 10 + i) : piece;
            }
            bool complete = true;
            const QList<Prepared> expected = preparedBySqlite(file, text, &complete);
            const adodb::StatementReading reading = m_sqlite.readStatements(text);
            QList<Prepared> read;
            for (const adodb::SqlStatement &statement : reading.statements)
                read.append({statement.text, statement.kind == StatementKind::TransactionControl});
            QVERIFY2(read == expected && reading.complete == complete, qPrintable(text));

            const bool control = std::any_of(expected.cbegin(), expected.cend(),
                                             [](const Prepared &p) { return p.transactionControl; });
            controlled += control;
            m_sqlite.beginTrans();
            QString refusal;
            try {
                m_sqlite.execute(text);
            } catch (const adodb::DbError &error) {
                refusal = error.description();
            }
            if (control)
                QVERIFY2(refusal.contains(QStringLiteral("自行控制事务")), qPrintable(text + u'\n' + refusal));
            QCOMPARE(m_sqlite.transactionState(), adodb::TransactionState::Open);
            m_sqlite.rollbackTrans();
            QCOMPARE(m_sqlite.execute(QStringLiteral("select count(*) from T")).rows.value(0).value(0).toInt(), 0);
        }
        QVERIFY(controlled > 100);
    }

    // Reading a text runs none of it, also no pragma that SQLite applies while preparing it.
    void sqliteReadingRunsNothing()
    {
        const adodb::StatementReading reading =
            m_sqlite.readStatements(QStringLiteral("pragma recursive_triggers = on; insert into T values (9)"));
        QCOMPARE(readingText(reading), QStringLiteral("PRAGMA:%1 | INSERT:%2")
                                           .arg(kindText(StatementKind::RunsAlone), kindText(StatementKind::Other)));
        QCOMPARE(m_sqlite.execute(QStringLiteral("pragma recursive_triggers")).rows.value(0).value(0).toInt(), 0);
        QCOMPARE(m_sqlite.execute(QStringLiteral("select count(*) from T")).rows.value(0).value(0).toInt(), 0);
    }

    // The checks read the normalised text: a bracketed word is the keyword the engine receives.
    void bracketedWordsAreReadAsTheEngineReceivesThem()
    {
        const QString text = QStringLiteral("[commit]; [alter] role x set a=1");
        const QList<adodb::SqlStatement> postgres =
            adodb::ReadPostgresStatements(adodb::NormaliseSql(text, Engine::Postgres));
        QCOMPARE(postgres.size(), 2);
        QCOMPARE(int(postgres.at(0).kind), int(StatementKind::TransactionControl));
        QCOMPARE(postgres.at(1).words, QStringLiteral("ALTER ROLE"));
        // SQLite has no roles: its reading ends there.
        const adodb::StatementReading sqlite = m_sqlite.readStatements(adodb::NormaliseSql(text, Engine::Sqlite));
        QCOMPARE(sqlite.statements.size(), 1);
        QCOMPARE(int(sqlite.statements.at(0).kind), int(StatementKind::TransactionControl));
        QVERIFY(!sqlite.complete);
    }

    // Inside the program's transaction the connection refuses a text that would end it, before
    // any of the text runs; outside one a designer's text runs as written.
    void transactionControlInsideTheProgramsTransaction()
    {
        QTemporaryDir dir;
        adodb::AdoConnection::createDatabase(kSqliteFile, dir.path());
        adodb::AdoConnection db;
        db.open(kSqliteFile, dir.path());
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
