// Archive helpers: images and Base64 of records, and the errors of damaged images.
#include "data/Base64.h"
#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ObjectArchive.h"
#include "platform/ErrorSink.h"

#include <QtTest>

namespace {

// Spaces only group the digits to show the fields of an image; they are stripped before decoding.
QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// These texts are compared whole, full stop included, so a change to the reader's wording must be
// made here too.
const QString kPastEnd = QStringLiteral("An attempt was made to access an unnamed file past its end.");
const QString kUnexpected = QStringLiteral("an unnamed file contained an unexpected object.");
const QString kSchema = QStringLiteral("an unnamed file contains an incorrect schema.");
const QString kBadFormat = QStringLiteral("an unnamed file has a bad format.");
const QString kUnknown = QStringLiteral("An unknown error occurred while accessing an unnamed file.");

// The image is 102 bytes, and damagedImages_data cuts it at fixed offsets: the element count is at
// 74, the first buffer at 76 with its class name, the second at 95. Classes and objects share one
// numbering: CGetData is 1, the reply 2, CBuffer 3, the first buffer 4.
QByteArray ReplyImage()
{
    CGetData reply;
    reply.Buffers.push_back(std::make_unique<CBuffer>(QByteArray("AB")));
    reply.Buffers.push_back(std::make_unique<CBuffer>(QByteArray("C")));
    return ObjectToBytes(reply);
}

} // namespace

class TestObjectArchive : public QObject
{
    Q_OBJECT

    QStringList m_reported;

private slots:
    // Runs before each data row as well as each test, so a count of reported errors covers one row
    // only.
    void init()
    {
        m_reported.clear();
        SetErrorSink([this](const QString &text) { m_reported.append(text); });
    }
    // The sink's lambda holds this object, so it is taken out again after each test.
    void cleanup() { SetErrorSink({}); }

    void requestThroughBytesAndBase64()
    {
        const QByteArray bytes = ObjectToBytes(CSendData());
        QCOMPARE(bytes.size(), 143);
        auto request = ObjectAs<CSendData>(BytesToObject(bytes));
        QVERIFY(request);
        QCOMPARE(request->Command, -1);
        QCOMPARE(request->Reserved1, -1);

        const QString text = ObjectToBase64(CSendData());
        QCOMPARE(text, EncodeBase64(bytes));
        QVERIFY(ObjectAs<CSendData>(Base64ToObject(text)));
        // The wrong class is no record of the class asked for.
        QVERIFY(!ObjectAs<CGetData>(Base64ToObject(text)));
        // A class mismatch is silent: the image itself was read without error, and only ObjectAs
        // turned it down.
        QVERIFY(m_reported.isEmpty());
    }

    void damagedImages_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QByteArray request = ObjectToBytes(CSendData());
        const QByteArray reply = ReplyImage();
        // An image opens with FFFF, a 16-bit schema at byte 2, the name length at byte 4 and the
        // name from byte 6. Byte 2 therefore changes the schema, and byte 6 turns the name into
        // XSendData.
        QByteArray badSchema = request;
        badSchema[2] = 2;
        QByteArray unknownClass = request;
        unknownClass[6] = 'X';
        QByteArray longName = Hex("FFFF 0100 4000") + QByteArray(64, 'A');
        // The first 31 bytes are the 15-byte class header and four 32-bit numbers, so the text
        // that follows is the first one of the request. Its length climbs through each escape, FF,
        // FFFF and FFFFFFFF, up to a 64-bit value.
        QByteArray hugeText = request.left(31) + Hex("FFFEFF FF FFFF FFFFFFFF FFFFFFFFFFFFFF7F");
        QByteArray bigText = request.left(31) + Hex("FFFEFF FF FFFF 00000010"); // 256 Mi characters
        // Announces 4096 characters and supplies 100 bytes. This length is acceptable in itself,
        // so the error is the end of the data, unlike the two rows above.
        QByteArray longText = request.left(31) + Hex("FFFEFF FF FFFF 00100000") + QByteArray(100, 'a');
        QByteArray hugeBlob = request;
        // The blob length is at 135, followed by four bytes of Compress that end the image; it now
        // claims 2^31 - 1 bytes where none follow.
        hugeBlob.replace(135, 4, Hex("FFFFFF7F"));
        QByteArray unassignedClass = reply;
        // A tag with the top bit set names a class by number: 7 was never given out, and 2 in the
        // next case belongs to the reply object.
        unassignedClass.replace(95, 2, Hex("0780"));
        QByteArray classIsObject = reply;
        classIsObject.replace(95, 2, Hex("0280"));
        QByteArray repeatedObject = reply;
        // The seven bytes replaced are the whole second buffer: tag, length and one data byte.
        // Number 4 is the first buffer, which would then have two owners in the array.
        repeatedObject.replace(95, 7, Hex("0400"));
        QByteArray nullElement = reply;
        nullElement.replace(95, 7, Hex("0000"));
        // The request's own 15-byte header is skipped and written out again after an element count
        // of 1, so the element is well formed but of the wrong class.
        QByteArray wrongElement = reply.left(74) + Hex("0100 FFFF 0100 0900") + "CSendData" + request.mid(15);
        // The count claims 2^64 - 1 elements but four empty buffers follow. The reader has to fail
        // at the end of the data and cannot reserve room for the count beforehand.
        QByteArray hugeCount = reply.left(74) + Hex("FFFF FFFFFFFF FFFFFFFFFFFFFFFF")
            + Hex("FFFF 0100 0700") + "CBuffer" + Hex("00000000") + Hex("0380 00000000").repeated(3);

