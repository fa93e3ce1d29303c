/*
 * Exercises the grid's cell storage without a window: cells, row and column sizes, selection,
 * focus position, modification marks and access by field name. Fixed metrics replace real font
 * measurements, so expected sizes can be worked out by hand. Most tests build a grid with fill,
 * change it through the store's methods and read the result back. Row 0 holds the field names that
 * the name-based accessors search.
 */
#include "grid/GridCellStore.h"

#include <QTest>

// A store with fixed metrics: characters 7 wide (8 at semibold), 13 high; margin 7.
class TestGridCellStore : public QObject {
    Q_OBJECT
    FixedGridMetrics metrics{7, 13, 0};
    // Differs from the first set in character width, height and leading, so a size computed after
    // switching to it cannot be confused with an old one.
    FixedGridMetrics larger{9, 20, 2};

    // The font comes first because new rows take their height from it. The counts come before the
    // fixed counts, since SetFixedRowCount enlarges a grid that is too small.
    void fill(GridCellStore &store, int rows, int cols)
    {
        store.SetGridFont(QFont());
        store.SetRowCount(rows);
        store.SetColumnCount(cols);
        store.SetFixedRowCount(1);
        store.SetFixedColumnCount(1);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                store.SetItemText(r, c, r == 0 ? QStringLiteral("F%1").arg(c) : QStringLiteral("%1.%2").arg(r).arg(c));
    }

private slots:
    void emptySelectionRange()
    {
        GridCellStore store(&metrics);
        fill(store, 4, 3);
        // With nothing selected the minimum stays at the counts (4 rows, 3 columns) and the
        // maximum at -1. The minimum then exceeds the maximum, which IsValid rejects.
        QCOMPARE(store.GetSelectedCellRange(), (GridCellSpan{4, 3, -1, -1}));
        QVERIFY(!store.IsValid(store.GetSelectedCellRange()));
        store.SetItemState(2, 1, GCS_SELECTED);
        store.SetItemState(3, 2, GCS_SELECTED);
        QCOMPARE(store.GetSelectedCellRange(), (GridCellSpan{2, 1, 3, 2}));
        // The range shrinks when a corner cell is deselected: without (2, 1) just (3, 2) is left.
        store.SetItemState(2, 1, 0);
        QCOMPARE(store.GetSelectedCellRange(), (GridCellSpan{3, 2, 3, 2}));
    }

    void selectionKeyHoldsLargeNumbers()
    {
        // Rows 1 and 65537 agree in their low 16 bits; both stay selected as distinct cells.
        GridCellStore store(&metrics);
        // 65538 rows make 65537 the last valid index.
        store.SetRowCount(65538);
        store.SetColumnCount(2);
        QVERIFY(store.SetItemState(1, 1, GCS_SELECTED));
        QVERIFY(store.SetItemState(65537, 1, GCS_SELECTED));
        QCOMPARE(store.GetSelectedCount(), 2);
        QCOMPARE(store.GetSelectedCellRange(), (GridCellSpan{1, 1, 65537, 1}));
        // Deselecting the high row must not remove row 1, which would happen if both shared a
        // selection key.
        store.SetItemState(65537, 1, 0);
        QVERIFY(store.IsCellSelected(1, 1));
        QCOMPARE(store.GetSelectedCount(), 1);
    }

    void fixedRowsGrowTheGrid()
    {
        GridCellStore store(&metrics);
        store.SetRowCount(1);
        store.SetColumnCount(2);
        // Three fixed rows do not fit in a one-row grid, so the row count rises to three instead
        // of the call failing.
        QVERIFY(store.SetFixedRowCount(3));
        QCOMPARE(store.GetRowCount(), 3);
        QCOMPARE(store.GetFixedRowCount(), 3);
        // Shrinking below the fixed count lowers it.
        store.SetRowCount(2);
        QCOMPARE(store.GetFixedRowCount(), 2);
    }

