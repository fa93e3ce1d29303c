// The page arithmetic over the whole int range of PageIndex and PageSize.
#include "data/PageWindow.h"

#include <QTest>

#include <limits>

namespace {
constexpr int kMaxInt = std::numeric_limits<int>::max();
constexpr int kMinInt = std::numeric_limits<int>::min();
} // namespace

// Pages count from 1 and rows from 0. A window is half open: End is one past its last row, so
// Count is End - First and an empty window has both equal.
class TestPageWindow : public QObject {
    Q_OBJECT

private slots:
    void window_data()
    {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("end");
        QTest::newRow("first page") << 1 << 10 << qint64(25) << qint64(0) << qint64(10);
        // (3 - 1) * 10 starts at row 20, and the end, 30, is cut to the total of 25.
        QTest::newRow("last page, partly filled") << 3 << 10 << qint64(25) << qint64(20) << qint64(25);
        // The start, 30, is cut to the total as well, so the window is empty and its count never
        // negative.
        QTest::newRow("past the end") << 4 << 10 << qint64(25) << qint64(25) << qint64(25);
        QTest::newRow("index 0 is page 1") << 0 << 10 << qint64(25) << qint64(0) << qint64(10);
        // A size of 0 or less turns paging off, and the page index no longer matters.
        QTest::newRow("no paging: every row") << 7 << 0 << qint64(25) << qint64(0) << qint64(25);
        QTest::newRow("negative size: every row") << 2 << -7 << qint64(25) << qint64(0) << qint64(25);
        // (3 - 1) * 2^30 is 2^31: past the int range.
        QTest::newRow("3, 2^30") << 3 << (1 << 30) << qint64(5) << qint64(5) << qint64(5);
        QTest::newRow("2^31-1, 2^31-1") << kMaxInt << kMaxInt << qint64(5) << qint64(5) << qint64(5);
        QTest::newRow("-5, 2^30") << -5 << (1 << 30) << qint64(5) << qint64(0) << qint64(5);
        // Subtracting 1 from this index would already overflow an int, so it has to be widened or
        // raised to page 1 first.
        QTest::newRow("-2^31, 2^31-1") << kMinInt << kMaxInt << qint64(5) << qint64(0) << qint64(5);
        // The start is 2^32 - 1024. Cut to 32 bits it would be -1024 and pass for the first page.
        QTest::newRow("2^22, 2^10") << (1 << 22) << (1 << 10) << qint64(5) << qint64(5) << qint64(5);
        // The second page starts at row 2^31 - 1 and holds just that one row, the last of 2^31.
        QTest::newRow("2, 2^31-1 of 2^31 rows") << 2 << kMaxInt << (qint64(1) << 31)
                                                << qint64(kMaxInt) << (qint64(1) << 31);
        QTest::newRow("empty result") << 1 << 10 << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("negative total") << 1 << 10 << qint64(-3) << qint64(0) << qint64(0);
    }

    void window()
    {
        QFETCH(int, pageIndex);
        QFETCH(int, pageSize);
        QFETCH(qint64, total);
        QFETCH(qint64, first);
        QFETCH(qint64, end);
        const PageWindow page = PageWindowOf(pageIndex, pageSize, total);
        QCOMPARE(page.First, first);
        QCOMPARE(page.End, end);
        QCOMPARE(page.Count(), end - first);
    }

    // PageOffsetOf is given no total, so its result is not cut to the rows there are. PageCountOf
    // rounds up: 41 rows of 20 make 3 pages, 40 make 2.
    void offsetAndCount_data()
    {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<int>("pages");
        QTest::newRow("41 rows of 20") << 3 << 20 << qint64(41) << qint64(40) << 3;
        QTest::newRow("40 rows of 20") << 2 << 20 << qint64(40) << qint64(20) << 2;
        // Without paging the page count is 0, not 1, though every row is shown.
        QTest::newRow("no paging") << 5 << 0 << qint64(40) << qint64(0) << 0;
        QTest::newRow("negative size") << 5 << -1 << qint64(40) << qint64(0) << 0;
        // The cast on the left factor makes the product 64-bit; it is just under 2^62 and still
        // fits.
        QTest::newRow("2^31-1, 2^31-1") << kMaxInt << kMaxInt << qint64(kMaxInt)
                                        << qint64(kMaxInt - 1) * kMaxInt << 1;
        QTest::newRow("3, 2^30") << 3 << (1 << 30) << qint64(1) << (qint64(1) << 31) << 1;
        // 2^40 pages do not fit the int result, which stops at the largest int instead of
        // wrapping.
        QTest::newRow("page count past int") << 1 << 1 << (qint64(1) << 40) << qint64(0) << kMaxInt;
        // One row more than a page holds. Rounding up by adding size - 1 to the total goes past
        // the int range, so the sum needs 64 bits.
        QTest::newRow("size 2^31-1 near the top") << 1 << kMaxInt << qint64(kMaxInt) + 1 << qint64(0) << 2;
    }

    void offsetAndCount()
    {
        QFETCH(int, pageIndex);
        QFETCH(int, pageSize);
        QFETCH(qint64, total);
        QFETCH(qint64, offset);
        QFETCH(int, pages);
        QCOMPARE(PageOffsetOf(pageIndex, pageSize), offset);
        QCOMPARE(PageCountOf(total, pageSize), pages);
    }
};

QTEST_MAIN(TestPageWindow)
#include "tst_pagewindow.moc"
