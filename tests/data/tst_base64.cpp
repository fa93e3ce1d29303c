/*
 * Checks Base64 in both directions: known pairs, tolerant decoding, text stored as GBK bytes, and
 * a large block. Short cases compare with fixed strings, and the large one with Qt's own encoder,
 * so an error shared by encoding and decoding cannot cancel itself out.
 */
#include "data/Base64.h"

#include <QtTest>

class TestBase64 : public QObject
{
    Q_OBJECT

private slots:
    void encode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QByteArray() << QString();
        QTest::newRow("one") << QByteArray("A") << QStringLiteral("QQ==");
        QTest::newRow("two") << QByteArray("AB") << QStringLiteral("QUI=");
        QTest::newRow("three") << QByteArray("ABC") << QStringLiteral("QUJD");
        // The explicit length keeps the final zero byte, which a plain C string would lose.
        QTest::newRow("high bytes") << QByteArray("\xff\xfe\xfd\x00", 4) << QStringLiteral("//79AA==");
    }
    void encode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(EncodeBase64(bytes), text);
        QCOMPARE(DecodeBase64(text), bytes);
    }

    void decodeSkipsCharactersOutsideTheAlphabet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("blank and line break") << QStringLiteral("QU I=\r\n") << QByteArray("AB");
        QTest::newRow("no padding") << QStringLiteral("QUI") << QByteArray("AB");
        // One character carries 6 bits, too few for a byte, so nothing comes out.
        QTest::newRow("single valid character") << QStringLiteral("Q") << QByteArray();
        QTest::newRow("chinese and padding inside") << QStringLiteral("Q中=U=I") << QByteArray("AB");
        QTest::newRow("only noise") << QStringLiteral("==\t\r\n") << QByteArray();
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void decodeSkipsCharactersOutsideTheAlphabet()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(DecodeBase64(text), bytes);
    }

    void textToBase64UsesGbkWithTwoZeroBytes()
    {
        QCOMPARE(TextToBase64(QStringLiteral("abc")), QStringLiteral("YWJjAAA="));
        QCOMPARE(DecodeBase64(QStringLiteral("YWJjAAA=")), QByteArray("abc\0\0", 5));
        // Null and empty texts give no output at all, not an encoding of the two zero bytes.
        QCOMPARE(TextToBase64(QString()), QString());
        QCOMPARE(TextToBase64(QStringLiteral("")), QString());
        // 宋体 in GBK is CB CE CC E5.
        QCOMPARE(DecodeBase64(TextToBase64(QStringLiteral("宋体"))), QByteArray("\xcb\xce\xcc\xe5\0\0", 6));
    }

    void largeRoundTrip()
    {
        QByteArray bytes(100000, Qt::Uninitialized);
        // The largest product, 99999*7919, still fits a 32-bit int. The length leaves a remainder
        // of 1 when divided by 3, so the padded end is covered too.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) >> 3);
        const QString text = EncodeBase64(bytes);
        QCOMPARE(text, QString::fromLatin1(bytes.toBase64()));
        QCOMPARE(DecodeBase64(text), bytes);
    }
};

QTEST_GUILESS_MAIN(TestBase64)
#include "tst_base64.moc"
