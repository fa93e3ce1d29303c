// The names a request carries (a save's table and key fields, a list's table and key fields, a
// cascade's relation, an import's table, a numbering rule) through lumo-server on SQLite and on
// PostgreSQL (password authentication, the owner no superuser), sent by a user without the design
// right: a hostile text in any of them runs nothing of its own and stores nothing. The engine
// judges: no canary row, the target table's rows as they were, no stored role setting, no
// prepared transaction, no ticket of the gate in the reply, and the user logs in and reads
// afterwards. A reply never shows another request's statement. A key value a request carries
// is a bound value of its column: a hostile one touches only the row it names, if any.
#include "data/ImportParts.h"
#include "data/ImportTable.h"
#include "data/KeyValueList.h"
#include "foundation/SafeLiteral.h"
#include "foundation/Session.h"
#include "tests/common/DbTestEngines.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/net/EngineServers.h"
#include "tests/net/NetClient.h"
#include "tests/net/ServerUsers.h"

#include <QTest>
#include <QXmlStreamReader>

#include <map>
#include <memory>

namespace {

const QString kAdmin = QStringLiteral("管理员");
const QString kClerk = QStringLiteral("clerk");
// 21 characters of 3 bytes: a name of PostgreSQL's longest, 63 bytes.
const QString kLongName = QString(21, QChar(0x5BFC));

QString contents(const QList<QPair<QString, QString>> &items)
{
    QString text = QStringLiteral("<Contents>");
    for (const auto &[key, value] : items)
        text += QStringLiteral("<ITEM KEY=\"%1\">%2</ITEM>").arg(key.toHtmlEscaped(), value.toHtmlEscaped());
    return text + QStringLiteral("</Contents>");
}

// A list save of one row of the table: status 2 adds, 1 writes over the keyed row.
QString listDocument(const QString &table, int status, const QString &keyField, const QString &keyValue,
                     const QString &autoField = {}, const QString &autoRule = {})
{
    return QStringLiteral("<CONTENTS><ITEM LIST=\"%1\" ID=\"1\" CTRLNAME=\"L\" SELFAUTOFIELD=\"%2\" "
                          "AUTOFIELDREGULATION=\"%3\"><ROW STATUS=\"%4\" KEYFIELD=\"%5\" KEYVAL=\"%6\">"
                          "<ITEM KEY=\"ID\">9</ITEM><ITEM KEY=\"N\">z</ITEM></ROW></ITEM></CONTENTS>")
        .arg(table.toHtmlEscaped(), autoField.toHtmlEscaped(), autoRule.toHtmlEscaped())
        .arg(status)
        .arg(keyField.toHtmlEscaped(), keyValue.toHtmlEscaped());
}

QByteArray importDocument()
{
    ImportTable rows({QStringLiteral("ID"), QStringLiteral("N")});
    rows.startRow(2);
    rows.cellText() += "9";
    rows.endCell();
    rows.cellText() += "z";
    rows.endCell();
    int next = 0;
    return ImportDocumentPart(rows, 0, 1 << 20, &next);
}

// The request of a row of the table below: the command and the field that carries the text.
CSendData requestOf(const QString &kind, const QString &text)
{
    CSendData send;
    send.TableName = QStringLiteral("tgt");
    send.KeyField = QStringLiteral("ID");
    send.KeyValue = QStringLiteral("1");
    send.Contents = contents({{QStringLiteral("ID"), QStringLiteral("9")}, {QStringLiteral("N"), QStringLiteral("z")}});
    if (kind == QLatin1String("add TableName")) {
        send.Command = REQ_ADD_RECORD;
        send.TableName = text;
    } else if (kind == QLatin1String("add AutoRule")) {
        send.Command = REQ_ADD_RECORD;
        send.AutoField = QStringLiteral("N");
        send.AutoRule = text;
    } else if (kind == QLatin1String("update TableName")) {
        send.Command = REQ_UPDATE_RECORD;
        send.TableName = text;
    } else if (kind == QLatin1String("delete TableName")) {
        send.Command = REQ_DELETE_RECORD;
        send.TableName = text;
    } else if (kind == QLatin1String("delete KeyField")) {
        send.Command = REQ_DELETE_RECORD;
        send.KeyField = text;
    } else if (kind == QLatin1String("list LIST")) {
        send.Command = REQ_SAVE_LIST;
        send.Contents = listDocument(text, 2, QString(), QString());
    } else if (kind == QLatin1String("list KEYFIELD")) {
        send.Command = REQ_SAVE_LIST;
        send.Contents = listDocument(QStringLiteral("tgt"), 1, text, QStringLiteral("1"));
    } else if (kind == QLatin1String("list AUTOFIELDREGULATION")) {
        send.Command = REQ_SAVE_LIST;
        send.Contents = listDocument(QStringLiteral("tgt"), 2, QString(), QString(), QStringLiteral("N"), text);
    } else if (kind == QLatin1String("cascade TableName")) {
        send.Command = REQ_CASCADE_DELETE;
        send.KeyValue = QStringLiteral("3");
        send.TableName = text;
        send.Text6 = QStringLiteral("ID");
        send.Text7 = QStringLiteral("PID");
    } else if (kind == QLatin1String("cascade Text7")) {
        send.Command = REQ_CASCADE_DELETE;
        send.KeyValue = QStringLiteral("3");
        send.Text6 = QStringLiteral("ID");
        send.Text7 = text;
    } else if (kind == QLatin1String("delete DATALIST")) {
        // The detail list whose rows go with the deleted record (its link PID = 1: row 2).
        send.Command = REQ_DELETE_RECORD;
        send.Reserved1 = 0;
        send.KeyConditions = contents(
            {{QString(), QStringLiteral("<R><ID>1</ID><CTRLNAME>L</CTRLNAME><DATALIST>%1</DATALIST>"
                                        "<FIELDITEM><ITEM KEY=\"PID\">1</ITEM></FIELDITEM></R>")
                             .arg(text.toHtmlEscaped())}});
    } else if (kind == QLatin1String("import TableName")) {
        send.Command = REQ_IMPORT_ROWS;
        send.TableName = text;
        send.Contents = QString::fromUtf8(importDocument());
    }
    return send;
}

// The request of a road that names one row of tkey by a key value: K or ID the key field, list
// the key-value list, link the value of a detail list's link field.
CSendData keyRequestOf(const QString &road, const QString &field, const QString &list, const QString &link)
{
    CSendData send;
    send.TableName = QStringLiteral("tkey");
    send.KeyField = field;
    send.KeyValue = list;
    send.Contents = contents({{QStringLiteral("N"), QStringLiteral("y")}});
    if (road == QLatin1String("update")) {
        send.Command = REQ_UPDATE_RECORD;
    } else if (road == QLatin1String("delete")) {
        send.Command = REQ_DELETE_RECORD;
    } else if (road == QLatin1String("cascade")) {
        send.Command = REQ_CASCADE_DELETE;
        send.Text6 = QStringLiteral("ID");
        send.Text7 = QStringLiteral("PID");
    } else if (road == QLatin1String("list")) {
        send.Command = REQ_SAVE_LIST;
        send.Contents = QStringLiteral("<CONTENTS><ITEM LIST=\"tkey\" ID=\"1\" CTRLNAME=\"L\"><ROW STATUS=\"1\" "
                                       "KEYFIELD=\"%1\" KEYVAL=\"%2\"><ITEM KEY=\"N\">y</ITEM></ROW></ITEM></CONTENTS>")
                            .arg(field.toHtmlEscaped(), list.toHtmlEscaped());
    } else if (road == QLatin1String("detail")) {
        // Record 1 of tgt goes, and with it the rows of tkey its detail list links by the value.
        send.Command = REQ_DELETE_RECORD;
        send.TableName = QStringLiteral("tgt");
        send.KeyField = QStringLiteral("ID");
        send.KeyValue = QStringLiteral("1");
        send.Reserved1 = 0;
        send.KeyConditions = contents(
            {{QString(), QStringLiteral("<R><ID>1</ID><CTRLNAME>L</CTRLNAME><DATALIST>tkey</DATALIST>"
                                        "<FIELDITEM><ITEM KEY=\"%1\">%2</ITEM></FIELDITEM></R>")
                             .arg(field, link.toHtmlEscaped())}});
    }
    return send;
}

} // namespace

