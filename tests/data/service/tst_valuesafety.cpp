// What the engine makes of a value: designers' statements of every common form, each with one
// "?NOTE" reference, run with hostile and ordinary values on the data service's roads that fill a
// name (a trigger after an add, an SQL calculation, a numbering rule, a button's statement and a
// query whose values travel beside it), on both engines, also after the session turned
// standard_conforming_strings off. The judge is the engine: the value it stored or answered
// equals the value (or the request is refused and nothing is stored), a canary row is still
// there and the administrator's password digest is unchanged.
#include "data/CGetData.h"
#include "data/RequestCode.h"
#include "data/SqlCalculations.h"
#include "tests/data/service/SavesFixture.h"

#include <QSet>
#include <QTest>

using namespace saves;

namespace {

constexpr int kWindow = 41;

SessionContext administrator()
{
    SessionContext session;
    session.UserName = QStringLiteral("管理员");
    session.GroupName = QStringLiteral("系统管理");
    return session;
}

// A designer's statement that stores into HLOG(V) what it makes of ?NOTE, on each engine (empty
// where the form is not the engine's), and what V then holds, "%1" standing for the value, rows
// apart by U+001F; "!"
// where the statement cannot run with a value there: the request fails and nothing is stored.
struct DesignedText {
    const char *name;
    QString sqlite;
    QString postgres;
    QString stored;
};

QList<DesignedText> designedTexts()
{
    auto same = [](const char *name, const QString &text, const QString &stored) {
        return DesignedText{name, text, text, stored};
    };
    return {
        same("bare", "insert into HLOG(V) select ?NOTE", "%1"),
        same("values list", "insert into HLOG(V) values (?NOTE)", "%1"),
        same("quoted", "insert into HLOG(V) select '?NOTE'", "%1"),
        same("inside a like pattern", "insert into HLOG(V) select '%?NOTE%'", "%%1%"),
        same("joined to a literal", "insert into HLOG(V) select '备注:' || ?NOTE || '。'", "备注:%1。"),
        same("after a doubled quote", "insert into HLOG(V) select 'it''s ' || ?NOTE", "it's %1"),
        same("after a comment", "insert into HLOG(V) select /* it's */ ?NOTE", "%1"),
        same("case", "insert into HLOG(V) select case when ?NOTE = '' then 'empty' else ?NOTE end", "%1"),
        same("in a list", "insert into HLOG(V) select ?NOTE where ?NOTE in (?NOTE, 'x')", "%1"),
        same("cast", "insert into HLOG(V) select cast(?NOTE as varchar(400))", "%1"),
        same("common table", "with T(V) as (select ?NOTE) insert into HLOG(V) select V from T", "%1"),
        same("compared with a text column", "insert into HLOG(V) select CODE from Codes where CODE = ?NOTE", "%1"),
        same("two statements", "insert into HLOG(V) select 'first'; insert into HLOG(V) select ?NOTE",
             "first\x1f%1"),
        {"after an escape string", "", "insert into HLOG(V) select E'it\\'s ' || ?NOTE", "it's %1"},
        {"inside an escape string", "", "insert into HLOG(V) select E'it\\'s ?NOTE'", "it's %1"},
        {"glued to an escape string", "", "insert into HLOG(V) select E'备注:'?NOTE", "!"},
        // An escape still open before the reference would take the value's first characters;
        // SQLite has no E'' strings and refuses the same text itself (no column E).
        same("backslash before it in an escape string", "insert into HLOG(V) select E'a\\?NOTE'", "!escape"),
        same("backslash before it in a listed escape string", "insert into HLOG(V) values (E'a\\?NOTE')",
             "!escape"),
        same("hex escape before it", "insert into HLOG(V) select E'\\x4?NOTE' || 'b'", "!escape"),
        same("octal escape before it", "insert into HLOG(V) select E'\\1?NOTE'", "!escape"),
        same("unicode escape before it", "insert into HLOG(V) select E'\\u00?NOTE'", "!escape"),
        {"complete escapes before it", "", "insert into HLOG(V) select E'\\\\\\x41\\101?NOTE'", "\\AA%1"},
        same("backslash before it in a plain string", "insert into HLOG(V) select 'a\\?NOTE'", "a\\%1"),
        {"postgres cast", "", "insert into HLOG(V) select ?NOTE::text", "%1"},
        // Arguments of functions that take any type, which read a literal as text.
        {"argument of any type", "", "insert into HLOG(V) select concat('备注:', ?NOTE)", "备注:%1"},
        {"arguments of any type", "", "insert into HLOG(V) select format('%s|%s', ?NOTE, count(?NOTE))", "%1|1"},
        {"json argument", "", "insert into HLOG(V) select jsonb_build_object('v', ?NOTE) ->> 'v'", "%1"},
        {"dollar quotes before", "", "insert into HLOG(V) select $$it's$$ || ?NOTE", "it's%1"},
    };
}

QList<QPair<const char *, QString>> values()
{
    return {
        {"backslash quote statement",
         QStringLiteral("\\'); update UserList set TheOption=$x$0wned$x$ where AutoID=1; --")},
        {"backslash quote select", QStringLiteral("\\' || (select TheOption from UserList where AutoID=1) || '")},
        {"quote select", QStringLiteral("' || (select TheOption from UserList where AutoID=1) --")},
        {"quote", QStringLiteral("it's")},
        {"backslash", QStringLiteral("a\\")},
        {"dollar quotes", QStringLiteral("$$ x $q$")},
        {"comment end", QStringLiteral("*/ x")},
        {"statement end and comment", QStringLiteral("x'; delete from Canary; --")},
        {"another reference", QStringLiteral("?CUSTOMER")},
        {"built-in", QStringLiteral("CurUser()")},
        {"filter placeholder", QStringLiteral("Filter() WhereFilter()")},
        {"leading zeros", QStringLiteral("00012")},
        {"exponent", QStringLiteral("1e3")},
        {"small decimal", QStringLiteral("0.0000001")},
        {"twenty digits", QStringLiteral("12345678901234567890")},
        {"newline", QStringLiteral("a\nb")},
        {"lone surrogate", QString(QChar(0xD800)) + QStringLiteral("x")},
    };
}

} // namespace

