/*
 * Gives report bands their runtime class and moves their fields and cells through an archive.
 */
#include "report/core/CReportBand.h"

#include "data/CArchive.h"

const CRuntimeClass CReportBand::classCReportBand = {"CReportBand", 0,
                                                     []() -> CObject * { return new CReportBand; }};

void CReportBand::Serialize(CArchive &ar)
{
    // The argument order is the stored order.
    ar.Exchange(Kind, Height, Rect.left, Rect.top, Rect.right, Rect.bottom, RowCtrl, RowFocusOnly,
                AttachCtrls, AttachFocusOnly, PageNo);
    ar.ExchangeObjectArray(Cells);
}
