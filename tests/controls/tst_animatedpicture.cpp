// The picture player of picture items: an animated GIF plays its frames, a still picture shows
// once, bytes that are no picture show nothing, and the frame is placed by the alignments.
#include "controls/CAnimatedPicture.h"

#include <QBuffer>
#include <QTest>
#include <QWidget>

namespace {

// A GIF of 1 x 1 pixels with the given number of frames (each one pixel of colour 0 or 1 of a
// two-colour table), looping.
QByteArray gif(int frames)
{
    QByteArray b("GIF89a");
    b.append("\x01\x00\x01\x00\x80\x00\x00", 7);      // 1 x 1, global table of 2 colours
    b.append("\xff\x00\x00\x00\x00\xff", 6);          // red, blue
    b.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int i = 0; i < frames; ++i) {
        b.append("\x21\xf9\x04\x00\x02\x00\x00\x00", 8); // 20 ms per frame
        b.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        // LZW, minimum code size 2: clear, the pixel, end.
        b.append(i % 2 ? "\x02\x02\x4c\x01\x00" : "\x02\x02\x44\x01\x00", 5);
    }
    b.append(';');
    return b;
}

QByteArray png(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestAnimatedPicture : public QObject {
    Q_OBJECT
private slots:
    void loading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("animated");
        QTest::newRow("animated gif") << gif(2) << true << true;
        QTest::newRow("one-frame gif") << gif(1) << true << false;
        QTest::newRow("png") << png(QSize(10, 6)) << true << false;
        QTest::newRow("no picture") << QByteArray("not a picture") << false << false;
        QTest::newRow("empty") << QByteArray() << false << false;
    }
    void loading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loaded);
        QFETCH(bool, animated);
        QWidget window;
        CAnimatedPicture player;
        QVERIFY(player.Attach(&window, QStringLiteral("标题"), window.font()));
        QVERIFY(!player.Attach(&window, QString(), window.font()));
        QCOMPARE(player.CaptionWindow()->text(), QStringLiteral("标题"));
        QCOMPARE(player.LoadFromBuffer(bytes), loaded);
        QCOMPARE(player.IsLoaded(), loaded);
        QCOMPARE(player.IsAnimated(), animated);
    }

    // The frames of an animated picture follow each other.
    void framesAdvance()
    {
        QWidget window;
        CAnimatedPicture player;
        player.Attach(&window, QString(), window.font());
        QVERIFY(player.LoadFromBuffer(gif(2)));
        const QRgb first = player.CurrentFrame().pixel(0, 0);
        QTRY_VERIFY(player.CurrentFrame().pixel(0, 0) != first);
    }

    void placement_data()
    {
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<int>("vertical");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("left top") << 1 << 1 << QRect(0, 0, 10, 6);
        QTest::newRow("centre") << 0 << 0 << QRect(45, 22, 10, 6);
        QTest::newRow("right bottom") << 2 << 2 << QRect(90, 44, 10, 6);
        QTest::newRow("stretch") << 3 << 3 << QRect(0, 0, 100, 50);
    }
    void placement()
    {
        QFETCH(int, horizontal);
        QFETCH(int, vertical);
        QFETCH(QRect, expected);
        CAnimatedPicture player;
        QVERIFY(player.LoadFromBuffer(png(QSize(10, 6))));
        player.HorizontalAlign = horizontal;
        player.VerticalAlign = vertical;
        QCOMPARE(player.FrameRect(QRect(0, 0, 100, 50)), expected);
    }
};

QTEST_MAIN(TestAnimatedPicture)
#include "tst_animatedpicture.moc"