        QTest::newRow("empty") << QByteArray() << kPastEnd;
        QTest::newRow("first 100 bytes") << request.left(100) << kPastEnd;
        QTest::newRow("cut in class name") << request.left(10) << kPastEnd;
        QTest::newRow("class not registered") << unknownClass << kUnexpected;
        QTest::newRow("class name of 64") << longName << kUnexpected;
        QTest::newRow("schema 2") << badSchema << kSchema;
        QTest::newRow("64-bit text length") << hugeText << kUnknown;
        QTest::newRow("text of 256 Mi characters") << bigText << kUnknown;
        QTest::newRow("text longer than data") << longText << kPastEnd;
        QTest::newRow("blob longer than data") << hugeBlob << kPastEnd;
        QTest::newRow("class number not assigned") << unassignedClass << kBadFormat;
        QTest::newRow("class number of an object") << classIsObject << kBadFormat;
        QTest::newRow("object number unassigned") << Hex("0500") << kBadFormat;
        QTest::newRow("class tag 8000") << Hex("0080") << kBadFormat;
        QTest::newRow("object read twice") << repeatedObject << kUnexpected;
        QTest::newRow("null array element") << nullElement << kBadFormat;
        QTest::newRow("request among buffers") << wrongElement << kUnexpected;
        QTest::newRow("huge element count") << hugeCount << kPastEnd;
    }
    // Only BytesToObject reports to the sink. ReadArchiveImage hands the same text to its caller,
    // and Base64ToObject fails without a word, which is why the count is still 1 at the end.
    void damagedImages()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QVERIFY(!BytesToObject(bytes));
        QCOMPARE(m_reported, QStringList{error});

        QString text;
        QVERIFY(!ReadArchiveImage(bytes, &text));
        QCOMPARE(text, error);
        QVERIFY(!Base64ToObject(EncodeBase64(bytes)));
        QCOMPARE(m_reported.size(), 1);
    }

    // The tag 0000 is a valid image of no object, so a null result alone does not mean an error.
    void nullObjectImage()
    {
        QVERIFY(!BytesToObject(Hex("0000")));
        QVERIFY(m_reported.isEmpty());
    }

    // Empty bytes given to BytesToObject are reported as a read past the end; empty Base64 text,
    // or padding alone, is not.
    void emptyBase64GivesNothingSilently()
    {
        QVERIFY(!Base64ToObject(QString()));
        QVERIFY(!Base64ToObject(QStringLiteral("====")));
        QVERIFY(m_reported.isEmpty());
    }

    void deepNestingIsRefused()
    {
        // A chain of children far deeper than any design: refused, not a stack overflow.
        auto root = std::make_unique<CDlgFile1>();
        // Each parent owns its child through Children; this pointer only walks down to the newest
        // one.
        CDlgFile1 *node = root.get();
        for (int i = 0; i < 300; ++i) {
            node->Children.push_back(std::make_unique<CDlgFile1>());
            node = node->Children.back().get();
        }
        const QByteArray bytes = ObjectToBytes(*root);
        // Writing has no such limit at this depth, so the refusal below comes from the reader.
        QVERIFY(!bytes.isEmpty());
        QString error;
        QVERIFY(!ReadArchiveImage(bytes, &error));
        QCOMPARE(error, kBadFormat);

        // 200 levels still read.
        auto shallow = std::make_unique<CDlgFile1>();
        node = shallow.get();
        for (int i = 0; i < 200; ++i) {
            node->Children.push_back(std::make_unique<CDlgFile1>());
            node = node->Children.back().get();
        }
        auto back = ObjectAs<CDlgFile1>(ReadArchiveImage(ObjectToBytes(*shallow)));
        QVERIFY(back);
    }
};

QTEST_GUILESS_MAIN(TestObjectArchive)
#include "tst_objectarchive.moc"
