// The designer's layout commands and its tracker as pure functions on rectangles: alignment,
// equal sizes, even spacing (also right of x 1000), chaining, too few entries; the tracker's
// handles and the rectangles a drag from each gives.
#include "designer/DesignTracker.h"
#include "designer/LayoutCommands.h"

#include <QTest>

using Rects = QList<QRect>;

// Both functions under test work on plain rectangles, so no canvas or window is opened. Each _data
// slot fills a table, and Qt Test runs the slot of the same name once per row. Layout rows pass a
// command, a list of rectangles and a separate reference rectangle, and compare the whole returned
// list, so an entry that should have stayed put is checked too. Tracker rows check first which
// handle a point hits and then what a drag from that handle does to the rectangle.
class TestDesignLayout : public QObject {
    Q_OBJECT

private slots:
    void commands_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<Rects>("rects");
        QTest::addColumn<QRect>("reference");
        QTest::addColumn<Rects>("expected");
        // The reference's right and bottom edges lie at 130, so a rectangle 50 wide goes to x 80
        // (130 - 50) and one 20 high to y 110 (130 - 20).
        const QRect ref(100, 100, 30, 30);
        // The last entry keeps its place and size in the align and size rows, which is why their
        // expected lists end with ab[1].
        const Rects ab{QRect(10, 10, 50, 20), QRect(40, 60, 50, 20)};
        QTest::newRow("left: all but the last take the reference's left")
            << int(ID_ALIGN_LEFT) << ab << ref << Rects{QRect(100, 10, 50, 20), ab[1]};
        QTest::newRow("right edges") << int(ID_ALIGN_RIGHT) << ab << ref
                                     << Rects{QRect(80, 10, 50, 20), ab[1]};
        QTest::newRow("top edges") << int(ID_ALIGN_TOP) << ab << ref
                                   << Rects{QRect(10, 100, 50, 20), ab[1]};
        QTest::newRow("bottom edges") << int(ID_ALIGN_BOTTOM) << ab << ref
                                      << Rects{QRect(10, 110, 50, 20), ab[1]};
        QTest::newRow("same width") << int(ID_SAME_WIDTH) << ab << ref
                                    << Rects{QRect(10, 10, 30, 20), ab[1]};
        QTest::newRow("same size") << int(ID_SAME_SIZE) << ab << ref
                                   << Rects{QRect(10, 10, 30, 30), ab[1]};
        QTest::newRow("one entry: nothing moves")
            << int(ID_ALIGN_LEFT) << Rects{ab[0]} << ref << Rects{ab[0]};
        QTest::newRow("two entries do not space")
            << int(ID_SPACE_ACROSS) << ab << ref << ab;

        // The outer entries span 0 to 150 and the three widths add up to 150, so no space is left
        // and the middle one touches both neighbours.
        QTest::newRow("widths 50 at 0, 30, 100: the middle goes to 50")
            << int(ID_SPACE_ACROSS)
            << Rects{QRect(0, 0, 50, 10), QRect(30, 20, 50, 10), QRect(100, 40, 50, 10)} << ref
            << Rects{QRect(0, 0, 50, 10), QRect(50, 20, 50, 10), QRect(100, 40, 50, 10)};
        // The span is 0 to 175 and the widths take 150. The odd pixel goes to the last gap: 50 +
        // 12 = 62, then 112 + 13 = 125. The list is not in screen order here; the result keeps the
        // list's order while the spacing follows position.
        QTest::newRow("25 px free: gaps 12 and 13")
            << int(ID_SPACE_ACROSS)
            << Rects{QRect(125, 0, 50, 10), QRect(0, 0, 50, 10), QRect(50, 0, 50, 10)} << ref
            << Rects{QRect(125, 0, 50, 10), QRect(0, 0, 50, 10), QRect(62, 0, 50, 10)};
        // 350 px of span less 150 of widths leaves 200, so each gap is 100 and the middle entry
        // goes to 1050 + 100 = 1150.
        QTest::newRow("right of x 1000 nothing jumps to 0")
            << int(ID_SPACE_ACROSS)
            << Rects{QRect(1000, 0, 50, 10), QRect(1100, 0, 50, 10), QRect(1300, 0, 50, 10)} << ref
            << Rects{QRect(1000, 0, 50, 10), QRect(1150, 0, 50, 10), QRect(1300, 0, 50, 10)};
        // Sorted by top the entries start at 0, 25, 90 and 100. 140 less 100 of heights leaves 40
        // for three gaps, which become 13, 13 and 14.
        QTest::newRow("down, four entries")
            << int(ID_SPACE_DOWN)
            << Rects{QRect(0, 0, 10, 20), QRect(0, 90, 10, 20), QRect(0, 25, 10, 20),
                     QRect(0, 100, 10, 40)}
            << ref
            << Rects{QRect(0, 0, 10, 20), QRect(0, 66, 10, 20), QRect(0, 33, 10, 20),
                     QRect(0, 100, 10, 40)};

