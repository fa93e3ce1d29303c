// Ordinary texts a designer writes, with ordinary values, run on both engines with the values
// bound beside them: each that runs with the values written in as literals (the form a designer
// tests with) gives what the engine gives for that form.
#include "data/CGetData.h"
#include "data/RequestCode.h"
#include "foundation/SafeLiteral.h"
#include "tests/data/service/SavesFixture.h"

#include <QTest>

using namespace saves;

namespace {

// A designer's text in each engine's form (postgres empty: the same as sqlite), and the value
// sets it is run with ("name=value|name=value", values without "|" or "="). A set marked "!" is
// refused with the program's reason on both engines: a value that is no value of its place,
// whose literal PostgreSQL refuses.
struct DesignedText {
    const char *name;
    const char *sqlite;
    const char *postgres;
    QList<const char *> valueSets;
};

const QList<DesignedText> &designedTexts()
{
    static const QList<DesignedText> texts = {
        {"is null or equal", "select NAME as V from DT where (?kw is null or NAME = ?kw) order by ID", "",
         {"kw=b", "kw=", "kw=12"}},
        {"value is null", "select ?x is null as V", "", {"x=a", "x=", "x=2.5"}},
        {"coalesce", "select coalesce(?p, 0) as V", "", {"p=2.5", "p=7", "!p=abc"}},
        {"greatest", "select max(?p, 1) as V", "select greatest(?p, 1) as V", {"p=2.5", "p=0", "p=-3.5"}},
        {"least", "select min(?p, 10) as V", "select least(?p, 10) as V", {"p=2.5", "p=12"}},
        {"nullif", "select nullif(?p, 0) as V", "", {"p=2.5", "p=0", "!p=x"}},
        {"case", "select case when ID = 1 then ?p else 0 end as V from DT order by ID", "", {"p=2.5", "p=3"}},
        {"in a list", "select ID as V from DT where ?p in (1, 2) order by ID", "", {"p=2.5", "p=2", "p=1.0"}},
        {"values", "select column1 as V from (values (?p), (1)) order by 1",
         "select V from (values (?p), (1)) T(V) order by 1", {"p=2.5", "p=4"}},
        {"union", "select ?p as V union select 0 order by 1", "", {"p=2.5", "p=9"}},
        {"like", "select NAME as V from DT where NAME like '%' || ?kw || '%' order by ID", "", {"kw=b", "kw=", "kw=%"}},
        {"between", "select ID as V from DT where ID between ?a and ?b order by ID", "",
         {"a=1|b=2", "a=2|b=3.5", "a=0.5|b=1"}},
        {"in two names", "select ID as V from DT where ID in (?a, ?b) order by ID", "", {"a=1|b=3", "!a=2|b=x"}},
        {"coalesce of a column", "select coalesce(QTY, ?p) as V from DT order by ID", "", {"p=2.5", "p=5"}},
        {"case of a text", "select case when NAME = ?kw then 'yes' else 'no' end as V from DT order by ID", "",
         {"kw=b", "kw=12"}},
        // A text of digits with leading zeros stays as typed ("0012"), as README says, where a literal
        // would read as a number: not among these values.
        {"cast to text", "select cast(?p as varchar(20)) as V", "", {"p=2.5", "p=abc"}},
        {"cast to a number", "select cast(?p as integer) as V", "", {"p=7", "p=2.5"}},
        {"date function", "select strftime('%Y', ?d) as V", "select to_char(cast(?d as date), 'YYYY') as V",
         {"d=2024-03-05", "d=2024-03-05 10:11:12"}},
        {"date compared", "select ID as V from DT where MADE >= ?d order by ID", "", {"d=2024-01-02"}},
        {"arithmetic of two names", "select ?a * ?b as V", "", {"a=2.5|b=4", "a=3|b=7"}},
        {"sum with a column", "select QTY + ?p as V from DT order by ID", "", {"p=2.5", "p=1"}},
        {"limit", "select ID as V from DT order by ID limit ?n", "", {"n=2", "n=1"}},
        {"insert select", "insert into DT2(V) select ?p", "", {"p=2.5", "p=abc", "p=7"}},
        {"insert values", "insert into DT2(V) values (?p)", "", {"p=2.5", "p="}},
    };
    return texts;
}

QList<QPair<QString, QString>> valuesOf(const QString &set)
{
    QList<QPair<QString, QString>> values;
    for (const QString &pair : set.split(u'|'))
        values.append({pair.section(u'=', 0, 0), pair.section(u'=', 1)});
    return values;
}

} // namespace

class TestDesignedTexts : public QObject {
    Q_OBJECT
    ServiceDb m_db;

    static bool createTables(CLocalDataService *svc, bool postgres)
    {
        const QStringList statements = {
            QStringLiteral("drop table if exists DT"),
            QStringLiteral("drop table if exists DT2"),
            QStringLiteral("create table DT (ID int primary key, NAME varchar(20), QTY int, MADE %1)")
                .arg(postgres ? QStringLiteral("timestamp") : QStringLiteral("datetime")),
            QStringLiteral("insert into DT values (1, 'abc', 5, '2024-01-01 00:00:00'), (2, '12', NULL, "
                           "'2024-01-02 00:00:00'), (3, 'b', 2, '2024-01-03 00:00:00')"),
            QStringLiteral("create table DT2 (V varchar(40))"),
        };
        for (const QString &statement : statements)
            if (!exec(svc, statement))
                return false;
        return true;
    }

