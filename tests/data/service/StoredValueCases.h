#pragma once
// Numbers of integer columns as the database holds them, asked through any request road (the data
// service in the process, or lumo-server): past 32 bits, fractions that SQLite keeps in a column
// declared integer, NULL; on PostgreSQL the same in int8 and numeric columns. Each case is read
// alone, on every page of a self-paged grid statement sorted by it both ways, and after a save of
// another field of its record that submits every field as the reply gave it.
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ImportTable.h"
#include "data/RequestCode.h"
#include "tests/data/service/ServiceTestText.h"

#include <QMap>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>
#include <memory>
#include <memory>

namespace storedvalues {

// Sends a request and gives the reply (null when none came).
using Ask = std::function<std::unique_ptr<CGetData>(CSendData &)>;
// Switches the service's key lists on or off, where the road can; the pages asked with them are
// compared with the engine's.
using UseLists = std::function<void(bool)>;

constexpr int kRows = 65; // the last page holds five records
constexpr int kCaseId = 30;
constexpr int kPageSize = 10;

// The column the value goes in, its SQL literal and the text the reply gives for it on
// PostgreSQL and on SQLite.
inline void addRows()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sqliteText");
    QTest::newRow("2^31-1") << "PHONE" << "2147483647" << "2147483647" << "2147483647";
    QTest::newRow("2^31") << "PHONE" << "2147483648" << "2147483648" << "2147483648";
    QTest::newRow("-2^31-1") << "PHONE" << "-2147483649" << "-2147483649" << "-2147483649";
    QTest::newRow("2^53") << "PHONE" << "9007199254740992" << "9007199254740992"
                          << "9007199254740992";
    QTest::newRow("2^63-1") << "PHONE" << "9223372036854775807" << "9223372036854775807"
                            << "9223372036854775807";
    QTest::newRow("phone number") << "PHONE" << "13800000000" << "13800000000" << "13800000000";
    // QTY holds halves in every other row: numeric on PostgreSQL, whose numbers have six
    // decimals; on SQLite a column declared integer, which stays an integer column on every page
    // and gives a fraction it keeps as the engine's text.
    QTest::newRow("fraction") << "QTY" << "368.5" << "368.500000" << "368.5";
    QTest::newRow("negative fraction") << "QTY" << "-0.25" << "-0.250000" << "-0.25";
    QTest::newRow("2^53+1 beside fractions") << "QTY" << "9007199254740993"
                                             << "9007199254740993.000000" << "9007199254740993";
    // A NULL number is empty, never a 0 that a save would write back.
    QTest::newRow("NULL") << "PHONE" << "NULL" << "" << "";
}

inline CSendData query(const QString &sql)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = sql;
    return request;
}

// The rows of a reply document by their ID: column name to text.
inline QMap<QString, QMap<QString, QString>> rowsById(const QString &document)
{
    QMap<QString, QMap<QString, QString>> rows;
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"ROW")
            continue;
        QMap<QString, QString> row;
        while (reader.readNextStartElement())
            row.insert(reader.name().toString(), reader.readElementText());
        rows.insert(row.value(QStringLiteral("ID")), row);
    }
    return rows;
}

// Runs a statement; false, with a warning, when it fails.
inline bool run(const Ask &ask, const QString &statement)
{
    CSendData request;
    request.Command = REQ_EXECUTE_SQL;
    request.Sql = statement;
    const auto reply = ask(request);
    if (reply && reply->Status == 1)
        return true;
    qWarning("%s: %s", qPrintable(statement), reply ? qPrintable(reply->Message) : "no reply");
    return false;
}

