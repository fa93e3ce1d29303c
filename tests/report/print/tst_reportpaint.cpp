// Painting stored report cells: the EAN-13 symbol read back at module centres, cells painted
// into images at 0.1 pixel per hundredth of a millimetre (1 mm = 10 pixels), and stored pages
// painted as the same cells drawn directly.
#include "admin/core/SystemDatabase.h"
#include "data/Base64.h"
#include "report/CEan13Painter.h"
#include "report/PaintCell.h"
#include "report/ReportFonts.h"
#include "report/core/CReportBand.h"
#include "report/core/CReportCell.h"
#include "report/core/ReportCodes.h"
#include "report/core/ReportPageStore.h"
#include "shell/TextStyle.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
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

// Two pages of a list: bordered cells of two fonts, cells with some borders, fills, aligned texts,
// a text wider than its cell; the headings and many values repeat on the second page.
std::vector<std::unique_ptr<CReportBand>> listPages()
{
    std::vector<std::unique_ptr<CReportBand>> pages;
    for (int p = 1; p <= 2; ++p) {
        auto page = std::make_unique<CReportBand>();
        page->PageNo = p;
        const auto add = [&](const QString &text, int left, int top, int width, int lines, int hAlign) {
            auto cell = textCell(text, hAlign, 1);
            cell->Rect = {left, top, left + width, top - 800};
            cell->RightLine = lines & 1;
            cell->TopLine = (lines >> 1) & 1;
            cell->LeftLine = (lines >> 2) & 1;
            cell->BottomLine = (lines >> 3) & 1;
            page->Cells.push_back(std::move(cell));
            return page->Cells.back().get();
        };
        CReportCell *title = add(QStringLiteral("销售清单 第%1页").arg(p), 1000, -500, 6000, 0, 1);
        title->Font.SetFaceName(QStringLiteral("黑体"));
        title->Font.SetHeight(-500);
        title->Font.SetWeight(700);
        for (int r = 0; r < 8; ++r) {
            const int top = -1500 - r * 800;
            const int row = (p - 1) * 8 + r;
            add(QString::number(r + 1), 1000, top, 1000, 15, 2);
            add(QStringLiteral("品名%1").arg(row % 3), 2000, top, 3000, 15, 0)->BackColor = 0xE0F0FF;
            CReportCell *price = add(QString::number(row * 1.25, 'f', 2), 5000, top, 2000, 10, 2);
            price->Font.SetFaceName(QStringLiteral("Arial"));
            price->LineColor = 0x0000FF;
            add(QStringLiteral("备注很长的文字 wraps over its cell"), 7000, top, 1500, 15, 1);
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

// The cells drawn one by one as they are in memory: each border its own line, each text measured.
QImage drawnDirectly(const CReportBand &page, const PageMapping &m, QSize size, bool antialiased)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    for (const auto &cell : page.Cells) {
        painter.save();
        const RECT &r = cell->Rect;
        const QRectF rect = m.mapRect(r);
        if (cell->BackColor != 0xFFFFFF)
            painter.fillRect(rect, ColorFromColorRef(cell->BackColor));
        painter.setPen(QPen(ColorFromColorRef(cell->LineColor), 0));
        if (cell->RightLine)
            painter.drawLine(m.map(r.right, r.bottom), m.map(r.right, r.top));
        if (cell->TopLine)
            painter.drawLine(m.map(r.right, r.top), m.map(r.left, r.top));
        if (cell->LeftLine)
            painter.drawLine(m.map(r.left, r.top), m.map(r.left, r.bottom));
        if (cell->BottomLine)
            painter.drawLine(m.map(r.left, r.bottom), m.map(r.right, r.bottom));
        const QRectF inner = rect.adjusted(m.sx, m.sy, -m.sx, -m.sy);
        const QFont font = ReportCellFont(cell->Font, m.sy);
        painter.setFont(font);
        painter.setPen(ColorFromColorRef(cell->Font.GetColor()));
        const int h = cell->HAlign == 0 ? Qt::AlignLeft : cell->HAlign == 1 ? Qt::AlignHCenter : Qt::AlignRight;
        if (QFontMetricsF(font, &image).horizontalAdvance(cell->Picture) <= inner.width())
            painter.drawText(inner, h | Qt::AlignVCenter | Qt::TextSingleLine, cell->Picture);
        else
            painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, cell->Picture);
        painter.restore();
    }
    return image;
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


    // Pages stored in the table Report, loaded and painted one after another with one page painter
    // (as printing and the preview do) show exactly the pixels of the same cells drawn directly.
    void storedPagesAsDrawnDirectly_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("antialiased");
        QTest::newRow("0.1 pixel per unit") << 0.1 << false;
        QTest::newRow("300 dpi") << 300 / 2540.0 << false;
        QTest::newRow("96 dpi, antialiased") << 96 / 2540.0 << true;
    }
    void storedPagesAsDrawnDirectly()
    {
        QFETCH(double, scale);
        QFETCH(bool, antialiased);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pages.dvi"));
        QVERIFY(CreateAccessDatabase(file));
        ReportPageStore store(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
        const std::vector<std::unique_ptr<CReportBand>> pages = listPages();
        QVERIFY2(store.Store(pages), qPrintable(store.LastError()));

        const PageMapping mapping{QPointF(0, 0), scale, scale};
        const QSize size(int(9000 * scale), int(8500 * scale));
        ReportPagePainter pagePainter;
        QImage image(size, QImage::Format_RGB32);
        for (int n = 1; n <= 2; ++n) {
            const std::unique_ptr<CReportBand> page = store.Load(n);
            QVERIFY(page);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, antialiased);
            painter.setBrush(Qt::yellow); // the caller's brush fills nothing
            pagePainter.PaintPage(painter, mapping, *page);
            painter.end();
            const QImage direct = drawnDirectly(*pages[n - 1], mapping, size, antialiased);
            QCOMPARE(image.size(), direct.size());
            QVERIFY2(image == direct, qPrintable(QStringLiteral("page %1 differs").arg(n)));
        }
    }
};

QTEST_MAIN(TestReportPaint)
#include "tst_reportpaint.moc"
