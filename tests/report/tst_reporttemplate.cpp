// Report templates without a database: defaults and geometry, the stored design-record form both
// ways, the archive form of bands and cells, band kinds, display rules, and the page-dependent
// texts of the page-list document.
#include "data/CArchive.h"
#include "data/CDlgFile1.h"
#include "data/ObjectArchive.h"
#include "report/core/CReportPage.h"
#include "report/core/PageListDocument.h"
#include "report/core/ReportCodes.h"
#include "report/core/ReportTemplateStore.h"

#include <QTest>
#include <QXmlStreamReader>

namespace {

// Only type, field and rectangle are set; the rest keeps its constructor value, so a test sees
// defaults in whatever it does not assign itself. The caller owns the cell until it moves it into
// a band.
std::unique_ptr<CReportCell> cell(int type, const QString &field, const RECT &rect)
{
    auto c = std::make_unique<CReportCell>();
    c->Type = type;
    c->Field = field;
    c->Rect = rect;
    return c;
}

// A template whose every stored field differs from its default.
std::unique_ptr<CReportPage> fullTemplate()
{
    // A field left at its default would hide a loss: a page height of 290 would come back as 290
    // even if it were never stored, while 297 would not. A new stored field belongs here with a
    // value of its own.
    auto page = std::make_unique<CReportPage>();
    page->ReportType = REPORT_MASTER_DETAIL;
    page->PrintType = 1;
    page->PageWidth = 148;
    page->PageHeight = 297;
    page->LeftMargin = 11;
    page->RightMargin = 12;
    page->TopMargin = 13;
    page->BottomMargin = 14;
    page->MasterCtrl = QStringLiteral("订单");
    page->DetailCtrls = QStringLiteral("明细;付款");
    page->PrintPort = QStringLiteral("COM2");
    page->ActionStr = QStringLiteral("<Contents/>");
    auto band = std::make_unique<CReportBand>();
    band->Kind = 13;
    band->Height = 9;
    // Hundredths of a millimetre, with y running negative down the page. The margins give the
    // edges: left 11 mm is 1100, top 13 mm is -1300, right is 148 - 12 = 136 mm or 13600. The
    // bottom is -1300 - 900 = -2200, which matches the height of 9 mm.
    band->Rect = {1100, -1300, 13600, -2200};
    band->RowCtrl = QStringLiteral("明细");
    band->RowFocusOnly = 1;
    band->AttachCtrls = QStringLiteral("付款");
    band->AttachFocusOnly = 1;
    auto c = cell(CELL_FIELD, QStringLiteral("Qty"), {100, 0, 2100, -800});
    c->Name = QStringLiteral("数量");
    c->BackColor = 0x00FF00;
    c->LineColor = 0x0000FF;
    c->SourceCtrl = QStringLiteral("明细");
    c->RefRow = 3;
    c->RefCol = 4;
    c->Format = 1;
    c->Precision = 3;
    c->HAlign = 2;
    c->VAlign = 0;
    c->LeftLine = 0;
    c->TopLine = 0;
    c->RightLine = 1;
    c->BottomLine = 0;
    c->Font.SetFaceName(QStringLiteral("黑体"));
    c->Font.SetHeight(-500);
    c->Font.SetWeight(700);
    c->Font.SetColor(0x123456);
    c->Picture = QStringLiteral("iVBORw0K");
    c->DisplayRule = QStringLiteral("?数量*2");
    c->QuerySql = QStringLiteral("select 1");
    band->Cells.push_back(std::move(c));
    // A second, nearly default cell directly to the right of the first, so the round trips also
    // cover the order of cells and the values nobody set.
    band->Cells.push_back(cell(CELL_TEXT, QString(), {2100, 0, 4100, -800}));
    page->Bands.push_back(std::move(band));
    // A band without cells: an empty cell array has to survive too, and must not swallow what
    // comes after it.
    page->Bands.push_back(std::make_unique<CReportBand>());
    return page;
}

// Joins the archive bytes of the bands, which serves as a deep comparison of their archived
// fields, cells and order. Page settings are not part of it and need checks of their own.
QByteArray bandBytes(const CReportPage &page)
{
    QByteArray bytes;
    for (const auto &band : page.Bands)
        bytes += ObjectToBytes(*band);
    return bytes;
}

} // namespace

