#pragma once
// The arithmetic of pages: which positions of a result page PageIndex of PageSize rows covers, in
// 64 bits and clamped to the rows that exist, so that no index or size a request carries can
// overflow or make a loop walk positions past the end. A PageIndex below 1 stands for the first
// page; a PageSize of 0 or below means no paging (every row).
#include <QtGlobal>

struct PageWindow {
    qint64 First = 0; // first position of the page, at most the row count
    qint64 End = 0;   // one past its last position, First <= End <= the row count
    qint64 Count() const { return End - First; }
};

// The positions of the page in a result of total rows; a page past the end is empty.
PageWindow PageWindowOf(int pageIndex, int pageSize, qint64 total);

// Position of the first row of the page, not limited by a row count (an SQL OFFSET).
qint64 PageOffsetOf(int pageIndex, int pageSize);

// Pages of pageSize rows that hold total rows (rounded up); 0 without paging. Limited to the int
// range of the reply field.
int PageCountOf(qint64 total, int pageSize);