// Table Phones: small numbers in PHONE, whole numbers and halves in QTY, the case's value in the
// column of record kCaseId.
inline bool createPhones(const Ask &ask, bool postgres, const QString &column, const QString &literal)
{
    const QString types = postgres ? QStringLiteral("ID int primary key, PHONE int8, QTY numeric")
                                   : QStringLiteral("ID integer primary key, PHONE integer, QTY integer");
    QStringList values;
    for (int id = 1; id <= kRows; ++id)
        values << QStringLiteral("(%1, %2, %3, 'n%1')").arg(id).arg(id * 1000).arg(id % 2 ? id + 0.5 : id);
    const QStringList statements = {
        QStringLiteral("drop table if exists Phones"),
        QStringLiteral("create table Phones (%1, NOTE varchar(20))").arg(types),
        QStringLiteral("insert into Phones values ") + values.join(u','),
        QStringLiteral("update Phones set %1 = %2 where ID = %3").arg(column, literal).arg(kCaseId),
    };
    for (const QString &statement : statements)
        if (!run(ask, statement))
            return false;
    return true;
}

// Every check of one case; failures are reported by QTest and end the check.
inline void check(const Ask &ask, const UseLists &useLists, bool postgres)
{
    QFETCH(QString, column);
    QFETCH(QString, literal);
    QFETCH(QString, text);
    QFETCH(QString, sqliteText);
    if (!postgres)
        text = sqliteText;
    QVERIFY(createPhones(ask, postgres, column, literal));

    // Asked with its neighbours (halves on both sides of it in QTY).
    CSendData plain = query(QStringLiteral("select * from Phones where ID between %1 and %2 order by ID")
                                .arg(kCaseId - 1)
                                .arg(kCaseId + 1));
    auto reply = ask(plain);
    QVERIFY(reply && reply->Status == 1);
    const QMap<QString, QString> record = rowsById(reply->DataXml).value(QString::number(kCaseId));
    QCOMPARE(record.value(column.toUpper()), text);

    // Every page of the grid statement sorted by the column, both ways: each record once, the
    // case's as asked alone, and the same pages as the engine's where the key lists can be off.
    for (const QString &direction : {QStringLiteral(" asc"), QStringLiteral(" desc")}) {
        QStringList ids;
        QString found;
        for (int index = 1; index <= (kRows + kPageSize - 1) / kPageSize; ++index) {
            CSendData page = query(QStringLiteral(
                "select * from Phones WhereFilter() OrderFilter(ID) LIMIT PageSize() OFFSET "
                "(PageIndex()-1)*PageSize()"));
            page.SortOrder = column + direction;
            page.PageSize = kPageSize;
            page.PageIndex = index;
            if (useLists)
                useLists(true);
            const auto keyed = ask(page);
            QVERIFY(keyed && keyed->Status == 1);
            if (useLists) {
                useLists(false);
                CSendData again = page;
                const auto engine = ask(again);
                useLists(true);
                QVERIFY(engine && engine->Status == 1);
                QCOMPARE(keyed->DataXml, engine->DataXml);
            }
            const auto rows = rowsById(keyed->DataXml);
            ids << rows.keys();
            if (rows.contains(QString::number(kCaseId)))
                found = rows.value(QString::number(kCaseId)).value(column.toUpper());
        }
        QCOMPARE(ids.size(), kRows);
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), kRows);
        QCOMPARE(found, text);
    }

    // A window edits the note and submits every field as the reply gave it (a NULL number empty):
    // the file keeps the number as it was, a NULL one NULL.
    QList<QPair<QString, QString>> fields;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        if (it.key() != u"ID")
            fields.append({it.key(), it.key() == u"NOTE" ? QStringLiteral("edited") : it.value()});
    CSendData save;
    save.Command = REQ_UPDATE_RECORD;
    save.TableName = QStringLiteral("Phones");
    save.KeyField = QStringLiteral("ID");
    save.KeyValue = QString::number(kCaseId);
    save.Contents = servicetest::contents(fields);
    reply = ask(save);
    QVERIFY(reply);
    QVERIFY2(reply->Status == 1, qPrintable(reply->Message));
    const QString kept = literal == u"NULL" ? column + QStringLiteral(" is NULL")
                                            : column + QStringLiteral(" = ") + literal;
    const QString other = column == u"PHONE" ? QStringLiteral("QTY = %1").arg(kCaseId)
                                             : QStringLiteral("PHONE = %1").arg(kCaseId * 1000);
    CSendData stored = query(QStringLiteral("select count(*) as N from Phones where ID = %1 and "
                                            "NOTE = 'edited' and %2 and %3")
                                 .arg(kCaseId)
                                 .arg(kept, other));
    reply = ask(stored);
    QVERIFY(reply && reply->Status == 1);
    QVERIFY2(reply->DataXml.contains(QLatin1String("<N>1</N>")), qPrintable(reply->DataXml));
}

