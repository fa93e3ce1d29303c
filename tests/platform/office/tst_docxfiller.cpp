// The .docx/.dotx bookmark filler on a template written as word processors write them.
#include "platform/office/DocxFiller.h"
#include "tests/common/ZipFixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace office;

namespace {

// Binds the w: prefix. Each part below that uses w: tags puts this in its root, because a
// namespace-aware parser rejects an unbound prefix and the refusal rows would then fail for the
// wrong reason.
const QByteArray kNs = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// A template: a paragraph bookmark 客户名称 over a formatted run, and a two-column table whose
// second cell holds the bookmark QTY.
QByteArray templateBody(const QByteArray &doctype = QByteArray())
{
    // The doctype goes between the XML declaration and the root, where XML allows it; left empty,
    // the document is well formed. The tests count exact tags such as <w:tr> and <w:tbl>, so the
    // single row and table here are the base of their expected numbers.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" + doctype + "<w:document " + kNs + "><w:body>"
           "<w:p><w:r><w:t>客户:</w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"客户名称\"/>"
           "<w:r><w:rPr><w:b/></w:rPr><w:t>旧</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p>"
           "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>数量</w:t></w:r></w:p></w:tc>"
           "<w:tc><w:p><w:bookmarkStart w:id=\"1\" w:name=\"QTY\"/><w:bookmarkEnd w:id=\"1\"/></w:p></w:tc></w:tr></w:tbl>"
           "<w:sectPr/></w:body></w:document>";
}

// The main part is declared with the template type even when the path ends in .docx, which lets
// the save test see the type change. Returns false when the package can't be written, so callers
// check it before opening the path.
bool writeTemplate(const QString &path, const QByteArray &document)
{
    return WriteZip(path, {{QStringLiteral("[Content_Types].xml"),
                            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                            "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                            "vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml\"/></Types>"},
                           {QStringLiteral("word/document.xml"), document},
                           {QStringLiteral("word/styles.xml"), "<w:styles " + kNs + "/>"}});
}

} // namespace

// Each test writes its own package into the shared temporary directory, opens it with a fresh
// DocxFiller and compares the resulting XML as text. Qt Test runs a _data function first and then
// its test once per row, so t.docx and h.docx are overwritten for every row, and no test needs a
// file left by another.
class TestDocxFiller : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void fillsBookmarks();
    void splitsTableCell_data();
    void splitsTableCell();
    void appendsBodiesAndSaves();
    void refusesHostileTemplates_data();
    void refusesHostileTemplates();
};

void TestDocxFiller::fillsBookmarks()
{
    const QString path = m_dir.filePath(QStringLiteral("a.dotx"));
    QVERIFY(writeTemplate(path, templateBody()));
    DocxFiller filler;
    QVERIFY2(filler.open(path), qPrintable(filler.errorText()));
    QVERIFY(filler.setBookmarkText(QStringLiteral("客户名称"), QStringLiteral("O'Brien & <甲>")));
    const QString xml = filler.documentXml();
    // The new text takes over the formatting of the run it replaces, so <w:b/> must still stand
    // before it. Of the special characters & and < are escaped, while > and the apostrophe stay as
    // they are, which XML text allows.
    QVERIFY2(xml.contains(QStringLiteral("<w:b/></w:rPr><w:t xml:space=\"preserve\">O'Brien &amp; &lt;甲></w:t>")), qPrintable(xml));
    QVERIFY(!xml.contains(QStringLiteral("旧")));
    // An unknown bookmark makes the call return false, and the error has to name it so that a user
    // can find it in the template.
    QVERIFY(!filler.setBookmarkText(QStringLiteral("没有"), QStringLiteral("x")));
    QVERIFY(filler.errorText().contains(QStringLiteral("没有")));
}

void TestDocxFiller::splitsTableCell_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("rows");
    QTest::newRow("three") << 3 << 3;
    QTest::newRow("one") << 1 << 1;
    // Without records the template's own row stays, so the expected number of rows is 1 and not 0.
    QTest::newRow("none") << 0 << 1;
}

void TestDocxFiller::splitsTableCell()
{
    QFETCH(int, records);
    QFETCH(int, rows);
    const QString path = m_dir.filePath(QStringLiteral("t.docx"));
    QVERIFY(writeTemplate(path, templateBody()));
    DocxFiller filler;
    QVERIFY(filler.open(path));
    // The template already has one row, so splitting is needed only from two records up.
    if (records > 1)
        QVERIFY(filler.splitBookmarkCell(QStringLiteral("QTY"), records));
    // Runs at least once, so the row without records still writes 7. Three records write 7, 8 and
    // 9 at offsets 0, 1 and 2 from the bookmark's cell.
    for (int i = 0; i < std::max(records, 1); ++i)
        QVERIFY(filler.setCellTextBelow(QStringLiteral("QTY"), i, QString::number(i + 7)) || i >= rows);
    const QString xml = filler.documentXml();
    QCOMPARE(xml.count(QStringLiteral("<w:tr>")), rows);
    // The other cell merges downwards: one restart, then continuations.
    QCOMPARE(xml.count(QStringLiteral("w:val=\"restart\"")), rows > 1 ? 1 : 0);
    // Three rows give one restart and two continuations; a single row has no merge marks at all.
    QCOMPARE(xml.count(QStringLiteral("<w:vMerge/>")), rows - 1);
    for (int i = 0; i < rows; ++i)
        QVERIFY2(xml.contains(QStringLiteral(">%1</w:t>").arg(i + 7)), qPrintable(xml));
    // Copying the row must not copy the bookmark with it, as bookmark names are unique within a
    // document.
    QCOMPARE(xml.count(QStringLiteral("w:name=\"QTY\"")), 1);
}

