#pragma once
// The controls of a designed window that hold master data: the window itself when its data
// source statement is not empty, and every master grid (GridType 0), in canvas-list order. The
// grid's master/detail page offers them as masters, the calculation page as result controls.
#include "controls/CtrlEntry.h"

#include <QList>
#include <QStringList>

class CGridCtrl;

// With self a detail grid, self is listed too, at its place in the list (a detail grid's SQL
// calculation may fill its own data).
QStringList MasterDataControls(const QList<CtrlEntry> &list, const CGridCtrl *self = nullptr);