// What a user types into a number field, saved by an update of a record whose field is NULL, by
// an add and by a spreadsheet import: the engine holds exactly that, or the save is refused with
// the reason and writes nothing. Columns: the column's type on SQLite and on PostgreSQL, the typed
// text, and the engine's text of what each engine then holds ("NULL"; "!" for a refusal).
inline void addSaveRows()
{
    QTest::addColumn<QString>("sqliteType");
    QTest::addColumn<QString>("postgresType");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sqliteHolds");
    QTest::addColumn<QString>("postgresHolds");
    // Decimals reach the engine as their text, not through a double.
    QTest::newRow("numeric 19.99") << "numeric" << "numeric" << "19.99" << "19.99" << "19.99";
    QTest::newRow("numeric 0.1") << "numeric" << "numeric" << "0.1" << "0.1" << "0.1";
    QTest::newRow("numeric(12,2) 2.675") << "numeric(12,2)" << "numeric(12,2)" << "2.675" << "2.675"
                                         << "2.68";
    // SQLite holds a number this long as a real, the engine's own form for it.
    QTest::newRow("numeric 20 digits") << "numeric" << "numeric" << "99999999999999999999"
                                       << "1.0e+20" << "99999999999999999999";
    QTest::newRow("float8 0.1") << "real" << "float8" << "0.1" << "0.1" << "0.1";
    // Whole numbers: SQLite keeps any 64-bit value in any integer column; PostgreSQL refuses what
    // its type cannot hold; past 64 bits neither can.
    QTest::newRow("int2 70000") << "smallint" << "int2" << "70000" << "70000" << "!";
    QTest::newRow("int2 -40000") << "int2" << "int2" << "-40000" << "-40000" << "!";
    QTest::newRow("int2 65536") << "tinyint" << "int2" << "65536" << "65536" << "!";
    QTest::newRow("int4 2^31") << "int" << "int4" << "2147483648" << "2147483648" << "!";
    QTest::newRow("int8 past 64 bits") << "integer" << "int8" << "99999999999999999999" << "!" << "!";
    QTest::newRow("int8 2^53+1") << "integer" << "int8" << "9007199254740993" << "9007199254740993"
                                 << "9007199254740993";
    QTest::newRow("int8 -2^63") << "integer" << "int8" << "-9223372036854775808"
                                << "-9223372036854775808" << "-9223372036854775808";
    QTest::newRow("whole 7.00") << "integer" << "int4" << "7.00" << "7" << "7";
    // A fraction in an integer column: SQLite keeps it, PostgreSQL refuses it.
    QTest::newRow("integer 368.5") << "integer" << "int4" << "368.5" << "368.5" << "!";
    QTest::newRow("integer 2.5") << "int" << "int4" << "2.5" << "2.5" << "!";
    // NULL and 0: an empty box stays NULL, a typed 0 is stored as 0.
    QTest::newRow("typed 0") << "integer" << "int4" << "0" << "0" << "0";
    QTest::newRow("typed 0.00") << "numeric" << "numeric" << "0.00" << "0" << "0.00";
    QTest::newRow("empty integer") << "integer" << "int4" << "" << "NULL" << "NULL";
    QTest::newRow("empty numeric") << "numeric" << "numeric" << "" << "NULL" << "NULL";
    QTest::newRow("empty real") << "real" << "float8" << "" << "NULL" << "NULL";
    // No number at all is refused, never read as its leading digits.
    QTest::newRow("12abc") << "integer" << "int4" << "12abc" << "!" << "!";
    QTest::newRow("abc") << "numeric" << "numeric" << "abc" << "!" << "!";
    // Yes/no: the usual words of both languages (a sheet's TRUE and FALSE among them) are read as
    // such, any other text is refused, an empty one is NULL.
    for (const char *yes : {"true", "TRUE", "t", "yes", "on", "1", "-1", "是", "真"})
        QTest::newRow(qPrintable(QStringLiteral("yes %1").arg(QString::fromUtf8(yes))))
            << "boolean" << "boolean" << QString::fromUtf8(yes) << "1" << "true";
    for (const char *no : {"false", "FALSE", "f", "no", "off", "0", "否", "假"})
        QTest::newRow(qPrintable(QStringLiteral("no %1").arg(QString::fromUtf8(no))))
            << "bit" << "boolean" << QString::fromUtf8(no) << "0" << "false";
    QTest::newRow("yes/no x") << "boolean" << "boolean" << "x" << "!" << "!";
    QTest::newRow("yes/no 2") << "boolean" << "boolean" << "2" << "!" << "!";
    QTest::newRow("empty yes/no") << "boolean" << "boolean" << "" << "NULL" << "NULL";
}

