/*
 * Fetches the stored window design of a node and reduces it to a summary. ReadNodeDesign gets the
 * root record from ReadNodeRoot and passes it to DescribeDesign, where collectGrids walks the
 * children recursively. Without a root record the caller gets a default NodeDesign, with loaded
 * false.
 */
#include "designer/records/NodeDesignReader.h"

#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/ObjectArchive.h"
#include "data/ReplyRows.h"
#include "data/StoredDesignRow.h"
#include "foundation/ControlKinds.h"

namespace {

void collectGrids(const std::vector<std::unique_ptr<CDlgFile1>> &children, QList<DesignGrid> *grids,
                  bool inOtherContainer)
{
    for (const auto &record : children) {
        if (!record)
            continue;
        if (record->Kind == CK_GRID)
            grids->append({record->Str1, record->Str2, record->Int8, inOtherContainer});
        const bool tabs = record->Kind == CK_TABCTRL || record->Kind == CK_TABPAGE;
        // The flag is handed down and stays true for the whole subtree: a grid on a tab page gets
        // false, one in a group box on that page gets true.
        collectGrids(record->Children, grids, inOtherContainer || !tabs);
    }
}

} // namespace

NodeDesign DescribeDesign(const CDlgFile1 &root)
{
    NodeDesign design;
    design.loaded = true;
    design.name = root.Str1;
    design.sql = root.Str3;
    collectGrids(root.Children, &design.grids, false);
    return design;
}

std::unique_ptr<CDlgFile1> ReadNodeRoot(int nodeId, int *nodeType)
{
    // Set before the request, so that every early return leaves a defined value.
    if (nodeType)
        *nodeType = -1;
    CGetData reply;
    if (!QueryStoredDesign(nodeId, &reply))
        return nullptr;
    const StoredDesignRow row = ReadStoredDesignRow(reply.DataXml);
    if (nodeType && row.hasNodeType)
        *nodeType = row.nodeType;
    const QByteArray *bytes = row.hasShowObject ? ReplyBufferBytes(reply, row.bufIndex) : nullptr;
    if (!bytes || bytes->isEmpty())
        return nullptr;
    return ObjectAs<CDlgFile1>(ReadArchiveImage(*bytes));
}

NodeDesign ReadNodeDesign(int nodeId)
{
    int nodeType = -1;
    const auto root = ReadNodeRoot(nodeId, &nodeType);
    if (!root)
        return NodeDesign();
    NodeDesign design = DescribeDesign(*root);
    design.nodeType = nodeType;
    return design;
}