    void rowHeights()
    {
        GridCellStore store(&metrics);
        store.SetGridFont(QFont());
        QCOMPARE(store.GetCellMargin(), 7);
        QCOMPARE(store.GetDefCellHeight(), 27); // leading 0 + 2 x 7 + 13
        QCOMPARE(store.GetDefCellWidth(), 98);  // 2 x (7 + 6 x 7)
        store.SetRowCount(2);
        store.SetColumnCount(1);
        QCOMPARE(store.GetRowHeight(1), 27);
        // Without a position the row is appended, so its index is the old count 2. Inserted rows
        // are 20 high, not the default 27 of rows made by SetRowCount.
        const int row = store.InsertRow(QStringLiteral("x"));
        QCOMPARE(row, 2);
        QCOMPARE(store.GetRowHeight(row), 20);
        // A column's width is its heading at semibold weight plus two margins.
        const int col = store.InsertColumn(QStringLiteral("abc"));
        QCOMPARE(store.GetColumnWidth(col), 3 * 8 + 2 * 7);
        // Position 5 lies beyond the end of the three rows, and likewise of the two columns; such
        // inserts are refused with -1.
        QCOMPARE(store.InsertRow(QStringLiteral("y"), 5), -1);
        QCOMPARE(store.InsertColumn(QStringLiteral("y"), 0, 5), -1);
        QCOMPARE(store.GetRowHeight(9), -1);
        QVERIFY(!store.SetRowHeight(0, -1));
        QVERIFY(!store.SetRowHeight(7, 10));
        // A font change leaves existing rows as they are; new rows take the new height.
        store.SetMetrics(&larger);
        store.SetGridFont(QFont());
        QCOMPARE(store.GetRowHeight(1), 27);
        store.SetRowCount(4);
        QCOMPARE(store.GetRowHeight(3), 2 + 18 + 20);
    }