// The engine's text of V of every record of Vals in ID order ("NULL" for NULL), and NOTE.
inline QStringList held(const Ask &ask)
{
    CSendData request = query(QStringLiteral(
        "select ID, coalesce(cast(V as varchar(100)), 'NULL') as T, NOTE from Vals order by ID"));
    const auto reply = ask(request);
    if (!reply || reply->Status != 1)
        return {QStringLiteral("<query failed>")};
    QStringList out;
    QXmlStreamReader reader(reply->DataXml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"ROW")
            continue;
        QStringList cells;
        while (reader.readNextStartElement())
            cells << reader.readElementText();
        out << cells.join(u'|');
    }
    return out;
}

// An import document of rows of (V, NOTE).
inline QString importDocument(const QList<QPair<QString, QString>> &rows)
{
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("Contents"));
    w.writeStartElement(QStringLiteral("FIELD"));
    w.writeTextElement(QStringLiteral("COL"), QStringLiteral("V"));
    w.writeTextElement(QStringLiteral("COL"), QStringLiteral("NOTE"));
    w.writeEndElement();
    for (const auto &[v, note] : rows) {
        w.writeStartElement(QStringLiteral("ROW"));
        w.writeTextElement(QStringLiteral("V"), v);
        w.writeTextElement(QStringLiteral("NOTE"), note);
        w.writeEndElement();
    }
    w.writeEndElement();
    return text;
}

// The same rows as the import dialog makes them (of a sheet without a title row).
inline std::shared_ptr<const ImportTable> importTable(const QList<QPair<QString, QString>> &rows)
{
    auto table = std::make_shared<ImportTable>(QStringList{QStringLiteral("V"), QStringLiteral("NOTE")});
    int sheetRow = 0;
    for (const auto &[v, note] : rows) {
        table->startRow(++sheetRow);
        table->cellText() += v.toUtf8();
        table->endCell();
        table->cellText() += note.toUtf8();
        table->endCell();
    }
    return table;
}

