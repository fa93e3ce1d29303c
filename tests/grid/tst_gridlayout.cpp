/*
 * Checks grid arithmetic without a window: cell positions and hit tests, visible ranges, scroll
 * steps, divider hits and automatic sizing. Each test passes a new layout through a build helper
 * that sets counts, sizes, client area and scroll limits, so scroll positions and cell contents
 * don't carry over between tests. Fixed text metrics make the expected pixel values plain sums,
 * and only the last test also measures with real fonts. Where a slot has a partner ending in
 * _data, Qt Test runs it once for each row of that table.
 */
#include "grid/GridLayout.h"

#include <QTest>

// Geometry over fixed sizes: one fixed row and column, column widths 50, row heights 20; the
// client area is 200 x 100.
class TestGridLayout : public QObject {
    Q_OBJECT
    FixedGridMetrics metrics{7, 13, 0};

    // The expected numbers in the tests depend on these sizes. The scroll limits come last because
    // they follow from the row and column sizes, the fixed cells and the client size together.
    void build(GridLayout &grid, int rows = 10, int cols = 5)
    {
        grid.SetGridFont(QFont());
        grid.SetRowCount(rows);
        grid.SetColumnCount(cols);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        for (int r = 0; r < rows; ++r)
            grid.SetRowHeight(r, 20);
        for (int c = 0; c < cols; ++c)
            grid.SetColumnWidth(c, 50);
        grid.SetClientSize(QSize(200, 100));
        QVERIFY(grid.ComputeScrollLimits());
    }

private slots:
    void rectanglesAndHitTests()
    {
        GridLayout grid(&metrics);
        build(grid);
        QRect rect;
        QVERIFY(grid.GetCellRect(2, 3, &rect));
        QCOMPARE(rect, QRect(150, 40, 50, 20));
        QCOMPARE(rect.right(), 199); // left + width - 1
        QVERIFY(!grid.GetCellRect(10, 0, &rect));
        // x 160 falls in 150 to 199, which is column 3, and y 45 falls in 40 to 59, which is row
        // 2.
        QCOMPARE(grid.GetCellFromPoint(QPoint(160, 45)), (GridCellPos{2, 3}));
        QCOMPARE(grid.GetCellFromPoint(QPoint(10, 5)), (GridCellPos{0, 0}));
        // With false, fixed cells don't count, and each axis is decided on its own: here both give
        // -1, while at x 60 the column is still found and only the row is -1.
        QCOMPARE(grid.GetCellFromPoint(QPoint(10, 5), false), (GridCellPos{-1, -1}));
        QCOMPARE(grid.GetCellFromPoint(QPoint(60, 5), false), (GridCellPos{-1, 1}));
        // Hit testing isn't cut off at the client width of 200: column 4 spans 200 to 249, so 240
        // still hits it and 250 is the first miss.
        QCOMPARE(grid.GetCellFromPoint(QPoint(240, 45)), (GridCellPos{2, 4}));
        QCOMPARE(grid.GetCellFromPoint(QPoint(250, 45)), (GridCellPos{2, -1})); // past the last column

        // An image moves the text rectangle right by image width + margin + 1.
        grid.SetItemImage(2, 3, 1);
        QVERIFY(grid.GetTextRect(2, 3, &rect));
        QCOMPARE(rect.left(), 150 + 16 + 7 + 1);

        // Scrolled one row and one column: the scrolled-out cells have no origin.
        grid.SetScrollPosValue(true, 20);
        grid.SetScrollPosValue(false, 50);
        QCOMPARE(grid.GetTopLeftNonFixedCell(), (GridCellPos{2, 2}));
        QVERIFY(!grid.GetCellOrigin(1, 1, nullptr));
        QPoint origin;
        // A fixed row scrolls sideways only: column 2 starts at 100 unscrolled, less 50, which
        // gives x 50, while y stays 0. The fixed column below behaves the same way for rows.
        QVERIFY(grid.GetCellOrigin(0, 2, &origin));
        QCOMPARE(origin, QPoint(50, 0));
        QVERIFY(grid.GetCellOrigin(2, 0, &origin));
        QCOMPARE(origin, QPoint(0, 20));
        QCOMPARE(grid.GetCellFromPoint(QPoint(60, 25)), (GridCellPos{2, 2}));
    }

