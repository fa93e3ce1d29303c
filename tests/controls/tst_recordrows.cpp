// Reading record-set reply documents: documents as the data service writes them, documents in
// other forms a reader must take alike, and malformed ones, each with the rows expected.
#include "controls/PlainRecordRows.h"
#include "controls/RecordRows.h"

#include <QTest>

namespace {

// The reading as one text: columns "name:type:attr", then per row "CNT|cell=text|...".
QString reading(const QList<DataReplyColumn> &columns, const QList<RecordRow> &rows)
{
    QStringList out;
    for (const DataReplyColumn &column : columns)
        out << QStringLiteral("%1:%2:%3").arg(column.name).arg(column.type).arg(column.attr);
    for (const RecordRow &row : rows) {
        // The count leads the list, so a row without cells reads as the bare count, such as "0".
        QStringList cells{QString::number(row.childCount)};
        for (const DataReplyCell &cell : row.cells)
            cells << cell.name + u'=' + cell.text;
        out << cells.join(u'|');
    }
    // Line breaks go only between entries, so no columns and no rows give the empty text that
    // "empty document" expects.
    return out.join(u'\n');
}

const QString kField = QStringLiteral("<FIELD><COL TYPE=\"3\" ATTR=\"116\">ID</COL>"
                                      "<COL TYPE=\"202\" ATTR=\"100\">名称</COL></FIELD>");
const QString kColumns = QStringLiteral("ID:3:116\n名称:202:100");

} // namespace

class TestRecordRows : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with documents() by the _data suffix and runs that function once per row
    // added here.
    void documents_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected");
        // The reference &#13; keeps its carriage return, so "\r\n" survives here, unlike the raw
        // breaks further down. A ROW without CNT counts 0, and both <名称></名称> and <名称/> give a
        // cell with empty text.
        QTest::newRow("written rows") << QStringLiteral("<DATA>") + kField
                + QStringLiteral("<ROW CNT=\"2\"><ID>1</ID><名称>a&lt;b&gt;&amp;&quot;&apos;&#13;\nc&#x41;&#66;</名称></ROW>"
                                 "<ROW CNT=\"0\"><ID>2</ID><名称></名称></ROW><ROW><ID>3</ID><名称/></ROW></DATA>")
                                      << true
                                      << kColumns + QStringLiteral("\n2|ID=1|名称=a<b>&\"'\r\ncAB\n0|ID=2|名称=\n0|ID=3|名称=");
        // CNT decodes to "a1", which is no number, so the count is 0 and the row stays. X is
        // skipped with its nested Y, while PIC becomes a cell although FIELD does not name it.
        QTest::newRow("buffer cell, other elements skipped") << QStringLiteral("<DATA>") + kField
                + QStringLiteral("<X a=\"1\"><Y>z</Y></X><ROW CNT=\"a&#49;\"><ID BufIndex=\"0\"/><PIC>p</PIC></ROW></DATA>")
                                                            << true
                                                            << kColumns + QStringLiteral("\n0|ID=|PIC=p");
        QTest::newRow("empty document") << QStringLiteral("<DATA/>") << true << QString();
        QTest::newRow("surrogate pair") << QStringLiteral("<DATA><ROW><T>\U0001F600</T></ROW></DATA>") << true
                                        << QStringLiteral("0|T=\U0001F600");
        // Forms a writer of our own does not make, read as any reader reads them.
        QTest::newRow("declaration and comment")
            << QStringLiteral("<?xml version=\"1.0\"?><!-- c --><DATA>") + kField + QStringLiteral("<ROW CNT=\"1\"><ID>7</ID></ROW></DATA>")
            << true << kColumns + QStringLiteral("\n1|ID=7");
        // Whitespace between elements must not turn into cells, and single quotes or spaces around
        // the equals sign are valid XML.
        QTest::newRow("indented") << QStringLiteral("<DATA>\n  <ROW CNT = '3'>\n    <T>x</T>\n  </ROW>\n</DATA>") << true
                                  << QStringLiteral("3|T=x");
        // XML turns a raw "\r\n" or a lone "\r" into "\n", so "a\r\nb\rc" reads as three lines;
        // CDATA content is taken literally.
        QTest::newRow("raw line breaks and CDATA")
            << QStringLiteral("<DATA><ROW><T>a\r\nb\rc</T><U><![CDATA[<&>]]></U></ROW></DATA>") << true
            << QStringLiteral("0|T=a\nb\nc|U=<&>");
        QTest::newRow("attribute whitespace") << QStringLiteral("<DATA><ROW CNT=\"\t5\"><T>x</T></ROW></DATA>") << true
                                              << QStringLiteral("5|T=x");
        // Malformed documents.
        QTest::newRow("mismatched end") << QStringLiteral("<DATA><ROW><T>x</U></ROW></DATA>") << false << QString();
        QTest::newRow("attribute twice") << QStringLiteral("<DATA><ROW CNT=\"1\" CNT=\"2\"/></DATA>") << false << QString();
        // U+0001 is not a character XML 1.0 allows, even as a reference.
        QTest::newRow("bad reference") << QStringLiteral("<DATA><ROW><T>&#1;</T></ROW></DATA>") << false << QString();
        // XML predefines only lt, gt, amp, quot and apos; without a DTD, nbsp is undefined.
        QTest::newRow("unknown entity") << QStringLiteral("<DATA><ROW><T>&nbsp;</T></ROW></DATA>") << false << QString();
        QTest::newRow("cut short") << QStringLiteral("<DATA><ROW><T>x</T>") << false << QString();
        QTest::newRow("no root") << QString() << false << QString();
    }
    void documents()
    {
        QFETCH(QString, xml);
        QFETCH(bool, ok);
        QFETCH(QString, expected);
        QList<DataReplyColumn> columns;
        QList<RecordRow> rows;
        // A failing QCOMPARE leaves the function, so the lists are compared only after the result
        // matched. For malformed input their content is left unchecked.
        QCOMPARE(ReadRecordRows(xml, &columns, &rows), ok);
        if (ok)
            QCOMPARE(reading(columns, rows), expected);
        // Documents in the written form take the quick road, with the same reading.
        const QByteArray tag(QTest::currentDataTag());
        // These tags must match the newRow names above: a renamed row would silently lose this
        // second check.
        if (tag == "written rows" || tag == "buffer cell, other elements skipped" || tag == "surrogate pair") {
            // The lists still hold the first reading, so the comparison passes only if this call
            // replaces their content instead of appending.
            QVERIFY(ReadPlainRecordRows(xml, &columns, &rows));
            QCOMPARE(reading(columns, rows), expected);
        }
    }

    // Cells share the names of their columns, also out of order.
    void cellNamesShared()
    {
        QList<DataReplyColumn> columns;
        QList<RecordRow> rows;
        QVERIFY(ReadRecordRows(QStringLiteral("<DATA>") + kField + QStringLiteral("<ROW><名称>n</名称><ID>1</ID></ROW></DATA>"),
                               &columns, &rows));
        // Checked first because rows[0] needs a row to exist.
        QCOMPARE(rows.size(), 1);
        // Comparing constData() compares addresses, so equal text in a separate buffer fails. The
        // row starts with 名称, hence cell 0 pairs with column 1.
        QCOMPARE(rows[0].cells[0].name.constData(), columns[1].name.constData());
        QCOMPARE(rows[0].cells[1].name.constData(), columns[0].name.constData());
    }
};

QTEST_GUILESS_MAIN(TestRecordRows)
#include "tst_recordrows.moc"