// Every road of one typed value: update, add and import.
inline void checkSave(const Ask &ask, bool postgres)
{
    QFETCH(QString, sqliteType);
    QFETCH(QString, postgresType);
    QFETCH(QString, typed);
    QFETCH(QString, sqliteHolds);
    QFETCH(QString, postgresHolds);
    const QString holds = postgres ? postgresHolds : sqliteHolds;
    const bool refused = holds == u"!";
    const QString key = postgres ? QStringLiteral("ID int generated by default as identity primary key")
                                 : QStringLiteral("ID integer primary key");
    QVERIFY(run(ask, QStringLiteral("drop table if exists Vals")));
    QVERIFY(run(ask, QStringLiteral("create table Vals (%1, V %2, NOTE varchar(20))")
                         .arg(key, postgres ? postgresType : sqliteType)));
    QVERIFY(run(ask, QStringLiteral("insert into Vals (ID, V, NOTE) values (1, NULL, 'n')")));

    // An update of the record whose V is NULL.
    CSendData save;
    save.Command = REQ_UPDATE_RECORD;
    save.TableName = QStringLiteral("Vals");
    save.KeyField = QStringLiteral("ID");
    save.KeyValue = QStringLiteral("1");
    save.Contents = servicetest::contents({{QStringLiteral("V"), typed}, {QStringLiteral("NOTE"), QStringLiteral("u")}});
    auto reply = ask(save);
    QVERIFY(reply);
    if (refused) {
        QCOMPARE(reply->Status, 0);
        QVERIFY2(!reply->Message.isEmpty(), "a refusal says why");
        QCOMPARE(held(ask), QStringList{QStringLiteral("1|NULL|n")});
    } else {
        QVERIFY2(reply->Status == 1, qPrintable(reply->Message));
        QCOMPARE(held(ask), QStringList{QStringLiteral("1|%1|u").arg(holds)});
    }

    // An add.
    QVERIFY(run(ask, QStringLiteral("delete from Vals")));
    CSendData add;
    add.Command = REQ_ADD_RECORD;
    add.TableName = QStringLiteral("Vals");
    add.KeyField = QStringLiteral("ID");
    add.Contents = servicetest::contents({{QStringLiteral("V"), typed}, {QStringLiteral("NOTE"), QStringLiteral("a")}});
    reply = ask(add);
    QVERIFY(reply);
    if (refused) {
        QCOMPARE(reply->Status, 0);
        QVERIFY2(!reply->Message.isEmpty(), "a refusal says why");
        QCOMPARE(held(ask), QStringList());
    } else {
        QVERIFY2(reply->Status == 1, qPrintable(reply->Message));
        const QStringList rows = held(ask);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().section(u'|', 1), QStringLiteral("%1|a").arg(holds));
    }

    // An import of the value beside a row that any engine holds: all rows or none, and the reply
    // says how many were refused. Once as a document, once as the rows the import dialog makes
    // (stored as they are in the program, sent as their document to the server).
    for (const bool asTable : {false, true}) {
        QVERIFY(run(ask, QStringLiteral("delete from Vals")));
        CSendData import;
        import.Command = REQ_IMPORT_ROWS;
        import.TableName = QStringLiteral("Vals");
        import.KeyField = QStringLiteral("ID");
        const QList<QPair<QString, QString>> importRows = {{QStringLiteral("1"), QStringLiteral("plain")},
                                                           {typed, QStringLiteral("case")}};
        if (asTable)
            import.ImportRows = importTable(importRows);
        else
            import.Contents = importDocument(importRows);
        reply = ask(import);
        QVERIFY(reply);
        const QStringList rows = held(ask);
        if (refused) {
            QCOMPARE(reply->Status, 0);
            QVERIFY2(reply->Message.startsWith(QStringLiteral("共有1行不能导入")), qPrintable(reply->Message));
            QVERIFY2(reply->Message.contains(QStringLiteral("第2行")), qPrintable(reply->Message));
            QCOMPARE(rows, QStringList());
        } else {
            QVERIFY2(reply->Status == 1, qPrintable(reply->Message));
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows.at(1).section(u'|', 1), QStringLiteral("%1|case").arg(holds));
        }
    }
}