    void visibleRanges()
    {
        GridLayout grid(&metrics);
        build(grid);
        // 190 x 90 cuts through column 3 (150 to 199) and row 4 (80 to 99). The visible range
        // includes such partly shown cells, and the unobstructed range ends one row and one column
        // earlier.
        grid.SetClientSize(QSize(190, 90));
        QRect shown;
        QCOMPARE(grid.GetVisibleNonFixedRange(&shown), (GridCellSpan{1, 1, 4, 3}));
        QCOMPARE(shown, QRect(0, 0, 190, 90));
        QCOMPARE(grid.GetUnobstructedNonFixedRange(), (GridCellSpan{1, 1, 3, 2}));
        QVERIFY(grid.IsCellVisible(4, 3));
        QVERIFY(!grid.IsCellVisible(5, 1));
        // A grid smaller than the client: the shown rectangle stops at the cells.
        GridLayout small(&metrics);
        build(small, 3, 2);
        QCOMPARE(small.GetVisibleNonFixedRange(&shown), (GridCellSpan{1, 1, 2, 1}));
        QCOMPARE(shown, QRect(0, 0, 100, 60));
    }

    void scrollLimitsAndSteps_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("to");
        // Vertical: 180 pixels of rows under an 80-pixel page: limit 179, largest position 100.
        QTest::newRow("line down") << true << 0 << int(SB_LINEDOWN) << 20;
        QTest::newRow("line up at top") << true << 0 << int(SB_LINEUP) << 0;
        QTest::newRow("line up") << true << 40 << int(SB_LINEUP) << 20;
        QTest::newRow("page down") << true << 0 << int(SB_PAGEDOWN) << 80;
        // 80 plus a page of 80 would be 160, so the target is held at the largest position, 180 -
        // 80 = 100.
        QTest::newRow("page down past the end") << true << 80 << int(SB_PAGEDOWN) << 100;
        QTest::newRow("page up") << true << 90 << int(SB_PAGEUP) << 10;
        QTest::newRow("bottom") << true << 0 << int(SB_BOTTOM) << 100;
        QTest::newRow("top") << true << 60 << int(SB_TOP) << 0;
        QTest::newRow("end scroll") << true << 60 << int(SB_ENDSCROLL) << 60;
        // Horizontal: 200 pixels of columns under a 150-pixel page: limit 199, largest 50.
        QTest::newRow("line right") << false << 0 << int(SB_LINERIGHT) << 50;
        QTest::newRow("line left at first column") << false << 0 << int(SB_LINELEFT) << 0;
        QTest::newRow("line left") << false << 50 << int(SB_LINELEFT) << 0;
        QTest::newRow("right end") << false << 0 << int(SB_RIGHT) << 50;
    }
    void scrollLimitsAndSteps()
    {
        QFETCH(bool, vertical);
        QFETCH(int, from);
        QFETCH(int, code);
        QFETCH(int, to);
        GridLayout grid(&metrics);
        build(grid);
        QCOMPARE(grid.GetScrollLimit(true), 179);
        QCOMPARE(grid.GetMaxScrollPos(true), 100);
        QCOMPARE(grid.GetScrollLimit(false), 199);
        QCOMPARE(grid.GetMaxScrollPos(false), 50);
        grid.SetScrollPosValue(vertical, from);
        QCOMPARE(grid.ScrollTarget(vertical, code), to);
    }

    void noScrollWhenEverythingFits()
    {
        GridLayout grid(&metrics);
        // Two scrolling rows take 40 of the 80 pixels below the fixed row, and one scrolling
        // column takes 50 of 150, so both limits are 0 and a line step stays at 0.
        build(grid, 3, 2);
        QCOMPARE(grid.GetScrollLimit(true), 0);
        QCOMPARE(grid.GetScrollLimit(false), 0);
        QCOMPARE(grid.ScrollTarget(true, SB_LINEDOWN), 0);
    }

    void dividers_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("overColumn");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("overRow");
        QTest::addColumn<int>("row");
        // x 53 lies in column 1, 3 pixels past the edge at 50, and a drag there resizes the column
        // before the edge, 0. x 97 is 3 pixels short of the edge at 100 and resizes column 1
        // itself.
        QTest::newRow("right of a column's left edge") << QPoint(53, 5) << true << 0 << false << -1;
        QTest::newRow("left of a column's right edge") << QPoint(97, 5) << true << 1 << false << -1;
        QTest::newRow("four pixels in") << QPoint(54, 5) << false << 1 << false << -1;
        // No column lies before this edge, so there is nothing to resize. Row 0's top edge is
        // treated alike.
        QTest::newRow("column 0's left edge") << QPoint(1, 5) << false << 0 << false << -1;
        // Near the edge at 50 but below the fixed row: column dividers react only in the fixed
        // row.
        QTest::newRow("over the body") << QPoint(52, 25) << false << 0 << false << -1;
        QTest::newRow("row divider") << QPoint(10, 42) << false << 0 << true << 1;
        QTest::newRow("row 0's top") << QPoint(10, 1) << false << 0 << false << 0;
    }
    void dividers()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, overColumn);
        QFETCH(int, column);
        QFETCH(bool, overRow);
        QFETCH(int, row);
        GridLayout grid(&metrics);
        build(grid);
        QCOMPARE(grid.IsOverColumnDivider(point), overColumn);
        QCOMPARE(grid.IsOverRowDivider(point), overRow);
        // The index is checked only over a divider. In the other table rows the column and row
        // values are fillers that no check reads.
        if (overColumn)
            QCOMPARE(grid.ColumnToResize(point), column);
        if (overRow)
            QCOMPARE(grid.RowToResize(point), row);
    }

    void autoSize()
    {
        GridLayout grid(&metrics);
        build(grid, 3, 3);
        grid.SetItemText(0, 1, QStringLiteral("Amount"));
        grid.SetItemText(2, 1, QStringLiteral("ab"));
        // Header at semibold: 6 x 8 + 4 x 7.
        QCOMPARE(grid.GetCellExtent(0, 1), QSize(48 + 28, 13 + 14));
        // Two characters at the normal width of 7 give 14, plus the same 28 of margins as the
        // header.
        QCOMPARE(grid.GetCellExtent(2, 1), QSize(14 + 28, 27));
        // The widest cell decides: 76 for the header against 42 for the text in row 2.
        QVERIFY(grid.AutoSizeColumn(1));
        QCOMPARE(grid.GetColumnWidth(1), 76);
        // 40 x 7 + 28 = 308 pixels, well over the cap.
        grid.SetItemText(1, 1, QString(40, QLatin1Char('x')));
        grid.AutoSizeColumn(1);
        QCOMPARE(grid.GetColumnWidth(1), 150); // the cap
        // Image index 0 counts as an image: the cell has no text, yet its width is 16 more than
        // the margins.
        grid.SetItemImage(1, 2, 0);
        QCOMPARE(grid.GetCellExtent(1, 2), QSize(28 + 16, 27));
        QVERIFY(grid.AutoSizeRow(1));
        QCOMPARE(grid.GetRowHeight(1), 27);
        // Column 9 doesn't exist in a grid of three columns, so the call reports false.
        QVERIFY(!grid.AutoSizeColumn(9));
    }

    // A row is as high as its highest cell, whichever cell that is: a larger font or an image
    // after cells that share the grid's font.
    void autoSizeRowTakesTheHighestCell()
    {
        // Real metrics let the font size change the height. The tiny ones keep text lower than an
        // image, so the image decides row 2.
        const QtGridMetrics real;
        FixedGridMetrics tiny{1, 1, 0};
        for (const GridMetrics *used : {static_cast<const GridMetrics *>(&real),
                                        static_cast<const GridMetrics *>(&tiny)}) {
            GridLayout grid(used);
            build(grid, 4, 5);
            QFont large = grid.GetGridFont();
            large.setPointSize(large.pointSize() * 3);
            // The tall cells sit at columns 3 and 4, after plain ones, so a height taken from the
            // first cell alone would fail. Row 3 stays plain for comparison.
            grid.GetCell(1, 3)->font = large;
            grid.SetItemImage(2, 4, 0);
            for (int row = 1; row <= 3; ++row) {
                // The expected height is the maximum over all columns, the fixed one included, so
                // the check holds whatever font the machine supplies.
                int highest = 0;
                for (int col = 0; col < grid.GetColumnCount(); ++col)
                    highest = std::max(highest, grid.GetCellExtentHeight(row, col));
                QVERIFY(grid.AutoSizeRow(row));
                QCOMPARE(grid.GetRowHeight(row), highest);
            }
            if (used == &real)
                QVERIFY(grid.GetRowHeight(1) > grid.GetRowHeight(3));
            else
                QCOMPARE(grid.GetRowHeight(2), int(GridLayout::kImageSize));
        }
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included after
// it for the test to link.
QTEST_MAIN(TestGridLayout)
#include "tst_gridlayout.moc"
