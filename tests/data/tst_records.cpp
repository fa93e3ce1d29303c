// Request and reply records: exact archive images, copying, text forms and object tags.
#include "data/CArchive.h"
#include "data/CBuffer.h"
#include "data/CGetData.h"
#include "data/COleCurrency.h"
#include "data/COleFile.h"
#include "data/CSendData.h"
#include "data/ObjectArchive.h"

#include <QtTest>

namespace {

QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Repeats the decoded bytes, so a run of empty texts takes four bytes for each one.
QByteArray Repeat(const char *hex, int times)
{
    return Hex(hex).repeated(times);
}

// FFFEFF marks a text of 16-bit characters, and the 00 after it is its length.
const char *const kEmptyText = "FFFEFF00";

// Gives null for a damaged image and for one of another class. The warning tells the two apart in
// the log, since only damage sets an error text.
template<class T>
std::unique_ptr<T> ReadBack(const QByteArray &bytes)
{
    QString error;
    auto object = ObjectAs<T>(ReadArchiveImage(bytes, &error));
    if (!error.isEmpty())
        qWarning() << error;
    return object;
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    // The layout is fixed to the byte: 15 of class header, 16 of numbers, then 4 + 4 + 36 + 16 +
    // 28 + 8 + 8 + 8, which makes 143. The last eight are the blob length at 135 and Compress at
    // 139. Adding, removing or reordering a stored field breaks this test.
    void defaultRequestIs143Bytes()
    {
        QByteArray expected = Hex("FFFF 0100 0900") + "CSendData"
            + Hex("FFFFFFFF FFFFFFFF 00000000 FFFFFFFF") + Hex(kEmptyText) + Hex("FFFFFFFF")
            + Repeat(kEmptyText, 9) + Hex("00000000 01000000 00000000 00000000")
            + Repeat(kEmptyText, 7) + Hex("00000000 00000000") + Repeat(kEmptyText, 2)
            + Hex("00000000 01000000");
        QCOMPARE(expected.size(), 143);
        const QByteArray bytes = ObjectToBytes(CSendData());
        QCOMPARE(bytes.toHex(' '), expected.toHex(' '));

        auto back = ReadBack<CSendData>(bytes);
        QVERIFY(back);
        QCOMPARE(ObjectToBytes(*back), expected);
        QCOMPARE(back->Token, -1);
        QCOMPARE(back->PageIndex, 1);
        QCOMPARE(back->Compress, 1);
        // A blob length of 0 reads back as a null array, not merely an empty one.
        QVERIFY(back->Blob.isNull());
    }

    void requestFieldsRoundTrip()
    {
        CSendData send;
        send.Token = 7;
        send.Command = 42;
        send.Route = 1;
        send.Param = 3;
        send.CtrlName = QStringLiteral("控件");
        send.Sql = QStringLiteral("select * from model");
        send.KeyConditions = QStringLiteral("<Contents><ITEM KEY=\"a\">1</ITEM></Contents>");
        send.PageSize = 20;
        send.RunSqlCal = 1;
        // 300 characters are more than the one-byte length can hold, so this text also covers the
        // longer prefix.
        send.CountSql = QString(300, QLatin1Char('x'));
        send.Compress = 0;
        // The explicit size keeps the leading zero byte, at which a plain C string would end.
        send.Blob = QByteArray("\x00\x01\x02zz", 5);
        const QByteArray bytes = ObjectToBytes(send);
        // Token, Command, Route and Param sit at bytes 15 to 30.
        QCOMPARE(bytes.mid(15, 16), Hex("07000000 2A000000 01000000 03000000"));
        // BlobLength, Compress, then the blob ends the image.
        QVERIFY(bytes.endsWith(Hex("05000000 00000000 0001027A7A")));

        auto back = ReadBack<CSendData>(bytes);
        QVERIFY(back);
        QCOMPARE(back->CtrlName, send.CtrlName);
        QCOMPARE(back->KeyConditions, send.KeyConditions);
        QCOMPARE(back->CountSql, send.CountSql);
        QCOMPARE(back->Blob, send.Blob);
        QCOMPARE(back->Compress, 0);
        QCOMPARE(ObjectToBytes(*back), bytes);

        CSendData copy;
        copy = send;
        QCOMPARE(ObjectToBytes(copy), bytes);
        // Assigning a record to itself must leave every field as it was.
        copy = copy;
        QCOMPARE(ObjectToBytes(copy), bytes);
    }

    // 14 bytes of class header, then 8 + 16 + 12 + 16 + 8 and a 16-bit element count make 76. The
    // count comes last, at byte 74, and the buffers follow it.
    void defaultReplyIs76Bytes()
    {
        QByteArray expected = Hex("FFFF 0100 0800") + "CGetData" + Hex("FFFFFFFF 00000000")
            + Repeat(kEmptyText, 4) + Hex("FFFFFFFF 00000000 00000000") + Repeat(kEmptyText, 4)
            + Hex("00000000 01000000 0000");
        QCOMPARE(expected.size(), 76);
        QCOMPARE(ObjectToBytes(CGetData()).toHex(' '), expected.toHex(' '));
    }

    void replyWithTwoBuffersIs102Bytes()
    {
        CGetData reply;
        reply.Buffers.push_back(std::make_unique<CBuffer>(QByteArray("AB")));
        reply.Buffers.push_back(std::make_unique<CBuffer>(QByteArray("C")));
        const QByteArray bytes = ObjectToBytes(reply);
        QCOMPARE(bytes.size(), 102);
        // The first buffer brings its class name along. The second refers back with 0380, the top
        // bit plus class number 3, because CGetData took 1 and the reply object 2.
        const QByteArray tail = Hex("0200 FFFF 0100 0700") + "CBuffer" + Hex("02000000 4142 0380 01000000 43");
        QCOMPARE(bytes.right(tail.size()).toHex(' '), tail.toHex(' '));

        auto back = ReadBack<CGetData>(bytes);
        QVERIFY(back);
        QCOMPARE(back->Buffers.size(), size_t(2));
        QCOMPARE(back->Buffers[0]->Data, QByteArray("AB"));
        QCOMPARE(back->Buffers[1]->Data, QByteArray("C"));
        QCOMPARE(ObjectToBytes(*back), bytes);
    }

    // Assignment replaces the plain fields but adds the source's buffers behind those the target
    // already has. A caller that wants an equal copy must start from an empty reply, as the copy
    // constructor does at the end.
    void replyCopyAppendsBuffers()
    {
        CGetData source;
        source.Status = 1;
        source.Message = QStringLiteral("完成");
        source.Buffers.push_back(std::make_unique<CBuffer>(QByteArray("new")));
        CGetData target;
        target.Buffers.push_back(std::make_unique<CBuffer>(QByteArray("old")));
        target = source;
        QCOMPARE(target.Status, 1);
        QCOMPARE(target.Message, source.Message);
        QCOMPARE(target.Buffers.size(), size_t(2));
        QCOMPARE(target.Buffers[0]->Data, QByteArray("old"));
        QCOMPARE(target.Buffers[1]->Data, QByteArray("new"));
        // The buffer is copied, not shared, so each reply owns its own.
        QVERIFY(target.Buffers[1].get() != source.Buffers[0].get());

        // Without a check for self-assignment the appending would double the buffers to four.
        target = target;
        QCOMPARE(target.Buffers.size(), size_t(2));

        // A text with a zero character comes back cut before it.
        CGetData withZero;
        withZero.Message = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
        auto back = ReadBack<CGetData>(ObjectToBytes(withZero));
        QVERIFY(back);
        QCOMPARE(back->Message, QStringLiteral("ab"));
        const CGetData copied(source);
        QCOMPARE(copied.Buffers.size(), size_t(1));
    }

    void oleFileAndBufferRoundTrip()
    {
        COleFile file;
        file.DisplayName = QStringLiteral("合同.docx");
        file.StoredName = QStringLiteral("20260101120000.docx");
        const QByteArray bytes = ObjectToBytes(file);
        QVERIFY(bytes.startsWith(Hex("FFFF 0100 0800") + "COleFile"));
        auto back = ReadBack<COleFile>(bytes);
        QVERIFY(back);
        QCOMPARE(back->DisplayName, file.DisplayName);
        QCOMPARE(back->StoredName, file.StoredName);

        const QByteArray empty = ObjectToBytes(CBuffer());
        // No data still means a written length: the class header is followed by four zero bytes.
        QCOMPARE(empty, Hex("FFFF 0100 0700") + "CBuffer" + Hex("00000000"));
    }

    // The prefix grows with the length. Up to 254 it is one byte; then FF leads to 16 bits, and
    // FFFF after that to 32 bits. The 16-bit form stops at 65533, so 65534 already takes the
    // 32-bit one. As an example, 70000 is 0x11170, stored low byte first as 70110100.
    void textLengthPrefix_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("0") << 0 << Hex("FFFEFF 00");
        QTest::newRow("3") << 3 << Hex("FFFEFF 03");
        QTest::newRow("254") << 254 << Hex("FFFEFF FE");
        QTest::newRow("255") << 255 << Hex("FFFEFF FF FF00");
        QTest::newRow("65533") << 65533 << Hex("FFFEFF FF FDFF");
        QTest::newRow("65534") << 65534 << Hex("FFFEFF FF FFFF FEFF0000");
        QTest::newRow("70000") << 70000 << Hex("FFFEFF FF FFFF 70110100");
    }
    void textLengthPrefix()
    {
        QFETCH(int, length);
        QFETCH(QByteArray, prefix);
        const QString text(length, QChar(u'字'));
        CArchive store;
        store.WriteString(text);
        const QByteArray bytes = store.Bytes();
        // The prefix counts characters, each of which takes two bytes here.
        QCOMPARE(bytes.size(), prefix.size() + 2 * length);
        QCOMPARE(bytes.left(prefix.size()).toHex(' '), prefix.toHex(' '));
        CArchive load(bytes);
        QCOMPARE(load.ReadString(), text);
        QCOMPARE(load.Remaining(), 0);
    }

