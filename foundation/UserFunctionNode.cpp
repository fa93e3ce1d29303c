/*
 * Decides from the flat rights list whether a module may open and with which restrictions.
 * ModuleRightsNow finds the node's type and hands it to ModuleNodeRights, which either applies the
 * design right itself or defers to OpenableRightsNode, where the chain of parents is checked. The
 * tree is only read; results go into the caller's SheetRecord.
 */
#include "foundation/UserFunctionNode.h"

#include "foundation/WindowMessages.h"

namespace {

const UserFunctionNode *findNode(const UserFunctionTree &rights, int id)
{
    for (const UserFunctionNode &node : rights)
        if (node.ID == id)
            return &node;
    return nullptr;
}

} // namespace

int IsNodeChainVisible(const UserFunctionTree &rights, int parentId, int flag)
{
    // A chain through all n nodes needs n passes to climb and one more to see the top, hence "<=":
    // with two nodes the third pass returns the flag. A cycle uses up the passes and ends in 0.
    for (qsizetype steps = 0; steps <= rights.size(); ++steps) {
        if (parentId <= 0)
            return flag;
        if (flag == 0)
            return 0;
        const UserFunctionNode *parent = findNode(rights, parentId);
        if (!parent)
            return 0;
        parentId = parent->ParentID;
        flag = parent->NodeShow;
    }
    return 0;
}

const UserFunctionNode *OpenableRightsNode(const UserFunctionTree &rights, int id,
                                           SheetRecord *module)
{
    const UserFunctionNode *node = findNode(rights, id);
    if (!node)
        return nullptr;
    // Id and name are set before the type and chain tests, so a null result can leave them
    // changed; the rights flags are touched only on success.
    module->moduleId = node->ID;
    module->moduleName = node->NodeName;
    if (node->NodeType == 5) {
        module->readOnly = module->noAdd = module->noDelete = 0;
        return node;
    }
    if (node->NodeType != 2 || !IsNodeChainVisible(rights, node->ParentID, node->NodeShow))
        return nullptr;
    module->readOnly = node->ReadOnly;
    module->noAdd = node->NoAdd;
    module->noDelete = node->NoDelete;
    return node;
}

bool OpensWindow(int nodeType)
{
    return nodeType == 2 || nodeType == 3 || nodeType == 5;
}

bool ModuleNodeRights(const UserFunctionTree &rights, int nodeId, int nodeType, bool mayDesign,
                      SheetRecord *record)
{
    record->moduleId = nodeId;
    if (!mayDesign)
        return OpensWindow(nodeType) && OpenableRightsNode(rights, nodeId, record);
    if (nodeType == 5) {
        record->readOnly = record->noAdd = record->noDelete = 0;
        return true;
    }
    if (nodeType != 2 && nodeType != 3)
        return false;
    // Starts fully restricted, so a node without a type 2 entry keeps all three flags at 1;
    // entries of the same ID but another type are passed over.
    record->readOnly = record->noAdd = record->noDelete = 1;
    for (const UserFunctionNode &entry : rights) {
        if (entry.ID == nodeId && entry.NodeType == 2) {
            record->readOnly = entry.ReadOnly;
            record->noAdd = entry.NoAdd;
            record->noDelete = entry.NoDelete;
            break;
        }
    }
    return true;
}

SheetRecord ModuleRightsNow(const UserFunctionTree &rights, int moduleId, bool mayDesign)
{
    int nodeType = 0;
    // The first non-zero type among entries with this ID is kept, except that a type 5 entry
    // replaces it: types 0, 2, 5 in that order give 5.
    for (const UserFunctionNode &entry : rights)
        if (entry.ID == moduleId && (nodeType == 0 || entry.NodeType == 5))
            nodeType = entry.NodeType;
    SheetRecord record;
    if (!ModuleNodeRights(rights, moduleId, nodeType == 0 ? 2 : nodeType, mayDesign, &record))
        record.readOnly = record.noAdd = record.noDelete = 1;
    return record;
}
