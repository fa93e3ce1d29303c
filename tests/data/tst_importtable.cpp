// The rows of a spreadsheet import: the table the import dialog puts in the request, the document
// it travels as to the server, and the documents other writers send.
#include "data/CSendData.h"
#include "data/ImportTable.h"
#include "data/ObjectArchive.h"
#include "data/RequestCode.h"

#include <QtTest>

namespace {

// The table's cells row by row, "-" for a cell the row leaves out, each row after its sheet row.
QStringList cellsOf(const ImportTable &table)
{
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells{QString::number(table.sheetRow(r))};
        for (int c = 0; c < table.columnCount(); ++c)
            cells.append(table.held(r, c) ? QString::fromUtf8(table.cell(r, c)) : QStringLiteral("-"));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

} // namespace

class TestImportTable : public QObject {
    Q_OBJECT
private slots:
    // What a cell holds comes to the server as it was read, the carriage return of a line end too.
    void rowsTravelAsTheirDocument_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("line ends") << QStringLiteral("first\r\nsecond\rthird\n");
        QTest::newRow("markup") << QStringLiteral("<b>&amp; \"x\" 'y'</b>");
        QTest::newRow("blanks kept for the column to judge") << QStringLiteral("  \t padded \t ");
        QTest::newRow("chinese") << QStringLiteral("第1行的备注,含有标点");
        QTest::newRow("empty") << QString();
        QTest::newRow("astral") << QStringLiteral("\U0001F600 ok");
    }
    void rowsTravelAsTheirDocument()
    {
        QFETCH(QString, text);
        auto table = std::make_shared<ImportTable>(QStringList{QStringLiteral("NAME"), QStringLiteral("NOTE")});
        table->startRow(7);
        table->cellText() += QByteArrayLiteral("甲");
        table->endCell();
        table->cellText() += text.toUtf8();
        table->endCell();
        CSendData request;
        request.Command = REQ_IMPORT_ROWS;
        request.ImportRows = table;
        const std::unique_ptr<CObject> arrived = BytesToObject(ObjectToBytes(request));
        const auto *sent = dynamic_cast<const CSendData *>(arrived.get());
        QVERIFY(sent);
        QVERIFY(!sent->ImportRows);
        ImportTable read;
        QVERIFY(ReadImportDocument(sent->Contents, &read));
        QCOMPARE(read.columns(), table->columns());
        QCOMPARE(cellsOf(read), QStringList{QStringLiteral("7|甲|") + text});
    }

    // Characters XML cannot carry are left out of a cell, in the program as on the wire.
    // A cell with a character no import document carries is kept as it is and told, with the
    // first such character, so that its producer refuses it; never sent without it.
    void uncarriableCharactersTold()
    {
        ImportTable table({QStringLiteral("A")});
        table.startRow(2);
        table.cellText() += "ok\t";
        QVERIFY(table.endCell());
        table.startRow(3);
        const QString text = QStringLiteral("a") + QChar(1) + QStringLiteral("b") + QChar(0xFFFF) + QStringLiteral("c\t");
        table.cellText() += text.toUtf8();
        QVERIFY(!table.endCell());
        QCOMPARE(cellsOf(table), (QStringList{QStringLiteral("2|ok\t"), QStringLiteral("3|") + text}));
        QCOMPARE(UncarriableCharacter(table.cell(1, 0)), QStringLiteral("U+0001"));
        QCOMPARE(UncarriableCharacter(QString(QStringLiteral("x") + QChar(0xFFFE)).toUtf8()), QStringLiteral("U+FFFE"));
        QCOMPARE(UncarriableCharacter(QStringLiteral("甲\U0001F600").toUtf8()), QString());
    }

    // Documents of other writers: elements in any order, the first of a name counts, elements of
    // no column are passed over, a missing one leaves its column out, rows without SHEETROW
    // count from 1; read alike by the fast reader and, past a comment, by the full one.
    void documentsOfOtherWriters_data()
    {
        QTest::addColumn<QString>("document");
        const QString rows = QStringLiteral(
            "<ROW SHEETROW=\"5\"><B>b1</B><A>a1</A><A>again</A><X>x</X></ROW>"
            "<ROW><A>a&#13;2</A></ROW>");
        QTest::newRow("plain") << QStringLiteral("<Contents><FIELD><COL>A</COL><COL>B</COL></FIELD>") + rows
                + QStringLiteral("</Contents>");
        QTest::newRow("with a comment") << QStringLiteral("<Contents><!-- by hand --><FIELD><COL>A</COL><COL>B</COL></FIELD>")
                + rows + QStringLiteral("</Contents>");
    }
    void documentsOfOtherWriters()
    {
        QFETCH(QString, document);
        ImportTable table;
        QVERIFY(ReadImportDocument(document, &table));
        QCOMPARE(cellsOf(table), (QStringList{QStringLiteral("5|a1|b1"), QStringLiteral("2|a\r2|-")}));
        QVERIFY(!ReadImportDocument(QStringLiteral("<Contents><ROW>"), &table));
    }

    // A document nested past 256 levels, or with more than 256 attributes on one element, is
    // refused before either reader reads it (the readers compare each attribute with those before
    // it), with the bound in the reason; one at the bounds is read.
    void documentShapeBounded_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("refusal");
        const auto withAttributes = [](int count) {
            QByteArray row = "<ROW SHEETROW=\"2\"";
            for (int i = 1; i < count; ++i)
                row += " a" + QByteArray::number(i) + "=\"\"";
            return "<Contents><FIELD><COL>A</COL></FIELD>" + row + "><A>1</A></ROW></Contents>";
        };
        const auto nested = [](int depth) {
            return "<Contents><FIELD><COL>A</COL></FIELD><ROW SHEETROW=\"2\"><A>1</A></ROW>" + QByteArray("<x>").repeated(depth - 1)
                + QByteArray("</x>").repeated(depth - 1) + "</Contents>";
        };
        QTest::newRow("256 attributes") << withAttributes(256) << QString();
        QTest::newRow("257 attributes") << withAttributes(257) << QStringLiteral("一个元素的属性超过256个");
        QTest::newRow("200,000 attributes") << withAttributes(200000) << QStringLiteral("一个元素的属性超过256个");
        QTest::newRow("256 levels") << nested(256) << QString();
        QTest::newRow("257 levels") << nested(257) << QStringLiteral("嵌套超过256层");
    }
    void documentShapeBounded()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, refusal);
        for (const bool asText : {false, true}) {
            ImportTable table;
            QString why;
            const bool read = asText ? ReadImportDocument(QString::fromUtf8(document), &table, &why)
                                     : ReadImportDocument(document, &table, &why);
            QCOMPARE(read, refusal.isEmpty());
            if (read)
                QCOMPARE(cellsOf(table), QStringList{QStringLiteral("2|1")});
            else
                QVERIFY2(why.contains(refusal), qPrintable(why));
        }
    }
};

QTEST_GUILESS_MAIN(TestImportTable)
#include "tst_importtable.moc"
