#pragma once
// One node of the logged-in user's rights tree, from the login reply, and the rule by which the
// user's menu opens a module from it.
#include <QList>
#include <QString>

struct SheetRecord;

struct UserFunctionNode {
    int ID = 0;        // model node id; also the node's menu command id
    int ParentID = 0;  // 0 or less for a top-level node
    int NodeType = 0;  // 0/1 plain, 2 data operation, 3 data collection, 4 report, 5 hidden
    int ShowType = 0;  // 0 opens as a tab, else as a pop-up
    QString NodeName;
    int NodeShow = 0;  // only nodes the department may see are kept
    int ReadOnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    QString CtrlSet;   // control-rights document of the node's window
};

using UserFunctionTree = QList<UserFunctionNode>;

// For a node with that parent and that NodeShow flag: the flag when the parent id is 0 or less,
// else 0 when the flag is 0 or the parent is not in the tree, else the same for the parent. So a
// node is reachable only when every node above it up to the top is in the tree. A chain longer
// than the tree has a cycle and gives 0.
int IsNodeChainVisible(const UserFunctionTree &rights, int parentId, int flag);

// The menu's rule for opening module id: the rights-tree node of that id when it may open, with
// module's id, name and rights set: a data operation window (2) whose chain is visible, with its
// own rights; a hidden operation window (5), with full rights. Null when it may not open.
const UserFunctionNode *OpenableRightsNode(const UserFunctionTree &rights, int id,
                                           SheetRecord *module);

// The module tree's rule for opening node nodeId of that type, also followed by a panel's button
// that opens a node by its number: the rights flags go to *record. With the design right: types 2
// and 3 with the rights of the rights-tree entry of the same ID whose NodeType is 2 (all
// restricted when there is none), type 5 unrestricted. Without it, a node opens only as the user's
// menu opens it (OpenableRightsNode): a module his department was not granted does not open.
// False for the types that open nothing (0, 1, 4 and others) and for the nodes that may not open.
bool ModuleNodeRights(const UserFunctionTree &rights, int nodeId, int nodeType, bool mayDesign,
                      SheetRecord *record);
// The rights a module's window opened by that rule has under these rights: the node's type is
// read from the tree (a data window when it is not there); every right is taken when the window
// may not open any more.
SheetRecord ModuleRightsNow(const UserFunctionTree &rights, int moduleId, bool mayDesign);
// What a user is told when a window he may not open is asked for.
inline const QString kModuleRefusal = QStringLiteral("您的权限不允许打开此模块!");
// Node types that open a window: a data window, a collection window, a hidden operation window.
bool OpensWindow(int nodeType);

// The window that keeps the logged-in user's rights tree: the main frame. Panels read the
// control rights of their window from the application's main window through it.
class RightsTreeOwner {
public:
    virtual ~RightsTreeOwner() = default;
    virtual const UserFunctionTree &UserRights() const = 0;
};
