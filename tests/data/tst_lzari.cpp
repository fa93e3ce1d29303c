// LZARI codec: round trips of random, text and repetitive data between the program's codec and
// the published algorithm (tests/common/LzariReference) in both directions, and the decoder's
// bounds on damaged and hostile streams.
#include "data/CLzariCodec.h"
#include "tests/common/LzariReference.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtEndian>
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

// Runs of one byte, from 1 to several thousand long, of a few byte values.
QByteArray RunBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes;
    bytes.reserve(size + 5000);
    while (bytes.size() < size)
        bytes += QByteArray(1 + random.bounded(random.bounded(2) ? 8 : 5000), char(random.bounded(4) * 85));
    bytes.truncate(size);
    return bytes;
}

// The 32-bit length a compressed body announces.
quint32 AnnouncedLength(const QByteArray &body)
{
    return qFromLittleEndian<quint32>(body.constData());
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
        QByteArray back("x");
        QVERIFY(lzari_reference::Expand(CLzariCodec::CompressBytes(QByteArray()), &back));
        QVERIFY(back.isEmpty());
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

    void publishedStream()
    {
        // The published encoder's exact bit stream of a short input, spaces of the initial ring
        // included: the reference is that encoder, and the program's decoder reads it.
        const QByteArray packed = lzari_reference::Compress("abcabcabc   abc");
        QCOMPARE(packed.toHex(), QByteArray("0f000000b0a8c1e15a9d91b0"));
        QByteArray back;
        QVERIFY(CLzariCodec::ExpandBytes(packed, &back));
        QCOMPARE(back, QByteArray("abcabcabc   abc"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("input");
        // The published encoder is slow on large inputs: it packs only those up to this size.
        QTest::addColumn<bool>("published");
        for (qsizetype size : {1, 2, 3, 4, 59, 60, 61, 62, 1000, 4035, 4036, 4037, 4095, 4096, 4097, 70000}) {
            QTest::addRow("random %lld", qlonglong(size)) << RandomBytes(size, quint32(size)) << true;
            QTest::addRow("text %lld", qlonglong(size)) << TextBytes(size, quint32(size)) << true;
            QTest::addRow("runs %lld", qlonglong(size)) << RunBytes(size, quint32(size)) << true;
        }
        QTest::newRow("spaces") << QByteArray(5000, ' ') << true;
        QTest::newRow("zeros 1 MB") << QByteArray(1 << 20, '\0') << true;
        // A period just past the window: every match is short or far.
        QTest::newRow("period 4100") << RandomBytes(4100, 9).repeated(64) << true;
        QTest::newRow("period 4036") << RandomBytes(4036, 10).repeated(64) << true;
        QTest::newRow("random 3 MB") << RandomBytes(3 << 20, 7) << false;
        QTest::newRow("text 16 MB") << TextBytes(16 << 20, 11) << false;
        QTest::newRow("runs 16 MB") << RunBytes(16 << 20, 12) << false;
    }
    void roundTrip()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, published);
        CLzariCodec codec;
        QVERIFY(codec.Compress(input));
        const QByteArray packed = codec.TakeOutput();
        QCOMPARE(AnnouncedLength(packed), quint32(input.size()));
        codec.Reset();
        QVERIFY(codec.Expand(packed));
        QVERIFY(codec.Output() == input);
        // Every peer's decoder reads the program's stream.
        QByteArray back;
        QVERIFY(lzari_reference::Expand(packed, &back));
        QCOMPARE(back.size(), input.size());
        QVERIFY(back == input);
        if (input.size() > 100000 && QTest::currentDataTag()[0] == 't')
            QVERIFY(packed.size() < input.size() / 3);
        if (!published)
            return;
        // The published encoder's stream decodes with the program's decoder, and the program's
        // stream is hardly longer.
        const QByteArray old = lzari_reference::Compress(input);
        QVERIFY(CLzariCodec::ExpandBytes(old, &back));
        QVERIFY(back == input);
        QVERIFY2(packed.size() <= old.size() + old.size() / 20 + 8,
                 qPrintable(QStringLiteral("%1 bytes, published %2").arg(packed.size()).arg(old.size())));
    }

    void densestStream()
    {
        // Literals of one byte are the most any stream can ask of a decoder per byte of input
        // (about 410 bytes, the model's counts halved every 16,000 symbols): that stream is still
        // taken, and the bound is not far above it.
        const QByteArray input(4 << 20, 'x');
        const QByteArray packed = lzari_reference::CompressLiteralsOnly(input);
        const double ratio = double(input.size()) / double(packed.size() - 4);
        QVERIFY2(ratio > 0.6 * double(CLzariCodec::kMaxExpansionPerByte), qPrintable(QString::number(ratio)));
        QVERIFY(input.size() <= CLzariCodec::MaxExpandedLengthOf(packed.size()));
        QByteArray back;
        QVERIFY(CLzariCodec::ExpandBytes(packed, &back));
        QVERIFY(back == input);
    }

    void refusedInputs()
    {
        CLzariCodec codec;
        QVERIFY(!codec.Expand(QByteArray("abc")));
        QVERIFY(codec.Output().isEmpty());
        QVERIFY(!codec.Expand(QByteArray()));
        // A header announcing more than the limit is refused before any work.
        const QByteArray thousand = CLzariCodec::CompressBytes(RandomBytes(1000, 1));
        codec.SetMaxExpandedLength(999);
        QVERIFY(!codec.Expand(thousand));
        codec.SetMaxExpandedLength(1000);
        QVERIFY(codec.Expand(thousand));
        QCOMPARE(codec.Output().size(), 1000);
        // A header alone announces nothing it can hold.
        QVERIFY(!codec.Expand(QByteArray::fromHex("E8030000")));
        QVERIFY(codec.Output().isEmpty());
        QVERIFY(!CLzariCodec::ExpandBytes(QByteArray::fromHex("01000010"), nullptr));
    }

    void announcedLengthBoundByTheBody_data()
    {
        QTest::addColumn<quint32>("announced");
        QTest::addColumn<int>("zeros");
        QTest::addColumn<bool>("refusedAtOnce");
        // 20 bytes claiming 16 MiB: the body can hold at most 640 bytes per byte.
        QTest::newRow("16 MiB over 16 zero bytes") << quint32(16 << 20) << 16 << true;
        QTest::newRow("16 MiB over 8 zero bytes") << quint32(16 << 20) << 8 << true;
        QTest::newRow("4 GiB - 1 over 100 zero bytes") << quint32(0xFFFFFFFF) << 100 << true;
        // Within what the body could hold, the zero bits run out first.
        QTest::newRow("10,000 over 16 zero bytes") << quint32(10000) << 16 << false;
        QTest::newRow("600 KB over 1,000 zero bytes") << quint32(600000) << 1000 << false;
    }
    void announcedLengthBoundByTheBody()
    {
        QFETCH(quint32, announced);
        QFETCH(int, zeros);
        QFETCH(bool, refusedAtOnce);
        QByteArray body(4, Qt::Uninitialized);
        qToLittleEndian(announced, body.data());
        body += QByteArray(zeros, '\0');
        QCOMPARE(qint64(announced) > CLzariCodec::MaxExpandedLengthOf(body.size()), refusedAtOnce);
        CLzariCodec codec;
        QVERIFY(!codec.Expand(body));
        QVERIFY(codec.Output().isEmpty());
    }

    void cutStreamsFail()
    {
        // A stream that ends before its announced length fails, in time linear in its size.
        const QByteArray input = TextBytes(200000, 3);
        const QByteArray packed = CLzariCodec::CompressBytes(input);
        for (qsizetype cut : {qsizetype(16), packed.size() / 2, packed.size() - 8}) {
            QByteArray back("x");
            QVERIFY(!CLzariCodec::ExpandBytes(packed.left(cut), &back));
            QVERIFY(back.isEmpty());
        }
        const QByteArray old = lzari_reference::Compress(input);
        QVERIFY(!CLzariCodec::ExpandBytes(old.left(old.size() - 8), nullptr));
    }

    void damagedStreams()
    {
        // Damaged streams (bytes changed, cut, lengthened, announcing other lengths) and random
        // bytes: each expansion either fails leaving nothing, or gives exactly what the published
        // decoder gives; none takes more than its body can hold, and all of them together run
        // in bounded time.
        QRandomGenerator random(119);
        const QList<QByteArray> seeds = {
            CLzariCodec::CompressBytes(TextBytes(30000, 5)), lzari_reference::Compress(TextBytes(30000, 6)),
            CLzariCodec::CompressBytes(RunBytes(50000, 7)), CLzariCodec::CompressBytes(RandomBytes(3000, 8)),
            lzari_reference::CompressLiteralsOnly(QByteArray(100000, 'y')),
        };
        QElapsedTimer timer;
        timer.start();
        int expanded = 0;
        qint64 expandedBytes = 0;
        for (int run = 0; run < 3000; ++run) {
            QByteArray body;
            if (run % 4 == 3) {
                body = RandomBytes(4 + random.bounded(300), random.generate());
                body[3] = 0;
                if (run % 8 == 3)
                    body[2] = 0;
            } else {
                body = seeds[run % seeds.size()];
                for (int e = 1 + random.bounded(3); e > 0 && body.size() > 4; --e) {
                    const int at = random.bounded(int(body.size()));
                    switch (random.bounded(5)) {
                    case 0:
                        body[at] = char(random.bounded(256));
                        break;
                    case 1:
                        body.truncate(qMax(4, at));
                        break;
                    case 2:
                        body.insert(at, RandomBytes(1 + random.bounded(16), random.generate()));
                        break;
                    case 3:
                        qToLittleEndian(quint32(random.bounded(1 << 22)), body.data());
                        break;
                    default:
                        body.append(QByteArray(random.bounded(64), '\0'));
                    }
                }
            }
            CLzariCodec codec;
            codec.SetMaxExpandedLength(8 << 20);
            const quint32 announced = AnnouncedLength(body);
            if (!codec.Expand(body)) {
                QVERIFY(codec.Output().isEmpty());
                continue;
            }
            QVERIFY(qint64(announced) <= CLzariCodec::MaxExpandedLengthOf(body.size()));
            QCOMPARE(quint32(codec.Output().size()), announced);
            QByteArray published;
            QVERIFY(lzari_reference::Expand(body, &published));
            QVERIFY(codec.Output() == published);
            ++expanded;
            expandedBytes += codec.Output().size();
        }
        // Some damaged streams still expand (bytes changed in the middle of a stream).
        QVERIFY(expanded > 0);
        qInfo("%d of 3000 expanded (%lld bytes) in %lld ms", expanded, expandedBytes, timer.elapsed());
    }
};

QTEST_GUILESS_MAIN(TestLzari)
#include "tst_lzari.moc"
