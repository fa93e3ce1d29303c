#pragma once
// The spreadsheet dialogs a data grid opens: import (kind 0), export of the whole result (1) and
// of the selected rows (2). The client installs this with CGridCtrl::SetExcelDialogRunner.
class CGridCtrl;

// 1 when the dialog ended with OK.
int RunExcelDialog(CGridCtrl *grid, int kind);
