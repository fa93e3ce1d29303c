// The Excel engine's export writing 100,000 rows of 10 text cells (cell by cell through the
// workbook wrapper, streamed to the file), beside libxlsxwriter writing the same cells directly. Goal: within
// 1.5 times the direct writer.
#include "bench/BenchTiming.h"
#include "report/CExcelApp.h"
#include "platform/office/XlsxWriter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <xlsxwriter.h>

namespace {

// Both sides loop from row 0 through kRows inclusive, so each writes 100,001 rows, or 1,000,010
// cells.
constexpr int kRows = 100000;
constexpr int kColumns = 10;

// Built anew for every cell inside both timed loops, so its cost is in both medians and pulls
// their ratio towards 1; value(2, 3) gives "R2C3-客户".
QString value(int row, int col) { return QStringLiteral("R%1C%2-客户").arg(row).arg(col); }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QTextStream out(stdout);

    const double direct = medianMs(3, [&] {
        lxw_workbook_options options = {};
        // In this mode libxlsxwriter keeps only the current row in memory, so cells must be
        // written in row order, as the loops below do.
        options.constant_memory = LXW_TRUE;
        lxw_workbook *book = workbook_new_opt(QFile::encodeName(dir.filePath(QStringLiteral("direct.xlsx"))).constData(),
                                              &options);
        lxw_format *text = workbook_add_format(book);
        format_set_num_format(text, "@");
        workbook_add_worksheet(book, "Sheet1");
        lxw_worksheet *sheet = workbook_add_worksheet(book, "导出");
        for (int row = 0; row <= kRows; ++row)
            for (int col = 0; col < kColumns; ++col)
                worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), value(row, col).toUtf8().constData(), text);
        // Closing assembles the file and frees the workbook, so it has to stay inside the timed
        // work.
        workbook_close(book);
    });

    const double ours = medianMs(3, [&] {
        CExcelApp excel;
        excel.AddWorkbook(QString());
        excel.SelectSheetByIndex(1);
        excel.CopySheetAfter(1);
        excel.UseActiveSheet();
        excel.SetSheetName(QStringLiteral("导出"));
        excel.SelectSheetByName(QStringLiteral("导出"));
        excel.StreamTo(dir.filePath(QStringLiteral("ours.xlsx")));
        // Positions are passed counted from 1: the loop's row 0, column 0 goes to SetCellText as
        // 1, 1, while its text stays "R0C0-客户".
        for (int row = 0; row <= kRows; ++row)
            for (int col = 0; col < kColumns; ++col)
                excel.SetCellText(row + 1, col + 1, value(row, col));
        excel.EndStream();
    });

    out << "direct libxlsxwriter: " << direct << " ms\n"
        << "CExcelApp export:     " << ours << " ms\n"
        << "ratio: " << ours / direct << " (goal <= 1.5)\n";
    return 0;
}
