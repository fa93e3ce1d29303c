/*
 * Helpers shared by the grid's property pages, each tolerating a null canvas or sheet with an
 * empty, idle or false result.
 */
#include "designer/CGridSheetPage.h"

#include "designer/CDlgView.h"
#include "designer/CGridPropertySet.h"

QString CGridSheetPage::WindowIdText() const
{
    return View && View->NodeId >= 0 ? QString::number(View->NodeId) : QString();
}

void CGridSheetPage::MarkDesignModified()
{
    if (View)
        View->Modified = 1;
}

bool CGridSheetPage::FieldListFailed() const
{
    return Sheet && Sheet->FieldListFailed();
}
