#pragma once
// The report request the data service runs through the report engine. The programs that run a
// data service (the client's wiring and lumo-server) install it, so that the data layer does not
// depend on the report engine.
class CGetData;
class CLocalDataService;
class CSendData;
struct SessionContext;

// REQ_BUILD_REPORT: Param = the report node's ID, the window's data in the fields CReportBuilder
// reads. Status 1 and the page list in DataXml when the node has a readable template; Status 0
// otherwise. Holds the service's mutex while it reads the database.
void HandleBuildReport(CLocalDataService &service, CSendData &request, CGetData &reply,
                       const SessionContext &session);

// Registers the report record classes and installs HandleBuildReport in the service.
void InstallReportHandlers(CLocalDataService &service);
