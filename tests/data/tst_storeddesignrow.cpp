// What the first ROW of a design query's reply says, read the quick way where the document is
// plain and by the stream reader where it is not: both give the same answer.
#include "data/StoredDesignRow.h"

#include <QTest>

namespace {

// Each case builds a whole reply document, hands it to ReadStoredDesignRow and compares all five
// result fields, so a failed read is pinned down as closely as a good one. Qt Test runs reads_data
// first and then reads once for each row of that table. The field list here stands ahead of the
// rows and holds NODETYPE and SHOWOBJECT as text, so a reader that searched for the bare names
// would stop before reaching the ROW.
const QString kFields = QStringLiteral("<FIELD><COL TYPE=\"3\" ATTR=\"0\">NODETYPE</COL>"
                                       "<COL TYPE=\"205\" ATTR=\"0\">SHOWOBJECT</COL></FIELD>");

QString document(const QString &rows)
{
    return QStringLiteral("<DATA>") + kFields + rows + QStringLiteral("</DATA>");
}

} // namespace

class TestStoredDesignRow : public QObject {
    Q_OBJECT

private slots:
    void reads_data()
    {
        // The values streamed into each row below must follow this column order and these types,
        // and reads fetches them by the same names.
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<int>("nodeType");
        QTest::addColumn<bool>("hasShowObject");
        QTest::addColumn<QString>("bufIndex");

        const QString row = QStringLiteral("<ROW><NODETYPE>2</NODETYPE><SHOWOBJECT BufIndex=\"0\"/></ROW>");
        QTest::newRow("as the service writes it") << document(row) << true << true << 2 << true << "0";
        QTest::newRow("with a declaration") << QStringLiteral("<?xml version=\"1.0\"?>") + document(row)
                                            << true << true << 2 << true << "0";
        // A comment, CDATA and a DOCTYPE are left to the stream reader.
        QTest::newRow("with a comment") << document(QStringLiteral("<!-- x -->") + row) << true << true << 2
                                        << true << "0";
        QTest::newRow("type in CDATA")
            << document(QStringLiteral("<ROW><NODETYPE><![CDATA[3]]></NODETYPE><SHOWOBJECT BufIndex=\"1\"/></ROW>"))
            << true << true << 3 << true << "1";
        QTest::newRow("doctype") << QStringLiteral("<!DOCTYPE DATA>") + document(row) << true << true << 2 << true
                                 << "0";
        // The blanks inside NODETYPE must not spoil the number: " 5 " reads as 5.
        QTest::newRow("blanks between elements")
            << document(QStringLiteral("\n <ROW>\n  <NODETYPE> 5 </NODETYPE>\n  <SHOWOBJECT BufIndex=\"2\"/>\n </ROW>\n"))
            << true << true << 5 << true << "2";
        QTest::newRow("only the first row counts")
            << document(row + QStringLiteral("<ROW><NODETYPE>3</NODETYPE><SHOWOBJECT BufIndex=\"9\"/></ROW>"))
            << true << true << 2 << true << "0";
        // Order inside the ROW matters: a SHOWOBJECT met before NODETYPE is passed over, yet the
        // document still counts as parsed.
        QTest::newRow("design before the type is not taken")
            << document(QStringLiteral("<ROW><SHOWOBJECT BufIndex=\"0\"/><NODETYPE>2</NODETYPE></ROW>"))
            << true << true << 2 << false << "";
        // hasShowObject tells only that the element was taken; the index comes back as text, "-1"
        // included.
        QTest::newRow("an empty design cell")
            << document(QStringLiteral("<ROW><NODETYPE>2</NODETYPE><SHOWOBJECT BufIndex=\"-1\"/></ROW>"))
            << true << true << 2 << true << "-1";
        // &#49; is the character 1, so the index must be decoded and not copied raw.
        QTest::newRow("a reference in the index")
            << document(QStringLiteral("<ROW><NODETYPE>2</NODETYPE><SHOWOBJECT BufIndex=\"&#49;\"/></ROW>"))
            << true << true << 2 << true << "1";
        // A missing ROW is no parse error: parsed stays true and only hasRow is false.
        QTest::newRow("no row") << document(QString()) << true << false << 0 << false << "";
        QTest::newRow("a type holding an element")
            << document(QStringLiteral("<ROW><NODETYPE><B>2</B></NODETYPE><SHOWOBJECT BufIndex=\"0\"/></ROW>"))
            << false << true << 0 << false << "";
        // Chopping 4 characters leaves "</D" of the closing tag. The row before it is complete, so
        // its values are filled in although parsed is false; filled fields alone don't prove a
        // whole document.
        QTest::newRow("cut short") << document(row).chopped(4) << false << true << 2 << true << "0";
        QTest::newRow("not a document") << QStringLiteral("数据") << false << false << 0 << false << "";
    }

    void reads()
    {
        QFETCH(QString, xml);
        QFETCH(bool, parsed);
        QFETCH(bool, hasRow);
        QFETCH(int, nodeType);
        QFETCH(bool, hasShowObject);
        QFETCH(QString, bufIndex);
        const StoredDesignRow row = ReadStoredDesignRow(xml);
        QCOMPARE(row.parsed, parsed);
        QCOMPARE(row.hasRow, hasRow);
        QCOMPARE(row.nodeType, nodeType);
        QCOMPARE(row.hasShowObject, hasShowObject);
        QCOMPARE(row.bufIndex, bufIndex);
    }
};

QTEST_MAIN(TestStoredDesignRow)
#include "tst_storeddesignrow.moc"
