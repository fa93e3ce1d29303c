// The picture player of picture items: an animated GIF plays its frames while its window is
// visible and stops past frame 100, a still picture shows once, bytes that are no picture show
// nothing, and the frame is placed by the alignments over the chosen background.
#include "controls/CAnimatedPicture.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QPainter>
#include <QTest>
#include <QWidget>

namespace {

// A GIF of 1 x 1 pixels with the given number of frames (each one pixel of colour 0 or 1 of a
// two-colour table), looping, each frame shown for delay hundredths of a second.
QByteArray gif(int frames, char delay = 2)
{
    QByteArray b("GIF89a");
    b.append("\x01\x00\x01\x00\x80\x00\x00", 7);      // 1 x 1, global table of 2 colours
    b.append("\xff\x00\x00\x00\x00\xff", 6);          // red, blue
    b.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int i = 0; i < frames; ++i) {
        b.append("\x21\xf9\x04\x00", 4);
        b.append(delay);
        b.append("\x00\x00\x00", 3);
        b.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        // LZW, minimum code size 2: clear, the pixel, end.
        b.append(i % 2 ? "\x02\x02\x4c\x01\x00" : "\x02\x02\x44\x01\x00", 5);
    }
    b.append(';');
    return b;
}

// The colour of a frame of gif(): red for even frames, blue for odd ones.
QRgb gifFrame(int frame)
{
    return frame % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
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

    // The caption is a line over the bottom of the window, as tall as its text.
    void captionLine()
    {
        QWidget window;
        window.resize(200, 100);
        CAnimatedPicture player;
        QVERIFY(player.Attach(&window, QStringLiteral("标题"), window.font()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CStaText *caption = player.CaptionWindow();
        QVERIFY(caption && caption->isVisible());
        QTRY_COMPARE(caption->geometry(), QRect(0, 100 - caption->fontMetrics().height(), 200,
                                                caption->fontMetrics().height()));
    }

    // The frames of an animated picture follow each other in a visible window.
    void framesAdvance()
    {
        QWidget window;
        window.show();
        CAnimatedPicture player;
        player.Attach(&window, QString(), window.font());
        QVERIFY(player.LoadFromBuffer(gif(2)));
        const QRgb first = player.CurrentFrame().pixel(0, 0);
        QTRY_VERIFY(player.CurrentFrame().pixel(0, 0) != first);
    }

    // A long animation stops once its frame index passes 100; a hidden window keeps its frame.
    void stopsPastFrameHundred()
    {
        QWidget window;
        CAnimatedPicture player;
        player.Attach(&window, QString(), window.font());
        QVERIFY(player.LoadFromBuffer(gif(120, 2)));
        QCOMPARE(player.FrameCount(), 120);
        QVERIFY(player.IsRunning());
        QTest::qWait(50);
        QCOMPARE(player.FrameIndex(), 0);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(!player.IsRunning(), 10000);
        QCOMPARE(player.FrameIndex(), CAnimatedPicture::kLastAnimatedFrame + 1);
        // Frame 101 of the alternating colours is the second colour.
        QCOMPARE(player.CurrentFrame().pixel(0, 0), gifFrame(1));
        // Unloading and detaching leave nothing running.
        QVERIFY(player.LoadFromBuffer(gif(2)));
        QVERIFY(player.IsRunning());
        QCOMPARE(player.Detach(), &window);
        QVERIFY(!player.IsRunning());
        QVERIFY(!player.IsLoaded());
    }

    // A picture of the program's files loads like its bytes; a missing one changes nothing.
    void resourceFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("wait.gif"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(gif(3)) > 0);
        file.close();
        QWidget window;
        CAnimatedPicture player;
        player.Attach(&window, QString(), window.font());
        QVERIFY(player.LoadFromResource(path));
        QCOMPARE(player.FrameCount(), 3);
        QVERIFY(!player.LoadFromResource(dir.filePath(QStringLiteral("missing.gif"))));
        QCOMPARE(player.FrameCount(), 3);
    }

    void backgrounds_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QColor>("corner");
        QTest::newRow("solid colour") << 0 << QColor(Qt::yellow);
        QTest::newRow("straight over the window") << 1 << QColor(Qt::white);
        QTest::newRow("parent's background") << 2 << QColor(Qt::cyan);
    }
    void backgrounds()
    {
        QFETCH(int, mode);
        QFETCH(QColor, corner);
        QWidget parent;
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, Qt::cyan);
        parent.setPalette(palette);
        auto *window = new QWidget(&parent);
        CAnimatedPicture player;
        player.Attach(window, QString(), window->font());
        QVERIFY(player.LoadFromBuffer(png(QSize(10, 6))));
        player.DrawMode = mode;
        player.BackColor = Qt::yellow;
        QImage canvas(40, 20, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        player.Draw(painter, canvas.rect());
        painter.end();
        QCOMPARE(QColor(canvas.pixel(0, 0)), corner);
        QCOMPARE(QColor(canvas.pixel(20, 10)), QColor(Qt::green));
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
        QTest::newRow("other values stretch") << 7 << 0 << QRect(0, 22, 100, 6);
        QTest::newRow("tiled") << 4 << 0 << QRect(0, 0, 100, 50);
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