void TestDocxFiller::appendsBodiesAndSaves()
{
    const QString path = m_dir.filePath(QStringLiteral("n.dotx"));
    QVERIFY(writeTemplate(path, templateBody()));
    DocxFiller outer;
    QVERIFY(outer.open(path));
    // Each copy is destroyed at the end of its pass while outer is read after the loop, so
    // whatever appendBody takes must not depend on the copy staying alive.
    for (const QString &name : {QStringLiteral("甲"), QStringLiteral("乙")}) {
        DocxFiller copy;
        QVERIFY(copy.open(path));
        QVERIFY(copy.setBookmarkText(QStringLiteral("客户名称"), name));
        outer.appendBody(copy);
    }
    QString xml = outer.documentXml();
    QVERIFY(xml.indexOf(QStringLiteral(">甲<")) < xml.indexOf(QStringLiteral(">乙<")));
    // The outer template's own table plus one from each of the two appended copies.
    QCOMPARE(xml.count(QStringLiteral("<w:tbl>")), 3);
    // Appended content has to land before the section properties, which WordprocessingML keeps as
    // the last child of the body.
    QVERIFY(xml.endsWith(QStringLiteral("<w:sectPr/></w:body></w:document>")));

    const QString saved = m_dir.filePath(QStringLiteral("n-1.docx"));
    QVERIFY2(outer.save(saved), qPrintable(outer.errorText()));
    ZipReader zip;
    QVERIFY(zip.open(saved));
    QByteArray types, document, styles;
    QVERIFY(zip.read(QStringLiteral("[Content_Types].xml"), &types));
    // The template declared template.main; a .docx has to declare document.main, so saving must
    // rewrite this part as well as the document.
    QVERIFY(types.contains("wordprocessingml.document.main+xml"));
    QVERIFY(zip.read(QStringLiteral("word/document.xml"), &document));
    QCOMPARE(QString::fromUtf8(document).count(QStringLiteral(">乙<")), 1);
    // A part the filler has no reason to change must still be carried into the saved package.
    QVERIFY(zip.read(QStringLiteral("word/styles.xml"), &styles));
}

void TestDocxFiller::refusesHostileTemplates_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("error");
    // The entity is declared but never used, so the refusal must come from the DOCTYPE itself and
    // not from an expansion.
    QTest::newRow("doctype") << templateBody("<!DOCTYPE d [<!ENTITY a \"aaaa\">]>") << "DOCTYPE";
    // The end tag of the document meets a body that is still open.
    QTest::newRow("malformed") << QByteArray("<w:document " + kNs + "><w:body></w:document>") << "不是有效的XML";
    // Shapes that would cost the tree and its writer a thread's stack, or the stream reader time
    // squared: refused by their shape, well within the bound (a second under the sanitizers).
    const auto nested = [](int levels) {
        // One level takes 11 bytes, so 10,000 levels make about 110 KB and 100,000 about 1.1 MB of
        // highly repetitive markup.
        return "<w:document " + kNs + "><w:body>" + QByteArray("<w:p>").repeated(levels)
            + QByteArray("</w:p>").repeated(levels) + "</w:body></w:document>";
    };
    QTest::newRow("10,000 levels") << nested(10000) << "嵌套超过256层";
    // (The package's cap on how far a part inflates sees this one first.)
    QTest::newRow("100,000 levels") << nested(100000) << "过大";
    QByteArray attributes;
    // Numbered names keep the attributes distinct; a repeated name would be malformed XML and be
    // refused for that instead of for the count.
    for (int i = 0; i < 100000; ++i)
        attributes += " w:a" + QByteArray::number(i) + "=\"1\"";
    QTest::newRow("100,000 attributes") << "<w:document " + kNs + "><w:body><w:p" + attributes + "/></w:body></w:document>"
                                        << "属性超过256个";
}

void TestDocxFiller::refusesHostileTemplates()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, error);
    const QString path = m_dir.filePath(QStringLiteral("h.docx"));
    QVERIFY(writeTemplate(path, document));
    // Started after the template is written, so building the package doesn't count against the
    // bound.
    QElapsedTimer timer;
    timer.start();
    DocxFiller filler;
    // Kept in a variable instead of checked at once, so that a wrongly opened template still goes
    // through save before the test fails.
    const bool opened = filler.open(path);
    // Had it opened, it is saved as a filled template is (a deep tree overflowed its writer).
    if (opened)
        filler.save(m_dir.filePath(QStringLiteral("h-filled.docx")));
    QVERIFY(!opened);
    QVERIFY2(filler.errorText().contains(error), qPrintable(filler.errorText()));
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDocxFiller)
#include "tst_docxfiller.moc"
