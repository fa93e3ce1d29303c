#pragma once
// Where a panel hands a filled report request: printing (the report worker in print mode) and the
// modal print preview. The report windows are a library the panels do not link (the report
// designer builds on the window designer, which builds on the panels), so the program installs
// them at start-up; without them a report request goes nowhere.
#include <functional>

class CSendData;
class QWidget;

struct ReportHandOff {
    // StartReportWorker (request, print, window).
    std::function<void(const CSendData &request, QWidget *window)> print;
    // A CPrintPreviewDlg over the window, given a copy of the request, run modally.
    std::function<void(const CSendData &request, QWidget *window)> preview;
};

void SetReportHandOff(ReportHandOff handOff);
const ReportHandOff &InstalledReportHandOff();
