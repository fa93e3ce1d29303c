// Through lumo-server on both engines: a "?name" value acts as the literal the designer meant by
// where he wrote the name (a number next to arithmetic, a numeric function or expression, in
// LIMIT or date arithmetic; a text next to a text literal; numbers when two values that both read
// as numbers are compared; beside a column the column's type, so full-width digits are a number
// against a number column and stay text in a text column; NULL for an empty value where a number
// is meant, and a text that is no number there refused with the reason). Each text is run with
// its value bound as a button's statement and judged against what the same engine does with that
// literal written in, as a user without the design right and as 管理员.
#include "data/CSendData.h"
#include "data/Triggers.h"
#include "foundation/SafeLiteral.h"
#include "tests/common/ElementTexts.h"
#include "tests/net/EngineServers.h"
#include "tests/net/NetClient.h"

#include <QTest>

namespace {

const QString kAdmin = QStringLiteral("管理员");
const QString kClerk = QStringLiteral("clerk");
constexpr int kTriggerWindow = 951;

// What the designer meant by the place of "?n".
enum class Meant {
    Number,        // the number, or refused when the value is none; NULL when empty
    NumberIfReads, // beside a number in coalesce or greatest: the same
    Text,          // the text
    Peer,          // compared with "?m" = 7: both numbers when the value is one, else texts
    NumberColumn,  // compared with or stored into a number column: the same
};

struct ValueText {
    const char *name;
    const char *sqlite; // empty: not on SQLite
    const char *postgres; // empty: as on SQLite; "-": not on PostgreSQL
    Meant meant;
    bool changes; // run as a button and judged by VT afterwards, else a query's V
};

const QList<ValueText> &valueTexts()
{
    static const QList<ValueText> texts = {
        {"delete by an expression", "delete from VT where abs(N) < ?n", "", Meant::Number, true},
        {"update by a product", "update VT set Q = 0 where N * Q >= ?n", "", Meant::Number, true},
        {"count by a product", "select count(*) as V from VT where N * Q >= ?n", "", Meant::Number, false},
        {"text literal compared", "update VT set DONE = 1 where ?n = '6'", "", Meant::Text, true},
        {"in a text list", "select case when ?n in ('6', '007', '06') then 'yes' else 'no' end as V", "",
         Meant::Text, false},
        {"case of texts", "select case ?n when '6' then 'six' when '007' then 'bond' else 'other' end as V", "",
         Meant::Text, false},
        {"coalesce with a text", "select coalesce(?n, 'none') as V", "", Meant::Text, false},
        {"greatest with a text", "select max(?n, '5') as V", "select greatest(?n, '5') as V", Meant::Text, false},
        {"joined to a text", "select ?n || '-x' as V", "", Meant::Text, false},
        {"coalesce with a number", "insert into VT(ID, CODE, N) values (9, 'c', coalesce(?n, 0))", "",
         Meant::NumberIfReads, true},
        {"greatest with a number", "select max(?n, 1) * 2 as V", "select greatest(?n, 1) * 2 as V",
         Meant::NumberIfReads, false},
        {"date minus a number", "select count(*) as V from VT where julianday(D) < julianday(date('now')) - ?n",
         "select count(*) as V from VT where D < current_date - ?n", Meant::Number, false},
        {"date plus a number", "", "select cast(date '2024-03-01' + ?n as text) as V", Meant::Number, false},
        {"limit", "select ID as V from VT order by ID limit ?n", "", Meant::Number, false},
        {"two values compared", "select case when ?n > ?m then 1 else 0 end as V", "", Meant::Peer, false},
        {"compared with a number column", "select count(*) as V from VT where N < ?n", "", Meant::NumberColumn, false},
        {"compared with the key", "select count(*) as V from VT where ID < ?n", "", Meant::NumberColumn, false},
        {"stored into a number column", "update VT set Q = ?n where ID = 1", "", Meant::NumberColumn, true},
        {"inserted into a number column", "insert into VT(ID, CODE, N) values (9, 'c', ?n)", "",
         Meant::NumberColumn, true},
        {"stored into a text column", "update VT set CODE = ?n where ID = 1", "", Meant::Text, true},
        {"compared with a text column", "select count(*) as V from VT where CODE < ?n", "", Meant::Text, false},
    };
    return texts;
}

const QStringList kValues = {
    QStringLiteral("6"),    QStringLiteral("6.0"),     QStringLiteral("06"), QStringLiteral("+6"),
    QStringLiteral("６"),   QStringLiteral("1e1"),     QStringLiteral("007"), QStringLiteral("0012.50"),
    QStringLiteral("-0"),   QStringLiteral(""),        QStringLiteral("abc"), QStringLiteral("12345678901234567890"),
    QStringLiteral("００３"), QStringLiteral("00003"),  QStringLiteral("１．５"),
};

// The number a value stands for, written as a literal; empty when it is none.
QString numberLiteral(const QString &value)
{
    static const QHash<QString, QString> numbers = {
        {"6", "6"}, {"6.0", "6.0"}, {"06", "06"}, {"+6", "6"}, {"６", "6"}, {"1e1", "1e1"}, {"007", "007"},
        {"0012.50", "0012.50"}, {"-0", "(-0)"}, {"12345678901234567890", "12345678901234567890"},
        {"００３", "003"}, {"00003", "00003"}, {"１．５", "1.5"},
    };
    return numbers.value(value);
}

// The text with the literal the designer meant in place of "?n" ("?m" is 7); empty when the value
// is refused there.
QString literalForm(const QString &text, Meant meant, const QString &value)
{
    const QString number = numberLiteral(value);
    const QString nullNumber = QStringLiteral("cast(null as numeric)");
    QString n;
    QString m = QStringLiteral("7");
    switch (meant) {
    case Meant::Number:
        if (value.isEmpty())
            n = nullNumber;
        else if (number.isEmpty())
            return {};
        else
            n = number;
        break;
    case Meant::NumberIfReads:
        if (!value.isEmpty() && number.isEmpty())
            return {};
        n = value.isEmpty() ? nullNumber : number;
        break;
    case Meant::Text:
        n = SqlStringLiteral(value);
        break;
    case Meant::NumberColumn:
        if (!value.isEmpty() && number.isEmpty())
            return {};
        n = value.isEmpty() ? QStringLiteral("null") : number;
        break;
    case Meant::Peer:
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

} // namespace

class TestValueLiterals : public QObject {
    Q_OBJECT

    EngineServers m_servers;

    EngineServer *serverFor(const QString &engine)
    {
        QStringList setup = QStringList{
            QStringLiteral("create table VT (ID int primary key, N int, Q int, CODE varchar(20), DONE int, D date)"),
            QStringLiteral("create table VLOG (ID int, N numeric(18,4))"),
            QStringLiteral("create table VREC (ID int primary key, QTY int, PRICE numeric(18,2))"),
        } + NoDesignUsersSql({kClerk});
        // A function that takes a number from a sequence before it reads its text as an integer.
        if (engine == QLatin1String("postgres"))
            setup << QStringLiteral("create sequence vseq")
                  << QStringLiteral("create function vf(t text) returns int language plpgsql as $$begin "
                                    "perform nextval('vseq'); return t::int; end$$");
        return m_servers.get(engine, {}, setup);
    }

    // Sets VT back to its four rows.
    static bool resetRows(int admin, bool postgres)
    {
        const auto day = [postgres](int days) {
            return postgres ? QStringLiteral("current_date - %1").arg(days)
                            : QStringLiteral("date('now', '-%1 days')").arg(days);
        };
        const auto reply = SendSqlAsSession(
            admin, REQ_EXECUTE_SQL,
            QStringLiteral("delete from VT; insert into VT values (1, 2, 3, 'a', 0, %1), (2, 5, 1, 'b', 0, %2), "
                           "(3, 10, 1, 'c', 0, %3), (4, -25, 2, 'd', 0, %4)")
                .arg(day(3), day(8), day(1), day(30)));
        return reply && reply->Status == REPLY_OK;
    }

    // What running the request leaves: "!" and the refusal's start when it fails, then the query's
    // V values or VT's rows.
    static QString outcome(int admin, int token, const QString &sql, const QString &contents, bool changes)
    {
        CSendData request;
        request.Command = changes ? REQ_EXECUTE_SQL : REQ_QUERY;
        request.Sql = sql;
        request.Contents = contents;
        const auto reply = SendAsSession(token, request);
        if (!reply)
            return QStringLiteral("<no reply>");
        if (reply->Status != REPLY_OK)
            return QStringLiteral("!") + (reply->Message.startsWith(QStringLiteral("参数?n")) ? QStringLiteral(" refused") : QString());
        if (!changes)
            return elementTexts(reply->DataXml, QStringLiteral("V")).join(u',');
        const auto rows = SendSqlAsSession(admin, REQ_QUERY,
                                           QStringLiteral("select ID, N, Q, CODE, DONE from VT order by ID"));
        if (!rows || rows->Status != REPLY_OK)
            return QStringLiteral("<unread>");
        return rows->DataXml;
    }

private slots:
    void asTheLiteralMeant_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("meant");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<QString>("value");
        for (const char *engine : {"sqlite", "postgres"})
            for (const ValueText &text : valueTexts()) {
                const bool postgres = qstrcmp(engine, "postgres") == 0;
                const QString sql = QString::fromUtf8(postgres && *text.postgres ? text.postgres : text.sqlite);
                if (sql.isEmpty() || sql == u"-")
                    continue;
                for (const QString &user : {kClerk, kAdmin})
                    for (const QString &value : kValues)
                        QTest::addRow("%s %s %s: %s", engine, qPrintable(user), text.name, qPrintable(value))
                            << QString::fromLatin1(engine) << user << sql << int(text.meant) << text.changes << value;
            }
    }
    void asTheLiteralMeant()
    {
        QFETCH(QString, engine);
        QFETCH(QString, user);
        QFETCH(QString, text);
        QFETCH(int, meant);
        QFETCH(bool, changes);
        QFETCH(QString, value);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const bool postgres = engine == QLatin1String("postgres");
        const int admin = LoginOnWire(kAdmin, QStringLiteral("619"));
        QVERIFY(admin > 0);
        const int token = user == kAdmin ? admin : LoginOnWire(user, user);
        QVERIFY(token > 0);

        const QString contents = QStringLiteral("<Contents><ITEM KEY=\"n\">%1</ITEM><ITEM KEY=\"m\">7</ITEM></Contents>")
                                     .arg(value.toHtmlEscaped());
        QVERIFY(resetRows(admin, postgres));
        const QString bound = outcome(admin, token, text, contents, changes);
        const QString literal = literalForm(text, Meant(meant), value);
        if (literal.isEmpty()) {
            // No number where only a number can stand: refused with the reason, nothing ran.
            QCOMPARE(bound, QStringLiteral("! refused"));
            return;
        }
        QVERIFY(resetRows(admin, postgres));
        const QString expected = outcome(admin, token, literal, {}, changes);
        QVERIFY2(bound == expected,
                 qPrintable(QStringLiteral("%1\nbound: %2\nliteral %3: %4").arg(text, bound, literal, expected)));
    }

    // Where PostgreSQL refuses a value for the type it gave a column's place, only that value is
    // read again, as the number its literal would be; the other values stay as typed ("007"
    // stays "007"). A refusal that came after work ran is the answer: the work is not repeated.
    void refusedValueAlone()
    {
        EngineServer *server = serverFor(QStringLiteral("postgres"));
        if (!server)
            SERVER_OR_END(m_servers.failed(QStringLiteral("postgres")));
        UseServer(server->server.port());
        const int admin = LoginOnWire(kAdmin, QStringLiteral("619"));
        QVERIFY(admin > 0);
        const int clerk = LoginOnWire(kClerk, kClerk);
        QVERIFY(clerk > 0);
        QVERIFY(resetRows(admin, true));
        const auto button = [](int token, const QString &sql, const QString &contents) {
            CSendData request;
            request.Command = REQ_EXECUTE_SQL;
            request.Sql = sql;
            request.Contents = contents;
            return SendAsSession(token, request);
        };
        // "１" is refused for the integer ID as bound; read as 1 it finds the row.
        auto reply = button(clerk, QStringLiteral("update VT set CODE = ?v where ID = ?p"),
                            QStringLiteral("<Contents><ITEM KEY=\"v\">007</ITEM><ITEM KEY=\"p\">１</ITEM></Contents>"));
        QVERIFY(reply);
        QVERIFY2(reply->Status == REPLY_OK, qPrintable(reply->Message));
        auto rows = SendSqlAsSession(admin, REQ_QUERY, QStringLiteral("select CODE as V from VT where ID = 1"));
        QVERIFY(rows && rows->Status == REPLY_OK);
        QCOMPARE(elementTexts(rows->DataXml, QStringLiteral("V")), QStringList{QStringLiteral("007")});
        // 20 digits against an integer column compare as the literal does.
        CSendData query;
        query.Command = REQ_QUERY;
        query.Sql = QStringLiteral("select count(*) as V from VT where ID = ?p or ID = ?q");
        query.Contents = QStringLiteral("<Contents><ITEM KEY=\"p\">12345678901234567890</ITEM><ITEM KEY=\"q\">2.5</ITEM></Contents>");
        reply = SendAsSession(clerk, query);
        QVERIFY(reply);
        QVERIFY2(reply->Status == REPLY_OK, qPrintable(reply->Message));
        QCOMPARE(elementTexts(reply->DataXml, QStringLiteral("V")), QStringList{QStringLiteral("0")});
        // Refused inside the function after it took a number: one number taken, no second run.
        QVERIFY(SendSqlAsSession(admin, REQ_EXECUTE_SQL, QStringLiteral("select setval('vseq', 1, false)"))->Status
                == REPLY_OK);
        reply = button(admin, QStringLiteral("select vf(?v)"),
                       QStringLiteral("<Contents><ITEM KEY=\"v\">2.5</ITEM></Contents>"));
        QVERIFY(reply);
        QCOMPARE(reply->Status, 0);
        rows = SendSqlAsSession(admin, REQ_QUERY, QStringLiteral("select nextval('vseq') as V"));
        QVERIFY(rows && rows->Status == REPLY_OK);
        QCOMPARE(elementTexts(rows->DataXml, QStringLiteral("V")), QStringList{QStringLiteral("2")});
    }

    // A stored trigger that multiplies two fields of the saved record saves the card's add and
    // edit with both fields empty (NULL), as with both filled, on both engines.
    void triggerProductOfEmptyFields_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("logged");
        for (const char *engine : {"sqlite", "postgres"}) {
            QTest::addRow("%s empty", engine) << QString::fromLatin1(engine) << "" << "" << "";
            QTest::addRow("%s filled", engine) << QString::fromLatin1(engine) << "3" << "2.5" << "7.500000";
            QTest::addRow("%s one empty", engine) << QString::fromLatin1(engine) << "4" << "" << "";
        }
    }
    void triggerProductOfEmptyFields()
    {
        QFETCH(QString, engine);
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QString, logged);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int admin = LoginOnWire(kAdmin, QStringLiteral("619"));
        QVERIFY(admin > 0);
        const QString setup = QStringLiteral(
                                  "delete from VREC; delete from VLOG; delete from TheTrigger where ID=%1; "
                                  "insert into TheTrigger(ID,CtrlName,STime,Name,SQLText) values(%1,'VREC',%2,'t',%4); "
                                  "insert into TheTrigger(ID,CtrlName,STime,Name,SQLText) values(%1,'VREC',%3,'t',%4)")
                                  .arg(kTriggerWindow)
                                  .arg(int(TM_AFTER_INSERT))
                                  .arg(int(TM_AFTER_UPDATE))
                                  .arg(SqlStringLiteral(QStringLiteral("insert into VLOG(ID, N) values (?ID, ?QTY * ?PRICE)")));
        const auto done = SendSqlAsSession(admin, REQ_EXECUTE_SQL, setup);
        QVERIFY2(done && done->Status == REPLY_OK, qPrintable(done ? done->Message : QString()));
        const int clerk = LoginOnWire(kClerk, kClerk);
        QVERIFY(clerk > 0);
        const QString fields = QStringLiteral("<ITEM KEY=\"QTY\">%1</ITEM><ITEM KEY=\"PRICE\">%2</ITEM>").arg(qty, price);
        for (const int command : {int(REQ_ADD_RECORD), int(REQ_UPDATE_RECORD)}) {
            CSendData save;
            save.Command = command;
            save.TableName = QStringLiteral("VREC");
            save.KeyField = QStringLiteral("ID");
            save.CtrlName = QStringLiteral("VREC");
            save.Param = kTriggerWindow;
            save.RunTriggers = 1;
            if (command == REQ_UPDATE_RECORD)
                save.KeyValue = QStringLiteral("1");
            save.Contents = QStringLiteral("<Contents><ITEM KEY=\"ID\">1</ITEM>%1</Contents>").arg(fields);
            const auto reply = SendAsSession(clerk, save);
            QVERIFY(reply);
            QVERIFY2(reply->Status == REPLY_OK, qPrintable(reply->Message));
        }
        const auto rows = SendSqlAsSession(admin, REQ_QUERY, QStringLiteral("select cast(N as float) as V from VLOG"));
        QVERIFY(rows && rows->Status == REPLY_OK);
        QCOMPARE(elementTexts(rows->DataXml, QStringLiteral("V")), (QStringList{logged, logged}));
    }
};

QTEST_GUILESS_MAIN(TestValueLiterals)
#include "tst_valueliterals.moc"
