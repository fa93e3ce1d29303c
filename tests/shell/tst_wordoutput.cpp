// Word output from the reply of a Word data request: bookmarks, the fill and split modes, nested
// grids with their own templates, .dot names and a missing bookmark, checked in the written
// document.xml.
#include "platform/office/ZipReader.h"
#include "shell/WordOutput.h"
#include "tests/common/DocxTables.h"
#include "tests/common/ZipFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QDomDocument>
#include <QtTest>
#include <QXmlStreamReader>

namespace {

// Each template's root element needs this declaration; without it the w: prefix is unbound and the
// XML can't be read with namespaces.
const QByteArray kNs = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// 客户名称 over a paragraph, QTY in the second cell of a table row.
QByteArray documentXml(const QByteArray &extra = QByteArray())
{
    // The first bookmark encloses a run with old text, the second encloses nothing. Filling thus
    // has to cover both cases, replacing what is there and inserting where there is none. The
    // extra argument goes after the table, before the section properties.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document " + kNs + "><w:body>"
           "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"客户名称\"/><w:r><w:t>旧</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p>"
           "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>数量</w:t></w:r></w:p></w:tc>"
           "<w:tc><w:p><w:bookmarkStart w:id=\"1\" w:name=\"QTY\"/><w:bookmarkEnd w:id=\"1\"/></w:p></w:tc></w:tr></w:tbl>"
           + extra + "<w:sectPr/></w:body></w:document>";
}

// Packs a document into the two parts these tests work with, the content types and
// word/document.xml. Without a second argument it uses documentXml().
bool writeTemplate(const QString &path, const QByteArray &xml = documentXml())
{
    return WriteZip(path, {{QStringLiteral("[Content_Types].xml"), "<Types/>"}, {QStringLiteral("word/document.xml"), xml}});
}

QString rows(const QStringList &records)
{
    QString out;
    for (const QString &record : records)
        out += record;
    return out;
}

// Builds one record: the column values in COL, and in CTRL the XML of a nested grid if there is
// one. Nothing is escaped, so the values must already be valid XML text. The three-argument arg()
// replaces all places in one pass, so a percent sign inside a value is not taken for a place
// marker.
QString row(const QString &name, const QString &qty, const QString &ctrl = QString())
{
    return QStringLiteral("<ROW><COL><NAME>%1</NAME><QTY>%2</QTY></COL><CTRL>%3</CTRL></ROW>").arg(name, qty, ctrl);
}

} // namespace