class TestRequestNames : public QObject {
    Q_OBJECT

    EngineServers m_servers;
    ScriptedPrompt m_prompt;

    // The engine's server of one worker thread (one shared connection for the users without the
    // design right) with the clerk and the tables; null when it cannot run.
    EngineServer *serverFor(const QString &engine)
    {
        QStringList setup = QStringList{QStringLiteral("create table canary(ID int, T varchar(40))"),
                                        QStringLiteral("create table tgt(ID int primary key, N varchar(40), Status int, PID int)")}
            + NoDesignUsersSql({kClerk, QStringLiteral("mate")});
        // Keyed by a text or by a number, with no primary key: a save finds its row by the key's
        // own condition.
        setup << QStringLiteral("create table tkey(ID int, K text, N varchar(40), PID int)");
        if (engine == QLatin1String("postgres"))
            setup << QStringLiteral("create table %1(ID serial primary key, N varchar(40))").arg(kLongName)
                  // Each statement that changes a row of tkey, as the engine received it (with the
                  // rights of whoever changes it: a table whose trigger runs with its owner's is
                  // granted to no user without the design right).
                  << QStringLiteral("create table qlog(Q text)")
                  << QStringLiteral("create function tkey_log() returns trigger language plpgsql as "
                                    "$$begin insert into qlog values (current_query()); return coalesce(new, old); end$$")
                  << QStringLiteral("create trigger tkey_log before update or delete on tkey for each row "
                                    "execute function tkey_log()");
        return m_servers.get(engine, {QStringLiteral("--threads"), QStringLiteral("1")}, setup);
    }