// Values a reader cannot convert to its column's type, shown as the engine's text and never as a
// made-up one. Columns: the engine the case is for, the column's type, the SQL literal stored,
// the reply's text.
inline void addShownRows()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("text");
    QTest::newRow("money past a currency") << "postgres" << "money" << "'92233720368547758.07'"
                                           << "92233720368547758.07";
    QTest::newRow("currency past its range") << "sqlite" << "currency" << "1000000000000000000"
                                             << "1000000000000000000";
    QTest::newRow("float8 Infinity") << "postgres" << "float8" << "'Infinity'" << "Infinity";
    QTest::newRow("float8 -Infinity") << "postgres" << "float8" << "'-Infinity'" << "-Infinity";
    QTest::newRow("Julian day") << "sqlite" << "date" << "2460374.5" << "2460374.5";
    QTest::newRow("Unix seconds") << "sqlite" << "datetime" << "1709600000" << "1709600000";
    QTest::newRow("2024-02-30") << "sqlite" << "date" << "'2024-02-30'" << "2024-02-30";
    QTest::newRow("infinity") << "postgres" << "timestamp" << "'infinity'" << "infinity";
    QTest::newRow("BC date") << "postgres" << "date" << "'2024-03-05 BC'" << "2024-03-05 BC";
    QTest::newRow("year 10000") << "postgres" << "date" << "'10000-01-01'" << "10000-01-01";
    QTest::newRow("bit(4)") << "postgres" << "bit(4)" << "B'1010'" << "1010";
    QTest::newRow("12abc in integer") << "sqlite" << "integer" << "'12abc'" << "12abc";
    QTest::newRow("NULL number") << "both" << "integer" << "NULL" << "";
    QTest::newRow("NULL real") << "both" << "real" << "NULL" << "";
    // Yes/no: "1" and "0" on both engines, whatever number SQLite holds; NULL empty.
    QTest::newRow("yes") << "both" << "boolean" << "true" << "1";
    QTest::newRow("no") << "both" << "boolean" << "false" << "0";
    QTest::newRow("yes held as -1") << "sqlite" << "bit" << "-1" << "1";
    QTest::newRow("NULL yes/no") << "both" << "boolean" << "NULL" << "";
    // A time of day without the zero date; fractions of a second as the engine keeps them (to the
    // millisecond: a PostgreSQL microsecond is shown cut, and never written back so).
    QTest::newRow("time") << "both" << "time" << "'13:14:15'" << "13:14:15";
    QTest::newRow("time fraction") << "postgres" << "time" << "'10:11:12.5'" << "10:11:12.5";
    QTest::newRow("timestamp milliseconds") << "postgres" << "timestamp" << "'2024-03-05 10:11:12.345'"
                                            << "2024-03-05 10:11:12.345";
    QTest::newRow("timestamp microseconds") << "postgres" << "timestamp" << "'2024-03-05 10:11:12.345678'"
                                            << "2024-03-05 10:11:12.345";
    QTest::newRow("datetime milliseconds") << "sqlite" << "datetime" << "'2024-03-05 10:11:08.654'"
                                           << "2024-03-05 10:11:08.654";
    // Bytes that are no attachment are named by their length; a text holding NUL loses it in the
    // document (XML cannot carry it).
    QTest::newRow("bytea") << "postgres" << "bytea" << "'\\x0a1b'" << "[二进制数据 2 字节]";
    QTest::newRow("blob") << "sqlite" << "blob" << "x'0a1b'" << "[二进制数据 2 字节]";
    QTest::newRow("NUL in a text") << "sqlite" << "varchar(10)" << "cast(x'610062' as text)" << "ab";
}

// V of the table's record 1 in the reply, asked plainly and as the first page of a self-paged
// grid statement, is text.
inline void replyShows(const Ask &ask, const QString &table, const QString &text)
{
    for (const QString &sql : {QStringLiteral("select * from %1").arg(table),
                               QStringLiteral("select * from %1 WhereFilter() OrderFilter(ID) "
                                              "LIMIT PageSize() OFFSET (PageIndex()-1)*PageSize()")
                                   .arg(table)}) {
        CSendData request = query(sql);
        request.PageSize = kPageSize;
        request.PageIndex = 1;
        const auto reply = ask(request);
        QVERIFY(reply && reply->Status == 1);
        QCOMPARE(rowsById(reply->DataXml).value(QStringLiteral("1")).value(QStringLiteral("V")), text);
    }
}

