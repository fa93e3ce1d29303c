// The report designer's commands that open the property dialogs and apply their results.
#include "report/CAllCellProperty.h"
#include "report/CBandPropertyDlg.h"
#include "report/CCellInput.h"
#include "report/CCellPropertyDlg.h"
#include "report/CReportPropertyDlg.h"
#include "report/CReportView.h"
#include "report/core/CReportPage.h"

// The dialog works on copies of the page's values; they are written back only when it returns 1,
// so any other result leaves the page as it was.
void CReportView::reportProperties()
{
    if (!DesignPage)
        return;
    CReportPage &page = *DesignPage;
    CReportPropertyDlg dialog(this);
    dialog.ReportId = QString::number(NodeId);
    dialog.ParentNodeId = ParentNodeId;
    dialog.ReportType = page.ReportType;
    dialog.PageWidth = page.PageWidth;
    dialog.PageHeight = page.PageHeight;
    dialog.LeftMargin = page.LeftMargin;
    dialog.RightMargin = page.RightMargin;
    dialog.TopMargin = page.TopMargin;
    dialog.BottomMargin = page.BottomMargin;
    dialog.MasterName = page.MasterCtrl;
    dialog.DetailNames = page.DetailCtrls;
    dialog.PrintType = page.PrintType;
    dialog.PrintPort = page.PrintPort;
    dialog.ActionStr = page.ActionStr;
    if (dialog.DoModal() != 1)
        return;
    page.ReportType = dialog.ReportType;
    page.PageWidth = dialog.PageWidth;
    page.PageHeight = dialog.PageHeight;
    page.LeftMargin = dialog.LeftMargin;
    page.RightMargin = dialog.RightMargin;
    page.BottomMargin = dialog.BottomMargin;
    page.MasterCtrl = dialog.MasterName;
    page.DetailCtrls = dialog.DetailNames;
    page.PrintType = dialog.PrintType;
    page.PrintPort = dialog.PrintPort;
    page.ActionStr = dialog.ActionStr;
    // The old top margin must be kept before it is overwritten, because the bands are shifted by
    // the difference.
    const int oldTop = page.TopMargin;
    page.TopMargin = dialog.TopMargin;
    // Margins are scaled by 100 to the units of the band rectangles, and y grows upward, so a
    // larger top margin moves bands down: from 10 to 15 gives dy = -500.
    const int dy = -(page.TopMargin - oldTop) * 100;
    for (const auto &band : page.Bands) {
        // Bands are stretched to the new side margins: a page width of 210 with a right margin of
        // 10 puts the right edge at 20000. Cell rectangles are relative to their band, so they
        // need no shift of their own.
        band->Rect.left = page.LeftMargin * 100;
        band->Rect.right = (page.PageWidth - page.RightMargin) * 100;
        band->Rect.top += dy;
        band->Rect.bottom += dy;
    }
    IsModified = 1;
    SetPageScrollSizes(page.PageWidth, page.PageHeight);
    Redraw();
}

// Redraws whatever the dialog returns, but marks the report as modified only on 1.
void CReportView::bandProperties()
{
    if (!DesignPage)
        return;
    CBandPropertyDlg dialog(this, DesignPage.get(), this);
    if (dialog.DoModal() == 1)
        IsModified = 1;
    Redraw();
}

void CReportView::cellProperties()
{
    // Ctrl-clicked cells take precedence over the current cell: one dialog's values are then
    // applied to each of them.
    if (!SelectedCells.isEmpty()) {
        CAllCellProperty dialog(this);
        if (dialog.DoModal() != 1)
            return;
        for (CReportCell *cell : SelectedCells)
            dialog.ApplyTo(*cell);
    } else if (CurCell) {
        CCellPropertyDlg dialog(DesignPage.get(), CurBand, CurCell, ParentNodeId, this);
        const int ok = dialog.DoModal();
        // Colours, font and picture were taken at once, also under Cancel: they count as edits.
        if (ok != 1) {
            if (dialog.ChangedAtOnce)
                IsModified = 1;
            Redraw();
            return;
        }
        UpdateCellBar(CurCell);
    } else {
        return;
    }
    // Reached only after an accepted dialog, for the selection or for the current cell.
    IsModified = 1;
    Redraw();
}

// The dialog is given the page itself; after a result of 1 the view only marks the change and
// redraws.
void CReportView::importCells()
{
    if (!DesignPage)
        return;
    CCellInput dialog(this, DesignPage.get(), ParentNodeId, this);
    if (dialog.DoModal() != 1)
        return;
    IsModified = 1;
    Redraw();
}
