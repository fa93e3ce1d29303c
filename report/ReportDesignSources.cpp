/*
 * Reads the stored design of a data window to list its grids and find their statements, and runs
 * statements to learn their columns or a sample value. Both window lookups go through readWindow
 * and test only the design's loaded flag. Both query functions send a REQ_QUERY request and need a
 * successful send, status 1 and a readable reply; otherwise they give an empty list or false.
 */
#include "report/ReportDesignSources.h"

#include "controls/DataReplyDocument.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "designer/records/NodeDesignReader.h"
#include "foundation/ParamFilling.h"
#include "report/core/CReportCell.h"

namespace {

// The design of a data window, or nothing for another node type.
NodeDesign readWindow(int parentId)
{
    if (parentId < 0)
        return NodeDesign();
    NodeDesign design = ReadNodeDesign(parentId);
    // Callers look at loaded alone, so a design of another type is swapped for a default one here.
    if (design.nodeType != 2 && design.nodeType != 5)
        return NodeDesign();
    return design;
}

} // namespace

WindowSources ReadWindowSources(int parentId)
{
    WindowSources sources;
    const NodeDesign design = readWindow(parentId);
    if (!design.loaded)
        return sources;
    if (!design.sql.isEmpty())
        sources.masters << design.name;
    for (const DesignGrid &grid : design.grids) {
        if (grid.inOtherContainer)
            continue;
        // A grid with a role other than 0 or 1 goes into neither list.
        if (grid.role == 0)
            sources.masters << grid.name;
        else if (grid.role == 1)
            sources.details << grid.name;
    }
    return sources;
}

QString WindowSourceSql(int parentId, const QString &sourceName)
{
    const NodeDesign design = readWindow(parentId);
    if (!design.loaded)
        return QString();
    // The window's name is compared first: a grid of the same name is not reached, even when the
    // window's own statement is empty.
    if (design.name == sourceName)
        return design.sql;
    for (const DesignGrid &grid : design.grids)
        if (!grid.inOtherContainer && grid.name == sourceName)
            return grid.sql;
    return QString();
}

QList<SourceField> QuerySourceFields(const QString &sql)
{
    QList<SourceField> fields;
    if (sql.isEmpty())
        return fields;
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = FillParamDefaults(sql);
    // Only the reply's columns are used, so one row is enough.
    request.PageSize = 1;
    request.BinaryAsBuffers = 1;
    CGetData reply;
    DataReplyDocument document;
    if (!SendRequest(reply, request) || reply.Status != 1
        || !ReadDataReply(reply.DataXml, &document))
        return fields;
    for (const DataReplyColumn &column : document.columns)
        fields.append({column.name, column.type});
    return fields;
}

bool FetchQuerySample(CReportCell &cell)
{
    if (cell.QuerySql.isEmpty())
        return false;
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = cell.QuerySql;
    CGetData reply;
    DataReplyDocument document;
    if (!SendRequest(reply, request) || reply.Status != 1
        || !ReadDataReply(reply.DataXml, &document) || document.columns.isEmpty())
        return false;
    bool found = false;
    // found decides, not the text: an empty value that was found is still stored. On each failure
    // path Picture keeps its old content.
    const QString value = document.cell(document.columns.first().name, &found);
    if (!found)
        return false;
    cell.Picture = value;
    return true;
}
