/*
 * Brings a running client in line with the rights of a renewed login. The reply first replaces the
 * session values and the rights tree; from these the rights of each module are worked out again
 * and written to the tab records, the current sheet and the open windows. The order matters,
 * because the later steps read what the first one stored.
 */
#include "app/ChangedRights.h"

#include "admin/LoginReply.h"
#include "data/RequestPath.h"
#include "foundation/NumberText.h"
#include "foundation/Session.h"
#include "foundation/UserFunctionNode.h"
#include "foundation/WindowMessages.h"
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "platform/InterfaceThread.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"

#include <QApplication>

namespace {

// The open window's engine, when the widget is one of the client's windows.
PanelEngine *panelOf(QWidget *widget)
{
    if (auto *dialog = qobject_cast<CMyLog *>(widget))
        return &dialog->Panel();
    if (auto *sheet = qobject_cast<CSheetFormView *>(widget))
        return &sheet->Panel();
    return nullptr;
}

void takeModuleRights(SheetRecord &record, const UserFunctionTree &rights, bool mayDesign)
{
    const SheetRecord now = ModuleRightsNow(rights, record.moduleId, mayDesign);
    record.readOnly = now.readOnly;
    record.noAdd = now.noAdd;
    record.noDelete = now.noDelete;
}

} // namespace

void TakeChangedRights(CMainFrame *frame, const CGetData &loginReply, bool requestRefused)
{
    if (!frame)
        return;
    // A copy, since applying the reply may overwrite the frame's value; it is put back afterwards.
    const QDateTime designTime = frame->LastLoginTime();
    // Emptied first, so that no node of the old rights survives.
    frame->RightsTree().clear();
    ApplyLoginReply(loginReply, frame);
    frame->LastLoginTime() = designTime;

    const UserFunctionTree &rights = frame->RightsTree();
    // Read after ApplyLoginReply, which brings the new session values.
    const bool mayDesign = g_nMayDesign != 0;
    if (CSplitterTabWnd *tabs = frame->TabbedClient())
        for (SheetRecord &record : tabs->Records())
            if (record.moduleId > 0)
                takeModuleRights(record, rights, mayDesign);
    // The current sheet is a separate record, so updating the tabs' records does not reach it.
    if (frame->CurrentSheet().moduleId > 0)
        takeModuleRights(frame->CurrentSheet(), rights, mayDesign);
    for (QWidget *widget : QApplication::allWidgets()) {
        PanelEngine *panel = panelOf(widget);
        if (!panel || !panel->OpenedAsModule || panel->ModelId < 1)
            continue;
        const SheetRecord now = ModuleRightsNow(rights, panel->ModelId, mayDesign);
        panel->ApplyModuleRights({now.readOnly, now.noAdd, now.noDelete});
    }
    // Told once the loop turns again: this may run inside the wait for another request's reply.
    const QString text = RightsChangedText(requestRefused);
    // The text is captured by value because this function has returned by then.
    platform::PostToInterfaceThread([text] { ShowMessage(0, text); });
}