    void focusShifts_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("focusRow");
        QTest::addColumn<int>("focusCol");
        // Focus starts at (3, 1) on a grid of 6 rows and 3 columns.
        QTest::newRow("delete above") << "deleteRow" << 1 << 2 << 1;
        // The focus does not slide to a neighbour when its own row goes; it becomes the invalid
        // position (-1, -1).
        QTest::newRow("delete focus row") << "deleteRow" << 3 << -1 << -1;
        QTest::newRow("delete below") << "deleteRow" << 4 << 3 << 1;
        // The new row takes index 1 and pushes the focus row from 3 to 4, so the focus stays on
        // the same data.
        QTest::newRow("insert above") << "insertRow" << 1 << 4 << 1;
        // Index -1 appends, which leaves the positions in front of the new row unchanged.
        QTest::newRow("append row") << "insertRow" << -1 << 3 << 1;
        QTest::newRow("insert column before") << "insertColumn" << 0 << 3 << 2;
        QTest::newRow("insert column after") << "insertColumn" << 2 << 3 << 1;
    }
    void focusShifts()
    {
        QFETCH(QString, action);
        QFETCH(int, index);
        QFETCH(int, focusRow);
        QFETCH(int, focusCol);
        // The derived type writes m_idCurrentCell directly, so the focus starts at a known place
        // and the test sees just the shifts made by inserting and deleting.
        struct Store : GridCellStore {
            using GridCellStore::GridCellStore;
            void setFocus(int r, int c) { m_idCurrentCell = {r, c}; }
        } store(&metrics);
        fill(store, 6, 3);
        store.setFocus(3, 1);
        if (action == "deleteRow")
            QVERIFY(store.DeleteRow(index));
        else if (action == "insertRow")
            QVERIFY(store.InsertRow(QStringLiteral("h"), index) >= 0);
        else
            QVERIFY(store.InsertColumn(QStringLiteral("h"), 0, index) >= 0);
        QCOMPARE(store.GetFocusCell(), (GridCellPos{focusRow, focusCol}));
    }

    void deleteRows()
    {
        GridCellStore store(&metrics);
        fill(store, 5, 2);
        QVERIFY(!store.DeleteRow(5));
        QVERIFY(store.DeleteRow(0)); // a fixed row: the fixed count drops too
        QCOMPARE(store.GetFixedRowCount(), 0);
        QCOMPARE(store.GetRowCount(), 4);

        GridCellStore one(&metrics);
        fill(one, 1, 2);
        QVERIFY(!one.DeleteNonFixedRows(true)); // the request form leaves a 1-row grid alone
        QCOMPARE(one.GetRowCount(), 1);

        GridCellStore page(&metrics);
        fill(page, 6, 2);
        page.SetItemState(3, 1, GCS_SELECTED);
        // Without the argument the rows below the header go, their selection entries included; a
        // leftover entry would point at a row that no longer exists.
        QVERIFY(page.DeleteNonFixedRows());
        QCOMPARE(page.GetRowCount(), 1);
        QCOMPARE(page.GetItemText(0, 1), QStringLiteral("F1"));
        QCOMPARE(page.GetSelectedCount(), 0);
        QVERIFY(page.DeleteAllItems());
        QCOMPARE(page.GetColumnCount(), 0);
        QCOMPARE(page.GetFixedColumnCount(), 0);
    }

    void setItemTextAnswers()
    {
        GridCellStore store(&metrics);
        fill(store, 3, 3);
        store.SetModified(false); // clears every cell's mark
        QVERIFY(!store.GetModified(1, 1));
        // The return value tells whether the text changed. A true answer also marks both the cell
        // and the grid as modified.
        QVERIFY(store.SetItemText(1, 1, QStringLiteral("new")));
        QVERIFY(store.GetModified(1, 1));
        QVERIFY(store.GetModified());
        store.SetModified(false, 1, 1);
        QVERIFY(!store.SetItemText(1, 1, QStringLiteral("new"))); // same text: no change
        QVERIFY(!store.GetModified(1, 1));
        QVERIFY(!store.SetItemText(3, 0, QStringLiteral("x"))); // missing cell
        QVERIFY(!store.SetItemText(-1, 0, QStringLiteral("x")));
        // Reads outside the grid give neutral answers instead of failing: empty text, image -1,
        // state 0 and the grid's own font.
        QCOMPARE(store.GetItemText(7, 7), QString());
        QCOMPARE(store.GetItemImage(7, 7), -1);
        QCOMPARE(store.GetItemState(7, 7), 0u);
        QCOMPARE(store.GetItemFont(7, 7), store.GetGridFont());
        // A new row's cells take the format of the cell above.
        store.SetItemFormat(2, 2, DT_RIGHT);
        // Row 3 is created below row 2 and copies its format, so column 2 is right-aligned there
        // as well.
        store.SetRowCount(4);
        QCOMPARE(store.GetItemFormat(3, 2), std::uint32_t(DT_RIGHT));
    }

    void exactCaseFieldAccessors()
    {
        GridCellStore store(&metrics);
        fill(store, 3, 3);
        store.SetItemText(0, 2, QStringLiteral("Name"));
        store.SetItemText(2, 2, QStringLiteral("Li"));
        // The column is found by comparing the name with the texts of row 0, with case respected;
        // an unknown name reads as an empty text.
        QCOMPARE(store.GetFieldText(QStringLiteral("Name"), 2), QStringLiteral("Li"));
        QCOMPARE(store.GetFieldText(QStringLiteral("name"), 2), QString());
        QCOMPARE(store.GetColumnName(2), QStringLiteral("Name"));
        QVERIFY(!store.SetFieldText(QStringLiteral("NAME"), 1, QStringLiteral("x")));
        QVERIFY(store.SetFieldText(QStringLiteral("Name"), 1, QStringLiteral("Wang")));
        QCOMPARE(store.GetItemText(1, 2), QStringLiteral("Wang"));
        QCOMPARE(store.FindCellByText(1, QStringLiteral("Wang")), (GridCellPos{1, 2}));
        // A search without a match, or in a row that does not exist, returns the default position.
        QCOMPARE(store.FindCellByText(1, QStringLiteral("wang")), GridCellPos());
        QCOMPARE(store.FindCellByText(9, QStringLiteral("Wang")), GridCellPos());
    }

    void setAndGetItem()
    {
        GridCellStore store(&metrics);
        fill(store, 2, 2);
        GridItemInfo item;
        item.row = 1;
        item.col = 1;
        // The mask names the members of item that SetItem applies; GetItem uses it in the same way
        // to choose what it fills in.
        item.mask = GVIF_TEXT | GVIF_IMAGE | GVIF_BKCLR;
        item.text = QStringLiteral("t");
        item.image = 4;
        item.bkColour = RGBColor(1, 2, 3);
        QVERIFY(store.SetItem(item));
        GridItemInfo out;
        out.row = 1;
        out.col = 1;
        out.mask = GVIF_TEXT | GVIF_IMAGE | GVIF_BKCLR | GVIF_FGCLR;
        QVERIFY(store.GetItem(out));
        QCOMPARE(out.text, QStringLiteral("t"));
        QCOMPARE(out.image, 4);
        QCOMPARE(out.bkColour, RGBColor(1, 2, 3));
        // The foreground colour was not in the mask used for setting, so the cell still reports
        // the default.
        QCOMPARE(out.fgColour, CLR_DEFAULT);
        out.row = 5;
        QVERIFY(!store.GetItem(out));
        QVERIFY(!store.SetItem(out));
    }
};

QTEST_MAIN(TestGridCellStore)
#include "tst_gridcellstore.moc"
