// Through lumo-server on both engines, as 管理员 and as a user without the design right: a
// designer's text run with a "?name" value bound leaves what PostgreSQL leaves when it runs the
// literal the designer meant there (the type PostgreSQL gives the place: a number beside a number
// column or expression, a text beside a text expression, a date or yes/no value beside such a
// column, NULL for an empty value wherever no text goes, the number a select-list value reads as
// where it is compared with a number), or it is refused with the program's reason naming the value.
// No bound run changes a row that the literal leaves. The texts are the idioms of buttons and
// queries: comparisons with columns and with coalesce/ifnull/nullif/case/abs/round/trim/upper/
// substr/strftime results, view and subquery columns, CTEs, unions, between, in, arithmetic,
// assignments; and a trigger of a card's save.
#include "data/CSendData.h"
#include "data/Triggers.h"
#include "foundation/SafeLiteral.h"
#include "tests/common/ElementTexts.h"
#include "tests/net/EngineServers.h"
#include "tests/net/NetClient.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

const QString kAdmin = QStringLiteral("管理员");
const QString kClerk = QStringLiteral("clerk");
constexpr int kTriggerWindow = 952;

// The rows the statements that change start from (RL), and those the queries read (RQ).
const QString kRows = QStringLiteral(
    "(1, 2, 3, '12', '2024-01-01', '2024-01-01 10:00:00', %1), (2, 5, 1, '7 ', NULL, '2024-01-02 10:00:00', %2), "
    "(3, 10, 1, '12', NULL, NULL, NULL), (4, 25, 2, 'A1', NULL, NULL, NULL)");

// What the designer meant by the place of "?n".
enum Meant : char {
    Number = 'N',  // a number; NULL when empty; anything else is no value there
    Listed = 'S',  // a select list's value compared with a number: the number it reads as, else its text
    Text = 'T',    // the text
    Temporal = 'D', // a date or time; NULL when empty
    YesNo = 'B',   // a yes/no value; NULL when empty
    Peer = 'P',    // compared with "?m" = 7: numbers when the value reads as one, else texts
};

struct PlaceText {
    const char *name;
    const char *sqlite;
    const char *postgres; // empty: as on SQLite
    Meant meant;
};

// Texts that change RL (judged by the rows left) and queries of RQ (judged by their V values).
const QList<PlaceText> &changingTexts()
{
    static const QList<PlaceText> texts = {
        {"coalesce of a column", "delete from RL where coalesce(N, 0) < ?n", "", Number},
        {"ifnull of a column", "delete from RL where ifnull(N, 0) < ?n", "delete from RL where coalesce(N, 0) < ?n",
         Number},
        {"nullif in coalesce", "delete from RL where N < coalesce(nullif(?n, ''), 0)", "", Number},
        {"nullif compared", "delete from RL where N < nullif(?n, 'x')", "", Number},
        {"nullif stored", "update RL set Q = nullif(?n, 'x')", "", Number},
        {"view column", "delete from RL where ID in (select ID from RLV where N2 < ?n)", "", Number},
        {"cte", "with x as (select ?n as v) delete from RL where abs(N) < (select v from x)", "", Listed},
        // (Without an order: NULL sorts first on SQLite and last on PostgreSQL.)
        {"union subquery", "delete from RL where N < (select ?n union all select 100 limit 1)", "", Listed},
        {"trim", "delete from RL where trim(CODE) <> ?n", "", Text},
        {"substr", "delete from RL where substr(CODE, 1, 2) <> ?n", "", Text},
        {"strftime", "delete from RL where strftime('%Y', D) <> ?n", "delete from RL where to_char(D, 'YYYY') <> ?n",
         Text},
        {"upper not in", "delete from RL where upper(CODE) not in (?n, 'A1')", "", Text},
        {"abs", "delete from RL where abs(N) < ?n", "", Number},
        {"product", "update RL set Q = 0 where N * Q >= ?n", "", Number},
        {"round", "delete from RL where round(N, 0) < ?n", "", Number},
        {"inserted coalesce", "insert into RL(ID, CODE, Q) values (9, 'c', coalesce(?n, 0))", "", Number},
        {"number stored", "update RL set Q = ?n where ID = 1", "", Number},
        {"text stored", "update RL set CODE = ?n where ID = 1", "", Text},
        {"date stored", "update RL set D = ?n where ID = 1", "", Temporal},
        {"timestamp stored", "update RL set TS = ?n where ID = 2", "", Temporal},
        {"yes/no stored", "update RL set B = ?n where ID = 1", "", YesNo},
    };
    return texts;
}

