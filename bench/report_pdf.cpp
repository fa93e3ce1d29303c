// PDF output of stored report pages: the pages of a 10,000-row list report (a page header with
// title, page number and count, 29 detail rows of five bordered cells, a page footer), stored in
// the table Report of a SQLite system database, loaded page by page and painted with the page
// painter into a QPdfWriter; beside it the same texts and borders drawn directly into a
// QPdfWriter in the same run. The two sides alternate (stored, direct, stored, direct ...); the
// medians of each and of the per-round ratio of their rates are printed. Goal: the stored pages at
// least 0.9 of the direct rate.
// Usage: bench_report_pdf [rows] [rounds]
#include "admin/core/SystemDatabase.h"
#include "bench/BenchTiming.h"
#include "report/PaintCell.h"
#include "report/ReportFonts.h"
#include "report/core/CReportBand.h"
#include "report/core/ReportCodes.h"
#include "report/core/ReportPageStore.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRowsPerPage = 29;

std::unique_ptr<CReportCell> cell(const QString &text, int left, int top, int width, bool lines)
{
    auto c = std::make_unique<CReportCell>();
    c->Type = CELL_FIELD;
    c->Picture = text;
    c->Rect = {left, top, left + width, top - 800};
    c->HAlign = 0;
    c->LeftLine = c->TopLine = c->RightLine = c->BottomLine = lines ? 1 : 0;
    return c;
}

std::vector<std::unique_ptr<CReportBand>> listPages(int rows)
{
    const int pageCount = (rows + kRowsPerPage - 1) / kRowsPerPage;
    std::vector<std::unique_ptr<CReportBand>> pages;
    for (int p = 1, row = 0; p <= pageCount; ++p) {
        auto page = std::make_unique<CReportBand>();
        page->PageNo = p;
        page->Cells.push_back(cell(QStringLiteral("销售清单"), 2000, -2000, 6000, false));
        page->Cells.push_back(cell(QStringLiteral("第%1页").arg(p), 8000, -2000, 2000, false));
        page->Cells.push_back(cell(QStringLiteral("共%1页").arg(pageCount), 10000, -2000, 2000, false));
        for (int r = 0; r < kRowsPerPage && row < rows; ++r, ++row) {
            const int top = -3000 - r * 800;
            page->Cells.push_back(cell(QString::number(row), 2000, top, 2000, true));
            page->Cells.push_back(cell(QStringLiteral("品名%1").arg(row), 4000, top, 4000, true));
            page->Cells.push_back(cell(QString::number(row * 1.25, 'f', 2), 8000, top, 2500, true));
            page->Cells.push_back(cell(QString::number(row % 7), 10500, top, 2000, true));
            page->Cells.push_back(cell(QString::number(r + 1), 12500, top, 1500, true));
        }
        page->Cells.push_back(cell(QStringLiteral("本页小计"), 2000, -27000, 4000, false));
        pages.push_back(std::move(page));
    }
    return pages;
}

void setUp(QPdfWriter &writer)
{
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(600);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    QTemporaryDir dir;
    const QString connection =
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + dir.filePath(QStringLiteral("bench.dvi"));
    if (!CreateAccessDatabase(dir.filePath(QStringLiteral("bench.dvi")))) {
        std::printf("cannot create the database\n");
        return 1;
    }
    ReportPageStore store(connection);
    std::vector<std::unique_ptr<CReportBand>> pages = listPages(rows);
    const int pageCount = int(pages.size());
    bool stored = false;
    const double storeMs = medianMs(3, [&] { stored = store.Store(pages); });
    if (!stored || store.StoredPages().size() != pages.size()) {
        std::printf("storing the pages failed: %s\n", qPrintable(store.LastError()));
        return 1;
    }
    InstallReportFontSubstitutions();

    const auto fromStore = [&] {
        QPdfWriter writer(dir.filePath(QStringLiteral("stored.pdf")));
        setUp(writer);
        QPainter painter(&writer);
        const PageMapping mapping = PageMapping::PhysicalSize(writer.resolution(), writer.resolution());
        ReportPagePainter pagePainter; // one for the run, as printing keeps one
        for (int n = 1; n <= pageCount; ++n) {
            if (n > 1)
                writer.newPage();
            if (std::unique_ptr<CReportBand> page = store.Load(n))
                pagePainter.PaintPage(painter, mapping, *page);
        }
    };
    // The same texts and borders straight from the page objects in memory.
    const auto direct = [&] {
        QPdfWriter writer(dir.filePath(QStringLiteral("direct.pdf")));
        setUp(writer);
        QPainter painter(&writer);
        const double scale = writer.resolution() / 2540.0;
        QFont font(QStringLiteral("宋体"));
        font.setPixelSize(int(328 * scale));
        painter.setFont(font);
        for (int n = 0; n < pageCount; ++n) {
            if (n > 0)
                writer.newPage();
            for (const auto &c : pages[n]->Cells) {
                const QRectF rect = QRectF(QPointF(c->Rect.left * scale, -c->Rect.top * scale),
                                           QPointF(c->Rect.right * scale, -c->Rect.bottom * scale));
                if (c->LeftLine)
                    painter.drawRect(rect);
                painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, c->Picture);
            }
        }
    };
    const AlternatedTimes times = alternatedMs(rounds, fromStore, direct);
    std::printf("rows %d, pages %d; storing the pages %.1f ms\n", rows, pageCount, storeMs);
    for (int round = 0; round < rounds; ++round)
        std::printf("round %d: PDF from the page store %8.1f ms, drawn directly %8.1f ms (ratio of rates %.2f)\n",
                    round + 1, times.first[round], times.second[round], times.second[round] / times.first[round]);
    const double storedMs = times.firstMs();
    const double directMs = times.secondMs();
    std::printf("PDF from the page store: median %.1f ms, %.1f pages/s\n", storedMs, pageCount / (storedMs / 1000.0));
    std::printf("PDF drawn directly:      median %.1f ms, %.1f pages/s\n", directMs, pageCount / (directMs / 1000.0));
    std::printf("median ratio of the rates, stored/direct, over %d alternated rounds: %.2f (goal at least 0.90)\n",
                rounds, times.firstRateRatio());
    return 0;
}
