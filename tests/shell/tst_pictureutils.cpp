// Icons to and from icon-file bytes, picture placement, re-encoding and regions; folder helpers.
#include "shell/PictureUtils.h"
#include "shell/ShellServices.h"
#include "shell/SoundPlayer.h"
#include "foundation/Session.h"
#include "foundation/SystemUtils.h"
#include "tests/common/TempHome.h"
#include "foundation/ProcessFacts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTest>
#include <QtEndian>

// Lets a WinRect travel through QVariant, which the data columns and QFETCH of fitRectToAspect
// use.
Q_DECLARE_METATYPE(WinRect)

class TestPictureUtils : public QObject {
    Q_OBJECT
    TempHome home;

    // Draws an opaque red square inside a transparent border 4 pixels wide. At size 32 the red
    // covers 4 to 27 in both directions, so (10, 10) is inside and (0, 0) outside. The size must
    // be above 8 for any red to remain.
    static QImage sampleIcon(int size)
    {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(4, 4, size - 8, size - 8, QColor(200, 30, 40));
        return image;
    }

private slots:
    void initTestCase() { g_process.ProgramDir = home.path(); }

    void iconBytesLayout()
    {
        const QByteArray bytes = IconToBytes(sampleIcon(32));
        // 22 bytes of icon directory (6 for the header, 16 for one entry), 40 of bitmap header, 32
        // * 32 * 4 = 4096 of colour, and 32 mask rows of 4 bytes = 128.
        QCOMPARE(bytes.size(), 22 + 40 + 4096 + 128);
        QCOMPARE(bytes.size(), 4286);
        const char *d = bytes.constData();
        QCOMPARE(qFromLittleEndian<quint16>(d + 0), quint16(0));
        QCOMPARE(qFromLittleEndian<quint16>(d + 2), quint16(1));
        QCOMPARE(qFromLittleEndian<quint16>(d + 4), quint16(1));
        QCOMPARE(uchar(d[6]), uchar(32));
        QCOMPARE(uchar(d[7]), uchar(32));
        QCOMPARE(uchar(d[8]), uchar(32));
        QCOMPARE(uchar(d[9]), uchar(0));
        QCOMPARE(qFromLittleEndian<quint16>(d + 10), quint16(0));
        QCOMPARE(qFromLittleEndian<quint16>(d + 12), quint16(0));
        // The entry gives the image's length without the directory, 4264, and its offset, 22;
        // together they make the 4286 bytes of the file.
        QCOMPARE(qFromLittleEndian<quint32>(d + 14), quint32(40 + 4096 + 128));
        QCOMPARE(qFromLittleEndian<quint32>(d + 18), quint32(22));
        QCOMPARE(qFromLittleEndian<quint32>(d + 22), quint32(40));
        QCOMPARE(qFromLittleEndian<qint32>(d + 26), qint32(32));
        // The bitmap header counts the colour rows and the mask rows together, 32 + 32, while the
        // directory entry says 32.
        QCOMPARE(qFromLittleEndian<qint32>(d + 30), qint32(64)); // height doubled
        QCOMPARE(qFromLittleEndian<quint16>(d + 34), quint16(1));
        QCOMPARE(qFromLittleEndian<quint16>(d + 36), quint16(32));
        // Bottom-up BGRA: the first colour pixel is the bottom-left one (transparent), and the
        // mask's bottom row starts with set bits.
        QCOMPARE(uchar(d[62 + 3]), uchar(0));
        // The colour data starts at 22 + 40 = 62, so the mask begins 4096 bytes later. A set bit
        // marks a transparent pixel.
        QCOMPARE(uchar(d[62 + 4096]), uchar(0xFF));
        // Rows are stored from the bottom, so y = 10 is stored row 31 - 10 = 21. With 128 bytes a
        // row the pixel lies at 62 + 2688 + 40 = 2790, where offset 2 is red and 3 is alpha.
        const int insideRow = 62 + (31 - 10) * 128 + 10 * 4; // pixel (10, 10)
        QCOMPARE(uchar(d[insideRow + 2]), uchar(200));
        QCOMPARE(uchar(d[insideRow + 3]), uchar(255));
        QVERIFY(IconToBytes(QImage()).isEmpty());
    }