inline void checkShown(const Ask &ask, bool postgres)
{
    QFETCH(QString, engine);
    QFETCH(QString, type);
    QFETCH(QString, literal);
    QFETCH(QString, text);
    if (engine != u"both" && (engine == u"postgres") != postgres)
        return; // a row written for the other engine: nothing to run here
    QVERIFY(run(ask, QStringLiteral("drop table if exists Shown")));
    QVERIFY(run(ask, QStringLiteral("create table Shown (ID int primary key, V %1)").arg(type)));
    QVERIFY(run(ask, QStringLiteral("insert into Shown values (1, %1)").arg(literal)));
    replyShows(ask, QStringLiteral("Shown"), text);
    if (QTest::currentTestFailed())
        return;
    // A save that submits the value as shown (a window's whole record) leaves what is stored.
    CSendData save;
    save.Command = REQ_UPDATE_RECORD;
    save.TableName = QStringLiteral("Shown");
    save.KeyField = QStringLiteral("ID");
    save.KeyValue = QStringLiteral("1");
    save.Contents = servicetest::contents({{QStringLiteral("V"), text}});
    auto reply = ask(save);
    QVERIFY(reply);
    QVERIFY2(reply->Status == 1, qPrintable(reply->Message));
    CSendData kept = query(QStringLiteral("select count(*) as N from Shown where ID = 1 and %1")
                               .arg(literal == u"NULL" ? QStringLiteral("V is NULL")
                                                       : QStringLiteral("V = %1").arg(literal)));
    reply = ask(kept);
    QVERIFY(reply && reply->Status == 1);
    QVERIFY2(reply->DataXml.contains(QLatin1String("<N>1</N>")), qPrintable(reply->DataXml));
}

// PostgreSQL numerics longer than a double holds keep every digit the engine gives: the reply
// (what every grid shows and exports) with its six decimals, a Word output's data with its two,
// each rounded on the engine's own digits. Columns: the column's type, the SQL literal stored, the
// reply's text and the Word data's text.
inline void addLongNumberRows()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("wordText");
    QTest::newRow("numeric(18,6)") << "numeric(18,6)" << "123456789012.123456" << "123456789012.123456"
                                   << "123456789012.12";
    QTest::newRow("numeric(30,10)") << "numeric(30,10)" << "12345678901234567890.0123456789"
                                    << "12345678901234567890.012346" << "12345678901234567890.01";
    QTest::newRow("numeric(30,0)") << "numeric(30,0)" << "123456789012345678901234567890"
                                   << "123456789012345678901234567890.000000"
                                   << "123456789012345678901234567890.00";
    QTest::newRow("negative numeric(30,6)") << "numeric(30,6)" << "-123456789012345678901234.567895"
                                            << "-123456789012345678901234.567895"
                                            << "-123456789012345678901234.57";
    QTest::newRow("rounding up through the nines") << "numeric(30,8)" << "99999999999999999999.99999999"
                                                   << "100000000000000000000.000000"
                                                   << "100000000000000000000.00";
    QTest::newRow("16 digits, whole") << "numeric" << "1234567890123456" << "1234567890123456.000000"
                                      << "1234567890123456.00";
    QTest::newRow("NULL") << "numeric(30,10)" << "NULL" << "" << "";
}

inline void checkLongNumber(const Ask &ask, bool postgres)
{
    QFETCH(QString, type);
    QFETCH(QString, literal);
    QFETCH(QString, text);
    QFETCH(QString, wordText);
    if (!postgres)
        QSKIP("SQLite keeps such a number as a real");
    QVERIFY(run(ask, QStringLiteral("drop table if exists Longs")));
    QVERIFY(run(ask, QStringLiteral("create table Longs (ID int primary key, V %1)").arg(type)));
    QVERIFY(run(ask, QStringLiteral("insert into Longs values (1, %1), (2, 1.5)").arg(literal)));
    replyShows(ask, QStringLiteral("Longs"), text);
    if (QTest::currentTestFailed())
        return;
    CSendData word;
    word.Command = REQ_WORD_DATA;
    word.TableName = QStringLiteral("<Word><GRID FIELD=\"V\" CTRL=\"select V from Longs where ID=1\" DOT=\"a.dotx\" "
                                    "SPLIT=\"0\"/></Word>");
    const auto reply = ask(word);
    QVERIFY(reply);
    QVERIFY2(reply->Status == 1, qPrintable(reply->Message));
    QVERIFY2(reply->TotalsXml.contains(QStringLiteral("<V>%1</V>").arg(wordText)), qPrintable(reply->TotalsXml));
}

} // namespace storedvalues