const QList<PlaceText> &queryTexts()
{
    static const QList<PlaceText> texts = {
        {"between", "select count(*) as V from RQ where ?n between 1 and 10", "", Number},
        {"text literal", "select case when ?n = '6' then 'y' else 'n' end as V", "", Text},
        {"coalesce of a text", "select coalesce(?n, 'none') as V", "", Text},
        {"joined", "select ?n || '-x' as V", "", Text},
        {"case branch", "select count(*) as V from RQ where N < case when 1 = 1 then ?n end", "", Listed},
        {"in a subquery", "select count(*) as V from RQ where N in (select ?n)", "", Listed},
        {"number column", "select count(*) as V from RQ where N < ?n", "", Number},
        {"text column", "select count(*) as V from RQ where CODE = ?n", "", Text},
        {"view of a product", "select count(*) as V from RQV where AMT < ?n", "", Number},
        {"two values", "select count(*) as V from RQ where ?n > ?m", "", Peer},
        {"arithmetic", "select count(*) as V from RQ where N < ?n * 2", "", Number},
        {"date compared", "select count(*) as V from RQ where D = ?n", "", Temporal},
        {"timestamp compared", "select count(*) as V from RQ where TS >= ?n", "", Temporal},
        {"yes/no compared", "select count(*) as V from RQ where B = ?n", "", YesNo},
    };
    return texts;
}

const QStringList kValues = {
    QStringLiteral("6"),   QStringLiteral("6.0"),   QStringLiteral("06"),  QStringLiteral("６"), QStringLiteral("１．５"),
    QStringLiteral("+6"),  QStringLiteral(" 5 "),   QStringLiteral("-0"),  QStringLiteral("1e3"), QStringLiteral(""),
    QStringLiteral("abc"), QStringLiteral("007"),   QStringLiteral("12"),
};

// The number literal a value stands for; empty when it is none.
QString numberLiteral(const QString &value)
{
    static const QHash<QString, QString> numbers = {
        {"6", "6"},     {"6.0", "6.0"}, {"06", "6"},     {"６", "6"},     {"１．５", "1.5"}, {"+6", "6"},
        {" 5 ", "5"},   {"-0", "(-0)"}, {"1e3", "1e3"}, {"007", "7"},    {"12", "12"},
    };
    return numbers.value(value);
}

// The text with the literal the designer meant in place of "?n" ("?m" is 7).
QString literalForm(const QString &text, Meant meant, const QString &value)
{
    const QString number = numberLiteral(value);
    QString n;
    QString m = QStringLiteral("7");
    switch (meant) {
    case Number:
    case Listed:
    case Temporal:
    case YesNo:
        // NULL where PostgreSQL leaves a select list's value untyped is a number's NULL.
        n = value.isEmpty() ? (meant == Listed ? QStringLiteral("cast(null as numeric)") : QStringLiteral("null"))
            : !number.isEmpty() && meant != Temporal && meant != YesNo
                                                          ? number
                                                          : SqlStringLiteral(value);
        break;
    case Text:
        n = SqlStringLiteral(value);
        break;
    case Peer:
        if (number.isEmpty()) {
            n = SqlStringLiteral(value);
            m = QStringLiteral("'7'");
        } else {
            n = number;
        }
        break;
    }
    QString filled = text;
    filled.replace(QStringLiteral("?n"), n);
    filled.replace(QStringLiteral("?m"), m);
    return filled;
}

const QString kRefused = QStringLiteral("!refused");
const QString kFailed = QStringLiteral("!");

} // namespace

class TestValuePlaces : public QObject {
    Q_OBJECT

    EngineServers m_servers;
    EngineServers m_limited; // with a time limit of a second
    QHash<QString, int> m_tokens;          // engine + user
    QHash<QString, QString> m_literal;     // PostgreSQL's outcome of each text's literal, by text and value
    QHash<QString, QString> m_initialRows; // by engine

    EngineServer *serverFor(const QString &engine)
    {
        const bool postgres = engine == QLatin1String("postgres");
        const QString yes = postgres ? QStringLiteral("true") : QStringLiteral("1");
        const QString no = postgres ? QStringLiteral("false") : QStringLiteral("0");
        const QString table = QStringLiteral("(ID int primary key, N numeric(10,0), Q numeric(10,2), CODE varchar(20), "
                                             "D date, TS timestamp, B boolean)");
        QStringList setup = {
            QStringLiteral("create table RL ") + table,
            QStringLiteral("create table RQ ") + table,
            QStringLiteral("create view RLV as select ID, N * 2 as N2 from RL"),
            QStringLiteral("create view RQV as select ID, N * Q as AMT from RQ"),
            QStringLiteral("insert into RQ values ") + kRows.arg(yes, no),
            QStringLiteral("create table TXL (ID int primary key, K varchar(10))"),
            QStringLiteral("create table TXR (ID int primary key, K varchar(10), D date, TS timestamp, B boolean)"),
            QStringLiteral("create table TXLOG (ID int, D date, TS timestamp, B boolean)"),
        };
        return m_servers.get(engine, {}, setup + NoDesignUsersSql({kClerk}));
    }