    // What the text gives: the V of each row of a query, or of DT2 after a statement; "!" when
    // the request fails.
    static QStringList answer(CLocalDataService *svc, const QString &sql, const QString &values)
    {
        const SessionContext session = administratorSession();
        CSendData request;
        request.Sql = sql;
        if (!values.isEmpty())
            request.Contents = contents(valuesOf(values));
        if (sql.startsWith(QLatin1String("insert"))) {
            if (!exec(svc, QStringLiteral("delete from DT2")))
                return {QStringLiteral("<cannot empty DT2>")};
            request.Command = REQ_EXECUTE_SQL;
            const auto reply = svc->ExecuteRequest(&request, session);
            if (reply->Status != 1)
                return {reply->Message.contains(QStringLiteral("参数?")) ? QStringLiteral("!refused")
                                                                           : QStringLiteral("!")};
            return rows(svc, QStringLiteral("select V from DT2"));
        }
        request.Command = REQ_QUERY;
        const auto reply = svc->ExecuteRequest(&request, session);
        if (reply->Status != 1)
            return {reply->Message.contains(QStringLiteral("参数?")) ? QStringLiteral("!refused") : QStringLiteral("!")};
        return elementTexts(reply->DataXml, QStringLiteral("V"));
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void cleanupTestCase() { m_db.reset(); }

    void asTheLiteralForm_data()
    {
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres");
        QTest::addColumn<QString>("values");
        for (const DesignedText &text : designedTexts())
            for (const char *set : text.valueSets)
                QTest::addRow("%s: %s", text.name, set)
                    << QString::fromUtf8(text.sqlite)
                    << QString::fromUtf8(*text.postgres ? text.postgres : text.sqlite) << QString::fromUtf8(set);
    }
    void asTheLiteralForm()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        QFETCH(QString, values);
        const bool refused = values.startsWith(u'!');
        if (refused)
            values.remove(0, 1);
        const bool onPostgres = m_db.isPostgres(engine);
        QVERIFY(createTables(svc, onPostgres));
        const QString text = onPostgres ? postgres : sqlite;
        NamedValues named;
        for (const auto &[name, value] : valuesOf(values))
            named.insert(name, value);
        ReferenceSources sources;
        sources.question = named.lookup();
        const QString literal =
            FillReferences(text, sources, onPostgres ? ParamLiteral::PostgresSql : ParamLiteral::SqliteSql);
        QVERIFY(!literal.isEmpty());
        // Where the literal form fails (on PostgreSQL "NAME = 12" of a text column) the bound one
        // may run: a value compared with a column is read as the column's type.
        const QStringList expected = answer(svc, literal, QString());
        const QStringList bound = answer(svc, text, values);
        if (refused)
            QCOMPARE(bound, QStringList{QStringLiteral("!refused")});
        else if (expected != QStringList{QStringLiteral("!")})
            QCOMPARE(bound, expected);
    }

    // A value next to arithmetic is read by the one number reading on both engines: a number is
    // that number (full-width digits too), an empty value NULL, anything else is refused with the
    // reason and nothing runs.
    void numberNextToArithmetic_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("left"); // what QTY holds after, or "!" when refused
        QTest::newRow("whole") << "12" << "4988";
        QTest::newRow("full-width") << "１２" << "4988";
        QTest::newRow("blanks around") << " 7 " << "4993";
        QTest::newRow("thousands comma") << "1,000" << "!";
        QTest::newRow("thousands blank") << "2 000" << "!";
        QTest::newRow("hexadecimal") << "0x10" << "!";
        QTest::newRow("word") << "abc" << "!";
        // An empty value is no number: NULL (QTY - NULL is NULL, read back as 0).
        QTest::newRow("empty") << "" << "0";
    }
    void numberNextToArithmetic()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, value);
        QFETCH(QString, left);
        QVERIFY(createTables(svc, m_db.isPostgres(engine)));
        QVERIFY(exec(svc, "update DT set QTY = 5000 where ID = 1"));
        const SessionContext session = administratorSession();
        for (const QString &sql : {QStringLiteral("update DT set QTY = QTY - ?n where ID = 1"),
                                   QStringLiteral("insert into DT2(V) values (?n * 1)")}) {
            CSendData button;
            button.Command = REQ_EXECUTE_SQL;
            button.Sql = sql;
            button.Contents = contents({{"n", value}});
            const auto reply = svc->ExecuteRequest(&button, session);
            if (left == u"!") {
                QVERIFY2(reply->Status == 0 && reply->Message.contains(QStringLiteral("参数?n")), qPrintable(reply->Message));
            } else {
                QVERIFY2(reply->Status == 1, qPrintable(reply->Message));
            }
        }
        QCOMPARE(rows(svc, "select QTY from DT where ID = 1"), QStringList{left == u"!" ? QStringLiteral("5000") : left});
        QCOMPARE(rows(svc, "select count(*) from DT2"), QStringList{left == u"!" ? QStringLiteral("0") : QStringLiteral("1")});
    }
};

QTEST_GUILESS_MAIN(TestDesignedTexts)
#include "tst_designedtexts.moc"