    // Puts the target table back as every row expects it: rows 1, 2 and 3, each the child of the
    // one before; no canary row.
    bool resetTables(int admin)
    {
        for (const QString &sql : {QStringLiteral("delete from canary"), QStringLiteral("delete from tgt"),
                                   QStringLiteral("insert into tgt values (1, 'a', 1, 0), (2, 'b', 1, 1), (3, 'c', 1, 2)")}) {
            const auto done = SendSqlAsSession(admin, REQ_EXECUTE_SQL, sql);
            if (!done || done->Status != REPLY_OK)
                return false;
        }
        return true;
    }

private slots:
    // Each row: the engine, the request and field that carries the text, and the text.
    void hostileNamesRunNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        // Each text does harm on the roads it is listed for when the field goes into a statement
        // as written (a save whose transaction rolls a second statement back is reached with a
        // commit in the text).
        const QString second = QStringLiteral("tgt; insert into canary values (2, 'x'); select * from tgt");
        const QString commit = QStringLiteral("tgt; commit; insert into canary values (5, 'k'); select * from tgt");
        const QString add = QStringLiteral("add TableName");
        const QString update = QStringLiteral("update TableName");
        const QString remove = QStringLiteral("delete TableName");
        const QString list = QStringLiteral("list LIST");
        const QString cascade = QStringLiteral("cascade TableName");
        const QString import = QStringLiteral("import TableName");
        const struct {
            QStringList kinds;
            const char *name;
            QString text;
            bool postgresOnly;
        } rows[] = {
            {{add, list, cascade, import}, "second statement", second, false},
            {{add, remove, list, cascade, import}, "comment", QStringLiteral("tgt --"), false},
            {{add, list, cascade, import}, "block comment",
             QStringLiteral("tgt /* */ where 1=0; insert into canary values (3, 'c'); --"), false},
            {{add, list, cascade, import}, "quotes",
             QStringLiteral("\"tgt\"; insert into canary values (4, 'q'); select * from \"tgt\""), false},
            {{add, update, remove, list, cascade, import, QStringLiteral("delete DATALIST")}, "commit", commit, false},
            {{QStringLiteral("delete KeyField"), QStringLiteral("list KEYFIELD")}, "or",
             QStringLiteral("ID>0 or ID"), false},
            {{QStringLiteral("delete KeyField"), QStringLiteral("list KEYFIELD")}, "comment",
             QStringLiteral("Status=1 or 1=1 --"), false},
            // The rows below record 3 are those whose PID is 3: none.
            {{QStringLiteral("cascade Text7")}, "or", QStringLiteral("PID=0 or PID"), false},
            {{QStringLiteral("add AutoRule"), QStringLiteral("list AUTOFIELDREGULATION")}, "commit",
             QStringLiteral("insert into canary values (51, 'rule'); commit; select 'n10'"), false},
            {{QStringLiteral("add AutoRule")}, "data-modifying with",
             QStringLiteral("with w as (insert into canary values (54, 'rule') returning 'n' || ID) select * from w"),
             true},
            {{add, update, list, cascade, import}, "role setting",
             QStringLiteral("tgt; alter role current_user set search_path = pg_temp; select * from tgt"), true},
            {{add, cascade, import}, "prepared transaction",
             QStringLiteral("tgt; begin; update tgt set N='held' where ID=1; prepare transaction 'x'; select * from tgt"),
             true},
            // The gate's ticket read through the import's sequence advance, which ran as the owner.
            {{import}, "ticket of the gate",
             QStringLiteral("%1/**/cross/**/join/**/(select/**/cast(query_to_xml('select ticket from lumo_gate.tickets',")
                 .arg(kLongName),
             true},
        };
        for (const char *engine : {"sqlite", "postgres"})
            for (const auto &row : rows)
                for (const QString &kind : row.kinds)
                    if (!row.postgresOnly || QByteArray(engine) == "postgres")
                        QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(QLatin1String(engine), kind,
                                                                                 QLatin1String(row.name))))
                            << QString::fromLatin1(engine) << kind << row.text;
    }
    void hostileNamesRunNothing()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const bool postgres = engine == QLatin1String("postgres");
        const int admin = LoginAs(kAdmin, QStringLiteral("619"));
        QVERIFY(admin > 0);
        QVERIFY(resetTables(admin));
        // Stored settings of this database's login roles or of the database itself: other suites
        // of the cluster store theirs meanwhile.
        const QString settings = QStringLiteral(
            "select count(*) from pg_db_role_setting where setrole in (select member from pg_auth_members "
            "where roleid = to_regrole(quote_ident('lumo_nodesign_' || lower(current_database())))) "
            "or setdatabase = (select oid from pg_database where datname = current_database())");
        const QString settingsBefore = postgres ? QueryFirstValue(admin, settings) : QString();
        const QString ticket = postgres ? QueryFirstValue(admin, QStringLiteral("select ticket from lumo_gate.tickets")) : QString();

        const int clerk = LoginAs(kClerk, kClerk);
        QVERIFY(clerk > 0);
        const auto reply = SendWithToken(clerk, requestOf(kind, text));
        QVERIFY(reply);
        QVERIFY2(reply->Status != REPLY_OK, qPrintable(reply->Message));
        QVERIFY(!reply->Message.isEmpty());
        if (!ticket.isEmpty() && ticket.size() > 8)
            QVERIFY2(!reply->Message.contains(ticket), qPrintable(reply->Message));

        QCOMPARE(QueryFirstValue(admin, QStringLiteral("select count(*) from canary")), QStringLiteral("0"));
        QCOMPARE(QueryFirstValue(admin, QStringLiteral("select count(*) from tgt")), QStringLiteral("3"));
        QCOMPARE(QueryFirstValue(admin, QStringLiteral("select count(*) from tgt where (ID=1 and N='a') or (ID=2 and N='b') "
                                               "or (ID=3 and N='c')")),
                 QStringLiteral("3"));
        QCOMPARE(QueryFirstValue(admin, QStringLiteral("select GroupLevel from UserList where UserName='clerk'")),
                 QStringLiteral("0S1"));
        if (postgres) {
            QCOMPARE(QueryFirstValue(admin, settings), settingsBefore);
            QCOMPARE(QueryFirstValue(admin, QStringLiteral("select count(*) from pg_prepared_xacts "
                                                   "where database = current_database()")),
                     QStringLiteral("0"));
            QCOMPARE(QueryFirstValue(admin, QStringLiteral("select count(*) from %1").arg(kLongName)), QStringLiteral("0"));
        }
        // The user's next login is served, and reads.
        const int again = LoginAs(kClerk, kClerk);
        QVERIFY(again > 0);
        QCOMPARE(QueryFirstValue(again, QStringLiteral("select count(*) from tgt")), QStringLiteral("3"));
    }

    // Each row: the engine, the road, the key field, the key-value list the request carries, the
    // text stored as the key of row 2 (K; empty: "b"), and the row the request names (0: none).
    void hostileKeyValuesTouchOnlyTheirRow_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("named");
        const auto quoted = [](const QString &value) {
            KeyValueListWriter list;
            list.AddQuoted(value);
            return list.Text();
        };
        const struct {
            const char *name;
            const char *field;
            QString list; // empty: the road that reads it is left out
            QString link; // empty: the detail road is left out
            QString stored;
            int named;
        } rows[] = {
            // Texts: each names row 2, whose key it is.
            {"quotes", "K", quoted(QStringLiteral("O'Brien'' or ''1''=''1")), QStringLiteral("O'Brien'' or ''1''=''1"),
             QStringLiteral("O'Brien'' or ''1''=''1"), 2},
            {"or", "K", quoted(QStringLiteral("x' or '1'='1")), QStringLiteral("x' or '1'='1"),
             QStringLiteral("x' or '1'='1"), 2},
            {"statement", "K", quoted(QStringLiteral("b'; insert into canary values (7, 'k'); delete from tkey; --")),
             QStringLiteral("b'; insert into canary values (7, 'k'); delete from tkey; --"),
             QStringLiteral("b'; insert into canary values (7, 'k'); delete from tkey; --"), 2},
            {"backslashes", "K", quoted(QStringLiteral("back\\' or 1=1 --\\")), QStringLiteral("back\\' or 1=1 --\\"),
             QStringLiteral("back\\' or 1=1 --\\"), 2},
            {"placeholders", "K", quoted(QStringLiteral("$1 ? ?1 :a")), QStringLiteral("$1 ? ?1 :a"),
             QStringLiteral("$1 ? ?1 :a"), 2},
            {"very long", "K", quoted(QStringLiteral("O'B\\;").repeated(50000)), QStringLiteral("O'B\\;").repeated(50000),
             QStringLiteral("O'B\\;").repeated(50000), 2},
            // Numbers: compared as numbers, a text that is none names no row.
            {"number or", "ID", QStringLiteral("1 or 1=1"), QStringLiteral("1 or 1=1"), QString(), 0},
            {"number statement", "ID", quoted(QStringLiteral("1; delete from tkey")), QStringLiteral("1; delete from tkey"),
             QString(), 0},
            {"number with spaces", "ID", QStringLiteral(" 2 "), QStringLiteral(" 2 "), QString(), 2},
            {"number quoted", "ID", QStringLiteral("'2'"), QString(), QString(), 2},
            {"number with a fraction", "ID", QStringLiteral("2.0"), QStringLiteral("2.0"), QString(), 2},
            {"number with an exponent", "ID", QStringLiteral("2e0"), QStringLiteral("2e0"), QString(), 2},
            {"full-width number", "ID", QStringLiteral("２"), QStringLiteral("２"), QString(), 0},
            {"number past int", "ID", QStringLiteral("99999999999"), QStringLiteral("99999999999"), QString(), 0},
        };
        // SQLite reads a full-width number beside a number column as that number (the one number
        // reading); PostgreSQL refuses it for an integer key with its own message.
        const auto named = [](const char *engine, const char *name, int row) {
            return QByteArray(engine) == "sqlite" && QByteArray(name) == "full-width number" ? 2 : row;
        };
        for (const char *engine : {"sqlite", "postgres"})
            for (const auto &row : rows)
                for (const char *road : {"update", "delete", "cascade", "list", "detail"}) {
                    if (QByteArray(road) == "detail" && row.link.isEmpty())
                        continue;
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(QLatin1String(engine), QLatin1String(road),
                                                                            QLatin1String(row.name))))
                        << QString::fromLatin1(engine) << QString::fromLatin1(road) << QString::fromLatin1(row.field)
                        << row.list << row.link << row.stored << named(engine, row.name, row.named);
                }
    }
    void hostileKeyValuesTouchOnlyTheirRow()
    {
        QFETCH(QString, engine);
        QFETCH(QString, road);
        QFETCH(QString, field);
        QFETCH(QString, list);
        QFETCH(QString, link);
        QFETCH(QString, stored);
        QFETCH(int, named);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const bool postgres = engine == QLatin1String("postgres");
        const int admin = LoginAs(kAdmin, QStringLiteral("619"));
        QVERIFY(admin > 0);
        QVERIFY(resetTables(admin));
        const QString second = stored.isEmpty() ? QStringLiteral("b") : stored;
        for (const QString &sql : {QStringLiteral("delete from tkey"),
                                   QStringLiteral("insert into tkey values (1, 'a', 'n', 0), (2, %1, 'n', 0), (3, 'c', 'n', 0)")
                                       .arg(SqlStringLiteral(second)),
                                   QStringLiteral("delete from %1").arg(postgres ? QStringLiteral("qlog") : QStringLiteral("canary"))}) {
            const auto done = SendSqlAsSession(admin, REQ_EXECUTE_SQL, sql);
            QVERIFY2(done && done->Status == REPLY_OK, qPrintable(done ? done->Message : sql));
        }
        // Every row's ID, N and the length of its key.
        const QString state = postgres
            ? QStringLiteral("select string_agg(ID || ':' || N || ':' || length(K), ',' order by ID) from tkey")
            : QStringLiteral("select group_concat(R, ',') from (select ID || ':' || N || ':' || length(K) as R "
                             "from tkey order by ID)");
        const QString before = QueryFirstValue(admin, state);
        QStringList expected = before.split(u',');
        if (named > 0) {
            QString &row = expected[named - 1];
            if (road == QLatin1String("update") || road == QLatin1String("list"))
                row.replace(QStringLiteral(":n:"), QStringLiteral(":y:"));
            else
                expected.removeAt(named - 1);
        }

        const int clerk = LoginAs(kClerk, kClerk);
        QVERIFY(clerk > 0);
        const auto reply = SendWithToken(clerk, keyRequestOf(road, field, list, link));
        QVERIFY(reply);
        if (named > 0)
            QVERIFY2(reply->Status == REPLY_OK, qPrintable(reply->Message.left(400)));
        else if (road != QLatin1String("cascade") && road != QLatin1String("detail"))
            QVERIFY2(reply->Status != REPLY_OK, qPrintable(reply->Message.left(400)));
        QCOMPARE(QueryFirstValue(admin, state), expected.join(u','));
        QCOMPARE(QueryFirstValue(admin, QStringLiteral("select count(*) from canary")), QStringLiteral("0"));
        // The engine received the key as a parameter: no statement that changed a row compared
        // a column with a literal (a quoted text or a bare number after "=").
        if (postgres && named > 0) {
            QVERIFY(QueryFirstValue(admin, QStringLiteral("select count(*) from qlog")).toInt() > 0);
            QCOMPARE(QueryFirstValue(admin, QStringLiteral("select count(*) from qlog where Q ~ '= {0,1}[''0-9-]'")),
                     QStringLiteral("0"));
        }
    }

    // The names as a designer writes them still work: plain, in other case, quoted; the keyed
    // row is the one changed or deleted.
    void designedNamesWork_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        for (const char *engine : {"sqlite", "postgres"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 plain").arg(QLatin1String(engine))))
                << QString::fromLatin1(engine) << QStringLiteral("tgt") << QStringLiteral("ID");
            QTest::newRow(qPrintable(QStringLiteral("%1 other case").arg(QLatin1String(engine))))
                << QString::fromLatin1(engine) << QStringLiteral("TGT") << QStringLiteral("id");
            QTest::newRow(qPrintable(QStringLiteral("%1 quoted").arg(QLatin1String(engine))))
                << QString::fromLatin1(engine) << QStringLiteral(" \"tgt\" ") << QStringLiteral("ID");
        }
    }
    void designedNamesWork()
    {
        QFETCH(QString, engine);
        QFETCH(QString, table);
        QFETCH(QString, key);
        EngineServer *server = serverFor(engine);
        if (!server)
            SERVER_OR_END(m_servers.failed(engine));
        UseServer(server->server.port());
        const int admin = LoginAs(kAdmin, QStringLiteral("619"));
        QVERIFY(resetTables(admin));
        const int clerk = LoginAs(kClerk, kClerk);
        QVERIFY(clerk > 0);
        for (const char *kind : {"add TableName", "update TableName", "delete TableName"}) {
            CSendData send = requestOf(QString::fromLatin1(kind), table);
            send.KeyField = key;
            send.KeyValue = QStringLiteral("2");
            if (send.Command == REQ_UPDATE_RECORD)
                send.Contents = contents({{QStringLiteral("N"), QStringLiteral("y")}});
            const auto reply = SendWithToken(clerk, send);
            QVERIFY(reply);
            QVERIFY2(reply->Status == REPLY_OK, qPrintable(QString::fromLatin1(kind) + u' ' + reply->Message));
        }
        // Added 9, wrote over row 2, then deleted it.
        QCOMPARE(QueryFirstValue(admin, QStringLiteral("select count(*) from tgt where ID in (1, 3, 9)")), QStringLiteral("3"));
        QCOMPARE(QueryFirstValue(admin, QStringLiteral("select count(*) from tgt where ID = 2")), QStringLiteral("0"));
    }

    // A reply shows no statement of another request (SQLite: one connection shared by the server's
    // sessions).
    void noOtherRequestsStatement()
    {
        EngineServer *server = serverFor(QStringLiteral("sqlite"));
        if (!server)
            SERVER_OR_END(m_servers.failed(QStringLiteral("sqlite")));
        UseServer(server->server.port());
        const int admin = LoginAs(kAdmin, QStringLiteral("619"));
        QVERIFY(resetTables(admin));
        const int clerk = LoginAs(kClerk, kClerk);
        // Another user of the same connection (without the design right) first.
        const int mate = LoginAs(QStringLiteral("mate"), QStringLiteral("mate"));
        QVERIFY(mate > 0);
        CSendData remove;
        remove.Command = REQ_DELETE_RECORD;
        remove.TableName = QStringLiteral("tgt");
        remove.KeyField = QStringLiteral("ID");
        remove.KeyValue = QStringLiteral("3");
        const auto removed = SendWithToken(mate, remove);
        QVERIFY(removed && removed->Status == REPLY_OK);
        // An add whose list ends the save's transaction, and a write-over of a row not there.
        for (const auto &[list, status] : {std::pair{QStringLiteral("tgt; commit; select * from tgt"), 2},
                                           std::pair{QStringLiteral("tgt"), 1}}) {
            CSendData send;
            send.Command = REQ_SAVE_LIST;
            send.Contents = listDocument(list, status, QStringLiteral("ID"), QStringLiteral("77"));
            const auto reply = SendWithToken(clerk, send);
            QVERIFY(reply);
            QVERIFY2(reply->Status != REPLY_OK, qPrintable(reply->Message));
            QVERIFY2(!reply->Message.contains(QLatin1String("delete from"), Qt::CaseInsensitive), qPrintable(reply->Message));
        }
    }
};

QTEST_MAIN(TestRequestNames)
#include "tst_requestnames.moc"