    int token(const QString &engine, const QString &user)
    {
        int &slot = m_tokens[engine + u'/' + user];
        if (slot <= 0)
            slot = user == kAdmin ? LoginOnWire(kAdmin, QStringLiteral("619")) : LoginOnWire(user, user);
        return slot;
    }

    static QString resetText(bool postgres)
    {
        return QStringLiteral("delete from RL; insert into RL values ")
            + kRows.arg(postgres ? QStringLiteral("true") : QStringLiteral("1"),
                        postgres ? QStringLiteral("false") : QStringLiteral("0"));
    }

    // RL's rows, each as one text of its columns.
    static QString rowsOf(int admin)
    {
        const auto rows = SendSqlAsSession(
            admin, REQ_QUERY,
            QStringLiteral("select ID || '|' || coalesce(cast(N as varchar(20)), '-') || '|' "
                           "|| coalesce(cast(cast(round(Q * 100) as integer) as varchar(20)), '-') || '|' "
                           "|| coalesce(CODE, '-') || '|' || coalesce(cast(D as varchar(10)), '-') || '|' "
                           "|| coalesce(substr(cast(TS as varchar(30)), 1, 16), '-') || '|' "
                           "|| case when B is null then '-' when B then 't' else 'f' end as V from RL order by ID"));
        if (!rows || rows->Status != REPLY_OK)
            return QStringLiteral("<unread: %1>").arg(rows ? rows->Message : QString());
        return elementTexts(rows->DataXml, QStringLiteral("V")).join(u';');
    }

    // What running the text with the value leaves: the program's refusal, another failure, or
    // RL's rows (a text that changes) or the query's V values.
    // value: none (null) for a text without references.
    QString outcome(const QString &engine, int asUser, const QString &sql, const QString &value, bool changes)
    {
        const bool postgres = engine == QLatin1String("postgres");
        const int admin = token(engine, kAdmin);
        if (changes) {
            const auto reset = SendSqlAsSession(admin, REQ_EXECUTE_SQL, resetText(postgres));
            if (!reset || reset->Status != REPLY_OK)
                return QStringLiteral("<no reset>");
        }
        CSendData request;
        request.Command = changes ? REQ_EXECUTE_SQL : REQ_QUERY;
        request.Sql = sql;
        if (!value.isNull())
            request.Contents = QStringLiteral("<Contents><ITEM KEY=\"n\">%1</ITEM><ITEM KEY=\"m\">7</ITEM></Contents>")
                                   .arg(value.toHtmlEscaped());
        const auto reply = SendAsSession(asUser, request);
        if (!reply)
            return QStringLiteral("<no reply>");
        if (reply->Status != REPLY_OK) {
            if (reply->Message.startsWith(QStringLiteral("参数?n的值")) || reply->Message.startsWith(QStringLiteral("参数?m的值")))
                return kRefused;
            return kFailed + reply->Message.left(60);
        }
        return changes ? rowsOf(admin) : elementTexts(reply->DataXml, QStringLiteral("V")).join(u',');
    }

    // What PostgreSQL does with the literal meant, run by 管理员 (kept: the same for every road).
    QString literalOutcome(const PlaceText &text, const QString &value, bool changes)
    {
        const QString key = QString::fromUtf8(text.name) + u'\n' + value;
        auto it = m_literal.constFind(key);
        if (it != m_literal.constEnd())
            return *it;
        const QString sql = QString::fromUtf8(*text.postgres ? text.postgres : text.sqlite);
        QString result = outcome(QStringLiteral("postgres"), token(QStringLiteral("postgres"), kAdmin),
                                 literalForm(sql, text.meant, value), QString(), changes);
        if (result.startsWith(kFailed))
            result = kFailed;
        return *m_literal.insert(key, result);
    }

