#pragma once
// The rights of a window's module (内容只读, 禁止增加, 禁止删除 of the department's module, or a
// designer's window opened read-only) on its controls: kept beside each control's own rights, so
// that a window open while the user's rights change takes the new ones from its next action.
class QWidget;

struct ModuleRights {
    int readOnly = 0;
    int noAdd = 0;
    int noDelete = 0;
    bool operator==(const ModuleRights &) const = default;
};

// Sets the module's rights on the control, as far as it has such rights (grids, trees, the
// collection grid, buttons and the batch-progress bar); others are left alone.
void ApplyModuleRights(QWidget *control, const ModuleRights &rights);
