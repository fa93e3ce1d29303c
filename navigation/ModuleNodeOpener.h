#pragma once
// Opening a module-tree node: its window as a modal pop-up with the user's rights.
#include "foundation/UserFunctionNode.h"
#include "foundation/WindowMessages.h"

#include <functional>

class CStaticBtn;
class QWidget;

// The rights flags a node of this type opens with. With the design right: types 2 and 3 from the
// rights-tree entry of the same ID whose NodeType is 2 (all restricted when there is none), type
// 5 unrestricted. Without it, a node opens only as the user's menu opens it (OpenableRightsNode):
// a module his department was not granted does not open. False for the types that open nothing
// (0, 1, 4 and others) and for the nodes that may not open.
bool ModuleNodeRights(const UserFunctionTree &rights, int nodeId, int nodeType, bool mayDesign,
                      SheetRecord *record);

// Runs the pop-up window of a module modally with a parent. The default runs a stand-in dialog
// (object name "CMyLog") until the panel run-time installs its window.
using ModulePopupRunner = std::function<void(QWidget *parent, const SheetRecord &module)>;
void SetModulePopupRunner(ModulePopupRunner runner);

// Opens the button's node by its type with the rights from the tree; false when nothing opens.
// A window that a user without the design right may not open says so in a box.
bool OpenModuleNode(QWidget *view, const CStaticBtn &button, const UserFunctionTree &rights,
                    bool mayDesign);
