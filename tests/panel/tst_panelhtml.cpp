// The page text of a window design: the window's data source and data-bound control list, the
// elements of the control kinds with their derived values (font, colour, scaled sizes, hidden
// style), the drop-down item list, the grid's operation column, the button layouts, tab pages and
// group frames as radio groups, and design texts that cannot break out of their attributes.
#include "data/Base64.h"
#include "data/CDlgFile1.h"
#include "panel/PanelHtml.h"
#include "platform/XmlText.h"
#include "tests/common/DesignBuilder.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QStringDecoder>
#include <QTest>

namespace {

using Record = std::unique_ptr<CDlgFile1>;

// The text a Base64 attribute carries (GBK, without the trailing zero bytes).
QString fromBase64(const QString &text)
{
    // All zero bytes at the end are cut, however many there are, so a test using this helper does
    // not notice a wrong number of them; statementsAreGbkBase64 compares the encoded text itself
    // for that.
    QByteArray bytes = DecodeBase64(text);
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return QStringDecoder("GBK").decode(bytes);
}

// The value of the first attribute name='...' in the text.
QString attribute(const QString &html, const QString &name)
{
    // The word boundary keeps a search for ID from matching inside CtrlID. The value ends at the
    // next apostrophe, so one left unescaped in the page would cut it short. A missing attribute
    // and an empty one both give an empty string.
    const QRegularExpression re(QStringLiteral("\\b%1='([^']*)'").arg(name));
    return re.match(html).captured(1);
}

// Takes ownership of the design and frees it on return; the page text does not depend on it. Tests
// that do not care about the data-bound list leave out the second argument.
QString page(Record root, QString *dataBound = nullptr)
{
    QString list;
    const QString html = BuildPanelHtml(root.get(), list);
    if (dataBound)
        *dataBound = list;
    return html;
}

// With the default empty source the window itself stays out of the data-bound list, so the list
// then shows the child's part alone.
Record windowWith(Record child, const QString &source = QString())
{
    Record root = design::Window(QStringLiteral("W"), 400, 300);
    root->Str3 = source;
    root->Children.push_back(std::move(child));
    return root;
}

} // namespace

class TestPanelHtml : public QObject {
    Q_OBJECT
private slots:
    void nullRootGivesNothing()
    {
        // Starts with old text to show that the call clears the list even when there is no window
        // to describe.
        QString list = QStringLiteral("old");
        QCOMPARE(BuildPanelHtml(nullptr, list), QString());
        QCOMPARE(list, QString());
    }

