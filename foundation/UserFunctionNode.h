#pragma once
// One node of the logged-in user's rights tree, from the login reply.
#include <QList>
#include <QString>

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

// The window that keeps the logged-in user's rights tree: the main frame. Panels read the
// control rights of their window from the application's main window through it.
class RightsTreeOwner {
public:
    virtual ~RightsTreeOwner() = default;
    virtual const UserFunctionTree &UserRights() const = 0;
};