// Everything here runs in memory. The full template feeds the two storage tests, one through the
// design-record tree and one through the bands' own archive form; kinds and display rules are
// checked from data tables; the last two tests build pages by hand, write them as a page list and
// read the text back.
class TestReportTemplate : public QObject {
    Q_OBJECT
private slots:
    // Has to run before any archive is read: the bytes carry class names, and the reader can
    // create only classes that are registered.
    void initTestCase() { RegisterReportClasses(); }

    void defaults()
    {
        const CReportPage page;
        QCOMPARE(page.PageWidth, 210);
        QCOMPARE(page.PageHeight, 290);
        // The default margins are 20 mm on each side, in hundredths of a millimetre: right is (210
        // - 20) * 100 = 19000, bottom is -(290 - 20) * 100 = -27000.
        QCOMPARE(page.PrintableArea(), (PrintableRect{2000, -2000, 19000, -27000}));
        const CReportBand band;
        QCOMPARE(band.Height, 16);
        QCOMPARE(band.PageNo, -1);
        const CReportCell c;
        QCOMPARE(c.BackColor, 0xFFFFFF);
        // The default must lie outside the valid rows, since row 0 is already the first record.
        QCOMPARE(c.RefRow, -1);
        QCOMPARE(c.Precision, 2);
        QCOMPARE(c.Font.GetLogFont().lfHeight, -328);
        QCOMPARE(c.Font.GetLogFont().lfWeight, 400);
        QCOMPARE(c.Font.GetLogFont().FaceName(), QStringLiteral("宋体"));
    }

    void storedTreeRoundTrip()
    {
        const auto page = fullTemplate();
        const auto root = DesignFromPage(*page);
        // The slots as stored: page settings, a band's rectangle with its negative height slot.
        QCOMPARE(root->Kind, -1);
        QCOMPARE(root->Int6, 148);
        QCOMPARE(root->Int7, 297);
        QCOMPARE(root->Int12, 1);
        QCOMPARE(root->Str2, QStringLiteral("明细;付款"));
        const CDlgFile1 &band = *root->Children.at(0);
        QCOMPARE(band.Kind, -1);
        // The tree stores left, top, width and height where the band has two corners: 13600 - 1100
        // = 12500 and -2200 - (-1300) = -900. The height is negative because y runs downwards. The
        // last two slots hold kind 13 and the height of 9 mm.
        QCOMPARE((QList<int>{band.Left, band.Top, band.Width, band.Height, band.Int5, band.Int6}),
                 (QList<int>{1100, -1300, 12500, -900, 13, 9}));
        const CDlgFile1 &stored = *band.Children.at(0);
        QCOMPARE(stored.Kind, -1);
        QCOMPARE(stored.Height, -800);
        QCOMPARE(stored.Str6, QStringLiteral("数量"));
        QCOMPARE(stored.Font.GetLogFont().FaceName(), QStringLiteral("黑体"));
        QCOMPARE(stored.Int14, 0); // a slot the map does not name keeps its constructor value

        // Through the archive and back: the same template, cell fonts included.
        const auto reread = ObjectAs<CDlgFile1>(ReadArchiveImage(ObjectToBytes(*root)));
        QVERIFY(reread);
        const auto back = PageFromDesign(*reread);
        // Equal trees alone would not reveal a field that the conversion drops, because it would
        // be missing on both sides. The next comparison therefore goes back to the original bands,
        // and PrintPort, which the band bytes do not contain, is checked by itself.
        QCOMPARE(ObjectToBytes(*DesignFromPage(*back)), ObjectToBytes(*root));
        QCOMPARE(bandBytes(*back), bandBytes(*page));
        QCOMPARE(back->Bands.at(0)->Cells.at(0)->Rect, (RECT{100, 0, 2100, -800}));
        QCOMPARE(back->PrintPort, QStringLiteral("COM2"));

        // A root without children is a page without bands.
        CDlgFile1 empty;
        QVERIFY(PageFromDesign(empty)->Bands.empty());
    }

