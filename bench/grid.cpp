// Data grid figures: filling a 100-row, 20-column page and painting it once (offscreen, into an
// image); scrolling through a 5,000-row grid; memory per cell.
// Usage: bench_grid [image.png]   (the optional file receives the painted page)
#include "grid/CGridCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Fills the grid the way a page reply does: header, rows with numbers and texts, fitted sizes.
void fillPage(CGridCtrl &grid, int rows, int cols)
{
    grid.DeleteAllItems();
    grid.InsertColumn(QStringLiteral("   "), DT_VCENTER);
    for (int c = 1; c <= cols; ++c)
        grid.InsertColumn(QStringLiteral("Field%1").arg(c), DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    // Fitted, then the default width a column format without WIDTH gives.
    for (int c = 0; c <= cols; ++c)
        grid.AutoSizeColumn(c);
    for (int c = 1; c <= cols; ++c)
        grid.SetColumnWidth(c, 100);
    for (int r = 1; r <= rows; ++r) {
        const int row = grid.InsertRow(QString::number(r));
        grid.SetItemFormat(row, 0, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        for (int c = 1; c <= cols; ++c)
            grid.SetItemText(row, c, QStringLiteral("Value %1-%2").arg(r).arg(c));
        grid.AutoSizeRow(row);
    }
    grid.ResetScrollBars();
}

void paintOnce(CGridCtrl &grid, QImage &image)
{
    QPainter painter(&image);
    grid.OnDraw(painter, image.rect());
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1200, 800);

    auto *grid = new CGridCtrl;
    grid->Create(QRect(0, 0, 1200, 800), &window);
    // Shown, so the grid's viewport has its real size and a paint covers the whole client area.
    window.show();
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);

    // Warm up font caches once, as a running program has.
    fillPage(*grid, 100, 20);
    paintOnce(*grid, image);

    std::vector<double> fill, paint, both;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        fillPage(*grid, 100, 20);
        const double f = t.nsecsElapsed() / 1e6;
        t.restart();
        paintOnce(*grid, image);
        const double p = t.nsecsElapsed() / 1e6;
        fill.push_back(f);
        paint.push_back(p);
        both.push_back(f + p);
    }
    std::printf("page 100 x 20: fill %.2f ms, first paint %.2f ms, fill + paint %.2f ms (median of 30)\n",
                median(fill), median(paint), median(both));
    {
        QElapsedTimer t;
        t.start();
        grid->OnEditSelectAll();
        const double select = t.nsecsElapsed() / 1e6;
        t.restart();
        grid->SetSelectedRange(-1, -1, -1, -1);
        std::printf("select all on the page %.2f ms, clear %.2f ms\n", select, t.nsecsElapsed() / 1e6);
    }
    if (argc > 1) {
        grid->SetFocusCell(2, 2);
        grid->SetSelectedRange(2, 2, 3, 3);
        paintOnce(*grid, image);
        image.save(QString::fromLocal8Bit(argv[1]));
    }

    // A 5,000-row grid.
    const long before = residentKb();
    QElapsedTimer t;
    t.start();
    fillPage(*grid, 5000, 20);
    const double fillBig = t.nsecsElapsed() / 1e6;
    const long after = residentKb();
    // Line steps over the first 1,000 rows, then page steps to the end, with a paint after each.
    int lines = 0;
    t.restart();
    while (lines < 1000 && grid->GetScrollPos(true) < grid->GetMaxScrollPos(true)) {
        grid->OnVScroll(SB_LINEDOWN);
        paintOnce(*grid, image);
        ++lines;
    }
    const double lineTime = t.nsecsElapsed() / 1e6;
    int pages = 0;
    t.restart();
    while (grid->GetScrollPos(true) < grid->GetMaxScrollPos(true)) {
        grid->OnVScroll(SB_PAGEDOWN);
        paintOnce(*grid, image);
        ++pages;
    }
    const double pageTime = t.nsecsElapsed() / 1e6;
    std::printf("5000 x 20 grid: fill %.1f ms; %d line steps %.3f ms each; then %d page steps to "
                "the last row %.3f ms each (scroll + paint)\n",
                fillBig, lines, lines ? lineTime / lines : 0.0, pages, pages ? pageTime / pages : 0.0);

    const double cells = 5001.0 * 21.0;
    std::printf("memory: %ld KB resident for %.0f cells = %.0f bytes a cell (cell object %zu bytes)\n",
                after - before, cells, (after - before) * 1024.0 / cells, sizeof(CGridCellObject));
    return 0;
}