    void iconRoundTrip()
    {
        // Read from memory: a program folder that cannot be written does not matter.
        g_process.ProgramDir = home.file(QStringLiteral("no-such-folder"));
        const QImage icon = IconFromBytes(IconToBytes(sampleIcon(32)));
        // Restored before the checks: a failing QCOMPARE leaves the function at once and would
        // pass the wrong folder on to later tests.
        g_process.ProgramDir = home.path();
        QCOMPARE(icon.size(), QSize(32, 32));
        QCOMPARE(QColor(icon.pixel(10, 10)), QColor(200, 30, 40));
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QVERIFY(!QFileInfo::exists(home.file(QStringLiteral("Icon.ico"))));
        // Empty input and bytes that are no picture both give a null image.
        QVERIFY(IconFromBytes(QByteArray()).isNull());
        QVERIFY(LoadBitmapFromMemory(QByteArray("not a picture")).isNull());
    }

    void fitRectToAspect_data()
    {
        QTest::addColumn<WinRect>("target");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<WinRect>("out");
        // 200 x 100 is halved to 100 x 50 to fit the width; the 50 spare rows are split evenly,
        // giving 25 to 75.
        QTest::newRow("wide") << WinRect{0, 0, 100, 100} << true << 200 << 100 << WinRect{0, 25, 100, 75};
        QTest::newRow("fit off") << WinRect{0, 0, 100, 100} << false << 200 << 100 << WinRect{0, 0, 100, 100};
        // A picture without height has no aspect ratio, and the result is an empty rectangle.
        QTest::newRow("no height") << WinRect{0, 0, 100, 100} << true << 200 << 0 << WinRect{};
        // 50 x 100 already fills the height. The spare width of 50 is split into 25 on each side
        // and added to the target's own left edge: 10 + 25 = 35, and 35 + 50 = 85.
        QTest::newRow("tall") << WinRect{10, 0, 110, 100} << true << 50 << 100 << WinRect{35, 0, 85, 100};
    }
    void fitRectToAspect()
    {
        QFETCH(WinRect, target);
        QFETCH(bool, fit);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(WinRect, out);
        QCOMPARE(FitRectToAspect(target, fit, w, h), out);
    }

