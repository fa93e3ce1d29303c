// Design records and their font: the exact archive image, nesting, blocks and font semantics.
#include "data/CArchive.h"
#include "data/CDlgFile1.h"
#include "data/ObjectArchive.h"

#include <QtTest>

namespace {

// Pins the archive image of CDlgFile1 records byte by byte, then checks that such images read back
// to equal records, and tests the font object each record carries. The expected images are spelled
// out in hex or measured by offset, so a change in field order, width or default shows up as a
// failed comparison. Records own their children, so a nested tree goes through one write and one
// read. The font tests tell apart the description a font holds and the font last created from it.
QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Logs the reader's error text, so a failed read explains itself; callers must check the result
// before dereferencing it.
std::unique_ptr<CDlgFile1> ReadBack(const QByteArray &bytes)
{
    QString error;
    auto record = ObjectAs<CDlgFile1>(ReadArchiveImage(bytes, &error));
    if (!error.isEmpty())
        qWarning() << error;
    return record;
}

// The 96 bytes of the default font: description and colour.
QByteArray DefaultFontBytes()
{
    // 32 UTF-16 units, low byte first and padded with zeros, so U+5B8B is stored as 8B 5B.
    QByteArray face(64, '\0');
    face[0] = char(0x8B); // 宋 U+5B8B
    face[1] = char(0x5B);
    face[2] = char(0x53); // 体 U+4F53
    face[3] = char(0x4F);
    return Hex("0C000000 00000000 00000000 00000000 90010000 00 00 00 01 00 00 02 12") + face
        + Hex("00000000");
}

std::unique_ptr<CDlgFile1> Control(int kind, const QString &name)
{
    auto control = std::make_unique<CDlgFile1>();
    control->Kind = kind;
    control->Str1 = name;
    return control;
}

} // namespace

class TestDlgFile : public QObject
{
    Q_OBJECT

private slots:
    void defaultRecordIs365Bytes()
    {
        // 15 bytes of class header (tag, schema, name length, nine letters), then Kind, which is
        // -1 by default. After it come 72 bytes of integers, 35 empty texts of 4 bytes, 28 of
        // flags, 8 of block lengths, 96 of font and 2 of child count: 365 in all.
        const QByteArray expected = Hex("FFFF 0100 0900") + "CDlgFile1" + Hex("FFFFFFFF")
            + QByteArray(72, '\0') + Hex("FFFEFF00").repeated(35) + QByteArray(28, '\0')
            + QByteArray(8, '\0') + DefaultFontBytes() + Hex("0000");
        QCOMPARE(expected.size(), 365);
        const QByteArray bytes = ObjectToBytes(CDlgFile1());
        // Compared as spaced hex so that a mismatch prints readable bytes.
        QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
        auto back = ReadBack(bytes);
        QVERIFY(back);
        QCOMPARE(ObjectToBytes(*back), expected);
    }

    void fieldPositionsAndBlocks()
    {
        CDlgFile1 record;
        record.Kind = 8;
        record.Left = 1;
        record.Int18 = 0x11223344;
        record.Ext7 = 1;
        record.Blob1 = Hex("AABBCC");
        record.Blob2 = Hex("DDEE");
        const QByteArray bytes = ObjectToBytes(record);
        QCOMPARE(bytes.mid(15, 4), Hex("08000000"));
        QCOMPARE(bytes.mid(19, 4), Hex("01000000"));
        // Int18 is the last of the 19 four-byte integers that start at offset 15: 15 + 18 * 4 =
        // 87. Its bytes lie low end first.
        QCOMPARE(bytes.mid(87, 4), Hex("44332211"));
        // After the texts and flags: both lengths, then both blocks, then the font.
        const int afterFlags = 91 + 140 + 28;
        QCOMPARE(bytes.mid(afterFlags - 4, 4), Hex("01000000"));
        QCOMPARE(bytes.mid(afterFlags, 13), Hex("03000000 02000000 AABBCC DDEE"));
        // The blocks add only their own 3 + 2 bytes, since their length fields are already in the
        // default image.
        QCOMPARE(bytes.size(), 365 + 5);
    }

    void nestedRecordsRoundTripExactly()
    {
        CDlgFile1 window;
        window.Kind = 0;
        window.Str1 = QStringLiteral("主窗口");
        // 400 characters are more than the one length byte of an empty text (FF FE FF 00) could
        // count.
        window.Str35 = QString(400, QLatin1Char('s'));
        // The filler must not contain 01 80, or the tag count below would be wrong.
        window.Blob1 = QByteArray(5000, '\x7f');
        window.Font.SetFaceName(QStringLiteral("Arial"));
        window.Font.SetHeight(-20);
        window.Font.SetColor(0x00FF0000);

        auto tab = Control(14, QStringLiteral("页面1"));
        auto grid = Control(8, QStringLiteral("grid1"));
        grid->Ext6 = 1;
        grid->Blob2 = Hex("0102");
        grid->Font.SetWeight(700);
        tab->Children.push_back(std::move(grid));
        tab->Children.push_back(Control(1, QStringLiteral("edit1")));
        window.Children.push_back(std::move(tab));
        window.Children.push_back(Control(2, QStringLiteral("button1")));

        const QByteArray bytes = ObjectToBytes(window);
        // Four children, each tagged 01 80 (class number 1) whatever its depth; the class name
        // is written once.
        QCOMPARE(bytes.count(Hex("0180")), 4);
        QCOMPARE(bytes.count(QByteArray("CDlgFile1")), 1);

        auto back = ReadBack(bytes);
        QVERIFY(back);
        // Equal bytes cover every stored field at once; the checks after it name single values at
        // different depths.
        QCOMPARE(ObjectToBytes(*back), bytes);
        QCOMPARE(back->Children.size(), size_t(2));
        const CDlgFile1 &backTab = *back->Children[0];
        QCOMPARE(backTab.Str1, QStringLiteral("页面1"));
        QCOMPARE(backTab.Children.size(), size_t(2));
        QCOMPARE(backTab.Children[0]->Kind, 8);
        QCOMPARE(backTab.Children[0]->Blob2, Hex("0102"));
        QCOMPARE(backTab.Children[0]->Font.GetLogFont().lfWeight, 700);
        QCOMPARE(back->Children[1]->Str1, QStringLiteral("button1"));
        QCOMPARE(back->Font.GetLogFont().FaceName(), QStringLiteral("Arial"));
        QCOMPARE(back->Font.GetColor(), 0x00FF0000);
        QCOMPARE(back->Blob1, window.Blob1);
        QCOMPARE(back->Str35, window.Str35);

        // Through Base64 as well.
        auto fromText = ObjectAs<CDlgFile1>(Base64ToObject(ObjectToBase64(window)));
        QVERIFY(fromText);
        QCOMPARE(ObjectToBytes(*fromText), bytes);
    }

