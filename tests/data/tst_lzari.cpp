// LZARI codec: fixed cases, round trips of random and text data, and refused inputs.
#include "data/CLzariCodec.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

QByteArray RandomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

QByteArray TextBytes(qsizetype size, quint32 seed)
{
    static const char *const words[] = {"select ", "from ", "where ", "ModelID", " = ", "'",
                                        "<ITEM KEY=\"", "\">", "</ITEM>", "\r\n", "宋体", "数据",
                                        "0", "1", "2024-01-01 ", "Contents", " and "};
    QRandomGenerator random(seed);
    QByteArray bytes;
    bytes.reserve(size + 32);
    while (bytes.size() < size)
        bytes += words[random.bounded(int(std::size(words)))];
    bytes.truncate(size);
    return bytes;
}

} // namespace

class TestLzari : public QObject
{
    Q_OBJECT

private slots:
    void emptyInput()
    {
        CLzariCodec codec;
        QVERIFY(codec.Compress(QByteArrayView()));
        QCOMPARE(codec.Output(), QByteArray(4, '\0'));
        codec.Reset();
        QVERIFY(codec.Output().isEmpty());
        QVERIFY(codec.Expand(QByteArray(4, '\0')));
        QVERIFY(codec.Output().isEmpty());
    }

    void repeatedByte()
    {
        const QByteArray input(1025, 'x');
        const QByteArray packed = CLzariCodec::CompressBytes(input);
        QCOMPARE(packed.left(4), QByteArray::fromHex("01040000"));
        QVERIFY2(packed.size() < 100, QByteArray::number(packed.size()));
        QByteArray back;
        QVERIFY(CLzariCodec::ExpandBytes(packed, &back));
        QCOMPARE(back, input);
    }

    void knownStream()
    {
        // Pins the exact bit stream of a short input, spaces of the initial ring included.
        const QByteArray packed = CLzariCodec::CompressBytes("abcabcabc   abc");
        QCOMPARE(packed.toHex(), QByteArray("0f000000b0a8c1e15a9d91b0"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("input");
        for (qsizetype size : {1, 2, 3, 59, 60, 61, 1000, 4095, 4096, 4097, 70000}) {
            QTest::addRow("random %lld", qlonglong(size)) << RandomBytes(size, quint32(size));
            QTest::addRow("text %lld", qlonglong(size)) << TextBytes(size, quint32(size));
        }
        QTest::newRow("spaces") << QByteArray(5000, ' ');
        QTest::newRow("random 3 MB") << RandomBytes(3 * 1024 * 1024, 7);
        QTest::newRow("text 5 MB") << TextBytes(5 * 1024 * 1024, 11);
    }
    void roundTrip()
    {
        QFETCH(QByteArray, input);
        CLzariCodec codec;
        QVERIFY(codec.Compress(input));
        const QByteArray packed = codec.TakeOutput();
        codec.Reset();
        QVERIFY(codec.Expand(packed));
        QCOMPARE(codec.Output().size(), input.size());
        QVERIFY(codec.Output() == input);
        if (input.size() > 100000 && QTest::currentDataTag()[0] == 't')
            QVERIFY(packed.size() < input.size() / 3);
    }

    void refusedInputs()
    {
        CLzariCodec codec;
        QVERIFY(!codec.Expand(QByteArray("abc")));
        QVERIFY(codec.Output().isEmpty());
        QVERIFY(!codec.Expand(QByteArray()));
        // A header announcing more than the limit is refused before any work.
        codec.SetMaxExpandedLength(1000);
        QVERIFY(!codec.Expand(QByteArray::fromHex("E9030000")));
        QVERIFY(codec.Expand(QByteArray::fromHex("E8030000")));
        // Once the stream is exhausted, decoding goes on from zero bits up to the length.
        QCOMPARE(codec.Output().size(), 1000);
        QVERIFY(!CLzariCodec::ExpandBytes(QByteArray::fromHex("01000010"), nullptr));
    }

    void truncatedStreamStopsAtTheLength()
    {
        const QByteArray input = TextBytes(20000, 3);
        const QByteArray packed = CLzariCodec::CompressBytes(input);
        QByteArray back;
        QVERIFY(CLzariCodec::ExpandBytes(packed.left(packed.size() / 2), &back));
        QCOMPARE(back.size(), input.size());
        QVERIFY(back.startsWith(input.left(1000)));
    }
};

QTEST_GUILESS_MAIN(TestLzari)
#include "tst_lzari.moc"
