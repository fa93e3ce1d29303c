#pragma once
// The entry editors of the behaviour lists: the message editors for general and action message
// rows, the pre-check editor and the field calculation editor. Each opens modally on a row's cells
// (in the column order of BehaviourColumns; an added row comes with empty texts and "-1" codes)
// and gives back the edited cells when the user confirmed. The view supplies the designed
// window's control list (receivers, result controls) and its design.
#include <QStringList>

class BehaviourListPanel;
class CDlgView;
class QWidget;

// Gives the panel the editor of its kind, opened over the panel's dialog.
void AttachEntryEditor(BehaviourListPanel *panel, CDlgView *view);

bool EditMessageRow(QWidget *parent, CDlgView *view, QStringList *cells);       // CMessageEdit
bool EditActionMessageRow(QWidget *parent, CDlgView *view, QStringList *cells); // CButtonMessageEdit
bool EditVerifyRow(QWidget *parent, CDlgView *view, QStringList *cells);        // CSqlVerifyDlg
bool EditCalcRow(QWidget *parent, CDlgView *view, QStringList *cells);          // CFieldCal
