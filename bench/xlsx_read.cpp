// Reading a workbook the way the spreadsheet import does: the workbook opened and its sheet read
// into cells (CExcelApp AddWorkbook + SelectSheetByName), then every cell's database-engine text
// appended in UTF-8 (AppendDbCellText). Five rounds in one process, medians of each.
//
// Usage:
//   bench_xlsx_read FILE [SHEET]     FILE as bench_excel_import prepare writes it; SHEET "Sheet1"
#include "report/CExcelApp.h"
#include "report/ExcelText.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 5;

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_xlsx_read FILE [SHEET]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString sheet = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("Sheet1");

    std::vector<double> readTimes, textTimes;
    qsizetype textBytes = 0;
    int rows = 0, columns = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Each round's workbook is made and dropped as one import makes and drops it.
        CExcelApp excel;
        QElapsedTimer timer;
        timer.start();
        if (!excel.AddWorkbook(file) || !excel.SelectSheetByName(sheet)) {
            std::fprintf(stderr, "%s\n", qPrintable(excel.ErrorText()));
            return 1;
        }
        readTimes.push_back(msSince(timer));
        rows = excel.GetUsedRowCount();
        columns = excel.GetUsedColumnCount();

        timer.start();
        QByteArray utf8;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                AppendDbCellText(utf8, excel.GetCell(r, c));
                utf8 += '\t';
            }
        textTimes.push_back(msSince(timer));
        textBytes = utf8.size();
    }
    std::printf("%d rows x %d columns\n", rows, columns);
    std::printf("read workbook (AddWorkbook + SelectSheetByName): median %8.1f ms\n", median(readTimes));
    std::printf("cell texts (AppendDbCellText, %lld bytes):       median %8.1f ms\n", qlonglong(textBytes),
                median(textTimes));
    return 0;
}
