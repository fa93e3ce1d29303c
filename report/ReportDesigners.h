#pragma once
// The open report designers, one per report node: opening the designer on a node that already
// has one raises that frame.
#include <functional>

class CReportFrm;

// Opens "报表设计" maximised for the report node under its data window and loads the template,
// or raises the node's open frame. saved runs after each successful save with the node id.
CReportFrm *OpenReportDesignFrame(int parentNodeId, int nodeId, std::function<void(int nodeId)> saved);
