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

QString WhyNotOpenable(const UserFunctionTree &rights, int id)
{
    const UserFunctionNode *node = findNode(rights, id);
    if (!node)
        return QStringLiteral("窗口%1不存在,或您没有打开它的权限").arg(id);
    if (node->NodeType == 3)
        return QStringLiteral("“%1”是数据采集窗口,只能由需要它的控件打开,不能这样打开").arg(node->NodeName);
    if (node->NodeType != 2 && node->NodeType != 5)
        return QStringLiteral("“%1”不是数据操作窗口,不能这样打开").arg(node->NodeName);
    return QStringLiteral("“%1”的上级节点对您不可见,不能打开").arg(node->NodeName);
}
