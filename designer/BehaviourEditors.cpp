/*
 * Chooses the entry editor by the panel's kind and hands it to the panel as a callback.
 */
#include "designer/BehaviourEditors.h"

#include "designer/BehaviourListPanel.h"

void AttachEntryEditor(BehaviourListPanel *panel, CDlgView *view)
{
    using Editor = bool (*)(QWidget *, CDlgView *, QStringList *);
    Editor edit = nullptr;
    switch (panel->Kind()) {
    case BehaviourKind::MsgQueue:
        edit = EditMessageRow;
        break;
    case BehaviourKind::ActionMsgQueue:
        edit = EditActionMessageRow;
        break;
    case BehaviourKind::VerifyList:
        edit = EditVerifyRow;
        break;
    case BehaviourKind::CalcList:
        edit = EditCalcRow;
        break;
    }
    // The view is held as a plain pointer, so it must outlive the panel's use of the editor; the
    // parent window is looked up at each call.
    panel->SetEntryEditor([panel, view, edit](QStringList *cells) {
        return edit(panel->window(), view, cells);
    });
}
