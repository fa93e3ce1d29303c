/*
 * Gives report templates their runtime class and archives their bands, without the page's own
 * settings.
 */
#include "report/core/CReportPage.h"

#include "data/CArchive.h"

const CRuntimeClass CReportPage::classCReportPage = {"CReportPage", 0,
                                                     []() -> CObject * { return new CReportPage; }};

void CReportPage::Serialize(CArchive &ar)
{
    ar.ExchangeObjectArray(Bands);
}
