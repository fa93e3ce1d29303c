#include "navigation/TreeShownNodes.h"

QSet<int> NodesShownWithoutDesignRight(const QHash<int, int> &parentOf,
                                       const UserFunctionTree &rights)
{
    QSet<int> shown;
    for (const UserFunctionNode &granted : rights) {
        // Up from the granted node until a node already shown (its way up is in the set), the
        // top (ParentID 0) or a parent that is no model node.
        for (int id = granted.ID; id > 0 && parentOf.contains(id) && !shown.contains(id);
             id = parentOf.value(id))
            shown.insert(id);
    }
    return shown;
}
