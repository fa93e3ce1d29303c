#pragma once
// Hands a report request over for printing or preview. Until the print worker takes its place
// this stand-in runs the request on the calling thread, reports "报表处理完成" and shows how many
// pages were generated.
#include "data/CSendData.h"

#include <QString>

class QWidget;

enum ReportWorkerMode {
    REPORT_PRINT = 0,
    REPORT_PREVIEW = 1,
};

// request: a REQ_BUILD_REPORT request (copied); window: the window the report belongs to.
void StartReportWorker(const CSendData &request, int mode, QWidget *window);

// Sends a copy of the request and answers the number of generated pages (0 when the reply's
// status is not 1 or its page list does not parse); the page-list document goes to *pageList.
int RequestReportPages(const CSendData &request, QString *pageList = nullptr);