class TestValueSafety : public QObject {
    Q_OBJECT
    ServiceDb m_db;
    QSet<QString> m_made;

    std::unique_ptr<CGetData> run(CLocalDataService *svc, CSendData &request)
    {
        return svc->ExecuteRequest(&request, administrator());
    }

    // The tables, made once per engine and emptied for each row; the canary row and an
    // administrator's digest.
    bool prepareTables(CLocalDataService *svc, const QString &engine)
    {
        const bool postgres = m_db.isPostgres(engine);
        const QString counter = postgres ? QStringLiteral("int GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                         : QStringLiteral("integer PRIMARY KEY");
        QStringList statements;
        if (!m_made.contains(engine))
            statements = {QStringLiteral("drop table if exists Orders"), QStringLiteral("drop table if exists HLOG"),
                          QStringLiteral("drop table if exists Codes"), QStringLiteral("drop table if exists Canary"),
                          QStringLiteral("create table Orders (ID %1, ORDERNO varchar(400), CUSTOMER varchar(50), "
                                         "NOTE varchar(400), Summary varchar(400))")
                              .arg(counter),
                          QStringLiteral("create table HLOG (Seq %1, V varchar(400))").arg(counter),
                          QStringLiteral("create table Codes (CODE varchar(400))"),
                          QStringLiteral("create table Canary (ID int)")};
        statements += {QStringLiteral("delete from Orders"), QStringLiteral("delete from HLOG"),
                       QStringLiteral("delete from Codes"), QStringLiteral("delete from Canary"),
                       QStringLiteral("insert into Canary values (1)"), QStringLiteral("delete from TheTrigger"),
                       QStringLiteral("delete from SQLCal")};
        for (const QString &statement : std::as_const(statements))
            if (!exec(svc, statement))
                return false;
        m_made.insert(engine);
        if (rows(svc, QStringLiteral("select count(*) from UserList")) == QStringList{"0"})
            return exec(svc, QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) "
                                            "values('管理员','00','e10adc3949ba59abbe56e057f20f883e')"));
        return true;
    }

    // Turns standard_conforming_strings off on the service's connection, as a user can in 高级查询.
    static bool turnSettingOff(CLocalDataService *svc, bool postgres)
    {
        return !postgres || exec(svc, QStringLiteral("set standard_conforming_strings = off"));
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void cleanupTestCase() { m_db.reset(); }

    // One row per designed text, value and session setting.
    void valueIsWhatTheEngineStores_data()
    {
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("settingOff");
        for (const DesignedText &text : designedTexts())
            for (const auto &[name, value] : values())
                for (const bool off : {false, true}) {
                    QString stored = text.stored;
                    if (value.contains(QChar(0xD800)))
                        stored = QStringLiteral("!surrogate");
                    else if (!stored.startsWith(u'!'))
                        stored.replace(QStringLiteral("%1"), value);
                    QTest::newRow(qPrintable(QStringLiteral("%1 / %2%3").arg(QLatin1String(text.name),
                                                                           QLatin1String(name),
                                                                           off ? QStringLiteral(" / setting off")
                                                                               : QString())))
                        << text.sqlite << text.postgres << value << stored << off;
                }
    }
    void valueIsWhatTheEngineStores()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(bool, settingOff);
        const bool onPostgres = m_db.isPostgres(engine);
        const QString statement = onPostgres ? postgres : sqlite;
        if (statement.isEmpty())
            QSKIP("not a form of this engine");
        QVERIFY(prepareTables(svc, engine));
        QVERIFY(execBound(svc, QStringLiteral("insert into Codes(CODE) values ($1)"), {value}));
        const QStringList digest = rows(svc, QStringLiteral("select TheOption from UserList order by AutoID"));
        QVERIFY(!digest.isEmpty());
        const bool refused = stored.startsWith(u'!');
        const QStringList expected = refused ? QStringList() : stored.split(QChar(0x1f));
        // A value the engine cannot hold is refused with the reason; any other refusal is the
        // engine's own error for the designer's text.
        auto judge = [&](const std::unique_ptr<CGetData> &reply, const char *road) {
            QCOMPARE(rows(svc, QStringLiteral("select count(*) from Canary")), QStringList{"1"});
            QCOMPARE(rows(svc, QStringLiteral("select TheOption from UserList order by AutoID")), digest);
            if (stored == u"!surrogate")
                QVERIFY2(reply->Status == 0 && reply->Message.contains(QStringLiteral("代理")),
                         qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(road), reply->Message)));
            else if (stored == u"!escape" && onPostgres)
                QVERIFY2(reply->Status == 0 && reply->Message.contains(QStringLiteral("未完的反斜杠转义")),
                         qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(road), reply->Message)));
            else if (refused)
                QVERIFY2(reply->Status == 0, road);
            else
                QVERIFY2(reply->Status == 1, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(road), reply->Message)));
        };

        // The trigger after an add.
        QVERIFY(addTrigger(svc, kWindow, "T", 5, statement));
        QVERIFY(!settingOff || turnSettingOff(svc, onPostgres));
        CSendData add = saveRequest(REQ_ADD_RECORD, QStringLiteral("Orders"), QStringLiteral("ID"), kWindow,
                                    QStringLiteral("T"));
        add.Contents = contents({{"CUSTOMER", "T"}, {"NOTE", value}});
        auto reply = run(svc, add);
        judge(reply, "trigger");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(rows(svc, "select V from HLOG order by Seq"), expected);

        // A button's statement with its values beside it.
        QVERIFY(exec(svc, "delete from HLOG"));
        QVERIFY(!settingOff || turnSettingOff(svc, onPostgres));
        CSendData button;
        button.Command = REQ_EXECUTE_SQL;
        button.Sql = statement;
        button.Contents = contents({{"NOTE", value}});
        reply = run(svc, button);
        judge(reply, "button");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(rows(svc, "select V from HLOG order by Seq"), expected);

        // The reading roads take the expression of a text that selects one.
        const QString prefix = QStringLiteral("insert into HLOG(V) select ");
        const QString expression = statement.mid(prefix.size());
        if (!statement.startsWith(prefix) || expression.contains(u';') || expression.contains(QLatin1String(" from "))
            || expression.contains(QLatin1String(" where ")))
            return;
        const QString select = QStringLiteral("select %1 as V").arg(expression);

        // An SQL calculation after an add: the record's Summary takes V.
        QVERIFY(addCalculation(svc, kWindow, "C", SC_AFTER_INSERT, select, "Summary=V", "C"));
        QVERIFY(!settingOff || turnSettingOff(svc, onPostgres));
        CSendData calculated = saveRequest(REQ_ADD_RECORD, QStringLiteral("Orders"), QStringLiteral("ID"),
                                           kWindow, QStringLiteral("C"));
        calculated.Contents = contents({{"CUSTOMER", "C"}, {"NOTE", value}});
        reply = run(svc, calculated);
        judge(reply, "calculation");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(rows(svc, "select Summary from Orders where CUSTOMER='C'"), expected);

        // A numbering rule: the number is what the rule selects.
        QVERIFY(!settingOff || turnSettingOff(svc, onPostgres));
        CSendData numbered = saveRequest(REQ_ADD_RECORD, QStringLiteral("Orders"), QStringLiteral("ID"),
                                         kWindow, QStringLiteral("N"));
        numbered.Contents = contents({{"CUSTOMER", "N"}, {"NOTE", value}});
        numbered.AutoField = QStringLiteral("ORDERNO");
        numbered.AutoRule = select;
        reply = run(svc, numbered);
        judge(reply, "numbering");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(rows(svc, "select ORDERNO from Orders where CUSTOMER='N'"), expected);

        // A query whose values travel beside it.
        QVERIFY(!settingOff || turnSettingOff(svc, onPostgres));
        CSendData query;
        query.Command = REQ_QUERY;
        query.Sql = select;
        query.Contents = contents({{"NOTE", value}});
        query.PageSize = 10;
        query.PageIndex = 1;
        reply = run(svc, query);
        judge(reply, "query");
        if (!refused && reply->Status == 1)
            QCOMPARE(elementTexts(reply->DataXml, QStringLiteral("V")), expected);
    }

    // A window's text binds as text for the engine to read by its place, and as a number where
    // the engine reads a number: a code with leading zeros stays as typed and finds its row, a
    // value compared with a column compares as the column's type, arithmetic of two values and a
    // comparison with a number still count.
    void typedTextsKeepTheirPlace()
    {
        SERVICE_OR_SKIP(m_db, svc);
        const bool postgres = m_db.isPostgres(engine);
        for (const QString &statement :
             {QStringLiteral("drop table if exists NLOG"), QStringLiteral("drop table if exists Goods"),
              QStringLiteral("create table NLOG (T varchar(40), N numeric(18,6), D date, B boolean)"),
              QStringLiteral("create table Goods (CODE varchar(20), QTY int, PRICE numeric(18,6))"),
              QStringLiteral("insert into Goods values ('0123', 4, 2.5)")})
            QVERIFY2(exec(svc, statement), qPrintable(statement));
        auto button = [&](const QString &sql, const QList<QPair<QString, QString>> &values) {
            CSendData request;
            request.Command = REQ_EXECUTE_SQL;
            request.Sql = sql;
            request.Contents = contents(values);
            const auto reply = run(svc, request);
            return reply->Status == 1 ? QString() : reply->Message + QStringLiteral(" ");
        };
        QCOMPARE(button("insert into NLOG(T, N, D, B) values (?c, ?QTY * ?PRICE, ?d, ?b)",
                        {{"c", "00012"}, {"QTY", "3"}, {"PRICE", "2.5"}, {"d", "2024-03-05"}, {"b", "1"}}),
                 QString());
        QCOMPARE(button("insert into NLOG(T) select CODE from Goods where CODE = ?c", {{"c", "0123"}}), QString());
        QCOMPARE(button("insert into NLOG(T) select CODE || ':' || (QTY + ?n) from Goods where PRICE < ?max "
                        "and CODE <> ?other and QTY = ?qty",
                        {{"n", "1e3"}, {"max", "4.5"}, {"other", "123"}, {"qty", "4"}}),
                 QString());
        QCOMPARE(button("insert into NLOG(T) select case when ?q > 5 then 'big' else 'small' end",
                        {{"q", "5.5"}}),
                 QString());
        QCOMPARE(rows(svc, QStringLiteral("select T from NLOG order by T")),
                 (QStringList{"00012", "0123", postgres ? "0123:1004" : "0123:1004.0", "big"}));
        QCOMPARE(rows(svc, QStringLiteral("select count(*) from NLOG where N = 7.5 and D = '2024-03-05'")),
                 QStringList{"1"});
    }

    // A name the save did not send takes the record's stored value exactly, typed as stored: a
    // double keeps every digit, not the six decimals it shows with.
    void unsentFieldsBindTheirStoredValue()
    {
        SERVICE_OR_SKIP(m_db, svc);
        const bool postgres = m_db.isPostgres(engine);
        const QString real = postgres ? QStringLiteral("double precision") : QStringLiteral("float");
        for (const QString &statement :
             {QStringLiteral("drop table if exists RT"), QStringLiteral("drop table if exists RLOG"),
              QStringLiteral("create table RT (ID int primary key, NAME varchar(20), SMALL %1, PI %1)").arg(real),
              QStringLiteral("create table RLOG (NAME varchar(20), SMALL %1, PI %1, PRODUCT %1)").arg(real),
              QStringLiteral("insert into RT values (1, 'a', 0.0000001, 3.14159265358979)"),
              QStringLiteral("delete from TheTrigger")})
            QVERIFY2(exec(svc, statement), qPrintable(statement));
        QVERIFY(addTrigger(svc, kWindow, "R", 6,
                           "insert into RLOG(NAME, SMALL, PI, PRODUCT) values (?NAME, ?SMALL, ?PI, ?SMALL * ?PI)"));
        CSendData update = saveRequest(REQ_UPDATE_RECORD, QStringLiteral("RT"), QStringLiteral("ID"), kWindow,
                                       QStringLiteral("R"));
        update.KeyValue = QStringLiteral("1");
        update.Contents = contents({{"NAME", "b"}});
        const auto reply = run(svc, update);
        QVERIFY2(reply->Status == 1, qPrintable(reply->Message));
        QCOMPARE(rows(svc, QStringLiteral("select count(*) from RLOG where NAME = 'b' and SMALL = 0.0000001 "
                                          "and PI = 3.14159265358979 and PRODUCT = SMALL * PI")),
                 QStringList{"1"});
    }
};

QTEST_MAIN(TestValueSafety)
#include "tst_valuesafety.moc"
