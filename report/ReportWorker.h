#pragma once
// The report worker: on a thread of its own it asks for the report's pages, stores them in the
// table Report (through a connection of its own to the program's database), then prints them
// (printer or ticket printer by the report's print type) or hands them to the preview canvas that
// started it. Runs take turns on the table (ReportStoreTurn).
#include "data/CSendData.h"

class QWidget;

enum ReportWorkerMode {
    REPORT_PRINT = 0,
    REPORT_PREVIEW = 1,
};

// request: a REQ_BUILD_REPORT request (copied); window: the window the report belongs to, or in
// preview mode the CPreviewCanvas. Returns at once.
void StartReportWorker(const CSendData &request, int mode, QWidget *window);

// Waits up to timeoutMs for the running workers, answering their calls to the interface thread
// meanwhile; true when none runs any more.
bool WaitForReportWorkers(int timeoutMs);
