/*
 * Answers the data service's report requests by running a CReportBuilder for the asking session,
 * once the install step has hooked the handler in.
 */
#include "report/core/BuildReportRequest.h"

#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/RequestCode.h"
#include "data/SessionContext.h"
#include "report/core/CReportBuilder.h"
#include "report/core/ReportTemplateStore.h"

#include <QMutexLocker>

void HandleBuildReport(CLocalDataService &service, CSendData &request, CGetData &reply,
                       const SessionContext &session)
{
    // Locked before the builder exists, since its constructor already reads the template.
    QMutexLocker lock(&service.Mutex());
    CReportBuilder builder(request, service.Connection(), SessionBuiltIns(session));
    builder.BuildPages(reply);
}

void InstallReportHandlers(CLocalDataService &service)
{
    RegisterReportClasses();
    service.SetHandler(REQ_BUILD_REPORT, HandleBuildReport);
}
