// Reply documents and the record as a Contents text, on both engines.
#include "data/CADORecordset.h"
#include "data/COleFile.h"
#include "data/ObjectArchive.h"
#include "data/RecordContents.h"
#include "data/ReplyDocuments.h"
#include "foundation/XmlItems.h"
#include "platform/XmlText.h"
#include "tests/data/service/ServiceDb.h"

#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// QVERIFY2 returns from this helper alone, so after a failed statement the calling test is marked
// failed but runs on. The message joins the engine's last error and the statement.
void exec(CLocalDataService *svc, const QString &sql)
{
    QVERIFY2(svc->Connection().Execute(sql), qPrintable(svc->Connection().GetLastError() + sql));
}

// The statement carries %1, %2 and so on where values belong, and the driver supplies its own
// placeholder text for each position, so one statement serves both engines. The values themselves
// are bound and never become part of the SQL.
void insertBlob(CLocalDataService *svc, const QString &sql, const QList<QVariant> &values)
{
    auto connection = svc->Connection().GetConnection();
    QString text = sql;
    // arg() fills the lowest numbered marker still present, so pass i replaces %(i+1). The values
    // must therefore be listed in the order of the marker numbers.
    for (int i = 0; i < values.size(); ++i)
        text = text.arg(connection->driver()->placeholder(i + 1));
    connection->executeBound(text, values);
}

// The document with the ATTR numbers blanked: they are the engine's, checked apart.
QString withoutAttr(QString document)
{
    // Static, so the pattern is compiled once for the whole run.
    static const QRegularExpression attr(QStringLiteral(" ATTR=\"[0-9]+\""));
    return document.replace(attr, QString());
}

// Collects the text of the elements named after the column, in row order. The header does not
// interfere, because there the column name is the text of a COL element and not an element name.
// An empty cell adds an empty string, so the result keeps one entry per row.
QStringList rowCells(const QString &document, const QString &column)
{
    QStringList out;
    QXmlStreamReader reader(document);
    // readNext() in the condition moves the reader forward. atEnd() also becomes true on a parse
    // error, so a broken document ends the loop with the cells found so far.
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == column)
            out << reader.readElementText();
    return out;
}

} // namespace

// Writes small tables through the service, opens recordsets on them and compares the reply
// documents and Contents texts made from the rows. The global engine rows make QtTest repeat the
// tests for each engine, with m_db supplying the service. Tests drop their table before creating
// it, so they depend neither on order nor on leftovers; D6, for one, is built with different
// columns by three of them.
class TestServiceDocuments : public QObject {
    Q_OBJECT
    ServiceDb m_db;

    // The binary column type is spelled differently by the two engines, so the create statements
    // take it from here.
    QString blobType(const QString &engine) { return m_db.isPostgres(engine) ? "bytea" : "LongBinary"; }

private slots:
    // Rows added here are global data: QtTest runs each test function once per row, and multiplies
    // them with the function's own data rows.
    void initTestCase_data() { addEngineRows(); }
    void cleanupTestCase() { m_db.reset(); }

