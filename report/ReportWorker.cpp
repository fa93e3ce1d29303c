#include "report/ReportWorker.h"

#include "data/CGetData.h"
#include "data/RequestPath.h"
#include "platform/Prompt.h"
#include "report/core/PageListDocument.h"
#include "res/Strings.h"
#include "foundation/StartupText.h"

#include <QWidget>

int RequestReportPages(const CSendData &request, QString *pageList)
{
    CSendData copy = request;
    CGetData reply;
    if (!SendRequest(reply, copy) || reply.Status != 1)
        return 0;
    if (pageList)
        *pageList = reply.DataXml;
    return PageListPageCount(reply.DataXml);
}

void StartReportWorker(const CSendData &request, int, QWidget *window)
{
    const int pages = RequestReportPages(request);
    SendStartupTextEx(0, res::IDS_REPORT_DONE);
    platform::prompt().messageBox(window, QStringLiteral("报表共%1页").arg(pages),
                                  QStringLiteral("提示"), platform::MB_OK);
}
