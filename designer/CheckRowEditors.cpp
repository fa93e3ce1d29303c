// The pre-check and calculation entry editors of the behaviour lists, on a row's cells.
#include "designer/BehaviourEditors.h"

#include "designer/CDlgView.h"
#include "designer/CFieldCal.h"
#include "designer/CSqlVerifyDlg.h"
#include "panel/CMyLog.h"
#include "platform/TextConvert.h"

#include <QWidget>

namespace {

// The moment every caller shows: 按钮点击后 (the list stores moment 9 whatever is picked).
constexpr int kVerifyMomentAfterClick = 5;

QString checkRowCell(const QStringList &cells, int column)
{
    return column < cells.size() ? cells.at(column) : QString();
}

} // namespace

bool EditVerifyRow(QWidget *parent, CDlgView *, QStringList *cells)
{
    // Cells: name, statement, TIPTYPE, TIPCONDITION, TIPCONTENTS, ENGINE.
    CSqlVerifyDlg dialog(parent);
    dialog.Name = checkRowCell(*cells, 0);
    dialog.Statement = checkRowCell(*cells, 1);
    dialog.TipType = LeadingInt(checkRowCell(*cells, 2));
    dialog.TipCondition = LeadingInt(checkRowCell(*cells, 3));
    dialog.TipContents = checkRowCell(*cells, 4);
    dialog.Engine = LeadingInt(checkRowCell(*cells, 5));
    dialog.Moment = kVerifyMomentAfterClick;
    if (!dialog.DoModal())
        return false;
    *cells = {dialog.Name,
              dialog.Statement,
              QString::number(dialog.TipType),
              QString::number(dialog.TipCondition),
              dialog.TipContents,
              QString::number(dialog.Engine)};
    return true;
}

bool EditCalcRow(QWidget *parent, CDlgView *view, QStringList *cells)
{
    // Cells: name, result control, ENGINE, formula.
    CFieldCal dialog(parent);
    dialog.View = view;
    dialog.Window = view ? view->DesignedWindow() : nullptr;
    dialog.Name = checkRowCell(*cells, 0);
    dialog.ResultControl = checkRowCell(*cells, 1);
    dialog.Engine = LeadingInt(checkRowCell(*cells, 2));
    dialog.Formula = checkRowCell(*cells, 3);
    if (!dialog.DoModal())
        return false;
    *cells = {dialog.Name, dialog.ResultControl, QString::number(dialog.Engine), dialog.Formula};
    return true;
}