    // Covers the document's overall form, then paging by changing the same request step by step.
    // The later steps rely on the values the earlier ones left in it.
    void pageOfTwoColumns()
    {
        SERVICE_OR_SKIP(m_db, svc);
        exec(svc, QStringLiteral("drop table if exists D1"));
        exec(svc, QStringLiteral("create table D1 (ID int, NAME varchar(20))"));
        exec(svc, QStringLiteral("insert into D1 values (5,'abc'),(7,'x')"));
        CADORecordset rs(&svc->Connection());
        QVERIFY(rs.OpenQuery(QStringLiteral("select ID,NAME from D1 order by ID")));
        // A request left at its defaults writes both rows, so no page limit applies until PageSize
        // is set below.
        CSendData request;
        CGetData reply;
        const QString doc = SerializeRecordsetXml(request, rs, reply);
        QCOMPARE(withoutAttr(doc),
                 QStringLiteral("<DATA><FIELD><COL TYPE=\"3\">ID</COL><COL TYPE=\"202\">NAME</COL></FIELD>"
                                "<ROW><ID>5</ID><NAME>abc</NAME></ROW><ROW><ID>7</ID><NAME>x</NAME></ROW></DATA>"));
        // The ATTR value may differ between engines, so it is required to be a number and nothing
        // more.
        QVERIFY(doc.contains(QRegularExpression(QStringLiteral("<COL TYPE=\"3\" ATTR=\"[0-9]+\">ID</COL>"))));

        // Pages count from 1: with one row to a page, page 2 is the second row, ID 7.
        request.PageSize = 1;
        request.PageIndex = 2;
        QCOMPARE(rowCells(SerializeRecordsetXml(request, rs, reply), "ID"), QStringList{"7"});
        // Index 0 is taken as the first page, and the correction is written back into the request,
        // which the check for 1 below confirms.
        request.PageIndex = 0;
        QCOMPARE(rowCells(SerializeRecordsetXml(request, rs, reply), "ID"), QStringList{"5"});
        QCOMPARE(request.PageIndex, 1);
        // A page past the end writes no row.
        request.PageIndex = 5;
        QCOMPARE(rowCells(SerializeRecordsetXml(request, rs, reply), "ID"), QStringList{});

        // A recordset that was never opened gives a bare DATA element without a FIELD header,
        // whatever page the request asks for.
        CADORecordset closed(&svc->Connection());
        QCOMPARE(SerializeRecordsetXml(request, closed, reply), QStringLiteral("<DATA/>"));
    }

