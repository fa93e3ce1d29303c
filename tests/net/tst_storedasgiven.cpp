// What lumo-server says it saved is what the database holds, on SQLite and on PostgreSQL: an
// attachment whose file name holds ":" keeps its file (also after a restart); a list save stores
// all its rows or none and names the row it could not store; a record save that names a field
// the table lacks is refused naming it; a cascade delete of a record already gone says so; an
// import into a binary column takes only Base64 as the export writes it; on PostgreSQL a
// schema-qualified table name writes the table the catalogue names, and the import follows a rule
// another program added to its table. The engine judges each.
#include "data/ImportTable.h"
#include "platform/db/AdoConnection.h"
#include "tests/common/DbTestEngines.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/net/EngineServers.h"
#include "tests/net/NetClient.h"
#include "tests/net/ServerUsers.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QXmlStreamReader>

namespace {

const QString kAdmin = QStringLiteral("管理员");

// Fills in nothing but the command and the SQL. recordRequest starts from it and adds the record's
// fields, and the logout sends it with empty SQL.
CSendData sqlRequest(int command, const QString &sql)
{
    CSendData send;
    send.Command = command;
    send.Sql = sql;
    return send;
}

// The cells of the query's rows, each row as "a|b"; "<status>:<message>" when it failed.
QStringList rowsOf(int token, const QString &sql)
{
    const auto reply = SendWithToken(token, sqlRequest(REQ_QUERY, sql));
    // A failure comes back as a one-element list, never as an empty one. A comparison with
    // expected rows then fails showing the server's status and message, and a failed query cannot
    // pass for an empty table where a test expects no rows.
    if (!reply || reply->Status != REPLY_OK)
        return {reply ? QStringLiteral("%1:%2").arg(reply->Status).arg(reply->Message) : QStringLiteral("<no reply>")};
    QStringList rows;
    QXmlStreamReader reader(reply->DataXml);
    while (!reader.atEnd()) {
        // Skips whatever surrounds the rows: text, end tags, and elements with other names.
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("ROW"))
            continue;
        QStringList cells;
        // readElementText leaves the reader on the cell's end tag, so the next call finds the
        // following cell. At the row's own end tag readNextStartElement returns false, and the
        // outer loop goes on to the next ROW. An empty cell still adds an empty string, so the
        // cells after it keep their places.
        while (reader.readNextStartElement())
            cells << reader.readElementText();
        rows << cells.join(u'|');
    }
    return rows;
}

// Runs a statement that a test needs to succeed before it goes on. The callers wrap it in QVERIFY,
// which would report only that it was false, so the warning carries the SQL and the server's
// message.
bool run(int token, const QString &sql)
{
    const auto reply = SendWithToken(token, sqlRequest(REQ_EXECUTE_SQL, sql));
    if (!reply || reply->Status != REPLY_OK)
        qWarning("%s: %s", qPrintable(sql), reply ? qPrintable(reply->Message) : "no reply");
    return reply && reply->Status == REPLY_OK;
}

// Builds the field list of a record save. Key and value are both escaped, so quotes, "<" and "&"
// in them cannot break the XML. The items come as a list and not a map, so they are written in the
// order given and a repeated key would be written twice.
QString contents(const QList<QPair<QString, QString>> &items)
{
    QString text = QStringLiteral("<Contents>");
    for (const auto &[key, value] : items)
        text += QStringLiteral("<ITEM KEY=\"%1\">%2</ITEM>").arg(key.toHtmlEscaped(), value.toHtmlEscaped());
    return text + QStringLiteral("</Contents>");
}

// A record save of the table: add, or update/delete of the record keyed ID = key.
CSendData recordRequest(int command, const QString &table, const QString &key,
                        const QList<QPair<QString, QString>> &items = {})
{
    CSendData send = sqlRequest(command, QStringLiteral("select * from %1").arg(table));
    send.TableName = table;
    send.KeyField = QStringLiteral("ID");
    // An added record has no old key to look up, so the key argument is dropped for
    // REQ_ADD_RECORD. Its new ID has to be among the items instead.
    send.KeyValue = command == REQ_ADD_RECORD ? QString() : key;
    send.Contents = contents(items);
    return send;
}

