#pragma once
// Which model nodes the module tree shows a user.
#include "foundation/UserFunctionNode.h"

#include <QHash>
#include <QSet>

// The nodes a user without the design right sees: every node his rights tree holds and every node
// above one of them up to the top (the folders on its way), of the nodes in parentOf (model id ->
// ParentID). A ParentID cycle ends the walk upwards.
QSet<int> NodesShownWithoutDesignRight(const QHash<int, int> &parentOf,
                                       const UserFunctionTree &rights);