// All tests share one folder. It holds the templates and, under Temporary, every document written
// so far, so a test can't assume that Temporary starts out empty.
class TestWordOutput : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(writeTemplate(m_dir.filePath(QStringLiteral("单据.dotx"))));
        // The template for nested grids has a single paragraph with the bookmark ITEM and no
        // table, so it adds nothing to the row counts in fills.
        QVERIFY(writeTemplate(m_dir.filePath(QStringLiteral("明细.dotx")),
                              "<w:document " + kNs + "><w:body><w:p><w:bookmarkStart w:id=\"5\" w:name=\"ITEM\"/>"
                              "<w:bookmarkEnd w:id=\"5\"/></w:p><w:sectPr/></w:body></w:document>"));
    }

    void fills_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<int>("tableRows");
        const QString three = rows({row("O'Brien", "3"), row("乙", "4"), row("丙", "5")});
        // Wraps records into a reply with one grid. The body is inserted last, so nothing in it is
        // mistaken for one of the places still to be filled.
        auto grid = [](const QString &field, const QString &dot, int split, int count, const QString &body) {
            return QStringLiteral("<WORD><GRID FIELD=\"%1\" DOT=\"%2\" SPLIT=\"%3\" RCNT=\"%4\">%5</GRID></WORD>")
                .arg(field, dot).arg(split).arg(count).arg(body);
        };
        // FIELD pairs a column with a bookmark, "column:bookmark". With SPLIT 0 the bookmark takes
        // the value of the first record although RCNT is 3, the old text goes, and the table keeps
        // its one row.
        QTest::newRow("bookmark named after a colon, first record only")
            << grid("NAME:客户名称", "单据.dotx", 0, 3, three) << QStringList{">O'Brien</w:t>"}
            << QStringList{"旧", "乙", "丙"} << 1;
        // Without a colon the one name serves as column and bookmark. The bookmark sits in a table
        // row, so three records make three rows, and the label cell beside it is merged down over
        // them.
        QTest::newRow("split, three records") << grid("QTY", "单据.dotx", 1, 3, three)
            << QStringList{">3</w:t>", ">4</w:t>", ">5</w:t>", "<w:vMerge w:val=\"restart\"/>"} << QStringList() << 3;
        // A single record needs no further row, so no merge may be written.
        QTest::newRow("split, one record") << grid("QTY", "单据.dotx", 1, 1, row("甲", "9"))
            << QStringList{">9</w:t>"} << QStringList{"vMerge"} << 1;
        // With no record the output still succeeds and the template's row stays as it is.
        QTest::newRow("split, no record") << grid("QTY", "单据.dotx", 1, 0, QString())
            << QStringList{"数量"} << QStringList{"vMerge"} << 1;
        // The export reports success, yet both fields stay unfilled: the old text remains.
        QTest::newRow("split 2 changes nothing") << grid("NAME:客户名称;QTY", "单据.dotx", 2, 3, three)
            << QStringList{"旧"} << QStringList{"O'Brien"} << 1;
        // The nested grid has its own template: each of its two records appends a filled copy.
        const QString nested = QStringLiteral("<GRID FIELD=\"ITEM\" DOT=\"明细.dotx\" SPLIT=\"0\" RCNT=\"2\">"
                                              "<ROW><COL><ITEM>螺丝</ITEM></COL><CTRL/></ROW>"
                                              "<ROW><COL><ITEM>垫片</ITEM></COL><CTRL/></ROW></GRID>");
        // The grid inside CTRL belongs to the one master record. The long expected text shows that
        // the second copy's paragraph follows the first directly, with nothing from the nested
        // template, such as its section properties, in between.
        QTest::newRow("nested template appended per record")
            << grid("NAME:客户名称", "单据.dotx", 0, 1, row("O'Brien", "3", nested))
            // Attribute order of a written element is not fixed, so the second copy's bookmark
            // start is matched up to its name only.
            << QStringList{">O'Brien</w:t>", ">螺丝</w:t></w:r><w:bookmarkEnd w:id=\"5\"/></w:p><w:p>"
                                             "<w:bookmarkStart ",
                           ">垫片</w:t></w:r><w:bookmarkEnd w:id=\"5\"/>"}
            << QStringList() << 1;
        // The folder holds only the .dotx, so the export can succeed only by changing the
        // extension.
        QTest::newRow("a .dot name takes the .dotx beside it")
            << grid("NAME:客户名称", "单据.dot", 0, 1, row("甲", "1")) << QStringList{">甲</w:t>"} << QStringList() << 1;
    }

    void fills()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        QFETCH(int, tableRows);
        WordOutputContext context;
        context.programDir = m_dir.path();
        QString opened;
        // Takes the place of opening the document in a program; the path is kept so it can be
        // compared with the one the context reports.
        context.openFile = [&](const QString &path) {
            opened = path;
            return true;
        };
        QVERIFY2(ExportWordReply(reply, context), qPrintable(context.errorText));
        QCOMPARE(opened, context.writtenPath);
        // The output goes to Temporary below the program folder, and its name starts with the
        // template's base name and a hyphen.
        QVERIFY(opened.startsWith(m_dir.filePath(QStringLiteral("Temporary/单据-"))));
        QVERIFY(opened.endsWith(QStringLiteral(".docx")));
        office::ZipReader zip;
        QByteArray data;
        QVERIFY(zip.open(opened) && zip.read(QStringLiteral("word/document.xml"), &data));
        const QString xml = QString::fromUtf8(data);
        // A failed check prints the whole document XML, since the missing piece alone would not
        // show what was written instead.
        for (const QString &text : expected)
            QVERIFY2(xml.contains(text), qPrintable(xml));
        for (const QString &text : absent)
            QVERIFY2(!xml.contains(text), qPrintable(xml));
        // Counts opening row tags without attributes, the form the template uses, so a copied row
        // has to keep that form to be counted.
        QCOMPARE(xml.count(QStringLiteral("<w:tr>")), tableRows);
    }

    // The columns the data service names as changed come to the caller, which tells the user;
    // the output itself goes on.
    void changedFieldsReported()
    {
        WordOutputContext context;
        context.programDir = m_dir.path();
        context.openFile = [](const QString &) { return true; };
        QVERIFY2(ExportWordReply(QStringLiteral("<WORD CHANGED=\"NAME;QTY\"><GRID FIELD=\"NAME:客户名称\" DOT=\"单据.dotx\" "
                                                "SPLIT=\"0\" RCNT=\"1\">%1</GRID></WORD>")
                                     .arg(row("ab", "1")),
                                 context),
                 qPrintable(context.errorText));
        // The CHANGED attribute is split at the semicolon into one entry per column.
        QCOMPARE(context.changedFields, (QStringList{QStringLiteral("NAME"), QStringLiteral("QTY")}));
        // A fresh context, so the names found above can't be mistaken for a result of this reply.
        WordOutputContext plain;
        plain.programDir = m_dir.path();
        plain.openFile = [](const QString &) { return true; };
        QVERIFY(ExportWordReply(QStringLiteral("<WORD><GRID FIELD=\"NAME:客户名称\" DOT=\"单据.dotx\" SPLIT=\"0\" "
                                               "RCNT=\"1\">%1</GRID></WORD>").arg(row("ab", "1")),
                                plain));
        QVERIFY(plain.changedFields.isEmpty());
    }

    // A value handed to the document writer keeps only what XML can carry, so Word reads the file.
    void documentKeepsWhatXmlCarries()
    {
        WordOutputContext context;
        context.programDir = m_dir.path();
        context.openFile = [](const QString &) { return true; };
        QDomDocument reply;
        // Parsed from clean text first, because a parser would reject the control characters that
        // are put in afterwards.
        reply.setContent(QStringLiteral("<WORD><GRID FIELD=\"NAME:客户名称\" DOT=\"单据.dotx\" SPLIT=\"0\" RCNT=\"1\">%1</GRID></WORD>")
                             .arg(row("a", "1")));
        // The value as a caller could hand it over, past any document.
        QDomElement name = reply.documentElement().firstChildElement().firstChildElement().firstChildElement().firstChildElement();
        // The four steps down from WORD are GRID, ROW, COL and NAME. DOM elements share their
        // node, so the change shows up in reply as well. U+0001 and U+000B are not allowed in XML
        // 1.0; "a", both of them and "b" must come out as "ab".
        name.firstChild().setNodeValue(QStringLiteral("a") + QChar(1) + QChar(0x0b) + u'b');
        const QDomElement grid = reply.documentElement().firstChildElement(QStringLiteral("GRID"));
        // Called directly with the element, since turning the reply into text and parsing it again
        // would fail on these characters.
        QVERIFY2(ExportToWord(QStringLiteral("NAME:客户名称"), m_dir.filePath(QStringLiteral("单据.dotx")), grid, true, nullptr, context),
                 qPrintable(context.errorText));
        office::ZipReader zip;
        QByteArray data;
        QVERIFY(zip.open(context.writtenPath) && zip.read(QStringLiteral("word/document.xml"), &data));
        QXmlStreamReader reader(data);
        QString texts;
        while (!reader.atEnd()) {
            reader.readNext();
            // The reader's name() leaves out the prefix, so "t" matches w:t. The bar after each
            // text marks its end, which lets the check below tell "ab" from a longer text that
            // merely begins with it.
            if (reader.isStartElement() && reader.name() == QLatin1String("t"))
                texts += reader.readElementText() + u'|';
        }
        // The loop also ends on a parse error, so this is what proves that the document is
        // well-formed to its end.
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QVERIFY2(texts.contains(QStringLiteral("ab|")), qPrintable(texts));
    }

    // A table row with one bookmark per column, filled downwards: every record keeps one row of
    // the table, with its own values side by side, however many columns are bookmarked; the
    // row's cell without a bookmark spans the records. Read back as a document reader reads the
    // table: row by row, each cell's text, the vertical merges followed.
    void tableRowsKeepTheirRecords()
    {
        // Seven bookmarks in the same table row and 120 records: if each bookmark added rows of
        // its own, the table would grow far past 120 filled rows or the values of a record would
        // drift apart.
        const int columns = 7;
        const int records = 120;
        // The shading is there for the order check: a merge simply appended to these properties
        // would come after it.
        const QByteArray properties = "<w:tcPr><w:tcW w:w=\"900\" w:type=\"dxa\"/><w:shd w:val=\"clear\" w:fill=\"auto\"/></w:tcPr>";
        // The one cell without a bookmark, which has to span all the records.
        QByteArray cells = "<w:tc>" + properties + "<w:p><w:r><w:t>明细</w:t></w:r></w:p></w:tc>";
        QString field;
        for (int c = 1; c <= columns; ++c) {
            cells += "<w:tc>" + properties
                + QStringLiteral("<w:p><w:bookmarkStart w:id=\"%1\" w:name=\"B%1\"/><w:bookmarkEnd w:id=\"%1\"/></w:p></w:tc>")
                      .arg(c).toUtf8();
            // Builds "C1:B1;C2:B2;..." with the semicolon before every pair except the first.
            field += QStringLiteral("%1C%2:B%2").arg(c == 1 ? "" : ";").arg(c);
        }
        // The title row above the bookmarked one must appear once, whatever the number of records.
        QVERIFY(writeTemplate(m_dir.filePath(QStringLiteral("列表.dotx")),
                              "<w:document " + kNs + "><w:body><w:tbl><w:tr><w:tc><w:p><w:r><w:t>标题</w:t></w:r></w:p></w:tc></w:tr>"
                              "<w:tr>" + cells + "</w:tr></w:tbl><w:sectPr/></w:body></w:document>"));
        QString body;
        for (int r = 1; r <= records; ++r) {
            body += QStringLiteral("<ROW><COL>");
            // Each value names its own place: record 2, column 3 is "r2c3", so a misplaced value
            // shows where it came from.
            for (int c = 1; c <= columns; ++c)
                body += QStringLiteral("<C%1>r%2c%1</C%1>").arg(c).arg(r);
            body += QStringLiteral("</COL><CTRL/></ROW>");
        }
        WordOutputContext context;
        context.programDir = m_dir.path();
        context.openFile = [](const QString &) { return true; };
        QVERIFY2(ExportWordReply(QStringLiteral("<WORD><GRID FIELD=\"%1\" DOT=\"列表.dotx\" SPLIT=\"1\" RCNT=\"%2\">%3</GRID></WORD>")
                                     .arg(field).arg(records).arg(body),
                                 context),
                 qPrintable(context.errorText));

        office::ZipReader zip;
        QByteArray data;
        QVERIFY(zip.open(context.writtenPath) && zip.read(QStringLiteral("word/document.xml"), &data));
        // Each row: its cells' texts, a cell that continues a merge from above as "^".
        QList<QStringList> table;
        QXmlStreamReader reader(data);
        QString text;
        bool continues = false;
        bool shaded = false; // the cell's properties named its shading already
        int misplacedMerges = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            // This view points into the reader's data and is valid only until the next read, so it
            // must not be used after readElementText() below.
            const QStringView name = reader.name();
            if (reader.isStartElement()) {
                if (name == QLatin1String("tr")) {
                    table.append(QStringList());
                } else if (name == QLatin1String("tc")) {
                    // Text and flags belong to one cell and start afresh here; otherwise a merge
                    // would carry over to the next cell.
                    text.clear();
                    continues = shaded = false;
                } else if (name == QLatin1String("shd")) {
                    shaded = true;
                } else if (name == QLatin1String("vMerge")) {
                    // The schema orders a cell's properties: the merge before the shading.
                    misplacedMerges += shaded ? 1 : 0;
                    // A vertical merge without a value continues the one above, as does
                    // "continue"; only "restart" opens a new one. The attribute is looked up with
                    // its prefix, as it is written in the file.
                    continues = reader.attributes().value(QLatin1String("w:val")) != QLatin1String("restart");
                } else if (name == QLatin1String("t")) {
                    // Adds up, since a cell's text may be spread over several runs.
                    text += reader.readElementText();
                }
            } else if (reader.isEndElement() && name == QLatin1String("tc")) {
                // Stored when the cell closes, as its merge and its text are known only by then.
                // This relies on a row having been opened before and on no table lying inside a
                // cell.
                table.last().append(continues ? QStringLiteral("^") : text);
            }
        }
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QCOMPARE(table.size(), 1 + records);
        for (int r = 1; r <= records; ++r) {
            // Record 1 holds the label and starts the merge; records 2 to 120 continue it.
            QStringList expected{r == 1 ? QStringLiteral("明细") : QStringLiteral("^")};
            for (int c = 1; c <= columns; ++c)
                expected.append(QStringLiteral("r%1c%2").arg(r).arg(c));
            QCOMPARE(table.at(r), expected);
        }
        QCOMPARE(misplacedMerges, 0);
    }

    // Downwards in a table with a nested grid filling the same rows: each master's details in
    // rows of their own below it, the master's cells merged down beside them, whether the nested
    // grid is split or fills bookmarks; a master without details keeps one row.
    void nestedRowsUnderTheirMaster_data()
    {
        // Both ways of filling the nested grid have to give the same table, so the expected text
        // doesn't depend on this column.
        QTest::addColumn<int>("nestedSplit");
        QTest::newRow("nested grid split") << 1;
        QTest::newRow("nested grid of bookmarks") << 0;
    }
    void nestedRowsUnderTheirMaster()
    {
        QFETCH(int, nestedSplit);
        auto cell = [](const QByteArray &content) {
            return "<w:tc><w:tcPr><w:tcW w:w=\"1200\" w:type=\"dxa\"/></w:tcPr><w:p>" + content + "</w:p></w:tc>";
        };
        auto mark = [&](int id, const char *name) {
            return cell(QStringLiteral("<w:bookmarkStart w:id=\"%1\" w:name=\"%2\"/><w:bookmarkEnd w:id=\"%1\"/>")
                            .arg(id).arg(QLatin1String(name)).toUtf8());
        };
        // A heading row and one row with four bookmarks: CODE and NAME are filled by the master
        // grid, ITEM and QTY by the grid nested in each master.
        QVERIFY(writeTemplate(m_dir.filePath(QStringLiteral("订单.dotx")),
                              "<w:document " + kNs + "><w:body><w:tbl><w:tr>" + cell("<w:r><w:t>编号</w:t></w:r>")
                                  + cell("<w:r><w:t>名称</w:t></w:r>") + cell("<w:r><w:t>明细</w:t></w:r>")
                                  + cell("<w:r><w:t>数量</w:t></w:r>") + "</w:tr><w:tr>" + mark(1, "CODE")
                                  + mark(2, "NAME") + mark(3, "ITEM") + mark(4, "QTY")
                                  + "</w:tr></w:tbl><w:sectPr/></w:body></w:document>"));
        // Number of details per master, with none, one and several, and the empty master between
        // two filled ones. The table must have 1 + 2 + 1 + 3 + 1 + 1 = 9 rows.
        const QList<int> details{2, 0, 3, 1, 1};
        QString body;
        QStringList expected{QStringLiteral("编号,名称,明细,数量")};
        for (int m = 1; m <= details.size(); ++m) {
            QString nested;
            for (int d = 1; d <= details.at(m - 1); ++d) {
                nested += QStringLiteral("<ROW><COL><ITEM>m%1d%2</ITEM><QTY>%2</QTY></COL><CTRL/></ROW>").arg(m).arg(d);
                // The first detail shares the row with its master's values and later ones continue
                // the merge: master 1 gives "M1,名1,m1d1,1" and then "^,^,m1d2,2".
                expected << (d == 1 ? QStringLiteral("M%1,名%1,m%1d1,1").arg(m) : QStringLiteral("^,^,m%1d%2,%2").arg(m).arg(d));
            }
            // A master without details still has its row, with both detail cells empty: "M2,名2,,".
            if (details.at(m - 1) == 0)
                expected << QStringLiteral("M%1,名%1,,").arg(m);
            body += QStringLiteral("<ROW><COL><CODE>M%1</CODE><NAME>名%1</NAME></COL><CTRL><GRID FIELD=\"ITEM;QTY\" "
                                   "DOT=\"\" SPLIT=\"%2\" RCNT=\"%3\">%4</GRID></CTRL></ROW>")
                        .arg(m).arg(nestedSplit).arg(details.at(m - 1)).arg(nested);
        }
        WordOutputContext context;
        context.programDir = m_dir.path();
        context.openFile = [](const QString &) { return true; };
        // RCNT has to agree with the number of entries in details, here five.
        QVERIFY2(ExportWordReply(QStringLiteral("<WORD><GRID FIELD=\"CODE;NAME\" DOT=\"订单.dotx\" SPLIT=\"1\" "
                                                "RCNT=\"5\">%1</GRID></WORD>").arg(body),
                                 context),
                 qPrintable(context.errorText));
        // Rows are separated by a bar and cells by a comma, which is also how the expected lines
        // above are put together.
        QCOMPARE(DocxTableText(context.writtenPath), expected.join(u'|'));
    }

    void missingBookmarkStops()
    {
        WordOutputContext context;
        context.programDir = m_dir.path();
        context.openFile = [](const QString &) { return true; };
        // Counted beforehand because earlier tests leave their documents in this folder. If it
        // doesn't exist yet, the list is empty and the count is 0.
        const int before = QDir(m_dir.filePath(QStringLiteral("Temporary"))).entryList(QDir::Files).size();
        QVERIFY(!ExportWordReply(QStringLiteral("<WORD><GRID FIELD=\"NAME:没有\" DOT=\"单据.dotx\" SPLIT=\"0\" RCNT=\"1\">%1</GRID></WORD>")
                                     .arg(row("甲", "1")),
                                 context));
        // The message must name the bookmark that was not found, so the user can tell what the
        // template lacks.
        QVERIFY(context.errorText.contains(QStringLiteral("没有")));
        // The failed export must not leave a half-filled document behind.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("Temporary"))).entryList(QDir::Files).size(), before);
        // A template that doesn't exist makes the export fail too.
        QVERIFY(!ExportWordReply(QStringLiteral("<WORD><GRID FIELD=\"A\" DOT=\"无此模板.dotx\" SPLIT=\"0\"/></WORD>"), context));
    }
};

QTEST_MAIN(TestWordOutput)
#include "tst_wordoutput.moc"