        // A chain follows the list's order, not the positions: the third entry starts at x 0 but
        // ends up third, at 55 + 30 + 10 = 95. The first entry is the anchor and stays.
        const Rects four{QRect(5, 5, 40, 20), QRect(300, 80, 30, 25), QRect(0, 200, 60, 10),
                         QRect(90, 9, 20, 20)};
        QTest::newRow("chain left to right: 10 apart, tops level")
            << int(ID_CHAIN_LEFT_RIGHT) << four << ref
            << Rects{QRect(5, 5, 40, 20), QRect(55, 5, 30, 25), QRect(95, 5, 60, 10),
                     QRect(165, 5, 20, 20)};
        // The second entry's right edge ends 10 px before the first one's left: 200 - 10 - 30 =
        // 160. It also takes the first one's top.
        QTest::newRow("chain right to left")
            << int(ID_CHAIN_RIGHT_LEFT) << Rects{QRect(200, 5, 40, 20), QRect(0, 80, 30, 25)}
            << ref << Rects{QRect(200, 5, 40, 20), QRect(160, 5, 30, 25)};
        QTest::newRow("chain top down")
            << int(ID_CHAIN_TOP_DOWN) << Rects{QRect(7, 5, 40, 20), QRect(0, 0, 30, 25)} << ref
            << Rects{QRect(7, 5, 40, 20), QRect(7, 35, 30, 25)};
        // Upwards the entry's own height counts: 100 - 10 - 25 = 65.
        QTest::newRow("chain bottom up")
            << int(ID_CHAIN_BOTTOM_UP) << Rects{QRect(7, 100, 40, 20), QRect(0, 0, 30, 25)} << ref
            << Rects{QRect(7, 100, 40, 20), QRect(7, 65, 30, 25)};
    }
    void commands()
    {
        QFETCH(int, command);
        QFETCH(Rects, rects);
        QFETCH(QRect, reference);
        QFETCH(Rects, expected);
        QCOMPARE(ApplyLayoutCommand(command, rects, reference), expected);
    }

    void trackerHandles_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("hit");
        QTest::addColumn<QRect>("dragged"); // the rectangle a drag by (10, 20) gives
        // Tracker (100, 100, 50, 40); handles are 7 px squares outside it.
        QTest::newRow("top-left") << QPoint(96, 96) << 0 << QRect(110, 120, 40, 20);
        QTest::newRow("top-right") << QPoint(152, 96) << 1 << QRect(100, 120, 60, 20);
        // Corners are numbered clockwise from the top left as 0 to 3, the sides clockwise from the
        // top as 4 to 7. A handle moves only the edges it touches, so here the size grows by (10,
        // 20) and the origin stays.
        QTest::newRow("bottom-right") << QPoint(152, 142) << 2 << QRect(100, 100, 60, 60);
        QTest::newRow("bottom-left") << QPoint(96, 142) << 3 << QRect(110, 100, 40, 60);
        QTest::newRow("top") << QPoint(124, 96) << 4 << QRect(100, 120, 50, 20);
        QTest::newRow("right") << QPoint(152, 119) << 5 << QRect(100, 100, 60, 40);
        QTest::newRow("bottom") << QPoint(124, 142) << 6 << QRect(100, 100, 50, 60);
        QTest::newRow("left") << QPoint(96, 119) << 7 << QRect(110, 100, 40, 40);
        QTest::newRow("inside") << QPoint(110, 130) << 8 << QRect(110, 120, 50, 40);
        // -1 means no hit, and a drag with it must return the rectangle unchanged.
        QTest::newRow("nothing") << QPoint(10, 10) << -1 << QRect(100, 100, 50, 40);
    }
    void trackerHandles()
    {
        QFETCH(QPoint, point);
        QFETCH(int, hit);
        QFETCH(QRect, dragged);
        const DesignTracker tracker(QRect(100, 100, 50, 40), DesignTracker::Solid);
        QCOMPARE(tracker.HitTest(point), hit);
        QCOMPARE(DesignTracker::Tracked(tracker.Rect, hit, QPoint(10, 20)), dragged);
    }

    // Dragging a corner past the opposite edge turns the rectangle round.
    void trackerInverts()
    {
        // The dragged corner goes from (150, 140) to (80, 80) while the top left stays at (100,
        // 100). The result runs between the two, with a positive width and height.
        QCOMPARE(DesignTracker::Tracked(QRect(100, 100, 50, 40), DesignTracker::HitBottomRight,
                                        QPoint(-70, -60)),
                 QRect(80, 80, 20, 20));
    }
};

QTEST_MAIN(TestDesignLayout)
#include "tst_designlayout.moc"
