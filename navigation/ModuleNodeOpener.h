#pragma once
// Opening a module-tree node: its window as a modal pop-up with the user's rights.
#include "foundation/UserFunctionNode.h"
#include "foundation/WindowMessages.h"

#include <functional>

class CStaticBtn;
class QWidget;

// Runs the pop-up window of a module modally with a parent. The default runs a stand-in dialog
// (object name "CMyLog") until the panel run-time installs its window.
using ModulePopupRunner = std::function<void(QWidget *parent, const SheetRecord &module)>;
void SetModulePopupRunner(ModulePopupRunner runner);

// Opens the button's node by its type with the rights from the tree; false when nothing opens.
// A window that a user without the design right may not open says so in a box.
bool OpenModuleNode(QWidget *view, const CStaticBtn &button, const UserFunctionTree &rights,
                    bool mayDesign);