    void saveImageAs_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << ".png" << "scan.png" << QByteArray("png");
        // The written name takes the encoder's own extension, not the one asked for: ".TIF" ends
        // up as "scan.tiff". Reading and writing this format needs Qt's TIFF image plugin at run
        // time.
        QTest::newRow("tiff") << ".TIF" << "scan.tiff" << QByteArray("tiff");
        // Of a full path only the extension matters; the result still lands beside the source, not
        // in C:\a.
        QTest::newRow("full path") << "C:\\a\\scan.jpeg" << "scan.jpeg" << QByteArray("jpeg");
        // Source and result have the same name here, so the picture is written over itself.
        QTest::newRow("bmp") << ".bmp" << "scan.bmp" << QByteArray("bmp");
    }
    void saveImageAs()
    {
        QFETCH(QString, extension);
        QFETCH(QString, written);
        QFETCH(QByteArray, format);
        // Written anew for each data row, so no row depends on what an earlier one left under this
        // name.
        const QString source = home.file(QStringLiteral("scan.bmp"));
        QVERIFY(sampleIcon(20).save(source, "BMP"));
        // Checks only how the name is formed; the folder need not exist.
        QCOMPARE(SaveImageTarget(QStringLiteral("C:\\a\\scan.bmp"), QStringLiteral(".png")),
                 QStringLiteral("C:\\a\\scan.png"));
        QVERIFY(SaveImageAs(0, source, extension));
        QImageReader reader(home.file(written));
        // Format and size come from the written file, so a right name on wrongly encoded data
        // would not pass.
        QCOMPARE(reader.format(), format);
        QCOMPARE(reader.size(), QSize(20, 20));
        QVERIFY(!SaveImageAs(0, home.file(QStringLiteral("missing.bmp")), QStringLiteral(".png")));
        // Qt has no GIF encoder: the save reports failure and writes nothing.
        QVERIFY(!SaveImageAs(0, source, QStringLiteral(".gif")));
        QVERIFY(!QFileInfo::exists(home.file(QStringLiteral("scan.gif"))));
    }

    void encoderTable()
    {
        QCOMPARE(EncoderMimeType(QStringLiteral(".tif")), QStringLiteral("image/tiff"));
        QCOMPARE(EncoderExtension(QStringLiteral(".tif")), QStringLiteral(".tiff"));
        // An unknown extension, or a path without one as below, falls back to JPEG.
        QCOMPARE(EncoderMimeType(QStringLiteral(".xyz")), QStringLiteral("image/jpeg"));
        QCOMPARE(EncoderExtension(QStringLiteral("C:\\x")), QStringLiteral(".jpeg"));
    }

    void regionFromBitmap()
    {
        QImage white(40, 30, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(RegionFromBitmap(qRgb(16, 16, 16), white, qRgb(255, 255, 255)).isEmpty());

        // A checkerboard of 3,000 runs: the batched region equals the one built at once.
        QImage board(100, 60, QImage::Format_RGB32);
        QRegion expected;
        for (int y = 0; y < board.height(); ++y)
            for (int x = 0; x < board.width(); ++x) {
                // Pixels with an even x + y are dark: 50 in each of 60 rows, no two of them side
                // by side, which makes 3,000 runs of one pixel. That is the worst case for a
                // region built from horizontal runs.
                const bool dark = (x + y) % 2 == 0;
                board.setPixel(x, y, dark ? qRgb(10, 10, 10) : qRgb(250, 245, 240));
                if (dark)
                    expected += QRect(x, y, 1, 1);
            }
        const QRegion region = RegionFromBitmap(qRgb(16, 16, 16), board, qRgb(240, 240, 240));
        QCOMPARE(region, expected);
        // A null image gives an empty region.
        QVERIFY(RegionFromBitmap(0, QImage(), 0).isEmpty());
    }

    void foldersAndFiles()
    {
        const QString folder = home.file(QStringLiteral("SQL"));
        QVERIFY(!IsDirectory(folder));
        QVERIFY(EnsureDirectory(folder));
        QVERIFY(IsDirectory(folder));
        // A folder that already exists counts as success.
        QVERIFY(EnsureDirectory(folder));
        // The parent "a" doesn't exist, and only the last level of a path is created, so this
        // fails.
        QVERIFY(!EnsureDirectory(home.file(QStringLiteral("a/b"))));
        // The names cover an upper-case extension, a lower-case one, another type and no extension
        // at all.
        for (const QString name : {"x.MDF", "y.mdf", "z.ldf", "noext"}) {
            QFile file(folder + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A folder with a matching name must not be counted: "mdf" still gives 2 (x.MDF and
        // y.mdf), and an empty extension gives just the 4 files.
        QDir(folder).mkdir(QStringLiteral("sub.mdf"));
        QCOMPARE(CountFiles(folder, QStringLiteral("mdf")), 2);
        QCOMPARE(CountFiles(folder, QStringLiteral("LDF")), 1);
        QCOMPARE(CountFiles(folder, QString()), 4);
        QCOMPARE(FindFileWithExt(folder, QStringLiteral("ldf")), folder + QStringLiteral("/z.ldf"));
        QCOMPARE(FindFileWithExt(folder, QStringLiteral("dump")), QString());
    }

    void systemServices()
    {
        // The test's own program is certain to be running, which makes it a dependable name to
        // look for.
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QVERIFY(IsProcessRunning(self.toLower()));
        QVERIFY(!IsProcessRunning(QStringLiteral("no-such-program-here.exe")));
        QCOMPARE(ResolveHostAddress(QStringLiteral("127.0.0.1")), QStringLiteral("127.0.0.1"));
        // The top-level name "invalid" is reserved and never resolves, so the answer doesn't
        // depend on the network.
        QCOMPARE(ResolveHostAddress(QStringLiteral("no-such-host.invalid")), QString());
        QCOMPARE(HelpTopicUrl(QString()), QUrl::fromLocalFile(home.file(QStringLiteral("HELP.html"))));
        QCOMPARE(HelpTopicUrl(QStringLiteral("start")).fragment(), QStringLiteral("start"));

        SilentSoundPlayer player;
        setSoundPlayer(&player);
        PlaySoundFile(home.file(QStringLiteral("missing.wav")));
        QFile wave(home.file(QStringLiteral("tip.wav")));
        // An empty file is enough, since the silent player decodes nothing. It has to exist,
        // because a missing file never reaches the player's list.
        QVERIFY(wave.open(QIODevice::WriteOnly));
        wave.close();
        PlaySoundFile(wave.fileName());
        // The player is a local object, so it is taken out before the check below, which leaves
        // the function if it fails.
        setSoundPlayer(nullptr);
        QCOMPARE(player.played, QStringList{wave.fileName()});
    }
};

QTEST_MAIN(TestPictureUtils)
#include "tst_pictureutils.moc"
