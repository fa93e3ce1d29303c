// The rows of a spreadsheet import as each engine stores them (on PostgreSQL streamed into COPY,
// on SQLite through the prepared insert): texts holding the characters COPY escapes, NULL for
// empty cells, dates, bytes, rows that leave a number to its default between rows that give it,
// imported keys, and a row the engine refuses in the middle of the rows, named by its sheet row
// with nothing stored.
#include "data/ImportTable.h"
#include "tests/data/service/HandlersFixture.h"

#include <QTest>

using namespace handlers;

namespace {

using SheetRows = QList<QStringList>;

// The rows as the import dialog makes them, each from the sheet row after the title row; a
// null text is a cell the row leaves out.
std::shared_ptr<const ImportTable> sheet(const QStringList &columns, const SheetRows &rows)
{
    auto table = std::make_shared<ImportTable>(columns);
    int sheetRow = 1;
    for (const QStringList &row : rows) {
        table->startRow(++sheetRow);
        for (const QString &cell : row) {
            if (cell.isNull()) {
                table->leaveCell();
                continue;
            }
            table->cellText() += cell.toUtf8();
            table->endCell();
        }
    }
    return table;
}

} // namespace

class TestImportRows : public QObject {
    Q_OBJECT
    ServiceDb m_db;

private slots:
    void initTestCase_data() { addEngineRows(); }
    void cleanupTestCase() { m_db.reset(); }

