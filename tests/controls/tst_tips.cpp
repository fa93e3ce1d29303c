// The title tip over cut-off texts (its geometry, its lines, clicks going past it to the grid cell
// under it, its hiding, the mouse and keys it never holds) and the balloon tip of tab pages (its shape, text rectangle and showing and
// hiding as the pointer moves over tipped controls).
#include "controls/CBalloonTipWnd.h"
#include "grid/CGridCtrl.h"
#include "shell/CTextTipWnd.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestTips : public QObject {
    Q_OBJECT

    // A shown, active top-level window: tips show only while the program has an active window.
    static bool activate(QWidget &window)
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

private slots:
    void titleTipGeometry_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QRect>("expected");
        // Shown only when width - 2 * offset - 2 is below the text's width.
        QTest::newRow("fits exactly") << 100 << 3 << 92 << 1 << QRect();
        QTest::newRow("one pixel short") << 100 << 3 << 93 << 1 << QRect(11, 20, 99, 14);
        QTest::newRow("no offset") << 50 << 0 << 49 << 1 << QRect(8, 20, 55, 14);
        QTest::newRow("three lines") << 50 << 0 << 80 << 3 << QRect(8, 20, 86, 42);
    }
    void titleTipGeometry()
    {
        QFETCH(int, width);
        QFETCH(int, offset);
        QFETCH(int, textWidth);
        QFETCH(int, lines);
        QFETCH(QRect, expected);
        // A cell at (10, 20), 18 pixels high, text 14 pixels a line, margin 2.
        QCOMPARE(TitleTipGeometry(QRect(10, 20, width, 18), offset, textWidth, lines, 14), expected);
    }

    // A tip that would run past the screen's edge moves back onto it; the left and top edges win.
    void titleTipKeptOnScreen_data()
    {
        QTest::addColumn<QRect>("tip");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("inside") << QRect(10, 10, 100, 20) << QRect(10, 10, 100, 20);
        QTest::newRow("past the right edge") << QRect(750, 10, 100, 20) << QRect(700, 10, 100, 20);
        QTest::newRow("past the bottom edge") << QRect(10, 590, 100, 20) << QRect(10, 580, 100, 20);
        QTest::newRow("past both") << QRect(790, 595, 100, 20) << QRect(700, 580, 100, 20);
        QTest::newRow("wider than the screen") << QRect(100, 10, 900, 20) << QRect(0, 10, 900, 20);
    }
    void titleTipKeptOnScreen()
    {
        QFETCH(QRect, tip);
        QFETCH(QRect, expected);
        QCOMPARE(KeptOnScreen(tip, QRect(0, 0, 800, 600)), expected);
        QCOMPARE(KeptOnScreen(tip, QRect()), tip);
    }

    void titleTipShowsLinesAndHides()
    {
        QWidget owner;
        owner.resize(300, 200);
        QVERIFY(activate(owner));
        CTextTipWnd tip;
        QVERIFY(tip.Create(&owner));
        const WId made = tip.winId();
        const QFontMetrics metrics(owner.font());

        // A text that fits shows nothing.
        tip.Show(QRect(10, 10, 200, 20), QStringLiteral("ab"));
        QVERIFY(!tip.isVisible());

        const QString text = QStringLiteral("  first line\nthe longest line\nend  ");
        tip.Show(QRect(10, 10, 30, 20), text);
        QVERIFY(tip.isVisible());
        QCOMPARE(tip.ShownLines(), (QStringList{"first line", "the longest line", "end"}));
        QCOMPARE(tip.height(), 3 * metrics.height());
        QCOMPARE(tip.width(), metrics.horizontalAdvance(QStringLiteral("the longest line")) + 6);
        QCOMPARE(tip.pos(), owner.mapToGlobal(QPoint(8, 10)));
        // It takes no input: the window system gives what lands on it to the window under it.
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        QVERIFY(tip.testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(tip.windowFlags().testFlag(Qt::WindowTransparentForInput));
        // The window shown is the one made for it: one made anew at the first show (X11) would
        // take clicks.
        QCOMPARE(tip.windowHandle()->winId(), made);

        // A later text that fits leaves the shown tip alone.
        tip.Show(QRect(10, 10, 200, 20), QStringLiteral("ab"));
        QVERIFY(tip.isVisible());
        // A key anywhere hides it; it stays away from that rectangle until another one's tip shows.
        QTest::keyClick(&owner, Qt::Key_A);
        QVERIFY(!tip.isVisible());
        tip.Show(QRect(10, 10, 30, 20), text);
        QVERIFY(!tip.isVisible());
        tip.Show(QRect(10, 40, 30, 20), text);
        QVERIFY(tip.isVisible());

        // Leaving the rectangle hides it too; moving inside keeps it; coming back shows it.
        QTest::mouseMove(&owner, QPoint(13, 45));
        QVERIFY(tip.isVisible());
        QTest::mouseMove(&owner, QPoint(13, 80));
        QVERIFY(!tip.isVisible());
        tip.Show(QRect(10, 40, 30, 20), text);
        QVERIFY(tip.isVisible());

        // A button pressed anywhere hides it.
        QTest::mouseClick(&owner, Qt::LeftButton, {}, QPoint(200, 150));
        QVERIFY(!tip.isVisible());

        // Without an active window nothing is shown.
        owner.hide();
        QTRY_VERIFY(!QApplication::activeWindow());
        tip.Show(QRect(10, 10, 30, 20), text);
        QVERIFY(!tip.isVisible());
    }

    void clickReachesTheGridCell()
    {
        QWidget window;
        window.resize(420, 360);
        auto *grid = new CGridCtrl(4, 3, 1, 1);
        grid->Create(QRect(0, 0, 400, 300), &window);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                grid->SetItemText(r, c, QStringLiteral("R%1C%2").arg(r).arg(c));
        grid->SetItemText(2, 1, QStringLiteral("一段很长很长很长很长的单元格文字"));
        grid->SetColumnWidth(1, 40);
        auto *button = new QPushButton(QStringLiteral("修改"), &window);
        button->setGeometry(10, 310, 80, 24);
        int clicked = 0;
        connect(button, &QPushButton::clicked, [&clicked] { ++clicked; });
        QVERIFY(activate(window));

        QRect cell;
        QVERIFY(grid->GetCellRect(2, 1, &cell));
        QWidget *viewport = grid->viewport();
        QTest::mouseMove(viewport, cell.center());
        QTRY_VERIFY(grid->TitleTip() && grid->TitleTip()->isVisible());
        CTextTipWnd *tip = grid->TitleTip();
        QCOMPARE(tip->pos().y(), viewport->mapToGlobal(cell.topLeft()).y());

        // A click on the tip lands on the cell under it (the window system passes it by the tip,
        // which takes no input); the tip goes and holds nothing.
        QVERIFY(grid->GetFocusCell().row != 2);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, cell.center());
        QCOMPARE(grid->GetFocusCell().row, 2);
        QCOMPARE(grid->GetFocusCell().col, 1);
        QVERIFY(!tip->isVisible());
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        // The next click anywhere in the window reaches its target.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked, 1);

        // A cell whose text fits shows no tip.
        QRect narrow;
        QVERIFY(grid->GetCellRect(1, 2, &narrow));
        QTest::mouseMove(viewport, narrow.center());
        QTest::qWait(10);
        QVERIFY(!tip->isVisible());
    }

    void balloonShape()
    {
        const QRect client(0, 0, 100, 60);
        const QRect text = BalloonTextRect(client);
        QCOMPARE(QList<int>({text.left(), text.top(), text.right(), text.bottom()}),
                 QList<int>({24, 9, 86, 51}));
        const QRegion outline = BalloonOutline(client);
        QVERIFY(!outline.contains(QPoint(0, 0)));
        QVERIFY(outline.contains(QPoint(55, 30)));  // the ellipse's centre
        QVERIFY(outline.contains(QPoint(12, 30)));  // the pointer, left of the ellipse
        QVERIFY(!outline.contains(QPoint(99, 0)));  // a corner outside the ellipse

        QWidget owner;
        CBalloonTipWnd balloon;
        QVERIFY(balloon.Create(&owner));
        QCOMPARE(balloon.size(), QSize(100, 60));
        QCOMPARE(balloon.TextRect(), text);
        QVERIFY(!balloon.mask().contains(QPoint(0, 0)));
        QVERIFY(balloon.isHidden());
    }

    void balloonFollowsTheTippedControls()
    {
        QWidget owner;
        owner.resize(300, 100);
        auto *a = new QLineEdit(&owner);
        auto *b = new QLineEdit(&owner);
        auto *plain = new QLineEdit(&owner);
        a->setGeometry(0, 0, 80, 20);
        b->setGeometry(100, 0, 80, 20);
        plain->setGeometry(200, 0, 80, 20);
        QVERIFY(activate(owner));
        auto *balloon = new CBalloonTipWnd;
        QVERIFY(balloon->Create(&owner));
        balloon->SetFollow(true);
        balloon->AddTip(a, QStringLiteral("甲的说明"), Qt::red);
        balloon->AddTip(b, QStringLiteral("乙的说明"));

        const QPoint p(40, 40);
        balloon->RelayEvent(plain, QEvent::MouseMove, p);
        QVERIFY(!balloon->isVisible());
        balloon->RelayEvent(a, QEvent::MouseMove, p);
        QVERIFY(balloon->isVisible());
        QCOMPARE(balloon->Text(), QStringLiteral("甲的说明"));
        QCOMPARE(balloon->pos(), p);
        // It follows the pointer over the control.
        balloon->RelayEvent(a, QEvent::MouseMove, QPoint(50, 45));
        QCOMPARE(balloon->pos(), QPoint(50, 45));
        // Onto another tipped control: first hidden, then its own tip.
        balloon->RelayEvent(b, QEvent::MouseMove, QPoint(140, 40));
        QVERIFY(!balloon->isVisible());
        balloon->RelayEvent(b, QEvent::MouseMove, QPoint(141, 40));
        QVERIFY(balloon->isVisible());
        QCOMPARE(balloon->Text(), QStringLiteral("乙的说明"));
        QCOMPARE(balloon->CurrentControl(), b);
        // A key or a button press hides it.
        balloon->RelayEvent(b, QEvent::KeyPress, QPoint());
        QVERIFY(!balloon->isVisible());
    }

    void balloonGoesWithItsOwner()
    {
        auto *owner = new QWidget;
        QPointer<CBalloonTipWnd> balloon = new CBalloonTipWnd;
        QVERIFY(balloon->Create(owner));
        delete owner;
        QVERIFY(!balloon);
    }
};

QTEST_MAIN(TestTips)
#include "tst_tips.moc"
