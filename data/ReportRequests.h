#pragma once
// The report requests of the data layer: the reports under a window node, one report's entry, and
// the page height stored in a report template. The page list (REQ_BUILD_REPORT) is the report
// engine's, installed by the programs.
class CGetData;
class CLocalDataService;
class CSendData;
struct SessionContext;

// REQ_GET_CHILD_PANELS: Param = the parent node's ID; a Contents document of report entries.
void HandleGetChildPanels(CLocalDataService &service, CSendData &request, CGetData &reply,
                          const SessionContext &session);
// REQ_GET_PANEL: Param = the report node's ID; a Contents document of one entry.
void HandleGetPanel(CLocalDataService &service, CSendData &request, CGetData &reply,
                    const SessionContext &session);
// REQ_SET_REPORT_HEIGHT: Param = the report node's ID, CountSql = the page height in mm.
void HandleSetReportHeight(CLocalDataService &service, CSendData &request, CGetData &reply,
                           const SessionContext &session);