// An import of the rows (the first sheet row is row 2) into the table.
CSendData importRequest(const QString &table, const QStringList &columns, const QList<QStringList> &rows)
{
    ImportTable sheet(columns);
    // Raised before use, so the first data row becomes 2 and the second 3.
    // binaryCellsTakeOnlyBase64 relies on this numbering when it looks for "第3行" in the refusal.
    int sheetRow = 1;
    for (const QStringList &row : rows) {
        sheet.startRow(++sheetRow);
        for (const QString &cell : row) {
            // The cell's bytes are appended to the sheet's buffer as UTF-8 and endCell then closes
            // the cell. It has to be called for empty cells too, or the later values of the row
            // would shift to the left.
            sheet.cellText() += cell.toUtf8();
            sheet.endCell();
        }
    }
    int next = 0;
    CSendData send;
    send.Command = REQ_IMPORT_ROWS;
    send.TableName = table;
    send.KeyField = QStringLiteral("ID");
    // One part is requested, from the start of the sheet, and next is not read afterwards. The
    // sheets built here must therefore stay small enough to fit into a single part.
    send.Contents = QString::fromUtf8(ImportDocumentPart(sheet, 0, 1 << 20, &next));
    return send;
}

// A list of the table with its rows: each "status|key|ID|N" (status 2 adds, 1 writes over the row
// keyed ID = key).
QString listItem(const QString &table, const QStringList &rows)
{
    QString text = QStringLiteral("<ITEM LIST=\"%1\" ID=\"1\" CTRLNAME=\"L\">").arg(table.toHtmlEscaped());
    for (const QString &row : rows) {
        // "2||3|c" splits into "2", "", "3" and "c": add a row with ID 3 and N 'c', with no old
        // key. "1|1|1|z" writes 'z' over the row keyed 1. Four parts are required, since parts 0
        // to 3 are read unchecked, and a value cannot itself contain "|".
        const QStringList parts = row.split(u'|');
        // An optional fifth part replaces the field name N, so "2||4|d|NAME" sends the value 'd'
        // for a field called NAME. The values go into one arg call, which replaces the markers in
        // a single pass, so a "%1" inside a value would stay as it is.
        text += QStringLiteral("<ROW STATUS=\"%1\" KEYFIELD=\"ID\" KEYVAL=\"%2\"><ITEM KEY=\"ID\">%3</ITEM>"
                               "<ITEM KEY=\"%4\">%5</ITEM></ROW>")
                    .arg(parts.at(0), parts.at(1), parts.at(2), parts.size() > 4 ? parts.at(4) : QStringLiteral("N"),
                         parts.at(3).toHtmlEscaped());
    }
    return text + QStringLiteral("</ITEM>");
}

// These names are also the keys that serverFor compares and hands to m_servers, so they must match
// its spelling exactly.
QStringList bothEngines() { return {QStringLiteral("sqlite"), QStringLiteral("postgres")}; }

} // namespace

// The tests share one server and one set of tables per engine. A test therefore empties the tables
// it uses and inserts its starting rows first, then sends the request under test, and finally
// reads the tables back with rowsOf rather than relying on the reply alone.
class TestStoredAsGiven : public QObject {
    Q_OBJECT

    EngineServers m_servers;
    ScriptedPrompt m_prompt;

    // Returns the engine's server with the tables of all the tests in this class, or null when it
    // cannot be had. A table needed by a new test belongs in this setup.
    EngineServer *serverFor(const QString &engine)
    {
        const bool postgres = engine == QLatin1String("postgres");
        // The limit of varchar(5) on Item.N matters on PostgreSQL, which refuses a longer value.
        // SQLite does not enforce declared lengths, so the "value too long" case is left out for
        // it.
        QStringList setup = {
            QStringLiteral("create table Doc(ID int primary key, F varchar(200), B %1)").arg(postgres ? "bytea" : "blob"),
            QStringLiteral("create table Item(ID int primary key, N varchar(5))"),
            QStringLiteral("create table Node(ID int primary key, ParentID int, N varchar(20))"),
            QStringLiteral("create table Bin(ID int primary key, B %1)").arg(postgres ? "bytea" : "blob"),
            QStringLiteral("create table Parent(ID int primary key)"),
            QStringLiteral("create table Child(ID int primary key, PID int references Parent(ID))"),
        };
        // Schemas beside public and rewrite rules exist on PostgreSQL only. The names are
        // unquoted, so the engine folds them to lower case, and the rule created later can speak
        // of "ruled" and "diverted".
        if (postgres)
            setup << QStringLiteral("create schema s2") << QStringLiteral("create table s2.tgt(ID int primary key, N varchar(20))")
                  << QStringLiteral("create table public.tgt(ID int primary key, N varchar(20))")
                  << QStringLiteral("create table Ruled(ID int, N varchar(20))")
                  << QStringLiteral("create table Diverted(ID int, N varchar(20))");
        // With a single worker thread, the two imports of importFollowsRuleAddedElsewhere can meet
        // the same server connection. With several, the second import might run on a connection
        // that had never seen the table.
        return m_servers.get(engine, {QStringLiteral("--threads"), QStringLiteral("1")}, setup);
    }

