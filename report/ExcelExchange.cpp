/*
 * Runs the import dialog modally for kind 0 and the export dialog for other kinds, limiting the
 * export to selected rows for kind 2.
 */
#include "report/ExcelExchange.h"

#include "platform/Prompt.h"
#include "report/CInputExcel.h"
#include "report/COutExcel.h"

int RunExcelDialog(CGridCtrl *grid, int kind)
{
    if (kind == 0) {
        CInputExcel dialog;
        dialog.SetGrid(grid);
        return dialog.DoModal() == platform::IDOK ? 1 : 0;
    }
    COutExcel dialog;
    dialog.SetGrid(grid);
    dialog.ExportSelectedOnly = kind == 2 ? 1 : 0;
    return dialog.DoModal() == platform::IDOK ? 1 : 0;
}
