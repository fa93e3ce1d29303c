/*
 * Tries the control against each class that has window-level rights and sets the flags of the
 * first match, nonzero meaning true. Flags are assigned both ways, so a right that returns to zero
 * lifts the restriction again.
 */
#include "panel/ModuleRights.h"

#include "controls/CProgress.h"
#include "controls/CSelfListCtrl.h"
#include "controls/CTreeCtrlCh.h"
#include "controls/CWBButton.h"
#include "grid/CGridCtrl.h"

void ApplyModuleRights(QWidget *control, const ModuleRights &rights)
{
    const bool readOnly = rights.readOnly != 0;
    if (auto *grid = qobject_cast<CGridCtrl *>(control)) {
        grid->ReadOnlyWindow = readOnly;
        grid->WindowNoAdd = rights.noAdd != 0;
        grid->WindowNoDelete = rights.noDelete != 0;
    } else if (auto *tree = qobject_cast<CTreeCtrlCh *>(control)) {
        tree->WindowReadOnly = readOnly;
        tree->WindowNoAdd = rights.noAdd != 0;
        tree->WindowNoDelete = rights.noDelete != 0;
    } else if (auto *list = qobject_cast<CSelfListCtrl *>(control)) {
        // The list, the button and the bar receive only the read-only flag; noAdd and noDelete do
        // not reach them.
        list->WindowReadOnly = readOnly;
    } else if (auto *button = qobject_cast<CWBButton *>(control)) {
        button->ReadOnlyWindow = readOnly;
    } else if (auto *bar = qobject_cast<CProgress *>(control)) {
        bar->ReadOnlyWindow = readOnly;
    }
}
