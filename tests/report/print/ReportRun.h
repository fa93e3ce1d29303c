#pragma once
// What the report print suites share: a stand-alone program folder with a new system database,
// the data gateway the requests go through, and a report request answered by the real data
// service with a page list made here (page number, page count, one detail value a page).
#include "admin/core/SystemDatabase.h"
#include "data/CDataGateway.h"
#include "data/CLocalDataService.h"
#include "data/ConnectUdl.h"
#include "data/RequestPath.h"
#include "report/core/CReportPage.h"
#include "report/core/PageListDocument.h"
#include "report/core/ReportCodes.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "tests/common/TempHome.h"

#include <memory>

namespace reportrun {

inline const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// The page list the next REQ_BUILD_REPORT answers; empty: the request fails (status 0).
inline QString &cannedPageList()
{
    static QString document;
    return document;
}

inline void answerBuildReport(CLocalDataService &, CSendData &, CGetData &reply, const SessionContext &)
{
    reply.Status = cannedPageList().isEmpty() ? 0 : 1;
    reply.DataXml = cannedPageList();
}

inline std::unique_ptr<CReportCell> textCell(int type, const QString &field, const QString &text, int left, int top)
{
    auto cell = std::make_unique<CReportCell>();
    cell->Type = type;
    cell->Field = field;
    cell->Picture = text;
    cell->Rect = {left, top, 4000, -800}; // generated cells: left, top, width, height
    return cell;
}

// pages pages of 第n页, 共N页 and the detail value "值n" (field Item), on 80 by 60 mm paper.
inline QString PageList(int pages, int printType = 0, const QString &port = QString(),
                        const QString &actionStr = QString())
{
    CReportPage settings;
    settings.PageWidth = 80;
    settings.PageHeight = 60;
    settings.PrintType = printType;
    settings.PrintPort = port;
    settings.ActionStr = actionStr;
    std::vector<std::unique_ptr<CReportBand>> list;
    for (int n = 1; n <= pages; ++n) {
        auto page = std::make_unique<CReportBand>();
        page->Cells.push_back(textCell(CELL_PAGE_NO, QString(), QString(), 1000, -1000));
        page->Cells.push_back(textCell(CELL_PAGE_COUNT, QString(), QString(), 4000, -1000));
        page->Cells.push_back(textCell(CELL_FIELD, QStringLiteral("Item"), QStringLiteral("值%1").arg(n), 1000, -2000));
        list.push_back(std::move(page));
    }
    return WritePageList(settings, list);
}

// The program folder with its database, and the gateway that answers report requests.
struct Program {
    TempHome home;
    std::unique_ptr<CDataGateway> gateway;

    bool start()
    {
        g_process.ProgramDir = home.path();
        g_nNetSign = 0;
        if (!CreateAccessDatabase(home.file(QStringLiteral("sys.dvi"))))
            return false;
        WriteConnectUdl(kConnection);
        gateway = std::make_unique<CDataGateway>();
        if (!gateway->OpenLocalDatabase())
            return false;
        gateway->DataService().SetHandler(REQ_BUILD_REPORT, answerBuildReport);
        SetRequestGateway(gateway.get());
        return true;
    }
    ~Program() { SetRequestGateway(nullptr); }

    CSendData request() const
    {
        CSendData send;
        send.Command = REQ_BUILD_REPORT;
        send.Param = 3;
        return send;
    }
};

} // namespace reportrun
