// The message-list entry editors: a row's cells into the editor's fields and back on OK.
#include "designer/BehaviourEditors.h"

#include "designer/CButtonMessageEdit.h"
#include "designer/CMessageEdit.h"
#include "platform/Prompt.h"
#include "platform/TextConvert.h"

#include <QWidget>

namespace {

// Receiver, SENDCON and MESSAGETYPE (codes read as leading integers; an added row's are -1) and
// the parameter: the cells both lists share.
void LoadMessageRowCells(MessageEntryDialog &dialog, CDlgView *view, const QStringList &cells)
{
    dialog.Owner = view;
    dialog.Receiver = cells.value(0);
    dialog.SendCondition = LeadingInt(cells.value(1));
    dialog.MessageType = LeadingInt(cells.value(2));
    dialog.Parameter = cells.value(3);
}

QStringList MessageRowCells(const MessageEntryDialog &dialog)
{
    return {dialog.Receiver, QString::number(dialog.SendCondition),
            QString::number(dialog.MessageType), dialog.Parameter};
}

} // namespace

bool EditMessageRow(QWidget *parent, CDlgView *view, QStringList *cells)
{
    CMessageEdit dialog(parent);
    LoadMessageRowCells(dialog, view, *cells);
    dialog.Condition = cells->value(4);
    if (dialog.DoModal() != platform::IDOK)
        return false;
    *cells = MessageRowCells(dialog) << dialog.Condition;
    return true;
}

bool EditActionMessageRow(QWidget *parent, CDlgView *view, QStringList *cells)
{
    CButtonMessageEdit dialog(parent);
    LoadMessageRowCells(dialog, view, *cells);
    if (dialog.DoModal() != platform::IDOK)
        return false;
    *cells = MessageRowCells(dialog);
    return true;
}
