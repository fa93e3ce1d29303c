/*
 * Computes page bounds in 64 bits, with PageWindowOf clamping the offset from PageOffsetOf to the
 * rows that exist.
 */
#include "data/PageWindow.h"

#include <limits>

qint64 PageOffsetOf(int pageIndex, int pageSize)
{
    if (pageSize <= 0 || pageIndex <= 1)
        return 0;
    // Both factors are below 2^31: the product fits in 62 bits.
    return (qint64(pageIndex) - 1) * qint64(pageSize);
}

PageWindow PageWindowOf(int pageIndex, int pageSize, qint64 total)
{
    PageWindow window;
    total = qMax<qint64>(0, total);
    if (pageSize <= 0) {
        window.End = total;
        return window;
    }
    // With 50 rows in pages of 20, page 3 covers 40 to 50, while page 4 starts at 60, is clamped
    // to 50 and is empty.
    window.First = qMin(PageOffsetOf(pageIndex, pageSize), total);
    window.End = qMin(window.First + pageSize, total);
    return window;
}

int PageCountOf(qint64 total, int pageSize)
{
    if (pageSize <= 0 || total <= 0)
        return 0;
    // Rounds up: 41 rows in pages of 20 give 60 / 20 = 3 pages.
    const qint64 pages = (total + pageSize - 1) / pageSize;
    return int(qMin<qint64>(pages, std::numeric_limits<int>::max()));
}
