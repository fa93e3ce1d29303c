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
// Why OpenableRightsNode refuses module id, in words for the user.
QString WhyNotOpenable(const UserFunctionTree &rights, int id);

// The window that keeps the logged-in user's rights tree: the main frame. Panels read the
// control rights of their window from the application's main window through it.
class RightsTreeOwner {
public:
    virtual ~RightsTreeOwner() = default;
    virtual const UserFunctionTree &UserRights() const = 0;
};
