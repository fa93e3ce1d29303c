// The names a request carries (a save's table and key fields, a list's table and key fields, a
// cascade's relation, an import's table, a numbering rule) through lumo-server on SQLite and on
// PostgreSQL (password authentication, the owner no superuser), sent by a user without the design
// right: a hostile text in any of them runs nothing of its own and stores nothing. The engine
// judges: no canary row, the target table's rows as they were, no stored role setting, no
// prepared transaction, no ticket of the gate in the reply, and the user logs in and reads
// afterwards. A reply never shows another request's statement.
#include "data/ImportParts.h"
#include "data/ImportTable.h"
#include "foundation/Session.h"
#include "tests/common/DbTestEngines.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/net/EngineServer.h"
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

std::unique_ptr<CGetData> sqlAs(int token, int command, const QString &sql)
{
    CSendData send;
    send.Command = command;
    send.Sql = sql;
    return SendWithToken(token, send);
}

// The first value of the query's first row; "<status>:<message>" when it has none.
QString valueOf(int token, const QString &sql)
{
    const auto reply = sqlAs(token, REQ_QUERY, sql);
    if (!reply)
        return QStringLiteral("<no reply>");
    QXmlStreamReader reader(reply->DataXml);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("ROW"))
            return reader.readNextStartElement() ? reader.readElementText() : QString();
    return QStringLiteral("%1:%2").arg(reply->Status).arg(reply->Message);
}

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

} // namespace

class TestRequestNames : public QObject {
    Q_OBJECT

    std::map<QString, std::unique_ptr<EngineServer>> m_servers;
    ScriptedPrompt m_prompt;

    // The engine's server of one worker thread (one shared connection for the users without the
    // design right) with the clerk and the tables; null when it cannot run.
    EngineServer *serverFor(const QString &engine)
    {
        auto &slot = m_servers[engine];
        if (slot)
            return slot->failure.isEmpty() ? slot.get() : nullptr;
        slot = std::make_unique<EngineServer>();
        if (!slot->start(engine, {QStringLiteral("--threads"), QStringLiteral("1")}))
            return nullptr;
        UseServer(slot->server.port());
        QStringList setup = QStringList{QStringLiteral("create table canary(ID int, T varchar(40))"),
                                        QStringLiteral("create table tgt(ID int primary key, N varchar(40), Status int, PID int)")}
            + NoDesignUsersSql({kClerk, QStringLiteral("mate")});
        if (engine == QLatin1String("postgres"))
            setup << QStringLiteral("create table %1(ID serial primary key, N varchar(40))").arg(kLongName);
        if (!RunAsAdmin(setup, &slot->failure))
            return nullptr;
        return slot.get();
    }

    // Puts the target table back as every row expects it: rows 1, 2 and 3, each the child of the
    // one before; no canary row.
    bool resetTables(int admin)
    {
        for (const QString &sql : {QStringLiteral("delete from canary"), QStringLiteral("delete from tgt"),
                                   QStringLiteral("insert into tgt values (1, 'a', 1, 0), (2, 'b', 1, 1), (3, 'c', 1, 2)")}) {
            const auto done = sqlAs(admin, REQ_EXECUTE_SQL, sql);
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
            SERVER_OR_END(*m_servers[engine]);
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
        const QString settingsBefore = postgres ? valueOf(admin, settings) : QString();
        const QString ticket = postgres ? valueOf(admin, QStringLiteral("select ticket from lumo_gate.tickets")) : QString();

        const int clerk = LoginAs(kClerk, kClerk);
        QVERIFY(clerk > 0);
        const auto reply = SendWithToken(clerk, requestOf(kind, text));
        QVERIFY(reply);
        QVERIFY2(reply->Status != REPLY_OK, qPrintable(reply->Message));
        QVERIFY(!reply->Message.isEmpty());
        if (!ticket.isEmpty() && ticket.size() > 8)
            QVERIFY2(!reply->Message.contains(ticket), qPrintable(reply->Message));

        QCOMPARE(valueOf(admin, QStringLiteral("select count(*) from canary")), QStringLiteral("0"));
        QCOMPARE(valueOf(admin, QStringLiteral("select count(*) from tgt")), QStringLiteral("3"));
        QCOMPARE(valueOf(admin, QStringLiteral("select count(*) from tgt where (ID=1 and N='a') or (ID=2 and N='b') "
                                               "or (ID=3 and N='c')")),
                 QStringLiteral("3"));
        QCOMPARE(valueOf(admin, QStringLiteral("select GroupLevel from UserList where UserName='clerk'")),
                 QStringLiteral("0S1"));
        if (postgres) {
            QCOMPARE(valueOf(admin, settings), settingsBefore);
            QCOMPARE(valueOf(admin, QStringLiteral("select count(*) from pg_prepared_xacts "
                                                   "where database = current_database()")),
                     QStringLiteral("0"));
            QCOMPARE(valueOf(admin, QStringLiteral("select count(*) from %1").arg(kLongName)), QStringLiteral("0"));
        }
        // The user's next login is served, and reads.
        const int again = LoginAs(kClerk, kClerk);
        QVERIFY(again > 0);
        QCOMPARE(valueOf(again, QStringLiteral("select count(*) from tgt")), QStringLiteral("3"));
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
            SERVER_OR_END(*m_servers[engine]);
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
        QCOMPARE(valueOf(admin, QStringLiteral("select count(*) from tgt where ID in (1, 3, 9)")), QStringLiteral("3"));
        QCOMPARE(valueOf(admin, QStringLiteral("select count(*) from tgt where ID = 2")), QStringLiteral("0"));
    }

    // A reply shows no statement of another request (SQLite: one connection shared by the server's
    // sessions).
    void noOtherRequestsStatement()
    {
        EngineServer *server = serverFor(QStringLiteral("sqlite"));
        if (!server)
            SERVER_OR_END(*m_servers[QStringLiteral("sqlite")]);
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