    void bandArchive()
    {
        auto page = fullTemplate();
        CReportBand &band = *page->Bands.at(0);
        // Two fields with opposite fates: the page number is part of the archive and comes back as
        // 4, while the selection is not and comes back as 0.
        band.PageNo = 4;
        band.Cells.at(0)->Selected = 1;
        const QByteArray bytes = ObjectToBytes(band);
        // Class tag, then the band's fields from Kind to PageNo, then the cell array.
        QVERIFY(bytes.startsWith(QByteArray::fromHex("ffff0000") + QByteArray::fromHex("0b00")
                                 + "CReportBand" + QByteArray::fromHex("0d000000" "09000000"
                                                                      "4c040000" "ecfaffff")));
        const auto reread = ObjectAs<CReportBand>(ReadArchiveImage(bytes));
        QVERIFY(reread);
        QCOMPARE(ObjectToBytes(*reread), bytes);
        QCOMPARE(reread->PageNo, 4);
        QCOMPARE(reread->Cells.at(0)->Selected, 0);
        QCOMPARE(reread->Cells.at(0)->Font.GetColor(), 0x123456);

        // A page archives only its bands: its size, margins and data sources are not in it.
        auto other = fullTemplate();
        other->PageWidth = 210;
        other->MasterCtrl.clear();
        QCOMPARE(ObjectToBytes(*other), ObjectToBytes(*fullTemplate()));

        // A short archive is refused.
        QString error;
        // Tag and leading fields are intact and only the last three bytes are gone, so the loss
        // must be noticed at the very end and reported with a reason.
        QVERIFY(!ReadArchiveImage(bytes.left(bytes.size() - 3), &error));
        QVERIFY(!error.isEmpty());
    }