    // The first ID is (page - 1) * 10, since the IDs start at 0. Page 3 begins at 20 and has 25 -
    // 20 = 5 rows left; page 4 would begin at 30, past the end, so it expects none.
    void pagesOf25_data()
    {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("page 3") << 3 << 20 << 5;
        QTest::newRow("page 2") << 2 << 10 << 10;
        QTest::newRow("page 1") << 1 << 0 << 10;
        QTest::newRow("page 4") << 4 << 0 << 0;
    }
    void pagesOf25()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(int, pageIndex);
        QFETCH(int, first);
        QFETCH(int, count);
        exec(svc, QStringLiteral("drop table if exists D25"));
        exec(svc, QStringLiteral("create table D25 (ID int)"));
        QStringList values;
        // The IDs run from 0 to 24 and equal the row positions, so a cell shows directly which row
        // was written.
        for (int i = 0; i < 25; ++i)
            values << QStringLiteral("(%1)").arg(i);
        exec(svc, QStringLiteral("insert into D25 values ") + values.join(u','));
        CADORecordset rs(&svc->Connection());
        QVERIFY(rs.OpenQuery(QStringLiteral("select ID from D25 order by ID")));
        CSendData request;
        request.PageSize = 10;
        request.PageIndex = pageIndex;
        CGetData reply;
        QStringList expected;
        for (int i = first; i < first + count; ++i)
            expected << QString::number(i);
        QCOMPARE(rowCells(SerializeRecordsetXml(request, rs, reply), "ID"), expected);
    }

    // Checks how numbers, dates and binary values appear as cells, including NULL and empty ones.
    void cellTexts()
    {
        SERVICE_OR_SKIP(m_db, svc);
        exec(svc, QStringLiteral("drop table if exists D2"));
        exec(svc, QStringLiteral("create table D2 (ID int, AMOUNT float, DAY %1, PIC %2)")
                      .arg(m_db.isPostgres(engine) ? "timestamp" : "datetime", blobType(engine)));
        insertBlob(svc, QStringLiteral("insert into D2 values (1, 1.5, NULL, %1)"), {QByteArray("abc")});
        insertBlob(svc, QStringLiteral("insert into D2 values (2, 0, '2026-01-02 03:04:05', %1)"),
                   {QByteArray("defg")});
        // Empty bytes rather than NULL: the row tests that a value of length zero takes no buffer.
        insertBlob(svc, QStringLiteral("insert into D2 values (3, 0, NULL, %1)"), {QByteArray("")});
        CADORecordset rs(&svc->Connection());
        QVERIFY(rs.OpenQuery(QStringLiteral("select * from D2 order by ID")));
        CSendData request;
        // With this set, binary content travels in reply.Buffers and the cell carries just the
        // index of its buffer.
        request.BinaryAsBuffers = 1;
        CGetData reply;
        const QString doc = SerializeRecordsetXml(request, rs, reply);
        // Floats are written with six decimals, so 1.5 becomes 1.500000 and 0 becomes 0.000000.
        QCOMPARE(rowCells(doc, "AMOUNT"), (QStringList{"1.500000", "0.000000", "0.000000"}));
        // A NULL date still writes its element, with empty text, so the rows keep the same set of
        // cells.
        QCOMPARE(rowCells(doc, "DAY"), (QStringList{"", "2026-01-02 03:04:05", ""}));
        QVERIFY(doc.contains(QStringLiteral("<PIC BufIndex=\"0\"/>")));
        QVERIFY(doc.contains(QStringLiteral("<PIC BufIndex=\"1\"/>")));
        // Index -1 marks a cell without content. Three rows therefore give two buffers, numbered
        // in row order: abc is 0 and defg is 1.
        QVERIFY(doc.contains(QStringLiteral("<PIC BufIndex=\"-1\"/>")));
        QCOMPARE(reply.Buffers.size(), size_t(2));
        QCOMPARE(reply.Buffers[0]->Data, QByteArray("abc"));
        QCOMPARE(reply.Buffers[1]->Data, QByteArray("defg"));
    }

    // Cell texts are escaped as QXmlStreamWriter escapes them, so peers read the same documents.
    void escapedCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup") << QStringLiteral("a<b>&c\"d'e");
        QTest::newRow("line breaks and tab") << QStringLiteral("one\r\ntwo\tthree\rfour\n");
        // These characters are not allowed in XML 1.0, not even as character references, so the
        // document can be read back only if they do not reach it.
        QTest::newRow("control characters") << (QStringLiteral("x") + QChar(1) + QChar(0x0b) + QChar(0x1f) + u'y');
        QTest::newRow("non-characters") << (QStringLiteral("x") + QChar(0xfffe) + QChar(0xffff) + u'y');
        // The emoji takes two QChars that must stay together; escaping one unit at a time must not
        // split or drop them.
        QTest::newRow("surrogate pair and Chinese") << QStringLiteral("全部 \U0001F600 >");
        QTest::newRow("empty") << QString();
    }
    // Builds the expected row with QXmlStreamWriter and compares it with the end of the document.
    // The header is left out of the comparison because its ATTR numbers depend on the engine.
    void escapedCells()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, text);
        exec(svc, QStringLiteral("drop table if exists D6"));
        exec(svc, QStringLiteral("create table D6 (ID int, T varchar(40))"));
        insertBlob(svc, QStringLiteral("insert into D6 values (1, %1)"), {text});
        CADORecordset rs(&svc->Connection());
        QVERIFY(rs.OpenQuery(QStringLiteral("select ID,T from D6")));
        CSendData request;
        CGetData reply;
        const QString doc = SerializeRecordsetXml(request, rs, reply);
        // The text as the engine keeps it (SQLite stores the non-characters as replacements).
        QString stored;
        // Serializing walks the recordset, so the cursor has to be put back on the row before the
        // field is read.
        rs.MoveFirst();
        QVERIFY(rs.GetFieldString(QStringLiteral("T"), stored));
        QString expected;
        QXmlStreamWriter writer(&expected);
        writer.writeStartElement(QStringLiteral("ROW"));
        WriteXmlTextElement(writer, QStringLiteral("ID"), QStringLiteral("1"));
        WriteXmlTextElement(writer, QStringLiteral("T"), stored);
        writer.writeEndElement();
        QVERIFY2(doc.endsWith(expected + QStringLiteral("</DATA>")), qPrintable(doc));
        QXmlStreamReader reader(doc);
        QVERIFY(reader.readNextStartElement());
        // The reader reports an error only once it reaches the faulty place, so the whole document
        // is read before hasError() is asked.
        while (!reader.atEnd())
            reader.readNext();
        QVERIFY(!reader.hasError());
    }

    // A binary column holding a serialized COleFile is shown as its display name, a colon and its
    // stored name. The content stays out of the reply, so no buffer is added.
    void attachmentText()
    {
        SERVICE_OR_SKIP(m_db, svc);
        exec(svc, QStringLiteral("drop table if exists D3"));
        exec(svc, QStringLiteral("create table D3 (ID int, ATT %1)").arg(blobType(engine)));
        COleFile file;
        file.DisplayName = QStringLiteral("report.doc");
        file.StoredName = QStringLiteral("plan.doc");
        insertBlob(svc, QStringLiteral("insert into D3 values (1, %1)"), {ObjectToBytes(file)});
        CADORecordset rs(&svc->Connection());
        QVERIFY(rs.OpenQuery(QStringLiteral("select * from D3")));
        CSendData request;
        CGetData reply;
        QCOMPARE(rowCells(SerializeRecordsetXml(request, rs, reply), "ATT"),
                 QStringList{"report.doc:plan.doc"});
        QVERIFY(reply.Buffers.empty());
    }

    // Column names must become valid element names. Leading digits are cut, so 1ST_VALUE becomes
    // ST_VALUE; 123 has nothing left and takes a made-up name instead.
    void columnNames()
    {
        SERVICE_OR_SKIP(m_db, svc);
        exec(svc, QStringLiteral("drop table if exists D4"));
        exec(svc, QStringLiteral("create table D4 (A int)"));
        exec(svc, QStringLiteral("insert into D4 values (1),(2)"));
        CADORecordset rs(&svc->Connection());
        QVERIFY(rs.OpenQuery(QStringLiteral(
            "select A as \"1ST_VALUE\", A as \"123\", A as \"count(*)\", A+1 from D4 order by A")));
        CSendData request;
        CGetData reply;
        const QString doc = SerializeRecordsetXml(request, rs, reply);
        QVERIFY2(doc.contains(QStringLiteral(">ST_VALUE</COL>")), qPrintable(doc));
        QVERIFY(doc.contains(QStringLiteral(">F1</COL>")));
        // The substitute is F and a number, which here equals the column's position counted from
        // 0: 123 is column 1, count(*) column 2 and A+1 column 3. Header and rows must use the
        // same name.
        QVERIFY(doc.contains(QStringLiteral("<ST_VALUE>1</ST_VALUE><F1>1</F1>")));
        // A name "count(*)" and the unnamed A+1 have no valid element name.
        QVERIFY(doc.contains(QStringLiteral("<F2>1</F2><F3>2</F3>")));
        QXmlStreamReader reader(doc);
        while (!reader.atEnd())
            reader.readNext();
        QVERIFY(!reader.hasError());
    }

    void nameRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::addColumn<bool>("valid");
        QTest::newRow("leading digits") << "2NDNAME" << "NDNAME" << true;
        // Stripping leaves an empty string, which must not count as a valid element name; this is
        // the case that leads to the F names in columnNames.
        QTest::newRow("digits only") << "123" << "" << false;
        QTest::newRow("chinese") << QStringLiteral("金额") << QStringLiteral("金额") << true;
        QTest::newRow("expression") << "COUNT(*)" << "COUNT(*)" << false;
        QTest::newRow("blank inside") << "A B" << "A B" << false;
    }
    // Validity is asked of the stripped text, not of the original, in the same order a column name
    // goes through both steps.
    void nameRules()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QFETCH(bool, valid);
        QCOMPARE(StripLeadingDigits(text), stripped);
        QCOMPARE(IsXmlElementName(stripped), valid);
    }

    // SerializeRemainingRowsXml starts at the cursor and ignores paging: from row 2 it writes 2
    // and 3 although PageSize is 1. Unlike SerializeRecordsetXml it leaves PageIndex at 0, and it
    // ends with the recordset at EOF.
    void remainingRows()
    {
        SERVICE_OR_SKIP(m_db, svc);
        exec(svc, QStringLiteral("drop table if exists D5"));
        exec(svc, QStringLiteral("create table D5 (ID int)"));
        exec(svc, QStringLiteral("insert into D5 values (1),(2),(3)"));
        CADORecordset rs(&svc->Connection());
        QVERIFY(rs.OpenQuery(QStringLiteral("select ID from D5 order by ID")));
        rs.MoveNext();
        CSendData request;
        request.PageSize = 1;
        request.PageIndex = 0;
        CGetData reply;
        QCOMPARE(rowCells(SerializeRemainingRowsXml(request, rs, reply), "ID"), (QStringList{"2", "3"}));
        QCOMPARE(request.PageIndex, 0);
        QVERIFY(rs.IsEOF());
    }

    void storedRows()
    {
        SERVICE_OR_SKIP(m_db, svc);
        exec(svc, QStringLiteral("drop table if exists Bill"));
        exec(svc, QStringLiteral("create table Bill (ID int, ShowObject varchar(50), ATT %1)")
                      .arg(blobType(engine)));
        // ShowObject is a plain varchar here, yet it must be replied as a buffer. The NULL in ATT
        // adds none, which is why one buffer is expected in total.
        exec(svc, QStringLiteral("insert into Bill values (9, 'design', NULL)"));
        CGetData reply;
        QueryStoredRowXml(*svc, BoundText{QStringLiteral("select * from Bill where ID=9"), {}}, reply);
        // The element name is upper case on both engines, however the engine reports the column's
        // name.
        QVERIFY2(reply.DataXml.contains(QStringLiteral("<SHOWOBJECT BufIndex=\"0\"/>")), qPrintable(reply.DataXml));
        QCOMPARE(rowCells(reply.DataXml, "ID"), QStringList{"9"});
        QCOMPARE(reply.Buffers.size(), size_t(1));

        CGetData none;
        // The old text shows that a query without a row clears DataXml instead of leaving the
        // previous document in place.
        none.DataXml = QStringLiteral("old");
        QueryStoredRowXml(*svc, BoundText{QStringLiteral("select * from Bill where ID=10"), {}}, none);
        QCOMPARE(none.DataXml, QString());

        CADORecordset rs(&svc->Connection());
        QVERIFY(rs.OpenQuery(QStringLiteral("select ID from Bill")));
        CGetData stored;
        // The same row document can be made from a recordset that is already open, here with a
        // single column.
        SerializeStoredRowXml(*svc, rs, stored);
        QCOMPARE(rowCells(stored.DataXml, "ID"), QStringList{"9"});
    }

    // A record becomes one Contents element with an ITEM per column, the column name in KEY and
    // the value as text. PIC stands between the text columns to show that a binary column is
    // skipped: five columns give four items.
    void recordAsContents()
    {
        SERVICE_OR_SKIP(m_db, svc);
        exec(svc, QStringLiteral("drop table if exists D6"));
        exec(svc, QStringLiteral("create table D6 (NAME varchar(20), PIC %1, NOTE varchar(20), DAY %2, "
                                 "AMOUNT float)")
                      .arg(blobType(engine), m_db.isPostgres(engine) ? "timestamp" : "datetime"));
        // The doubled quote is SQL's way to write one, so the stored NOTE is x'y.
        insertBlob(svc, QStringLiteral("insert into D6 values ('a<b & \"c\"', %1, 'x''y', "
                                       "'2026-03-04 05:06:07', 2.25)"),
                   {QByteArray("zz")});
        const QString text = QueryAsContentsText(*svc, BoundText{QStringLiteral("select * from D6"), {}});
        QCOMPARE(text.count(QStringLiteral("<ITEM ")), 4);
        QVERIFY(text.startsWith(QStringLiteral("<Contents><ITEM KEY=\"")));
        QVERIFY(text.endsWith(QStringLiteral("</ITEM></Contents>")));
        QList<QPair<QString, QString>> items;
        QXmlStreamReader reader(text);
        reader.readNextStartElement();
        // readElementText() stops at the end tag of the ITEM, so the next call finds its sibling
        // and returns false at the end of Contents.
        while (reader.readNextStartElement()) {
            const QString key = reader.attributes().value(QStringLiteral("KEY")).toString();
            // The engines may report column names in different case, so the keys are compared in
            // upper case.
            items.append({key.toUpper(), reader.readElementText()});
        }
        QVERIFY(!reader.hasError());
        QCOMPARE(items, (QList<QPair<QString, QString>>{{"NAME", "a<b & \"c\""},
                                                        {"NOTE", "x'y"},
                                                        {"DAY", "2026-03-04 05:06:07"},
                                                        {"AMOUNT", "2.250000"}}));
        // No row gives an empty string, whereas a row with nothing but binary columns gives an
        // empty Contents element. Callers can tell the two apart.
        QCOMPARE(QueryAsContentsText(*svc, BoundText{QStringLiteral("select * from D6 where 1=0"), {}}), QString());
        CADORecordset rs(&svc->Connection());
        QVERIFY(rs.OpenQuery(QStringLiteral("select PIC from D6")));
        QCOMPARE(RecordAsContentsText(rs), QStringLiteral("<Contents></Contents>"));
    }

    // A record's values reach its Contents text as the text they are; characters XML cannot
    // carry are left out, so the text always reads.
    void recordAsContentsHostile_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("img") << QStringLiteral("<img src=x onerror=\"a()\">");
        QTest::newRow("script end") << QStringLiteral("</script><script>");
        QTest::newRow("attribute end") << QStringLiteral("\"'><svg onload=a()>");
        QTest::newRow("ampersand and CDATA end") << QStringLiteral("A & B ]]>");
        // From here on the values hold characters XML 1.0 cannot carry, while the rows above hold
        // markup that has to come back unchanged.
        QTest::newRow("U+0001") << (QStringLiteral("a") + QChar(1) + u'b');
        QTest::newRow("vertical tab") << (QStringLiteral("a") + QChar(0x0b) + u'b');
        QTest::newRow("U+FFFF") << (QStringLiteral("a") + QChar(0xffff) + u'b');
    }
    // Parses the text and compares the value read with XmlCarriableText of the stored one. The
    // stored value is fetched back first, because the engine may already have changed a character
    // on insert.
    void recordAsContentsHostile()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, value);
        exec(svc, QStringLiteral("drop table if exists D6"));
        exec(svc, QStringLiteral("create table D6 (NOTE varchar(40))"));
        insertBlob(svc, QStringLiteral("insert into D6 values (%1)"), {value});
        CADORecordset rs(&svc->Connection());
        QVERIFY(rs.OpenQuery(QStringLiteral("select NOTE from D6")));
        rs.MoveFirst();
        QString stored;
        QVERIFY(rs.GetFieldString(QStringLiteral("NOTE"), stored));
        const QString text = RecordAsContentsText(rs);
        QXmlStreamReader reader(text);
        // The first call enters Contents, the second its single ITEM.
        QVERIFY(reader.readNextStartElement());
        QVERIFY(reader.readNextStartElement());
        QCOMPARE(reader.readElementText(), XmlCarriableText(stored));
        // Reading on to the end also catches an error behind the item, such as a value that closed
        // its element early.
        while (!reader.atEnd())
            reader.readNext();
        QVERIFY2(!reader.hasError(), qPrintable(text));
    }
};

// The guiless main runs on QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestServiceDocuments)
#include "tst_service_documents.moc"
