#pragma once
// The report builder that REQ_BUILD_REPORT runs. Until the report subsystem's page generator takes
// its place, this is the smallest builder the request needs: it loads the report template of the
// node and writes a page-list document with the template's page settings and no pages.
#include <QString>

#include <memory>

class CDbConnection;
class CDlgFile1;
class CGetData;
class CSendData;

class CReportBuilder {
public:
    // Loads the template of the node request.Param from its Model row on the connection.
    CReportBuilder(const CSendData &request, CDbConnection &connection);
    ~CReportBuilder();
    CReportBuilder(const CReportBuilder &) = delete;
    CReportBuilder &operator=(const CReportBuilder &) = delete;

    // Whether a template was loaded.
    bool HasTemplate() const { return m_template != nullptr; }
    // Writes the page-list document into reply.DataXml; the status is the caller's.
    void BuildPages(CGetData &reply);

private:
    const CSendData &m_request;
    CDbConnection &m_connection;
    std::unique_ptr<CDlgFile1> m_template;
};
