// Painting stored report cells: the EAN-13 symbol read back at module centres, and cells painted
// into images at 0.1 pixel per hundredth of a millimetre (1 mm = 10 pixels).
#include "data/Base64.h"
#include "report/CEan13Painter.h"
#include "report/PaintCell.h"
#include "report/core/CReportCell.h"
#include "report/core/ReportCodes.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

constexpr int kScale = 3; // image pixels per symbol unit

// The symbol drawn at kScale, read at each module's centre on the row y (symbol units).
QString modulesAt(const QString &digits, double y)
{
    QImage image(CEan13Painter::kWidth * kScale, CEan13Painter::kHeight * kScale, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CEan13Painter barcode;
        if (barcode.SetDigits(digits))
            barcode.Draw(painter, QRectF(image.rect()));
    }
    QString read;
    for (int k = 0; k < kEan13Modules; ++k) {
        const QRgb pixel = image.pixel(int((2 * k + 1) * kScale), int(y * kScale));
        read += qGray(pixel) < 128 ? u'1' : u'0';
    }
    return read;
}

const PageMapping kTenthPixel{QPointF(0, 0), 0.1, 0.1};

QImage paintCell(const CReportCell &cell, QSize size = QSize(400, 200))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintCell(painter, kTenthPixel, cell);
    return image;
}

// The bounding box of the pixels that are not white.
QRect inked(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

std::unique_ptr<CReportCell> textCell(const QString &text, int hAlign = 0, int vAlign = 0)
{
    auto cell = std::make_unique<CReportCell>();
    cell->Rect = {0, 0, 3000, -1000}; // 30 by 10 mm: 300 by 100 pixels
    cell->Picture = text;
    cell->HAlign = hAlign;
    cell->VAlign = vAlign;
    cell->LeftLine = cell->TopLine = cell->RightLine = cell->BottomLine = 0;
    return cell;
}

} // namespace

class TestReportPaint : public QObject {
    Q_OBJECT
private slots:
    void ean13Modules_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("modules");
        QTest::newRow("check digit 2") << "6901234567892"
            << "00000000010100010110100111011001100110110111101010001101010100111010100001000100100100011101001101100101000000000";
        QTest::newRow("first digit 4") << "4006381333931"
            << "00000000010100011010100111010111101111010001001011001101010100001010000101000010111010010000101100110101000000000";
        QTest::newRow("left half all L") << "0000000000000"
            << "00000000010100011010001101000110100011010001101000110101010111001011100101110010111001011100101110010101000000000";
        // A wrong check digit is drawn as given.
        QTest::newRow("wrong check digit") << "6901234567891"
            << "00000000010100010110100111011001100110110111101010001101010100111010100001000100100100011101001100110101000000000";
        QTest::newRow("12 digits") << "690123456789" << QString(kEan13Modules, u'0');
        QTest::newRow("a letter") << "69012345678A2" << QString(kEan13Modules, u'0');
    }
    void ean13Modules()
    {
        QFETCH(QString, digits);
        QFETCH(QString, modules);
        QCOMPARE(modulesAt(digits, 80), modules);
    }

    // Between the data bars' end (160) and the digit row (162) only the guard bars reach.
    void ean13GuardBars()
    {
        const QString row = modulesAt(QStringLiteral("6901234567892"), 161);
        QList<int> dark;
        for (int k = 0; k < row.size(); ++k)
            if (row.at(k) == u'1')
                dark << k;
        QCOMPARE(dark, (QList<int>{9, 11, 55, 57, 101, 103}));
    }

    void fillAndLines()
    {
        auto cell = textCell(QString());
        cell->BackColor = 0xFFFFFF;
        QVERIFY(inked(paintCell(*cell)).isEmpty());
        cell->BackColor = 0x0000FF; // red as a Windows colour value
        QCOMPARE(paintCell(*cell).pixel(150, 50), qRgb(255, 0, 0));
        cell->BackColor = 0xFFFFFF;
        cell->LeftLine = 1;
        QCOMPARE(inked(paintCell(*cell)), QRect(0, 0, 1, 101));
    }

    // All four line flags 0 and no fill: only the text, aligned as the cell says.
    void textAlignment_data()
    {
        QTest::addColumn<int>("hAlign");
        QTest::addColumn<int>("vAlign");
        QTest::addColumn<QString>("where");
        QTest::newRow("left top") << 0 << 0 << "left top";
        QTest::newRow("centred") << 1 << 1 << "centre";
        QTest::newRow("right bottom") << 2 << 2 << "right bottom";
        QTest::newRow("alignment 5") << 5 << 0 << "none";
    }
    void textAlignment()
    {
        QFETCH(int, hAlign);
        QFETCH(int, vAlign);
        QFETCH(QString, where);
        const QRect box = inked(paintCell(*textCell(QStringLiteral("第1页"), hAlign, vAlign)));
        if (where == u"none") {
            QVERIFY(box.isEmpty());
            return;
        }
        QVERIFY(!box.isEmpty());
        QVERIFY(box.right() < 300 && box.bottom() < 100);
        if (where == u"left top")
            QVERIFY2(box.left() < 10 && box.top() < 20, qPrintable(QString::number(box.left())));
        else if (where == u"centre")
            QVERIFY(qAbs(box.center().x() - 150) < 6 && qAbs(box.center().y() - 50) < 8);
        else
            QVERIFY(box.right() > 290 && box.bottom() > 85);
    }

    // A text wider than its cell wraps from the top-left corner, whatever its alignment.
    void wideTextWraps()
    {
        const QString words = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa");
        const QRect box = inked(paintCell(*textCell(words, 2, 2)));
        QVERIFY(box.left() < 10);
        QVERIFY(box.top() < 20);
        QVERIFY2(box.height() > 25, "the text runs over more than one line");
        QVERIFY(box.right() < 300);
    }

    // A 2:1 picture in a 30.4 by 20.4 mm cell: fitted in 30 by 20 mm to 30 by 15 mm, centred,
    // drawn 0.3 mm wider and taller.
    void pictureFittedInWholeMillimetres()
    {
        QImage red(40, 20, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        auto cell = textCell(EncodeBase64(png));
        cell->Type = CELL_IMAGE;
        cell->Rect = {0, 0, 3040, -2040};
        const QRect box = inked(paintCell(*cell));
        QCOMPARE(box.width(), 303);
        QCOMPARE(box.height(), 153);
        QCOMPARE(box.left(), 2);  // 1520 - 1500
        QCOMPARE(box.top(), 27);  // 1020 - 750

        cell->Picture = EncodeBase64(QByteArray("not a picture"));
        QVERIFY(inked(paintCell(*cell)).isEmpty());
    }

    void barcodeCell()
    {
        auto cell = textCell(QStringLiteral("690123456789"));
        cell->Type = CELL_BARCODE;
        QVERIFY(inked(paintCell(*cell)).isEmpty());
        cell->Picture = QStringLiteral("6901234567892");
        const QRect box = inked(paintCell(*cell));
        QVERIFY(!box.isEmpty() && box.right() <= 300 && box.bottom() <= 100);
    }
};

QTEST_MAIN(TestReportPaint)
#include "tst_reportpaint.moc"