    // Reading accepts more than WriteString produces: texts without the FFFEFF mark, which hold
    // single bytes, and prefixes wider than the length needs.
    void textFormsOnReading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("abc") << Hex("FFFEFF03 610062006300") << QStringLiteral("abc");
        QTest::newRow("cut at zero") << Hex("FFFEFF03 610000006300") << QStringLiteral("a");
        QTest::newRow("single-byte form") << Hex("03 616263") << QStringLiteral("abc");
        // In the single-byte form the length counts bytes: these four make two characters.
        QTest::newRow("single-byte GBK") << Hex("04 CBCECCE5") << QStringLiteral("宋体");
        QTest::newRow("single-byte long prefix") << Hex("FF 0300 616263") << QStringLiteral("abc");
        QTest::newRow("single-byte cut at zero") << Hex("03 610063") << QStringLiteral("a");
        QTest::newRow("unicode 32-bit prefix") << Hex("FFFEFF FF FFFF 01000000 4100")
                                               << QStringLiteral("A");
        QTest::newRow("unicode 64-bit prefix")
            << Hex("FFFEFF FF FFFF FFFFFFFF 0100000000000000 4100") << QStringLiteral("A");
    }
    void textFormsOnReading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        CArchive load(bytes);
        QCOMPARE(load.ReadString(), text);
        // A text cut at a zero still uses up all the characters it announced. Otherwise the next
        // field would be read from the middle of this one.
        QCOMPARE(load.Remaining(), 0);
    }

    // An element count has one escape, FFFF, so 0xFFFE still fits in 16 bits, unlike a text
    // length. 0xFFFF itself has to go into the 32-bit form, or it would be taken for the escape.
    void objectArrayCountForms()
    {
        CArchive store;
        store.WriteCount(0xFFFE);
        store.WriteCount(0xFFFF);
        store.WriteCount(0x12345678);
        QCOMPARE(store.Bytes(), Hex("FEFF FFFF FFFF0000 FFFF 78563412"));
        CArchive load(store.Bytes());
        QCOMPARE(load.ReadCount(), quint64(0xFFFE));
        QCOMPARE(load.ReadCount(), quint64(0xFFFF));
        QCOMPARE(load.ReadCount(), quint64(0x12345678));
    }

    // The archive knows an object again by its address, so the second write is only a number. The
    // null before it uses up no number, which is why the class is still 1.
    void nullAndRepeatedObjectTags()
    {
        CBuffer buffer(QByteArray("x"));
        CArchive store;
        store.WriteObject(nullptr);
        store.WriteObject(&buffer);
        store.WriteObject(&buffer);
        // 00 00, the new class (number 1) and object (number 2), then the object's number.
        QCOMPARE(store.Bytes(), Hex("0000 FFFF01000700") + "CBuffer" + Hex("01000000 78 0200"));
    }

    // Currency texts go to and from the amount in decimal, never through a double.
    void currencyDecimalText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("two");  // FormatFixed(2)
        QTest::addColumn<QString>("six");  // FormatFixed(6)
        QTest::newRow("plain") << "12.25" << true << "12.25" << "12.250000";
        // The amount keeps four decimals, so the fifth is rounded on parsing: 1.00005 becomes
        // 1.0001. FormatFixed(6) then fills up with zeros and cannot bring the lost digit back.
        QTest::newRow("fifth decimal rounds away") << "1.00005" << true << "1.00" << "1.000100";
        // Halves round away from zero, for negative amounts too: 0.125 gives 0.13 and -0.125 gives
        // -0.13.
        QTest::newRow("half cent") << "0.125" << true << "0.13" << "0.125000";
        QTest::newRow("negative half cent") << "-0.125" << true << "-0.13" << "-0.125000";
        // An amount that rounds to zero loses its minus sign, so no -0.00 appears.
        QTest::newRow("tiny negative") << "-0.0001" << true << "0.00" << "-0.000100";
        // This is the largest amount, 2^63 - 1 ten-thousandths. Its 19 digits are more than a
        // double keeps, so a detour through one would change the last places.
        QTest::newRow("more than a double holds") << "922337203685477.5807" << true
                                                  << "922337203685477.58" << "922337203685477.580700";
        QTest::newRow("blanks and sign") << " +7 " << true << "7.00" << "7.000000";
        QTest::newRow("exponent") << "1e3" << true << "1000.00" << "1000.000000";
        // Times 10,000 this passes 2^63 - 1, so parsing has to refuse it rather than wrap to a
        // negative amount.
        QTest::newRow("out of range") << "922337203685478" << false << "" << "";
        QTest::newRow("no number") << "abc" << false << "" << "";
    }
    void currencyDecimalText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, two);
        QFETCH(QString, six);
        COleCurrency value;
        QCOMPARE(value.ParseCurrency(text), valid);
        // Refused texts end here; what the value holds after a failed parse is not tested, and the
        // two empty columns are not compared.
        if (!valid)
            return;
        QCOMPARE(value.FormatFixed(2), two);
        QCOMPARE(value.FormatFixed(6), six);
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