    void addRows(const QList<PlaceText> &texts)
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("value");
        for (const char *engine : {"sqlite", "postgres"})
            for (const QString &user : {kClerk, kAdmin})
                for (qsizetype i = 0; i < texts.size(); ++i)
                    for (const QString &value : kValues)
                        QTest::addRow("%s %s %s: [%s]", engine, qPrintable(user), texts.at(i).name, qPrintable(value))
                            << QString::fromLatin1(engine) << user << int(i) << value;
    }

    void judge(const QList<PlaceText> &texts, bool changes)
    {
        QFETCH(QString, engine);
        QFETCH(QString, user);
        QFETCH(int, index);
        QFETCH(QString, value);
        const PlaceText &text = texts.at(index);
        // PostgreSQL's literal first: it is the measure on both engines.
        EngineServer *postgres = serverFor(QStringLiteral("postgres"));
        if (!postgres)
            SERVER_OR_END(m_servers.failed(QStringLiteral("postgres")));
        const QString expected = literalOutcome(text, value, changes);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        const bool onPostgres = engine == QLatin1String("postgres");
        const QString sql = QString::fromUtf8(onPostgres && *text.postgres ? text.postgres : text.sqlite);
        const int asUser = token(engine, user);
        QVERIFY(asUser > 0);
        const QString bound = outcome(engine, asUser, sql, value, changes);
        const QString message = QStringLiteral("%1 with [%2]\nbound: %3\nliteral meant on PostgreSQL: %4")
                                    .arg(sql, value, bound, expected);
        if (expected == kFailed) {
            // The literal meant is refused: the value is refused with the program's reason, or the
            // engine refuses the text whatever the value (nothing changed).
            QVERIFY2(bound == kRefused || (onPostgres && bound.startsWith(kFailed)), qPrintable(message));
            return;
        }
        QVERIFY2(bound == expected, qPrintable(message));
    }