    // The window's element, with its statement and the list's first name from its data source.
    void windowDataSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("list");
        // A bare table name is widened to a select of the whole table, while a statement goes
        // through unchanged. Without a source the window is not listed, although Str4 still names
        // a data list.
        QTest::newRow("table name") << "Orders" << "select * from Orders" << "W";
        QTest::newRow("statement") << "select ID from Orders" << "select ID from Orders" << "W";
        QTest::newRow("none") << "" << "" << "";
    }
    void windowDataSource()
    {
        QFETCH(QString, source);
        QFETCH(QString, statement);
        QFETCH(QString, list);
        Record root = design::Window(QStringLiteral("W"), 400, 300);
        root->Str3 = source;
        root->Str4 = QStringLiteral("Orders");
        // The tag below is expected to show NoAdd='1' with the other flags at 0.
        root->Ext2 = 1;
        QString dataBound;
        const QString html = page(std::move(root), &dataBound);
        QCOMPARE(dataBound, list);
        QCOMPARE(fromBase64(attribute(html, QStringLiteral("SQLText"))), statement);
        // The comparison stops at the opening quote of SQLText because its value differs from row
        // to row. The window has no children, so its closing tag must follow the last attribute
        // directly.
        QVERIFY(html.startsWith(QStringLiteral(
            "<div ID='W' style='position:absolute;left:0px;top:0px;width:400px;height:300px;"
            "z-index:auto' ROnly='0' NoAdd='1' NoDelete='0' IsLevel='0' CtrlID='0' SQLText='")));
        QVERIFY(html.contains(QStringLiteral("DataList='Orders'")));
        QVERIFY(html.endsWith(QStringLiteral("AutoKeyVal=''></div>")));
    }

    // The statements travel as Base64 of their GBK bytes and two zero bytes, as every stored
    // Base64 text of the system does.
    void statementsAreGbkBase64()
    {
        Record root = design::Window(QStringLiteral("W"), 400, 300);
        root->Str3 = QStringLiteral("Orders");
        // The third argument is the caption, which appears as escaped text, and the fourth the
        // statement, which appears encoded in DataSQL.
        root->Children.push_back(design::Label(QStringLiteral("L1"), QRect(0, 0, 50, 20),
                                               QStringLiteral("<b>'x\""), QStringLiteral("人员")));
        const QString html = page(std::move(root));
        // Written out rather than computed, so the encoding itself is checked. The statement has
        // 20 bytes, 22 with the two zeros, which makes 32 characters ending in two padding signs.
        // The label's two characters take four GBK bytes, six with the zeros, and so eight
        // characters without padding.
        QCOMPARE(attribute(html, QStringLiteral("SQLText")),
                 QStringLiteral("c2VsZWN0ICogZnJvbSBPcmRlcnMAAA=="));
        QCOMPARE(attribute(html, QStringLiteral("DataSQL")), QStringLiteral("yMvUsQAA"));
        QVERIFY(html.contains(QStringLiteral(">&lt;b&gt;&#39;x&quot;</span>")));
    }

    // Which controls load data of their own.
    void dataBoundControls_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("source"); // Str2, or Str3 for a label
        QTest::addColumn<int>("int8");
        QTest::addColumn<bool>("listed");
        QTest::newRow("label with a command") << 1 << "select 1" << 0 << true;
        QTest::newRow("label without") << 1 << "" << 0 << false;
        QTest::newRow("drop-down, fixed items") << 6 << "a;b;c" << 0 << false;
        QTest::newRow("drop-down, statement") << 6 << "select a from t" << 0 << true;
        // A statement with a ?x parameter cannot run until a value is known, so the control is
        // left out of the list.
        QTest::newRow("drop-down, parameters") << 6 << "select a from t where b=?x" << 0 << false;
        QTest::newRow("grid loading at once") << 8 << "select * from t" << 0 << true;
        // The same grid and statement as in the row before; Int8 alone decides whether it is
        // listed.
        QTest::newRow("grid loading later") << 8 << "select * from t" << 1 << false;
        QTest::newRow("checked list, statement") << 20 << "select a from t" << 0 << true;
        QTest::newRow("checked list, fixed") << 20 << "a;b" << 0 << false;
        // The leading semicolon does not turn the text into a fixed list: what follows it still
        // counts as a statement.
        QTest::newRow("checked list, leading ;") << 20 << ";select a from t" << 0 << true;
        // A tree is listed even without a source, whereas an edit box is not listed even when Str2
        // holds text.
        QTest::newRow("tree") << 21 << "" << 0 << true;
        QTest::newRow("edit") << 3 << "x" << 0 << false;
    }
    void dataBoundControls()
    {
        QFETCH(int, kind);
        QFETCH(QString, source);
        QFETCH(int, int8);
        QFETCH(bool, listed);
        Record control = design::Control(kind, QStringLiteral("C1"), QRect(1, 2, 30, 40));
        (kind == 1 ? control->Str3 : control->Str2) = source;
        control->Int8 = int8;
        QString dataBound;
        page(windowWith(std::move(control)), &dataBound);
        // The window has no source, so the list is either exactly the control's name or empty.
        QCOMPARE(dataBound, listed ? QStringLiteral("C1") : QString());
    }

    // A window without data source, a label with a command, a fixed drop-down and a tree.
    void listJoinsNamesInOrder()
    {
        Record root = design::Window(QStringLiteral("W"));
        root->Children.push_back(design::Label(QStringLiteral("L1"), QRect(0, 0, 50, 20), QString(),
                                               QStringLiteral("select Name from Goods")));
        root->Children.push_back(design::DropDown(QStringLiteral("D1"), QStringLiteral("一;二;三")));
        root->Children.push_back(design::Control(21, QStringLiteral("T1"), QRect(0, 0, 50, 50)));
        // A null child must be passed over without ending the walk or leaving an empty entry in
        // the list.
        root->Children.push_back(nullptr);
        QString dataBound;
        page(std::move(root), &dataBound);
        // The names follow the order of the children, with a semicolon between them and none at
        // the end. D1 is missing because its items are fixed.
        QCOMPARE(dataBound, QStringLiteral("L1;T1"));
    }

    // A label's element, exactly, with the record's font and colour.
    void labelElement()
    {
        Record label = design::Label(QStringLiteral("L1"), QRect(10, 20, 80, 24), QStringLiteral("名称"),
                                     QStringLiteral("select 1"));
        label->Int7 = 1;
        const QString html = page(windowWith(std::move(label)));
        // The whole tag is compared as one string, so the order of the attributes and even the
        // double spaces count. The line height repeats the record's height of 24. The statement is
        // encoded with the program's own function here, so this test does not check the encoding.
        QVERIFY2(html.contains(QStringLiteral(
                     "<span style='text-align:center;line-height:24px;left:10px;top:20px;width:80px;"
                     "height:24px;font-size:12px;color:#000000;face=宋体;;float:left;'  "
                     "class='noborder'  ID='L1' DataSQL='%1' MessageQueue='' CtrlID='1' "
                     "ShowType='1'>名称</span>")
                                      .arg(TextToBase64(QStringLiteral("select 1")))),
                 qPrintable(html));
    }

    void fontAndColour_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("style");
        // Colours are stored with red in the lowest byte and written with red first: 0x0A0B0C
        // becomes #0C0B0A. Times New Roman is replaced by 宋体, while Arial is kept.
        QTest::newRow("red") << "宋体" << 0x0000FF << "FONT-FAMILY:宋体;FONT-COLOR:#FF0000";
        QTest::newRow("blue, Times New Roman") << "Times New Roman" << 0xFF0000
                                               << "FONT-FAMILY:宋体;FONT-COLOR:#0000FF";
        QTest::newRow("mixed") << "Arial" << 0x0A0B0C << "FONT-FAMILY:Arial;FONT-COLOR:#0C0B0A";
    }
    void fontAndColour()
    {
        QFETCH(QString, face);
        QFETCH(int, colour);
        QFETCH(QString, style);
        Record frame = design::Control(2, QStringLiteral("G1"), QRect(0, 0, 100, 100));
        frame->Font.SetFaceName(face);
        // A negative height gives the character size, so -14 must appear as 14px, without the
        // sign.
        frame->Font.SetHeight(-14);
        frame->Font.SetColor(colour);
        const QString html = page(windowWith(std::move(frame)));
        QVERIFY2(html.contains(QStringLiteral("FONT-SIZE:14px;") + style), qPrintable(html));
    }

    // The drop-down's item list: the chosen item is the value, the list's height is 20 pixels an
    // item up to 120.
    void dropDownItems_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("height");
        // The number after @ counts from 0, so @1 picks the second item, 乙. Three items of 20
        // pixels make 60.
        QTest::newRow("@1 of three") << "甲;乙;丙" << "@1" << "乙" << 3 << 60;
        // Seven items would need 140 pixels, so the limit of 120 applies, yet the page still holds
        // seven rows.
        QTest::newRow("seven items") << "1;2;3;4;5;6;7" << "@6" << "7" << 7 << 120;
        // Empty parts are dropped before the items are numbered: a and b remain, @1 is b, and the
        // height is 40.
        QTest::newRow("empty parts skipped") << "a;;b;" << "@1" << "b" << 2 << 40;
        // A default without @ is taken as it stands, even when it is not one of the items.
        QTest::newRow("plain default") << "a;b" << "x" << "x" << 2 << 40;
        // The items of a statement are not known while the page is built, so @0 has nothing to
        // pick and the list is empty with height 0.
        QTest::newRow("statement") << "select a from t" << "@0" << "" << 0 << 0;
    }
    void dropDownItems()
    {
        QFETCH(QString, source);
        QFETCH(QString, chosen);
        QFETCH(QString, value);
        QFETCH(int, items);
        QFETCH(int, height);
        Record drop = design::DropDown(QStringLiteral("D1"), source);
        drop->Left = 10;
        drop->Top = 30;
        drop->Width = 100;
        drop->Str4 = chosen;
        const QString html = page(windowWith(std::move(drop)));
        // The list opens 20 pixels below the record's Top, at 50 for 30, and a width of 100 comes
        // out as 95.
        QVERIFY2(html.contains(QStringLiteral("<div ID='D1_01' style='left:10px;top:50px;width:95px;"
                                              "height:%1px;' class='DropItem'>")
                                   .arg(height)),
                 qPrintable(html));
        // The search starts at the first input element, so a value attribute earlier in the page
        // cannot be taken by mistake.
        QCOMPARE(attribute(html.mid(html.indexOf(QLatin1String("<input"))), QStringLiteral("value")),
                 value);
        QCOMPARE(html.count(QLatin1String("<tr class='DropDownItem'>")), items);
    }

    // Radio buttons take the name of the frame or tab strip that holds them as their group.
    void radioGroups()
    {
        Record root = design::Window(QStringLiteral("W"));
        Record frame = design::Control(2, QStringLiteral("G1"), QRect(0, 0, 200, 100));
        frame->Children.push_back(design::Radio(QStringLiteral("R1"), QStringLiteral("是")));
        frame->Children.push_back(design::Radio(QStringLiteral("R2"), QStringLiteral("否")));
        Record tabs = design::Control(13, QStringLiteral("TAB"), QRect(0, 120, 300, 200));
        // Both pages hold a radio button, and both must join the group TAB, after the strip and
        // not after their page. Choosing one thus clears the other, even across pages.
        for (const char *name : {"第一页", "第二页"}) {
            // The page has an empty rectangle, so the size of its box below has to come from the
            // strip.
            Record pageRecord = design::Control(14, QString::fromUtf8(name), QRect());
            pageRecord->Children.push_back(design::Radio(QStringLiteral("R3"), QStringLiteral("甲")));
            tabs->Children.push_back(std::move(pageRecord));
        }
        root->Children.push_back(std::move(frame));
        root->Children.push_back(design::Radio(QStringLiteral("R4"), QStringLiteral("乙")));
        root->Children.push_back(std::move(tabs));
        const QString html = page(std::move(root));
        QCOMPARE(html.count(QLatin1String("type='radio' name='G1'")), 2);
        QCOMPARE(html.count(QLatin1String("type='radio' name='TAB'")), 2);
        // R4 lies directly on the window and therefore takes the window's own name as its group.
        QCOMPARE(html.count(QLatin1String("type='radio' name='W'")), 1);
        // The ID is the strip's name and the page's index from 0. The first page starts as the
        // selected one, and ItemCnt is the number of pages.
        QVERIFY(html.contains(QStringLiteral("<li  class='Selected' ID='TAB0' CtrlID='14'><a href='#' "
                                             "II='0' IDPar='' ItemCnt='2' class='TabItem'>第一页</a></li>")));
        // The second page starts hidden. Its box begins 24 pixels down, below the tabs, which
        // leaves 176 of the strip's 200 pixels.
        QVERIFY(html.contains(QStringLiteral("<div class='HackBox' id='TabItem1' style='display:none;"
                                             "z-index:auto;position:absolute;left:opx;top:24px;"
                                             "height:176px;'>")));
        QVERIFY(html.contains(QStringLiteral("</FieldSet>")));
    }

    // Two operations of the grid's list write their attributes into one image element.
    void gridOperationColumn()
    {
        Record grid = design::Grid(QStringLiteral("G"));
        grid->Str32 = QStringLiteral(
            "<Contents><ITEM><IMAGENUM>1</IMAGENUM><IMAGETIP>删除</IMAGETIP><SQL>delete from t</SQL>"
            "</ITEM><ITEM><IMAGENUM>8</IMAGENUM><IMAGETIP>附件</IMAGETIP><MESSAGE>m</MESSAGE></ITEM>"
            "</Contents>");
        // The column's markup is itself Base64 in the grid's attribute, and the statement inside
        // it is encoded once more, so the test decodes the outer layer first.
        const QString html = page(windowWith(std::move(grid)));
        const QString column = fromBase64(attribute(html, QStringLiteral("FixColOprateString")));
        // The image number picks the picture: 1 gives delete_18.gif and 8 gives attach.gif. The
        // second operation adds its attributes to the tag already open, so there is one image and
        // the link is closed once, at the very end.
        QCOMPARE(column.count(QLatin1String("<img")), 1);
        QVERIFY2(column.startsWith(QStringLiteral(
                     "<a href='#' style='outline: none;' hidefocus='true'><img class='GridOprate' "
                     "border='0' src='TemporaryPath/Image/delete_18.gif' title='删除' DataSQL='%1'")
                                       .arg(TextToBase64(QStringLiteral("delete from t")))),
                 qPrintable(column));
        QVERIFY(column.contains(QStringLiteral(" src='TemporaryPath/Image/attach.gif' title='附件'")));
        QVERIFY(column.endsWith(QStringLiteral("></img></a>")));

        Record unreadable = design::Grid(QStringLiteral("G"));
        // The text breaks off inside an item. The operation column must then be empty instead of
        // holding a half-written link.
        unreadable->Str32 = QStringLiteral("<Contents><ITEM>");
        QCOMPARE(attribute(page(windowWith(std::move(unreadable))), QStringLiteral("FixColOprateString")),
                 QString());
    }

    // The command button's layouts by picture and icon position.
    void buttonLayouts_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected"); // after the link; empty: no element at all
        const QString table = QStringLiteral("<table class=wf_userformtable_noborder style='width:60px;"
                                             "height:24px'><tr>");
        // The three bytes 0, 1 and 2 of the test picture encode to the four characters AAEC,
        // without padding.
        const QString icon = QStringLiteral("<td nowrap class=wf_toolbutton><img border='0' "
                                            "src='data:image/x-icon;base64,AAEC'/></td>");
        const QString caption = QStringLiteral("<td class=wf_toolbutton>保存</td>");
        const QString end = QStringLiteral("</tr></table></a>");
        // The sum is wrapped in QString so that the column gets its declared type even where +
        // yields a string builder instead.
        QTest::newRow("no picture") << false << 0 << QString("  class='WButton'>" + table + caption + end);
        // This layout has one space before class where the others have two; the comparison is
        // exact, so the difference matters.
        QTest::newRow("icon left") << true << 0 << QString(" class='WButton'>" + table + icon + caption + end);
        // For the icon on top the first table row is closed after the icon and the caption starts
        // a second one.
        QTest::newRow("icon on top") << true << 1
                                     << QString("  class='WButton'>" + table + icon + "</tr><tr>" + caption + end);
        QTest::newRow("icon right") << true << 2 << QString("  class='WButton'>" + table + caption + icon + end);
        // A position outside 0 to 2 writes nothing at all for a button with a picture, not even
        // its link, so the test looks for the absence of its name.
        QTest::newRow("other position") << true << 5 << QString();
    }
    void buttonLayouts()
    {
        QFETCH(bool, picture);
        QFETCH(int, position);
        QFETCH(QString, expected);
        Record button = design::Control(12, QStringLiteral("B1"), QRect(5, 6, 60, 24));
        button->Str2 = QStringLiteral("保存");
        button->Int6 = position;
        // The length is given explicitly because the first byte is zero: taken as a plain C
        // string, the picture would be empty.
        if (picture)
            button->Blob1 = QByteArray("\x00\x01\x02", 3);
        const QString html = page(windowWith(std::move(button)));
        if (expected.isEmpty())
            QVERIFY(!html.contains(QLatin1String("B1")));
        else
            QVERIFY2(html.contains(QStringLiteral("title=''") + expected), qPrintable(html));
    }

    // Scaled sizes and the hidden style of an edit box.
    void editBox()
    {
        // The width of 101 must come out as 95: 95 percent of it is 95.95, so rounding up to 96
        // would fail here. Left and top are written unscaled.
        Record edit = design::Control(3, QStringLiteral("E1"), QRect(10, 20, 101, 26));
        edit->Int7 = 2;
        edit->Ext3 = 1;
        edit->Str6 = QStringLiteral("select a from t");
        const QString html = page(windowWith(std::move(edit)));
        QVERIFY2(html.contains(QStringLiteral("<input type='text' readonly='readonly' style='left:10px;"
                                              "top:20px;width:95px;height:21px;display:none' tabindex='0'")),
                 qPrintable(html));
        QCOMPARE(fromBase64(attribute(html, QStringLiteral("AssistSql"))), QStringLiteral("select a from t"));
    }

    // Names, captions and tips with quotes or markup stay inside their attribute or element.
    void designTextsAreEscaped()
    {
        // Without escaping, the first apostrophe would end the ID and the rest would become an
        // attribute of its own.
        Record root = design::Window(QStringLiteral("W' onload='x"));
        root->Children.push_back(design::Label(QStringLiteral("O'Neil"), QRect(0, 0, 50, 20),
                                               QStringLiteral("<b>\"A&B\"</b>"), QStringLiteral("select 1")));
        // The name ends up in a script string inside an attribute, so it needs two escapes in a
        // fixed order: first a backslash before the apostrophe for the script, then entities for
        // the markup. The browser undoes the entities first, so the script still finds the
        // backslash. With the entity alone, the apostrophe would end the string.
        Record date = design::DateTime(QStringLiteral("d')\"<"));
        root->Children.push_back(std::move(date));
        QString dataBound;
        const QString html = page(std::move(root), &dataBound);
        QVERIFY(html.startsWith(QStringLiteral("<div ID='W&#39; onload=&#39;x' ")));
        QVERIFY(html.contains(QStringLiteral("ID='O&#39;Neil'")));
        QVERIFY(html.contains(QStringLiteral(">&lt;b&gt;&quot;A&amp;B&quot;&lt;/b&gt;</span>")));
        QVERIFY(html.contains(QStringLiteral("onchange=\"CalMessage('d\\&#39;)&quot;&lt;')\"")));
        QVERIFY(!html.contains(QLatin1String("<b>")));
        // The list is plain text, not markup.
        QCOMPARE(dataBound, QStringLiteral("O'Neil"));
    }

    // A label's name and caption read back from the page as the text they are: no markup of
    // their own, and characters the page cannot carry left out.
    void hostileTexts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("img") << QStringLiteral("<img src=x onerror=\"a()\">");
        QTest::newRow("script end") << QStringLiteral("</script><script>a()</script>");
        QTest::newRow("attribute end") << QStringLiteral("\"'><svg onload=a()>");
        QTest::newRow("ampersand") << QStringLiteral("A & B");
        // XML forbids this sequence in plain element text, so the reader below would report an
        // error if the > were left as it is.
        QTest::newRow("CDATA end") << QStringLiteral("x]]>y");
        // XML 1.0 cannot carry this character or those of the next two rows, not even as an
        // entity, so a and b are all that should come back. The character is added separately
        // because b is a hex digit and would be swallowed by a \x escape.
        QTest::newRow("U+0001") << (QStringLiteral("a") + QChar(1) + u'b');
        QTest::newRow("vertical tab") << (QStringLiteral("a") + QChar(0x0b) + u'b');
        QTest::newRow("U+FFFF") << (QStringLiteral("a") + QChar(0xffff) + u'b');
    }
    void hostileTexts()
    {
        QFETCH(QString, value);
        const QString html = page(windowWith(design::Label(value, QRect(0, 0, 50, 20), value, QString())));
        // The tag may hold no > and the caption no <, so an unescaped one in the value would cut
        // the match short or prevent it.
        const QRegularExpression span(QStringLiteral("<span ([^>]*)>([^<]*)</span>"));
        const QRegularExpressionMatch m = span.match(html);
        QVERIFY2(m.hasMatch(), qPrintable(html));
        // Just the label's element is parsed, so the rest of the page need not be well-formed XML.
        // The two-argument arg() fills both places in one pass, so a percent sign in the first
        // text is not taken for a place marker.
        QXmlStreamReader reader(QStringLiteral("<span %1>%2</span>").arg(m.captured(1), m.captured(2)));
        QVERIFY(reader.readNextStartElement());
        // The attributes must be read first, because readElementText moves the reader on to the
        // end tag.
        const QString id = reader.attributes().value(QStringLiteral("ID")).toString();
        const QString caption = reader.readElementText();
        // Checked after the text has been read, since an error inside the caption shows up only
        // then.
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString() + u' ' + html));
        // The expected value is the text without the characters XML cannot carry. For the rows
        // without such characters, name and caption must come back unchanged.
        QCOMPARE(caption, XmlCarriableText(value));
        QCOMPARE(id, XmlCarriableText(value));
        for (const char *markup : {"<img", "<svg", "<script", "</script"})
            QVERIFY2(!html.contains(QLatin1String(markup)), qPrintable(html));
    }
};

// The page is built as plain text without widgets, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestPanelHtml)
#include "tst_panelhtml.moc"
