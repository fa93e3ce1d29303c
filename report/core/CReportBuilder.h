#pragma once
// Report page generation: a stored report template laid out over the data a window shows, into a
// list of finished pages whose cells carry their final text, position and style, written as the
// page-list document. One builder serves one REQ_BUILD_REPORT request.
//
// Request fields read: Param (the report node), Text5/Text6/Text7 (table, key fields and key values
// of the master grid's focus row), AutoRule, Contents and Filter (the master's statement as
// designed, the values of its "?name" references, bound when it runs, and its filter, which also
// fills its filter placeholders), Sql and KeyConditions (the detail grids' SQL texts and relation texts, joined by "$" in
// the order of the template's DetailCtrls).
#include "report/core/ReportCellValues.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CADORecordset;
class CDbConnection;
class CGetData;
class CReportBand;
class CReportPage;
class CSendData;

class CReportBuilder {
public:
    // Keeps them and loads the template of request.Param from its Model row on the connection;
    // builtIns are the asking session's, for the master's statement.
    CReportBuilder(const CSendData &request, CDbConnection &connection,
                   QList<QPair<QString, QString>> builtIns = {});
    ~CReportBuilder();
    CReportBuilder(const CReportBuilder &) = delete;
    CReportBuilder &operator=(const CReportBuilder &) = delete;

    // Whether a template was loaded (a row with a readable design).
    bool HasTemplate() const { return m_template != nullptr; }
    // Generates the pages, writes the page-list document into reply.DataXml and sets Status 1.
    void BuildPages(CGetData &reply);
    // The same, returning the document.
    QString BuildPageList();

    // One band of each detail group (-1 for a group not seen yet).
    struct DetailGroup {
        int number = -1;
        const CReportBand *header = nullptr;
        const CReportBand *detail = nullptr;
        const CReportBand *footer = nullptr;
    };
    // A recordset a band's cells may read by control name.
    struct NamedRecordset {
        QString name;
        std::unique_ptr<CADORecordset> recordset;
        QString sql;
        QString relation;
        int queriedFor = -1; // the main record (1-based) it was last opened against
    };

private:
    void classifyBands();
    void placeFixedBands();
    void buildListReport();
    void buildMasterDetailReport();
    void buildReportHeader();
    void buildReportFooter();
    void expandDetailGroup(const DetailGroup &group);
    void expandDetailGroupMD(const DetailGroup &group, CADORecordset &master);

    void startPage();
    // The y of a body band on the current page, starting a new page when it does not fit.
    int placeBand(const CReportBand &band);
    void placeBandCells(const CReportBand &band, CADORecordset *recordset);
    // The group's header and footer (when rows has records) around one detail band a record;
    // sourceOf gives the recordset each detail cell reads.
    void repeatGroup(const DetailGroup &group, CADORecordset &rows,
                     const std::function<CADORecordset *(const CReportCell &)> &sourceOf);
    void addCell(CADORecordset *recordset, const CReportCell &cell, int bandY, CReportBand &target);

    std::unique_ptr<CADORecordset> openKeyQuery();
    std::unique_ptr<CADORecordset> openMasterData();
    // The entry of DetailCtrls named name with its SQL and relation texts (false when one is empty).
    bool detailEntry(const QString &name, QString *sql, QString *relation) const;
    std::unique_ptr<CADORecordset> openDetail(const QString &sql, const QString &relation,
                                              CADORecordset &master);

    const CSendData &m_request;
    CDbConnection &m_connection;
    QList<QPair<QString, QString>> m_builtIns;
    std::unique_ptr<CReportPage> m_template;
    ReportCellValues m_cells;

    const CReportBand *m_pageHeader = nullptr;
    const CReportBand *m_reportHeader = nullptr;
    const CReportBand *m_reportFooter = nullptr;
    const CReportBand *m_pageFooter = nullptr;
    std::vector<DetailGroup> m_groups;
    QStringList m_detailNames;
    QStringList m_detailSql;
    QStringList m_detailRelations;

    PrintableRect m_printable; // the page inside its margins
    PrintableRect m_body;      // between the page header and the page footer
    PrintableRect m_cursor;    // top moves down as bands are placed
    std::unique_ptr<CReportBand> m_fixed; // the page header's and page footer's generated cells
    std::vector<std::unique_ptr<CReportBand>> m_pages;
};