    void bandKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("base");
        // The last digit is the base kind and the digits before it are the group, but only for
        // bases 2, 3 and 4. Any other kind gives -1 for both.
        QTest::newRow("page header") << 0 << -1 << -1;
        QTest::newRow("detail header") << 2 << 0 << 2;
        QTest::newRow("detail") << 3 << 0 << 3;
        QTest::newRow("detail footer") << 4 << 0 << 4;
        QTest::newRow("page footer") << 6 << -1 << -1;
        QTest::newRow("7") << 7 << -1 << -1;
        QTest::newRow("9") << 9 << -1 << -1;
        QTest::newRow("10") << 10 << -1 << -1;
        QTest::newRow("group 1 detail") << 13 << 1 << 3;
        QTest::newRow("group 1 footer") << 14 << 1 << 4;
        QTest::newRow("15") << 15 << -1 << -1;
        // 122 / 10 = 12 and the remainder is 2: the group number may have more than one digit.
        QTest::newRow("group 12 header") << 122 << 12 << 2;
    }
    void bandKinds()
    {
        QFETCH(int, kind);
        QFETCH(int, group);
        QFETCH(int, base);
        const DetailBandKind classified = ClassifyDetailBand(kind);
        QCOMPARE(classified.group, group);
        QCOMPARE(classified.base, base);
    }

    void displayRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        // 3.25 goes in as a number and the result 6.5 comes out with six decimals.
        QTest::newRow("number") << "金额" << "?金额*2" << "3.25" << "6.500000";
        // The rule holds no quotes around the name; the value gets them when it is inserted, and
        // its apostrophe must not end the literal early.
        QTest::newRow("text as a literal") << "n" << "'<'+?n+'>'" << "O'Brien" << "<O'Brien>";
        // Here the quotes are in the rule already, so the bare value goes in. The two characters
        // give a whole number, shown without decimals.
        QTest::newRow("name as value") << "合计" << "'?合计'.length" << "合计" << "2";
        // "?ab" is not a reference to the cell named a. It stays in the rule, which then cannot be
        // evaluated, and the text is empty.
        QTest::newRow("whole word only") << "a" << "?ab" << "1" << "";
        QTest::newRow("no rule") << "n" << "" << "x" << "x";
        // Without a name there is nothing to refer to, so the rule is not applied and the value
        // passes through, just as with an empty rule.
        QTest::newRow("no name") << "" << "?n+1" << "x" << "x";
        // A rule that fails gives an empty text and not the raw value.
        QTest::newRow("failing rule") << "n" << "?n.foo.bar" << "1" << "";
    }
    void displayRule()
    {
        QFETCH(QString, name);
        QFETCH(QString, rule);
        QFETCH(QString, value);
        QFETCH(QString, text);
        CReportCell c;
        c.Name = name;
        c.DisplayRule = rule;
        QCOMPARE(c.ApplyDisplayRule(value), text);
    }

    // Page numbers and counts, page sums over the own page's cells of one field, capitals.
    void pageTexts()
    {
        CReportPage settings;
        std::vector<std::unique_ptr<CReportBand>> pages;
        // A cell on a finished page carries its text in Picture, which is where the page sums read
        // the numbers from.
        const auto fieldCell = [](int type, const QString &field, const QString &text) {
            auto c = cell(type, field, {});
            c->Picture = text;
            return c;
        };
        for (int n = 0; n < 3; ++n) {
            auto page = std::make_unique<CReportBand>();
            page->Cells.push_back(cell(CELL_PAGE_NO, {}, {}));
            page->Cells.push_back(cell(CELL_PAGE_COUNT, {}, {}));
            // Text is joined here, not added: the pages get 10.5, 20.5 and 30.5. The next cell
            // counts as 2 despite its unit. Field B and the plain text cell hold large numbers
            // that would show at once if they slipped into a sum over A.
            page->Cells.push_back(fieldCell(CELL_FIELD, QStringLiteral("A"), QString::number(n + 1) + "0.5"));
            page->Cells.push_back(fieldCell(CELL_FIELD_VALUE_AT, QStringLiteral("A"), QStringLiteral("2元")));
            page->Cells.push_back(fieldCell(CELL_FIELD, QStringLiteral("B"), QStringLiteral("100")));
            page->Cells.push_back(fieldCell(CELL_TEXT, QStringLiteral("A"), QStringLiteral("1000")));
            pages.push_back(std::move(page));
        }
        // The page index counts from zero, while the document numbers its pages from 1. The pages
        // must already exist, since the cell is appended behind the six made in the loop.
        const auto add = [&](int page, int type, const QString &field, int format, int precision,
                             const QString &text = QString()) {
            auto c = fieldCell(type, field, text);
            c->Format = format;
            c->Precision = precision;
            pages[page]->Cells.push_back(std::move(c));
        };
        add(0, CELL_PAGE_SUM, QStringLiteral("A"), 0, 20);          // 10.5 + 2 on page 1 only
        add(1, CELL_PAGE_AVG, QStringLiteral("A"), 0, 0);           // (20.5 + 2) / 2
        add(1, CELL_PAGE_AVG, QStringLiteral("C"), 0, 2);           // no such cells: kept empty
        add(2, CELL_PAGE_SUM, QStringLiteral("B"), 1, 2);           // 100.00 in capitals
        // Totals come with their number already filled in, so writing the list only has to turn it
        // into capitals.
        add(2, CELL_TOTAL_SUM, QStringLiteral("B"), 2, 2, QStringLiteral("-12.50"));
        add(2, CELL_TOTAL_AVG, QStringLiteral("B"), 1, 2, QStringLiteral("abc"));
        const QString document = WritePageList(settings, pages);
        // Writing empties the vector, so whatever a test still needs from the pages has to be
        // taken from the document.
        QVERIFY(pages.empty());
        QCOMPARE(PageListPageCount(document), 3);
        const auto texts = [&](int page) {
            QStringList out;
            const QString start = QStringLiteral("<PAGE%1>").arg(page);
            const qsizetype from = document.indexOf(start);
            const qsizetype to = document.indexOf(QStringLiteral("</PAGE%1>").arg(page));
            const QString body = document.mid(from, to - from);
            // Picks the text between the end of each "<I " tag and the next "<". This relies on
            // attribute values containing no bare ">".
            for (qsizetype at = body.indexOf(u'>', body.indexOf(QStringLiteral("<I "))); at >= 0;
                 at = body.indexOf(u'>', body.indexOf(QStringLiteral("<I "), at))) {
                out << body.mid(at + 1, body.indexOf(u'<', at) - at - 1);
                // After the last item the search would return -1, and indexOf takes a start of -1
                // as the last character. It could find a closing ">" there and go on instead of
                // ending.
                if (body.indexOf(QStringLiteral("<I "), at) < 0)
                    break;
            }
            return out;
        };
        QCOMPARE(texts(1).mid(0, 2), (QStringList{"第1页", "共3页"}));
        // 10.5 + 2 = 12.5. The precision of 20 is out of range and falls back to two decimals.
        QCOMPARE(texts(1).last(), QStringLiteral("12.50"));
        QCOMPARE(texts(2).mid(0, 2), (QStringList{"第2页", "共3页"}));
        // Six cells come from the loop, so index 6 is the first added one. (20.5 + 2) / 2 = 11.25
        // is shown as 11 with precision 0, and an average over no cells stays empty.
        QCOMPARE(texts(2).mid(6), (QStringList{"11", ""}));
        // The text "abc" is not a number; the cell then shows the converter's message and the rest
        // of the page is written as usual.
        QCOMPARE(texts(3).mid(6), (QStringList{"壹佰元整", "负壹拾贰元伍角", "输入的字符串不能含有非数字字符！"}));
    }

    // Texts and names from data reach a reader of the page list unchanged.
    void pageListEscapes()
    {
        CReportPage settings;
        // The action string is markup itself. It has to come back as plain text, not as child
        // elements of the document.
        settings.ActionStr = QStringLiteral("<Contents><A>1</A></Contents>");
        std::vector<std::unique_ptr<CReportBand>> pages;
        pages.push_back(std::make_unique<CReportBand>());
        // Besides the markup characters this holds a carriage return, a line feed and a tab. An
        // XML reader turns these into spaces in attributes and merges CR LF in text unless they
        // are written as character references.
        const QString awkward = QStringLiteral("a<b>&\"c\"'d\r\n\te");
        auto c = cell(CELL_TEXT, awkward, {});
        // The same string goes through both routes: the field name ends up in an attribute,
        // Picture in the element's text.
        c->Picture = awkward;
        pages.back()->Cells.push_back(std::move(c));
        const QString document = WritePageList(settings, pages);
        QCOMPARE(PageListTexts(document, 1), QStringList{awkward});
        QXmlStreamReader reader(document);
        QString field;
        QString action;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("ACTIONSTR"))
                action = reader.readElementText();
            if (reader.isStartElement() && reader.name() == QLatin1String("I"))
                field = reader.attributes().value(QStringLiteral("F")).toString();
        }
        // An error also ends the loop above, so it has to be ruled out before the values read are
        // compared.
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QCOMPARE(field, awkward);
        QCOMPARE(action, settings.ActionStr);
    }
};

QTEST_GUILESS_MAIN(TestReportTemplate)
#include "tst_reporttemplate.moc"