private slots:
    void changes_data() { addRows(changingTexts()); }
    void changes() { judge(changingTexts(), true); }

    void queries_data() { addRows(queryTexts()); }
    void queries() { judge(queryTexts(), false); }

    // A statement of 10,000 values (in an in list as 管理员, in a function call as a clerk) is
    // filled, read and answered, and a clerk's request of very many stops at the time limit.
    void manyValues_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("form");
        for (const char *engine : {"sqlite", "postgres"}) {
            QTest::addRow("%s in list", engine) << QString::fromLatin1(engine) << kAdmin
                                                << QStringLiteral("select 1 as a where 1 in (%1)");
            QTest::addRow("%s call", engine) << QString::fromLatin1(engine) << kClerk
                                             << QStringLiteral("select coalesce(%1) as a");
        }
    }
    void manyValues()
    {
        QFETCH(QString, engine);
        QFETCH(QString, user);
        QFETCH(QString, form);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        const int asUser = token(engine, user);
        QVERIFY(asUser > 0);
        // Their speed is bench_value_filling's: here, that so many are filled and answered.
        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = form.arg(QStringList(10'000, QStringLiteral("?zz")).join(QStringLiteral(", ")));
        request.Contents = QStringLiteral("<Contents><ITEM KEY=\"zz\">1</ITEM></Contents>");
        const auto reply = SendAsSession(asUser, request);
        QVERIFY(reply);
        // The engine may refuse so many arguments of a call: the reply comes all the same.
        if (form.contains(QLatin1String(" in (")))
            QVERIFY2(reply->Status == REPLY_OK && reply->DataXml.contains(QLatin1String("<ROW><A>1</A></ROW>")),
                     qPrintable(reply->Message + reply->DataXml.left(200)));
    }

    void stoppedAtTheTimeLimit_data()
    {
        QTest::addColumn<QString>("engine");
        for (const char *engine : {"sqlite", "postgres"})
            QTest::newRow(engine) << QString::fromLatin1(engine);
    }
    void stoppedAtTheTimeLimit()
    {
        QFETCH(QString, engine);
        constexpr int kLimitSeconds = 1;
        EngineServer *server = m_limited.get(engine, {QStringLiteral("--time-limit"), QString::number(kLimitSeconds)},
                                             NoDesignUsersSql({kClerk}));
        if (!server)
            SERVER_OR_END(m_limited.failed(engine));
        const int clerk = LoginOnWire(kClerk, kClerk);
        QVERIFY(clerk > 0);
        // As many values as the engine takes in one statement.
        const int count = engine == QLatin1String("postgres") ? 65'000 : 240'000;
        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = QStringLiteral("select 1 as a where 1 in (%1)")
                          .arg(QStringList(count, QStringLiteral("?zz")).join(QStringLiteral(", ")));
        request.Contents = QStringLiteral("<Contents><ITEM KEY=\"zz\">1</ITEM></Contents>");
        QElapsedTimer timer;
        timer.start();
        const auto reply = SendAsSession(clerk, request);
        QVERIFY(reply);
        // Answered, or stopped with the time limit's reason, within the limit and a grace that no
        // work of the request can stretch.
        QVERIFY2(timer.elapsed() < (kLimitSeconds + 10) * 1000,
                 qPrintable(QStringLiteral("%1 ms: %2").arg(timer.elapsed()).arg(reply->Message)));
        QVERIFY2(reply->Status == REPLY_OK || reply->Message.contains(QStringLiteral("--time-limit")),
                 qPrintable(reply->Message));
        UseServer(serverFor(engine)->server.port());
    }

    // A card's save runs its triggers with the record's values: a text field beside a text
    // expression stays a text (no row it should keep is deleted), and an empty date, time stamp
    // or yes/no field is NULL, on both engines, for the add and the edit window.
    void triggerValues_data()
    {
        QTest::addColumn<QString>("engine");
        for (const char *engine : {"sqlite", "postgres"})
            QTest::newRow(engine) << QString::fromLatin1(engine);
    }
    void triggerValues()
    {
        QFETCH(QString, engine);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        const int admin = token(engine, kAdmin);
        const auto run = [admin](const QString &sql) {
            const auto reply = SendSqlAsSession(admin, REQ_EXECUTE_SQL, sql);
            return reply && reply->Status == REPLY_OK ? QString() : (reply ? reply->Message : QStringLiteral("<no reply>"));
        };
        const QString body = QStringLiteral("delete from TXL where trim(K) <> ?K; "
                                            "insert into TXLOG(ID, D, TS, B) values (?ID, ?D, ?TS, ?B)");
        const QString setup = QStringLiteral(
                                  "delete from TXR; delete from TXLOG; delete from TheTrigger where ID=%1; "
                                  "insert into TheTrigger(ID,CtrlName,STime,Name,SQLText) values(%1,'TXR',%2,'t',%4); "
                                  "insert into TheTrigger(ID,CtrlName,STime,Name,SQLText) values(%1,'TXR',%3,'t',%4)")
                                  .arg(kTriggerWindow)
                                  .arg(int(TM_AFTER_INSERT))
                                  .arg(int(TM_AFTER_UPDATE))
                                  .arg(SqlStringLiteral(body));
        QCOMPARE(run(setup), QString());
        const int clerk = token(engine, kClerk);
        QVERIFY(clerk > 0);
        for (const int command : {int(REQ_ADD_RECORD), int(REQ_UPDATE_RECORD)}) {
            QCOMPARE(run(QStringLiteral("delete from TXL; insert into TXL values (1, '12'), (2, '7'), (3, '12 '), (4, 'A1')")),
                     QString());
            CSendData save;
            save.Command = command;
            save.TableName = QStringLiteral("TXR");
            save.KeyField = QStringLiteral("ID");
            save.CtrlName = QStringLiteral("TXR");
            save.Param = kTriggerWindow;
            save.RunTriggers = 1;
            if (command == REQ_UPDATE_RECORD)
                save.KeyValue = QStringLiteral("1");
            save.Contents = QStringLiteral("<Contents><ITEM KEY=\"ID\">1</ITEM><ITEM KEY=\"K\">12</ITEM>"
                                           "<ITEM KEY=\"D\"></ITEM><ITEM KEY=\"TS\"></ITEM><ITEM KEY=\"B\"></ITEM></Contents>");
            const auto reply = SendAsSession(clerk, save);
            QVERIFY(reply);
            QVERIFY2(reply->Status == REPLY_OK, qPrintable(reply->Message));
            const auto kept = SendSqlAsSession(admin, REQ_QUERY, QStringLiteral("select ID as V from TXL order by ID"));
            QVERIFY(kept && kept->Status == REPLY_OK);
            QCOMPARE(elementTexts(kept->DataXml, QStringLiteral("V")), (QStringList{"1", "3"}));
        }
        const auto logged = SendSqlAsSession(
            admin, REQ_QUERY,
            QStringLiteral("select count(*) as V from TXLOG where D is null and TS is null and B is null"));
        QVERIFY(logged && logged->Status == REPLY_OK);
        QCOMPARE(elementTexts(logged->DataXml, QStringLiteral("V")), QStringList{QStringLiteral("2")});
        const auto saved = SendSqlAsSession(
            admin, REQ_QUERY, QStringLiteral("select count(*) as V from TXR where D is null and TS is null and B is null"));
        QVERIFY(saved && saved->Status == REPLY_OK);
        QCOMPARE(elementTexts(saved->DataXml, QStringLiteral("V")), QStringList{QStringLiteral("1")});
    }
};

QTEST_GUILESS_MAIN(TestValuePlaces)
#include "tst_valueplaces.moc"