    // Returns the administrator's session token, or -1 when there is no server for the engine. The
    // callers take a negative value as the sign to end the test through SERVER_OR_END with the
    // recorded failure.
    int adminOn(const QString &engine)
    {
        EngineServer *server = serverFor(engine);
        if (!server)
            return -1;
        // Has to come before the login, which is given no port of its own and goes to the server
        // chosen here. With two engines in use, the previous test may have left the other one
        // selected.
        UseServer(server->server.port());
        return LoginAs(kAdmin, QStringLiteral("619"));
    }

private slots:
    // A document "会议:记录.txt" uploaded and saved into a text column and into a binary one:
    // the value keeps the whole name, the file moves to UserData, and after a restart of the
    // server the row's stored name still downloads it.
    void attachmentNamesWithColons_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("column");
        for (const QString &engine : bothEngines())
            for (const char *column : {"F", "B"})
                QTest::addRow("%s %s", qPrintable(engine), column) << engine << QString::fromLatin1(column);
    }
    void attachmentNamesWithColons()
    {
        QFETCH(QString, engine);
        QFETCH(QString, column);
        // Not const: the logout and restart further down end this session, and a new token
        // replaces it.
        int admin = adminOn(engine);
        if (admin < 0)
            SERVER_OR_END(m_servers.failed(engine));
        QVERIFY(admin > 0);
        // The pointer can be dereferenced without a check because adminOn has already obtained
        // this engine's server. A reference is kept since the test stops and restarts that same
        // object.
        EngineServer &server = *m_servers.started(engine);
        QVERIFY(run(admin, QStringLiteral("delete from Doc")));
        // Two colons, one in the middle of a word and one in a time, so code that splits the saved
        // value at the first colon would lose part of the name.
        const QString display = QStringLiteral("会议:记录 2024:03.txt");
        CSendData upload;
        upload.Command = REQ_UPLOAD_FILE;
        upload.CtrlName = QStringLiteral("/home/user/notes.txt");
        upload.KeyValue = display;
        upload.Blob = QByteArray("minutes of the meeting");
        const auto uploaded = SendWithToken(admin, upload);
        QVERIFY(uploaded && uploaded->Status == REPLY_OK);
        const QString stored = uploaded->FileName;
        // The saved value is the display name, a colon and the stored name. Because the stored
        // name has no colon, the last colon of the value is always the separator, however many the
        // display name holds.
        QVERIFY2(!stored.contains(u':') && stored.endsWith(QStringLiteral(".txt")), qPrintable(stored));

        const auto saved = SendWithToken(admin, recordRequest(REQ_ADD_RECORD, QStringLiteral("Doc"), {},
                                                              {{QStringLiteral("ID"), QStringLiteral("1")},
                                                               {column, display + u':' + stored}}));
        QVERIFY(saved);
        QVERIFY2(saved->Status == REPLY_OK, qPrintable(saved->Message));
        // The same text is expected from the binary column as from the text one, so the reply for
        // B must show the characters that were saved and not an encoded form of the bytes.
        QCOMPARE(rowsOf(admin, QStringLiteral("select %1 from Doc where ID=1").arg(column)),
                 QStringList{display + u':' + stored});
        const QString home = server.home.path();
        QVERIFY(QFileInfo::exists(home + QStringLiteral("/UserData/") + stored));
        // Together with the check before it, this shows that saving the row moved the file. A copy
        // that left the temporary file behind would fail here.
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/Temporary/") + stored));

        // The session ends and the server restarts: the file is still there for the row.
        QCOMPARE(SendWithToken(admin, sqlRequest(REQ_LOGOUT, {}))->Status, int(REPLY_OK));
        QCOMPARE(server.server.stop(), 0);
        // The same connection string and home directory are passed again, so the row and the
        // UserData directory survive. What the server kept in memory does not, so the download
        // must work from what was stored. The thread option is repeated because this start
        // bypasses serverFor.
        QVERIFY2(server.server.start(server.connectionString, home, {QStringLiteral("--threads"), QStringLiteral("1")}),
                 qPrintable(server.server.failure()));
        // The port is asked for again, since the restarted server need not have the one it had
        // before.
        UseServer(server.server.port());
        admin = LoginAs(kAdmin, QStringLiteral("619"));
        QVERIFY(admin > 0);
        CSendData download;
        download.Command = REQ_DOWNLOAD_FILE;
        download.CtrlName = stored;
        download.KeyValue = QStringLiteral("/tmp/ignored");
        const auto got = SendWithToken(admin, download);
        QVERIFY(got && got->Status == REPLY_OK && !got->Buffers.empty());
        QCOMPARE(got->Buffers.front()->Data, QByteArray("minutes of the meeting"));
    }

    // A list save is all or nothing: any refused row leaves the table as it was and the reply
    // names the list, the row and the reason; a first list without rows stops nothing.
    void listSavesAllOrNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("named"); // what the refusal names; empty: success
        QTest::addColumn<QStringList>("stored");
        // These are the two rows the test inserts before each save. A refused document must leave
        // exactly them.
        const QStringList before = {QStringLiteral("1|a"), QStringLiteral("2|b")};
        for (const QString &engine : bothEngines()) {
            const auto row = [&](const char *name, const QString &document, int status, const QString &named,
                                 const QStringList &stored) {
                QTest::addRow("%s %s", qPrintable(engine), name)
                    << engine << QStringLiteral("<CONTENTS>%1</CONTENTS>").arg(document) << status << named << stored;
            };
            // The first row, ID 3, could be stored by itself, and the second collides with the
            // existing ID 1. Finding the table unchanged shows that the first row was undone as
            // well.
            row("duplicate key", listItem(QStringLiteral("Item"), {QStringLiteral("2||3|c"), QStringLiteral("2||1|d")}), 0,
                QStringLiteral("列表Item的第2行"), before);
            // No row has the key 9, so the update would change nothing. That must count as a
            // refusal, and must take back the row with ID 3 added before it.
            row("row to update gone",
                listItem(QStringLiteral("Item"), {QStringLiteral("2||3|c"), QStringLiteral("1|9|9|d")}), 0,
                QStringLiteral("列表Item的第2行没有保存,没有保存任何数据: 记录已不存在或已被他人修改"), before);
            // The row number counts within its own list: the failing row is the second of the
            // document but the first of NoSuch. The row of the Item list before it must be undone
            // too.
            row("list names no table",
                listItem(QStringLiteral("Item"), {QStringLiteral("2||3|c")}) + listItem(QStringLiteral("NoSuch"), {QStringLiteral("2||4|d")}),
                0, QStringLiteral("列表NoSuch的第1行"), before);
            row("field the table lacks", listItem(QStringLiteral("Item"), {QStringLiteral("2||3|c"), QStringLiteral("2||4|d|NAME")}),
                0, QStringLiteral("列表Item的第2行没有保存,没有保存任何数据: 数据表中没有字段NAME"), before);
            // 'toolong' has seven characters and Item.N takes five.
            if (engine == QLatin1String("postgres"))
                row("value too long", listItem(QStringLiteral("Item"), {QStringLiteral("2||3|c"), QStringLiteral("1|1|1|toolong")}),
                    0, QStringLiteral("列表Item的第2行"), before);
            row("first list without rows", listItem(QStringLiteral("Item"), {}) + listItem(QStringLiteral("Item"), {QStringLiteral("2||3|c")}),
                1, QString(), before + QStringList{QStringLiteral("3|c")});
            // Mixes both kinds of row in one save: ID 3 is added and the existing row 1 changes
            // from 'a' to 'z', while row 2 is not mentioned and must stay 'b'.
            row("all stored", listItem(QStringLiteral("Item"), {QStringLiteral("2||3|c"), QStringLiteral("1|1|1|z")}), 1, QString(),
                QStringList{QStringLiteral("1|z"), QStringLiteral("2|b"), QStringLiteral("3|c")});
        }
    }
    void listSavesAllOrNothing()
    {
        QFETCH(QString, engine);
        QFETCH(QString, document);
        QFETCH(int, status);
        QFETCH(QString, named);
        QFETCH(QStringList, stored);
        const int admin = adminOn(engine);
        if (admin < 0)
            SERVER_OR_END(m_servers.failed(engine));
        QVERIFY(run(admin, QStringLiteral("delete from Item")));
        QVERIFY(run(admin, QStringLiteral("insert into Item values (1, 'a'), (2, 'b')")));
        CSendData save;
        save.Command = REQ_SAVE_LIST;
        save.Contents = document;
        const auto reply = SendWithToken(admin, save);
        QVERIFY(reply);
        QCOMPARE(reply->Status, status);
        // For the cases that succeed, named is empty. Every string contains the empty string, so
        // this check passes for them whatever the message says.
        QVERIFY2(reply->Message.contains(named), qPrintable(reply->Message));
        QCOMPARE(rowsOf(admin, QStringLiteral("select ID, N from Item order by ID")), stored);
    }

    // A record save naming a field the table lacks is refused naming it, nothing stored; an empty
    // value of such a field loses nothing and is passed over. A cascade delete of a record that
    // is gone says so, as the plain delete does.
    void savesNameWhatTheyCannotStore_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("stored");
        const QStringList before = {QStringLiteral("1|a")};
        for (const QString &engine : bothEngines()) {
            // The byte array needs a name of its own, because e points into it and must stay valid
            // for all the addRow calls of this round.
            const QByteArray name = engine.toUtf8();
            const char *e = name.constData();
            QTest::addRow("%s add misspelled", e) << engine << int(REQ_ADD_RECORD) << "NN" << "typed" << 0
                                                  << "数据表中没有字段NN,没有保存任何数据" << before;
            QTest::addRow("%s update misspelled", e) << engine << int(REQ_UPDATE_RECORD) << "NN" << "typed" << 0
                                                     << "数据表中没有字段NN,没有保存任何数据" << before;
            // The N sent along is still written, so the row becomes "1|x". The empty value for NN
            // must not turn the whole save into a failure.
            QTest::addRow("%s update misspelled empty", e)
                << engine << int(REQ_UPDATE_RECORD) << "NN" << "" << 1 << "" << QStringList{QStringLiteral("1|x")};
            QTest::addRow("%s cascade delete gone", e) << engine << int(REQ_CASCADE_DELETE) << "" << "" << 0
                                                       << "记录已不存在或已被他人修改" << before;
            QTest::addRow("%s delete gone", e) << engine << int(REQ_DELETE_RECORD) << "" << "" << 0
                                               << "记录已不存在或已被他人修改" << before;
        }
    }
    void savesNameWhatTheyCannotStore()
    {
        QFETCH(QString, engine);
        QFETCH(int, command);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QStringList, stored);
        const int admin = adminOn(engine);
        if (admin < 0)
            SERVER_OR_END(m_servers.failed(engine));
        QVERIFY(run(admin, QStringLiteral("delete from Node")));
        QVERIFY(run(admin, QStringLiteral("insert into Node values (1, 0, 'a')")));
        // An add takes the new ID 2 so that it cannot fail on a duplicate key, and an update
        // repeats ID 1 so that the key stays as it was. The unknown field is then the one thing
        // left to refuse.
        CSendData save = recordRequest(command, QStringLiteral("Node"), QStringLiteral("1"),
                                       {{QStringLiteral("ID"), command == REQ_ADD_RECORD ? QStringLiteral("2") : QStringLiteral("1")},
                                        {QStringLiteral("N"), QStringLiteral("x")},
                                        {field, value}});
        // The deletes aim at ID 7, while Node holds just ID 1, so the record counts as gone. Text6
        // and Text7 name the table's key and parent columns, ID and ParentID.
        if (command == REQ_CASCADE_DELETE || command == REQ_DELETE_RECORD) {
            save.KeyValue = QStringLiteral("7");
            save.Text6 = QStringLiteral("ID");
            save.Text7 = QStringLiteral("ParentID");
        }
        const auto reply = SendWithToken(admin, save);
        QVERIFY(reply);
        QCOMPARE(reply->Status, status);
        // The refusal is compared as a whole, not searched for a part, so a change of its wording
        // in the server has to be made in the data rows above too.
        if (status == 0)
            QCOMPARE(reply->Message, message);
        QCOMPARE(rowsOf(admin, QStringLiteral("select ID, N from Node order by ID")), stored);
    }

    // A binary column takes a cell only as the export writes bytes (strict Base64); any other
    // text is refused with its row and column named, and nothing of the import stays.
    void binaryCellsTakeOnlyBase64_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("cell");
        // The bytes expected of the second row's cell, in lower-case hex. As empty stands for a
        // refusal, a cell that stores zero bytes cannot be described here.
        QTest::addColumn<QString>("hex"); // empty: refused
        for (const QString &engine : bothEngines()) {
            const QByteArray name = engine.toUtf8();
            const char *e = name.constData();
            // All eleven characters belong to the Base64 alphabet, so a lenient decoder would turn
            // the number into bytes. Its length is no multiple of four, which strict Base64
            // requires.
            QTest::addRow("%s phone number", e) << engine << "13800138000" << "";
            QTest::addRow("%s one digit", e) << engine << "7" << "";
            QTest::addRow("%s Chinese", e) << engine << "是" << "";
            QTest::addRow("%s missing padding", e) << engine << "AQ" << "";
            QTest::addRow("%s padding inside", e) << engine << "AQ==AQID" << "";
            QTest::addRow("%s line break inside", e) << engine << "AQID\nBAUG" << "";
            // "AR" holds twelve bits, 000000 010001. The first eight give the byte 01, and the
            // last four, 0001, are left over and must be zero. The only strict spelling of that
            // byte is "AQ==".
            QTest::addRow("%s loose trailing bits", e) << engine << "AR==" << "";
            QTest::addRow("%s three bytes", e) << engine << "AQID" << "010203";
            // "/" is 63 and "w" is 48, that is 111111 110000: eight bits make ff, and the four
            // left over are zero, so the cell is accepted.
            QTest::addRow("%s one byte", e) << engine << "/w==" << "ff";
            // The values 0, 0 and 36 give 000000 000000 100100: the bytes 00 and 09, with two zero
            // bits left over. The leading zero byte must survive the import.
            QTest::addRow("%s two bytes", e) << engine << "AAk=" << "0009";
        }
    }
    void binaryCellsTakeOnlyBase64()
    {
        QFETCH(QString, engine);
        QFETCH(QString, cell);
        QFETCH(QString, hex);
        const int admin = adminOn(engine);
        if (admin < 0)
            SERVER_OR_END(m_servers.failed(engine));
        QVERIFY(run(admin, QStringLiteral("delete from Bin")));
        // The first row is always good and the second carries the cell under test. When that cell
        // is refused, an empty table proves that the good row before it was not kept.
        const auto reply = SendWithToken(admin, importRequest(QStringLiteral("Bin"), {QStringLiteral("ID"), QStringLiteral("B")},
                                                              {{QStringLiteral("1"), QStringLiteral("AQID")},
                                                               {QStringLiteral("2"), cell}}));
        QVERIFY(reply);
        // Lets the engine spell out the bytes it holds, so the check does not depend on how a
        // reply shows binary values. SQLite's hex gives capitals, hence lower, while PostgreSQL's
        // encode already gives small letters.
        const QString bytes = engine == QLatin1String("postgres") ? QStringLiteral("encode(B, 'hex')")
                                                                  : QStringLiteral("lower(hex(B))");
        const QStringList stored = rowsOf(admin, QStringLiteral("select ID, %1 from Bin order by ID").arg(bytes));
        if (hex.isEmpty()) {
            QCOMPARE(reply->Status, 0);
            // The sheet's third row (the second of the rows), and the column.
            QVERIFY2(reply->Message.contains(QStringLiteral("第3行: ")) && reply->Message.contains(QStringLiteral("B: ")),
                     qPrintable(reply->Message));
            QCOMPARE(stored, QStringList());
        } else {
            QVERIFY2(reply->Status == REPLY_OK, qPrintable(reply->Message));
            QCOMPARE(stored, (QStringList{QStringLiteral("1|010203"), QStringLiteral("2|") + hex}));
        }
    }

    // Declared foreign keys hold on SQLite as on PostgreSQL: a row naming no parent is refused,
    // and so is the delete of a parent a row still names (the cascade delete's included).
    void foreignKeysHold_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("road");
        for (const QString &engine : bothEngines())
            for (const char *road : {"insert orphan", "update to orphan", "delete parent", "cascade delete parent"})
                QTest::addRow("%s %s", qPrintable(engine), road) << engine << QString::fromLatin1(road);
    }
    void foreignKeysHold()
    {
        QFETCH(QString, engine);
        QFETCH(QString, road);
        const int admin = adminOn(engine);
        if (admin < 0)
            SERVER_OR_END(m_servers.failed(engine));
        // Child is emptied before Parent and filled after it, since the foreign key under test
        // also applies to these statements. In the other order, the row left by the previous case
        // would block the delete.
        QVERIFY(run(admin, QStringLiteral("delete from Child")));
        QVERIFY(run(admin, QStringLiteral("delete from Parent")));
        QVERIFY(run(admin, QStringLiteral("insert into Parent values (1)")));
        QVERIFY(run(admin, QStringLiteral("insert into Child values (10, 1)")));
        std::unique_ptr<CGetData> reply;
        // The only road here that sends plain SQL. The others go through record requests, so the
        // constraint is checked on both ways into the database.
        if (road == u"insert orphan") {
            reply = SendWithToken(admin, sqlRequest(REQ_EXECUTE_SQL, QStringLiteral("insert into Child values (11, 2)")));
        } else if (road == u"update to orphan") {
            reply = SendWithToken(admin, recordRequest(REQ_UPDATE_RECORD, QStringLiteral("Child"), QStringLiteral("10"),
                                                       {{QStringLiteral("PID"), QStringLiteral("2")}}));
        } else if (road == u"delete parent") {
            reply = SendWithToken(admin, recordRequest(REQ_DELETE_RECORD, QStringLiteral("Parent"), QStringLiteral("1")));
        } else {
            CSendData cascade = recordRequest(REQ_CASCADE_DELETE, QStringLiteral("Parent"), QStringLiteral("1"));
            reply = SendWithToken(admin, cascade);
        }
        QVERIFY(reply);
        QCOMPARE(reply->Status, 0);
        // The refusal must give some reason, but its text is not compared.
        QVERIFY(!reply->Message.isEmpty());
        QCOMPARE(rowsOf(admin, QStringLiteral("select ID from Parent")), QStringList{QStringLiteral("1")});
        // Child is read as well as Parent, so a cascade delete that removed the child row and then
        // failed on the parent would be noticed.
        QCOMPARE(rowsOf(admin, QStringLiteral("select ID, PID from Child")), QStringList{QStringLiteral("10|1")});
    }

    // PostgreSQL: "s2.tgt", a table of a schema off the search path beside public.tgt of the same
    // name, is the table every road writes.
    void schemaQualifiedNames_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QStringList>("s2");
        // The list's type is written out because nested braces give the compiler nothing to deduce
        // it from. The rows are what s2.tgt must hold at the end, starting from "1|s2": the import
        // adds 2 and 3, the add adds 2, the update turns row 1 into "1|x", and the delete leaves
        // none.
        for (const auto &[road, rows] : std::initializer_list<std::pair<const char *, QStringList>>{
                 {"import", {QStringLiteral("1|s2"), QStringLiteral("2|x"), QStringLiteral("3|y")}},
                 {"add", {QStringLiteral("1|s2"), QStringLiteral("2|x")}},
                 {"update", {QStringLiteral("1|x")}},
                 {"delete", {}}})
            QTest::newRow(road) << QString::fromLatin1(road) << rows;
    }
    void schemaQualifiedNames()
    {
        QFETCH(QString, road);
        QFETCH(QStringList, s2);
        const QString engine = QStringLiteral("postgres");
        const int admin = adminOn(engine);
        if (admin < 0)
            SERVER_OR_END(m_servers.failed(engine));
        // Both tables get a row with ID 1 but a different N. An update or delete that reached
        // public.tgt by mistake would find a row to change there, and the last check would show
        // it.
        for (const char *sql : {"delete from s2.tgt", "delete from public.tgt", "insert into s2.tgt values (1, 's2')",
                                "insert into public.tgt values (1, 'public')"})
            QVERIFY(run(admin, QString::fromLatin1(sql)));
        const QString table = QStringLiteral("s2.tgt");
        std::unique_ptr<CGetData> reply;
        if (road == u"import")
            reply = SendWithToken(admin, importRequest(table, {QStringLiteral("ID"), QStringLiteral("N")},
                                                       {{QStringLiteral("2"), QStringLiteral("x")},
                                                        {QStringLiteral("3"), QStringLiteral("y")}}));
        else if (road == u"add")
            reply = SendWithToken(admin, recordRequest(REQ_ADD_RECORD, table, {},
                                                       {{QStringLiteral("ID"), QStringLiteral("2")},
                                                        {QStringLiteral("N"), QStringLiteral("x")}}));
        else if (road == u"update")
            reply = SendWithToken(admin, recordRequest(REQ_UPDATE_RECORD, table, QStringLiteral("1"),
                                                       {{QStringLiteral("N"), QStringLiteral("x")}}));
        else
            reply = SendWithToken(admin, recordRequest(REQ_DELETE_RECORD, table, QStringLiteral("1")));
        QVERIFY(reply);
        QVERIFY2(reply->Status == REPLY_OK, qPrintable(reply->Message));
        QCOMPARE(rowsOf(admin, QStringLiteral("select ID, N from s2.tgt order by ID")), s2);
        QCOMPARE(rowsOf(admin, QStringLiteral("select ID, N from public.tgt order by ID")),
                 QStringList{QStringLiteral("1|public")});
    }

    // PostgreSQL: a rule another program adds to a table between two imports through the same
    // server connection is followed by the second import, as by an ordinary insert.
    void importFollowsRuleAddedElsewhere()
    {
        // There is no data function, since rewrite rules are a PostgreSQL feature and the test has
        // a single case.
        const QString engine = QStringLiteral("postgres");
        const int admin = adminOn(engine);
        if (admin < 0)
            SERVER_OR_END(m_servers.failed(engine));
        EngineServer &server = *m_servers.started(engine);
        QVERIFY(run(admin, QStringLiteral("delete from Ruled")));
        QVERIFY(run(admin, QStringLiteral("delete from Diverted")));
        // Imports two rows whose IDs are the given digit and that digit with a 1 appended as text:
        // "1" gives 1 and 11, "2" gives 2 and 21. The two imports therefore share no ID, and the
        // final lists show which import wrote which row.
        const auto import = [&](const QString &first) {
            const auto reply = SendWithToken(admin, importRequest(QStringLiteral("Ruled"), {QStringLiteral("ID"), QStringLiteral("N")},
                                                                  {{first, QStringLiteral("a")}, {first + u'1', QStringLiteral("b")}}));
            return reply && reply->Status == REPLY_OK;
        };
        // Must come before the rule exists. It makes the server use the table once in its plain
        // state, so that anything it remembers about Ruled is out of date by the second import.
        QVERIFY(import(QStringLiteral("1")));
        // A connection of the test's own, past the server, so the server gets no request that
        // could tell it about the rule.
        adodb::AdoConnection other;
        try {
            other.open(server.connectionString);
            other.executeBound(QStringLiteral("create rule divert as on insert to ruled do instead "
                                              "insert into diverted values (new.id, new.n)"),
                               {});
        } catch (const adodb::DbError &e) {
            QFAIL(qPrintable(e.description()));
        }
        // The result is kept and checked only after the rule is dropped. QVERIFY returns from the
        // test at once on failure, which would leave the rule on a table of the shared server.
        const bool imported = import(QStringLiteral("2"));
        try {
            other.executeBound(QStringLiteral("drop rule divert on ruled"), {});
        } catch (const adodb::DbError &e) {
            QFAIL(qPrintable(e.description()));
        }
        QVERIFY(imported);
        // The rule says "instead", so rows 2 and 21 must be in Diverted and absent from Ruled.
        // Finding them here would mean the import had written past the rule.
        QCOMPARE(rowsOf(admin, QStringLiteral("select ID from Ruled order by ID")),
                 (QStringList{QStringLiteral("1"), QStringLiteral("11")}));
        QCOMPARE(rowsOf(admin, QStringLiteral("select ID from Diverted order by ID")),
                 (QStringList{QStringLiteral("2"), QStringLiteral("21")}));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStoredAsGiven)
#include "tst_storedasgiven.moc"
