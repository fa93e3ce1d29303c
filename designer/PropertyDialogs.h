#pragma once
// 属性设置: the property dialog of each control kind, shown modally on the live control with the
// canvas (the grid's sheet reaches the designed window through it). Each dialog adds its line to
// the table in PropertyDialogs.cpp.
class CDlgView;
class QWidget;

// Shows the dialog; true when it was closed with OK.
using PropertyDialog = bool (*)(QWidget *control, CDlgView *view);

// False for the kinds that never have a dialog (tab pages, the composite tools, the sheet view)
// and for unknown kinds.
bool KindHasPropertyDialog(int kind);
// The dialog of a kind; null while that dialog is not part of the program yet.
PropertyDialog PropertyDialogFor(int kind);
