#pragma once
// The stored form of report templates: a design-record tree in ShowObject of the report's model
// row (the root is the page, its children the bands, their children the cells), mapped slot by
// slot both ways; the registration of the report record classes; loading a template by node id.
#include <memory>

class CDbConnection;
class CDlgFile1;
class CReportPage;

// Registers CReportPage, CReportBand and CReportCell for archives read by class name. Programs and
// suites that read stored pages call it at start-up.
void RegisterReportClasses();

// The template of a stored tree. Slots that the map does not name are not read.
std::unique_ptr<CReportPage> PageFromDesign(const CDlgFile1 &root);
// The tree of a template; every slot the map does not name keeps its constructor value (Kind -1).
std::unique_ptr<CDlgFile1> DesignFromPage(const CReportPage &page);

// "select ShowObject from Model where ID=<id>" on the connection, mapped into a template; null
// without a row or a readable tree. A damaged tree is not reported.
std::unique_ptr<CReportPage> LoadReportTemplate(CDbConnection &connection, int nodeId);
