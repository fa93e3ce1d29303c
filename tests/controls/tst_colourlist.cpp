// The colour list of the reminder manager: colour rows made on demand, and a click that marks its
// row red and the others green in the first four columns only.
#include "controls/CColorListCtrl.h"

#include <QTest>

class TestColourList : public QObject {
    Q_OBJECT

private slots:
    void colourRowsAndClicks()
    {
        CColorListCtrl list;
        list.resize(600, 300);
        list.setColumnCount(6);
        list.setRowCount(8);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 6; ++c)
                list.setItem(r, c, new QTableWidgetItem(QStringLiteral("%1.%2").arg(r).arg(c)));
        list.show();

        // A colour for row 5 makes colour rows 0 to 5, all 0 but the one set.
        QCOMPARE(list.SetCellColor(5, 4, 0x123456), 0);
        QCOMPARE(list.ColourRowCount(), 6);
        QCOMPARE(list.CellColor(0, 0), 0);
        QCOMPARE(list.CellColor(5, 4), 0x123456);
        QCOMPARE(list.CellColor(7, 0), -1); // beyond the colour rows: the default colour
        // Cells that do not exist.
        QCOMPARE(list.SetCellColor(8, 0, 1), -1);
        QCOMPARE(list.SetCellColor(0, 6, 1), -1);
        QCOMPARE(list.SetCellColor(-1, 0, 1), -1);

        const QPoint row3 = list.visualRect(list.model()->index(3, 1)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, row3);
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 4; ++c)
                QCOMPARE(list.CellColor(r, c), r == 3 ? CColorListCtrl::kMarkedColour
                                                      : CColorListCtrl::kOtherColour);
            QCOMPARE(list.CellColor(r, 4), r == 5 ? 0x123456 : 0);
            QCOMPARE(list.CellColor(r, 5), 0);
        }
        // A press outside the rows changes nothing.
        list.setRowCount(8);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(5, list.viewport()->height() - 2));
        QCOMPARE(list.CellColor(3, 0), CColorListCtrl::kMarkedColour);
        QVERIFY(!list.grab().isNull()); // the owner drawing runs
    }
};

QTEST_MAIN(TestColourList)
#include "tst_colourlist.moc"
