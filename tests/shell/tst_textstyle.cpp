/*
 * Checks which parts of a font style are carried from one serial font to another. Source and
 * target get different settings, the copy is made with a painter on a small image, and the result
 * is read from the target's font data, its created font and the painter's pen.
 */
#include "data/CSerialFont.h"
#include "shell/TextStyle.h"

#include <QImage>
#include <QPainter>
#include <QTest>

class TestTextStyle : public QObject {
    Q_OBJECT
private slots:
    void copiesFaceHeightWeightAndColourOnly()
    {
        CSerialFont source(QStringLiteral("黑体"));
        source.SetHeight(-20);
        source.SetWeight(700);
        source.SetColor(0x0000FF); // red as 0x00BBGGRR
        LOGFONTW italic = source.GetLogFont();
        // Set on the source alone, so a copy of the whole LOGFONTW would show up in the target.
        italic.lfItalic = 1;
        italic.lfUnderline = 1;
        source.SetLogFont(italic);

        CSerialFont target;
        LOGFONTW before = target.GetLogFont();
        // A value set on the target beforehand shows that the copy leaves this field as it was.
        before.lfCharSet = 134;
        target.SetLogFont(before);

        QImage image(4, 4, QImage::Format_ARGB32);
        QPainter painter(&image);
        CopyTextStyle(source, target, &painter);

        const LOGFONTW &after = target.GetLogFont();
        QCOMPARE(after.FaceName(), QStringLiteral("黑体"));
        QCOMPARE(after.lfHeight, -20);
        QCOMPARE(after.lfWeight, 700);
        QCOMPARE(target.GetColor(), 0x0000FF);
        QCOMPARE(after.lfItalic, std::uint8_t(0));    // not copied
        QCOMPARE(after.lfUnderline, std::uint8_t(0)); // not copied
        QCOMPARE(after.lfCharSet, std::uint8_t(134)); // not copied
        QVERIFY(target.CreatedFont().has_value());
        QCOMPARE(*target.CreatedFont(), after);       // the font was made anew
        // The colour's low byte is red, so 0x0000FF must arrive in the pen as (255, 0, 0).
        QCOMPARE(painter.pen().color(), QColor(255, 0, 0));
    }
};

QTEST_MAIN(TestTextStyle)
#include "tst_textstyle.moc"
