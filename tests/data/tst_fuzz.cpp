// Mutated archive images and LZARI bodies: every one gives a record, a clean failure or a
// bounded expansion; none crashes, hangs or allocates beyond what its input justifies.
#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/CLzariCodec.h"
#include "data/COleFile.h"
#include "data/CSendData.h"
#include "data/ObjectArchive.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Feeds damaged input to the archive reader and the LZARI expander and checks that each result is
// consistent. Valid images of several record classes are the seeds; they are mutated directly for
// the archive test and compressed first for the expander test. Both tests use generators with
// fixed seeds, so a failing run comes up again in the same place. An archive that still reads must
// write and read back unchanged, while an expansion must either leave no output or give exactly
// the length its body announces.
QList<QByteArray> SeedImages()
{
    QList<QByteArray> seeds;
    CSendData request;
    request.Sql = QStringLiteral("select * from 表 where id = ?id");
    request.Blob = QByteArray("blob bytes");
    seeds << ObjectToBytes(request) << ObjectToBytes(CSendData());

    CGetData reply;
    reply.DataXml = QStringLiteral("<DATA><ROW ID=\"1\"/></DATA>");
    for (int i = 0; i < 3; ++i)
        reply.Buffers.push_back(std::make_unique<CBuffer>(QByteArray(i + 1, char('a' + i))));
    seeds << ObjectToBytes(reply);

    COleFile file;
    file.DisplayName = QStringLiteral("a.txt");
    seeds << ObjectToBytes(file);

    CDlgFile1 window;
    // A child with a child of its own and a second child beside it put class tags at two depths
    // for the edits to hit.
    window.Kind = 0;
    window.Blob1 = QByteArray("\x01\x02\x03", 3);
    auto child = std::make_unique<CDlgFile1>();
    child->Str1 = QStringLiteral("edit1");
    child->Children.push_back(std::make_unique<CDlgFile1>());
    window.Children.push_back(std::move(child));
    window.Children.push_back(std::make_unique<CDlgFile1>());
    seeds << ObjectToBytes(window);
    return seeds;
}

// One to four random edits: byte changes, interesting values at random places, cuts, inserts
// and duplicated slices.
QByteArray Mutate(QByteArray bytes, QRandomGenerator &random)
{
    // Values with a meaning in the format, low byte first: FFFF opens a class header, 0180 is the
    // tag of class number 1, FFFEFF starts a text, and FFFFFF7F is 2147483647 as a length.
    static const QByteArray interesting[] = {
        QByteArray::fromHex("FFFF"), QByteArray::fromHex("FF7F"), QByteArray::fromHex("0080"),
        QByteArray::fromHex("0180"), QByteArray::fromHex("FFFFFFFF"), QByteArray::fromHex("FFFFFF7F"),
        QByteArray::fromHex("00000080"), QByteArray::fromHex("FFFEFF"), QByteArray::fromHex("0000"),
        QByteArray::fromHex("0200"), QByteArray::fromHex("FFFEFFFFFFFF"),
    };
    const int edits = 1 + random.bounded(4);
    // A cut at position 0 empties the image, and there is then no position left to draw, so the
    // remaining edits are dropped.
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
        const int at = random.bounded(int(bytes.size()));
        switch (random.bounded(6)) {
        case 0:
            bytes[at] = char(random.bounded(256));
            break;
        case 1:
            bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
            break;
        case 2: {
            const QByteArray &value = interesting[random.bounded(int(std::size(interesting)))];
            // Only the replaced span is clamped, the value goes in whole. Four bytes at position 8
            // of a 10-byte image replace two and make it 12 long.
            bytes.replace(at, qMin(value.size(), bytes.size() - at), value);
            break;
        }
        case 3:
            bytes.truncate(at);
            break;
        case 4:
            bytes.insert(at, char(random.bounded(256)));
            break;
        case 5: {
            // The upper bound is exclusive, so the slice runs from 0 bytes to the whole rest of
            // the image.
            const int length = random.bounded(1 + int(bytes.size()) - at);
            bytes.insert(random.bounded(int(bytes.size())), bytes.mid(at, length));
            break;
        }
        }
    }
    return bytes;
}

} // namespace

class TestFuzz : public QObject
{
    Q_OBJECT

private slots:
    void mutatedArchives()
    {
        const QList<QByteArray> seeds = SeedImages();
        QRandomGenerator random(20261214);
        int rebuilt = 0;
        for (int run = 0; run < 4000; ++run) {
            const QByteArray image = Mutate(seeds[run % seeds.size()], random);
            QString error;
            std::unique_ptr<CObject> object = ReadArchiveImage(image, &error);
            // No object and no error is allowed only for an image starting with 00 00, the tag of
            // a null object. An image cut to nothing must therefore report an error.
            QVERIFY(object || !error.isEmpty() || image.startsWith(QByteArray(2, '\0')));
            if (object) {
                ++rebuilt;
                // What was read writes again and reads back to the same image.
                const QByteArray again = ObjectToBytes(*object);
                QVERIFY(!again.isEmpty());
                auto second = ReadArchiveImage(again);
                QVERIFY(second);
                QCOMPARE(ObjectToBytes(*second), again);
            }
        }
        // Without this the test would also pass if the reader refused everything and the checks
        // above never ran.
        QVERIFY(rebuilt > 0);
    }

    void mutatedLzariBodies()
    {
        QRandomGenerator random(1251);
        QList<QByteArray> seeds;
        for (const QByteArray &image : SeedImages())
            seeds << CLzariCodec::CompressBytes(image.repeated(8));
        // One long run of a single byte and an empty input join the five compressed images.
        seeds << CLzariCodec::CompressBytes(QByteArray(1025, 'x'))
              << CLzariCodec::CompressBytes(QByteArray());
        constexpr qint64 kLimit = 1 << 20;
        for (int run = 0; run < 3000; ++run) {
            QByteArray body = Mutate(seeds[run % seeds.size()], random);
            CLzariCodec codec;
            // Has to be set before Expand, which checks the announced length against it.
            codec.SetMaxExpandedLength(kLimit);
            // A failure leaves nothing (a body too short, a length over the limit or over what
            // the body holds, a body that ends first); an expansion gives the announced length.
            if (!codec.Expand(body)) {
                QVERIFY(codec.Output().isEmpty());
                continue;
            }
            // A body begins with its expanded length as four bytes, low byte first.
            QCOMPARE(quint32(codec.Output().size()), qFromLittleEndian<quint32>(body.constData()));
            QVERIFY(codec.Output().size() <= CLzariCodec::MaxExpandedLengthOf(body.size()));
        }
        // Random garbage as well.
        for (int run = 0; run < 1000; ++run) {
            QByteArray body(4 + random.bounded(200), Qt::Uninitialized);
            for (char &byte : body)
                byte = char(random.bounded(256));
            // Clearing the two high bytes of the announced length keeps it at 65535 or less: 34 12
            // 00 00 announces 4660. Left random, nearly every body would announce millions of
            // bytes or more and seldom get as far as decoding.
            body[2] = 0;
            body[3] = 0;
            QByteArray out;
            if (CLzariCodec::ExpandBytes(body, &out))
                QCOMPARE(quint32(out.size()), qFromLittleEndian<quint32>(body.constData()));
            else
                QVERIFY(out.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestFuzz)
#include "tst_fuzz.moc"