    void twoChildrenLayout()
    {
        CDlgFile1 parent;
        parent.Children.push_back(Control(1, QString()));
        parent.Children.push_back(Control(2, QString()));
        const QByteArray bytes = ObjectToBytes(parent);
        // Dropping the 15 header bytes leaves a 350-byte body. A child is that body behind a
        // two-byte tag, because the parent has already written the class name.
        const QByteArray child = ObjectToBytes(CDlgFile1()).mid(15);
        QCOMPARE(bytes.size(), 365 + 2 * (2 + child.size()));
        // The child count takes the last two bytes of the childless image, at 365 - 2 = 363, and
        // the first child's tag follows it directly.
        QCOMPARE(bytes.mid(363, 4), Hex("0200 0180"));
        QCOMPARE(bytes.mid(367, 4), Hex("01000000"));
        // The second child starts at 367 + 350 = 717, right after the first one's own zero child
        // count.
        QCOMPARE(bytes.mid(367 + child.size(), 6), Hex("0180 02000000"));
    }

    void readingKeepsTheCreatedFont()
    {
        CDlgFile1 source;
        source.Font.SetFaceName(QStringLiteral("Arial"));
        source.Font.SetHeight(-20);
        auto back = ReadBack(ObjectToBytes(source));
        QVERIFY(back);
        QCOMPARE(back->Font.GetLogFont().FaceName(), QStringLiteral("Arial"));
        QCOMPARE(back->Font.GetLogFont().lfHeight, -20);
        QVERIFY(back->Font.CreatedFont());
        // Reading replaces the description but does not create the font again, so the one made
        // with the default record, 宋体 at height 12, is still there.
        QCOMPARE(back->Font.CreatedFont()->FaceName(), QStringLiteral("宋体"));
        QCOMPARE(back->Font.CreatedFont()->lfHeight, 12);

        CSerialFont own;
        // Copying does create the target's font from the copied description.
        back->Font.CopyTo(own);
        QCOMPARE(own.CreatedFont()->FaceName(), QStringLiteral("Arial"));
        QCOMPARE(own.CreatedFont()->lfHeight, -20);
    }

    void fontOperations()
    {
        CSerialFont font(QStringLiteral("黑体"));
        // A font made from a face name starts at -12, unlike the 12 of a default record's font.
        QCOMPARE(font.GetLogFont().lfHeight, -12);
        QCOMPARE(font.GetLogFont().lfQuality, quint8(2));
        // SetHeight and SetWeight return the value they replace.
        QCOMPARE(font.SetHeight(-16), -12);
        QCOMPARE(font.SetWeight(700), 400);
        QCOMPARE(font.SwapFaceName(QStringLiteral("仿宋")), QStringLiteral("黑体"));
        // SetFaceName returns the name as stored, not the old one as SwapFaceName does. The
        // 32-unit face field leaves room for 31 characters and a terminator, so 40 are cut to 31.
        QCOMPARE(font.SetFaceName(QString(40, QLatin1Char('F'))), QString(31, QLatin1Char('F')));
        QCOMPARE(font.CreatedFont()->FaceName(), QString(31, QLatin1Char('F')));

        CSerialFont target;
        LOGFONTW italic = target.GetLogFont();
        // Set on the target beforehand so that the checks after the copy can tell they survive it.
        italic.lfItalic = 1;
        italic.lfCharSet = 134;
        target.SetLogFont(italic);
        font.SetColor(255);
        QCOMPARE(&font.CopyTo(target), &target);
        // Face, height, weight and colour only.
        QCOMPARE(target.GetLogFont().FaceName(), QString(31, QLatin1Char('F')));
        QCOMPARE(target.GetLogFont().lfHeight, -16);
        QCOMPARE(target.GetLogFont().lfWeight, 700);
        QCOMPARE(target.GetColor(), 255);
        QCOMPARE(target.GetLogFont().lfItalic, quint8(1));
        QCOMPARE(target.GetLogFont().lfCharSet, quint8(134));
        QCOMPARE(*target.CreatedFont(), target.GetLogFont());
        // Copying a font onto itself must leave it as it was.
        target.CopyTo(target);
        QCOMPARE(target.GetColor(), 255);
    }
};

QTEST_GUILESS_MAIN(TestDlgFile)
#include "tst_dlgfile.moc"