    void storesRowsAsRead_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<SheetRows>("sheetRows");
        // The columns read back (ID order), as "a|b" texts.
        QTest::addColumn<QString>("read");
        QTest::addColumn<QStringList>("stored");
        const QString name = QStringLiteral("NAME");
        QTest::newRow("texts COPY escapes")
            << QStringList{name}
            << SheetRows{{QStringLiteral("tab\there")}, {QStringLiteral("back\\slash\\")},
                         {QStringLiteral("two\nlines")}, {QStringLiteral("carriage\rreturn")},
                         {QStringLiteral("\\N")}, {QStringLiteral("\\.")}, {QStringLiteral("quotes '\" ,;")},
                         {QStringLiteral("客户\\t甲")}, {QStringLiteral("  ")}, {QString()}}
            // A blank cell is NULL; a cell the row leaves out keeps the default.
            << QStringLiteral("coalesce(NAME, 'NULL')")
            << QStringList{QStringLiteral("tab\there"), QStringLiteral("back\\slash\\"), QStringLiteral("two\nlines"),
                           QStringLiteral("carriage\rreturn"), QStringLiteral("\\N"), QStringLiteral("\\."),
                           QStringLiteral("quotes '\" ,;"), QStringLiteral("客户\\t甲"), QStringLiteral("NULL"),
                           QStringLiteral("默认")};
        // An empty number leaves its column to the default; the rows keep the sheet's order.
        QTest::newRow("mixed column patterns")
            << QStringList{name, QStringLiteral("QTY")}
            << SheetRows{{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QString()},
                         {QStringLiteral("c"), QStringLiteral("")}, {QStringLiteral("d"), QStringLiteral("4")},
                         {QString(), QString()}, {QStringLiteral("f"), QStringLiteral(" 6 ")}}
            << QStringLiteral("coalesce(NAME, 'NULL') || '/' || cast(QTY as varchar(10))")
            << QStringList{QStringLiteral("a/1"), QStringLiteral("b/5"), QStringLiteral("c/5"),
                           QStringLiteral("d/4"), QStringLiteral("默认/5"), QStringLiteral("f/6")};
        QTest::newRow("dates")
            << QStringList{QStringLiteral("MADE")}
            << SheetRows{{QStringLiteral("2024-02-29 13:45:07")}, {QStringLiteral("2024-03-05")}, {QStringLiteral("")}}
            << QStringLiteral("coalesce(cast(MADE as varchar(30)), 'NULL')")
            << QStringList{QStringLiteral("2024-02-29 13:45:07"), QStringLiteral("2024-03-05 00:00:00"),
                           QStringLiteral("NULL")};
        QTest::newRow("numbers")
            << QStringList{QStringLiteral("PRICE"), QStringLiteral("QTY")}
            << SheetRows{{QStringLiteral("1.25"), QStringLiteral("-7")}, {QStringLiteral("-0.5"), QStringLiteral("2.00")}}
            << QStringLiteral("cast(PRICE as varchar(20)) || '/' || cast(QTY as varchar(10))")
            << QStringList{QStringLiteral("1.25/-7"), QStringLiteral("-0.5/2")};
        // Bytes are given as base64: 00 09 5C 0A 0D FF.
        QTest::newRow("bytes")
            << QStringList{QStringLiteral("DATA")} << SheetRows{{QStringLiteral("AAlcCg3/")}, {QStringLiteral("")}}
            << QStringLiteral("coalesce(%1, 'NULL')") << QStringList{QStringLiteral("00095c0a0dff"), QStringLiteral("NULL")};
        // Keys the sheet gives: the next add is numbered past them.
        QTest::newRow("imported keys")
            << QStringList{QStringLiteral("ID"), name}
            << SheetRows{{QStringLiteral("10"), QStringLiteral("x")}, {QStringLiteral("12"), QStringLiteral("y")}}
            << QStringLiteral("cast(ID as varchar(10)) || '/' || NAME")
            << QStringList{QStringLiteral("10/x"), QStringLiteral("12/y"), QStringLiteral("13/默认")};
    }
    void storesRowsAsRead()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QStringList, columns);
        QFETCH(SheetRows, sheetRows);
        QFETCH(QString, read);
        QFETCH(QStringList, stored);
        const bool postgres = m_db.isPostgres(engine);
        CDbConnection &db = svc->Connection();
        makeTable(db, postgres);
        CSendData r = request(REQ_IMPORT_ROWS);
        r.TableName = QStringLiteral("Streamed");
        r.KeyField = QStringLiteral("ID");
        r.ImportRows = sheet(columns, sheetRows);
        auto reply = run(svc, r);
        QVERIFY2(reply->Status == 1, qPrintable(reply->Message));
        if (QTest::currentDataTag() == QLatin1String("imported keys"))
            QVERIFY(exec(db, QStringLiteral("insert into Streamed (QTY) values (1)")));
        const QString column = !read.contains(u'%') ? read
            : read.arg(postgres ? QStringLiteral("encode(DATA, 'hex')") : QStringLiteral("nullif(lower(hex(DATA)), '')"));
        QCOMPARE(rows(db, QStringLiteral("select %1 as V from Streamed order by ID").arg(column)), stored);
        QVERIFY(exec(db, QStringLiteral("drop table Streamed")));
    }

    // A value the engine refuses in row N of many (past the first block of rows sent): the reply
    // names that row of the sheet and its reason, and nothing is stored.
    void refusedRowNamed_data()
    {
        QTest::addColumn<int>("refusedAt");
        QTest::newRow("first row") << 0;
        QTest::newRow("row 3000 of 5000") << 2999;
        QTest::newRow("last row") << 4999;
    }
    void refusedRowNamed()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(int, refusedAt);
        const bool postgres = m_db.isPostgres(engine);
        CDbConnection &db = svc->Connection();
        makeTable(db, postgres);
        // A unique name refuses its second row on both engines.
        QVERIFY(exec(db, QStringLiteral("create unique index StreamedName on Streamed (NAME)")));
        // Rows of about 100 bytes, one in 1000 leaving its number out: runs of rows longer than
        // a block of the stream.
        const QString padding(40, u'x');
        SheetRows sheetRows;
        for (int i = 0; i < 5000; ++i)
            sheetRows.append({QStringLiteral("第%1行的名字\t含制表符%2").arg(i == refusedAt ? 0 : i + 1).arg(padding),
                              i % 1000 == 500 ? QString() : QString::number(i)});
        sheetRows.prepend({QStringLiteral("第0行的名字\t含制表符%1").arg(padding), QStringLiteral("1")});
        CSendData r = request(REQ_IMPORT_ROWS);
        r.TableName = QStringLiteral("Streamed");
        r.KeyField = QStringLiteral("ID");
        r.ImportRows = sheet({QStringLiteral("NAME"), QStringLiteral("QTY")}, sheetRows);
        auto reply = run(svc, r);
        QCOMPARE(reply->Status, 0);
        // The title row counted: the first sheet row is row 2, and the refused one follows the
        // row prepended.
        QVERIFY2(reply->Message.startsWith(QStringLiteral("共有1行不能导入")), qPrintable(reply->Message));
        QVERIFY2(reply->Message.contains(QStringLiteral("\n第%1行: ").arg(refusedAt + 3)), qPrintable(reply->Message));
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from Streamed")), QStringLiteral("0"));
        QVERIFY(exec(db, QStringLiteral("drop table Streamed")));
    }

    // A row refused at the end of a large sheet: the rows before it go to the engine about once
    // (only those of the refused row's savepoint again), as PostgreSQL's own count of the rows
    // inserted into the table, the rolled-back ones included, shows.
    void lateRefusalSendsRowsOnce()
    {
        SERVICE_OR_SKIP(m_db, svc);
        if (!m_db.isPostgres(engine))
            QSKIP("counted from PostgreSQL's table statistics; SQLite undoes the refused insert alone");
        CDbConnection &db = svc->Connection();
        makeTable(db, true);
        QVERIFY(exec(db, QStringLiteral("create unique index StreamedName on Streamed (NAME)")));
        constexpr int kRows = 60000;
        SheetRows sheetRows;
        for (int i = 0; i < kRows; ++i)
            sheetRows.append({QStringLiteral("名字%1").arg(i == kRows - 1 ? 0 : i), QString::number(i)});
        CSendData r = request(REQ_IMPORT_ROWS);
        r.TableName = QStringLiteral("Streamed");
        r.KeyField = QStringLiteral("ID");
        r.ImportRows = sheet({QStringLiteral("NAME"), QStringLiteral("QTY")}, sheetRows);
        auto reply = run(svc, r);
        QCOMPARE(reply->Status, 0);
        QVERIFY2(reply->Message.contains(QStringLiteral("\n第%1行: ").arg(kRows + 1)), qPrintable(reply->Message));
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from Streamed")), QStringLiteral("0"));
        // This session's counts reach the statistics once it is idle after the forced flush.
        QVERIFY(exec(db, QStringLiteral("select pg_stat_force_next_flush()")));
        const int inserted =
            scalar(db, QStringLiteral("select n_tup_ins from pg_stat_user_tables where relid = 'streamed'::regclass")).toInt();
        QVERIFY2(inserted >= kRows - 1 && inserted < kRows * 3 / 2, qPrintable(QString::number(inserted)));
        QVERIFY(exec(db, QStringLiteral("drop table Streamed")));
    }

    // Rows refused by the conversion and by the engine among many, two of them in one run of
    // streamed rows: each is named once, in the sheet's order, and nothing is stored.
    void refusedRowsNamedOnce()
    {
        SERVICE_OR_SKIP(m_db, svc);
        CDbConnection &db = svc->Connection();
        makeTable(db, m_db.isPostgres(engine));
        QVERIFY(exec(db, QStringLiteral("create unique index StreamedName on Streamed (NAME)")));
        SheetRows sheetRows;
        for (int i = 0; i < 5000; ++i)
            sheetRows.append({QStringLiteral("名字%1").arg(i), QString::number(i)});
        sheetRows[10][1] = QStringLiteral("abc");             // not a number
        sheetRows[3000][0] = QStringLiteral("名字1");          // a name already given
        sheetRows[3001][1] = QStringLiteral("12x");           // not a number, streamed after the refusal
        sheetRows[4999][0] = QStringLiteral("名字2");
        CSendData r = request(REQ_IMPORT_ROWS);
        r.TableName = QStringLiteral("Streamed");
        r.KeyField = QStringLiteral("ID");
        r.ImportRows = sheet({QStringLiteral("NAME"), QStringLiteral("QTY")}, sheetRows);
        auto reply = run(svc, r);
        QCOMPARE(reply->Status, 0);
        QVERIFY2(reply->Message.startsWith(QStringLiteral("共有4行不能导入")), qPrintable(reply->Message));
        // The title row counted: sheet row = index + 2.
        qsizetype at = 0;
        for (const int row : {12, 3002, 3003, 5001}) {
            const qsizetype found = reply->Message.indexOf(QStringLiteral("\n第%1行: ").arg(row));
            QVERIFY2(found > at, qPrintable(reply->Message));
            at = found;
        }
        QCOMPARE(reply->Message.count(QStringLiteral("行: ")), 4);
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from Streamed")), QStringLiteral("0"));
        QVERIFY(exec(db, QStringLiteral("drop table Streamed")));
    }

    // A cell left empty in a column without a default is NULL; one whose column has a default
    // keeps it, whichever rows around it give the columns.
    void emptyCellsWithoutDefault()
    {
        SERVICE_OR_SKIP(m_db, svc);
        CDbConnection &db = svc->Connection();
        makeTable(db, m_db.isPostgres(engine));
        SheetRows sheetRows;
        for (int i = 0; i < 6; ++i)
            sheetRows.append({QStringLiteral("n%1").arg(i), i % 2 ? QString() : QStringLiteral("%1.5").arg(i),
                              i % 3 ? QStringLiteral("") : QString::number(i)});
        CSendData r = request(REQ_IMPORT_ROWS);
        r.TableName = QStringLiteral("Streamed");
        r.KeyField = QStringLiteral("ID");
        r.ImportRows = sheet({QStringLiteral("NAME"), QStringLiteral("PRICE"), QStringLiteral("QTY")}, sheetRows);
        auto reply = run(svc, r);
        QVERIFY2(reply->Status == 1, qPrintable(reply->Message));
        QCOMPARE(rows(db, QStringLiteral("select NAME || '/' || coalesce(cast(PRICE as varchar(20)), 'NULL') || '/' "
                                         "|| cast(QTY as varchar(10)) as V from Streamed order by ID")),
                 (QStringList{QStringLiteral("n0/0.5/0"), QStringLiteral("n1/NULL/5"), QStringLiteral("n2/2.5/5"),
                              QStringLiteral("n3/NULL/3"), QStringLiteral("n4/4.5/5"), QStringLiteral("n5/NULL/5")}));
        QVERIFY(exec(db, QStringLiteral("drop table Streamed")));
    }

private:
    static void makeTable(CDbConnection &db, bool postgres)
    {
        QVERIFY(exec(db, QStringLiteral("drop table if exists Streamed")));
        QVERIFY(exec(db, postgres
                             ? QStringLiteral("create table Streamed (ID int generated by default as identity primary key, "
                                              "NAME varchar(100) default '默认', QTY int default 5, PRICE float8, "
                                              "MADE timestamp, DATA bytea)")
                             : QStringLiteral("create table Streamed (ID integer primary key, NAME varchar(100) "
                                              "default '默认', QTY int default 5, PRICE real, MADE datetime, "
                                              "DATA blob)")));
    }
};

QTEST_GUILESS_MAIN(TestImportRows)
#include "tst_importrows.moc"
