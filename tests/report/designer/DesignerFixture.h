#pragma once
// What the report designer suites share: a system database with a data window (its own
// statement, grids on the window, on a tab page and in a group box) over a small table, report
// nodes under it, and a tap that records the requests of one code before the service runs them.
#include "data/CDlgFile1.h"
#include "data/CLocalDataService.h"
#include "data/RequestCode.h"
#include "report/core/CReportPage.h"
#include "report/core/ReportTemplateStore.h"
#include "tests/common/DesignBuilder.h"

#include <QList>

// Every request of one code, recorded before the service's own handler runs it.
class RequestTap {
public:
    RequestTap(CLocalDataService &service, int code) : m_service(service), m_code(code)
    {
        original() = service.Handler(code);
        requests().clear();
        service.SetHandler(code, &logged);
    }
    ~RequestTap() { m_service.SetHandler(m_code, original()); }

    static QList<CSendData> &requests()
    {
        static QList<CSendData> list;
        return list;
    }

private:
    static RequestHandler &original()
    {
        static RequestHandler handler = nullptr;
        return handler;
    }
    static void logged(CLocalDataService &service, CSendData &request, CGetData &reply,
                       const SessionContext &session)
    {
        requests().append(request);
        original()(service, request, reply, session);
    }

    CLocalDataService &m_service;
    int m_code;
};

namespace reportfixture {

inline constexpr int kWindowNode = 10;
inline constexpr int kNewReport = 20;
inline constexpr int kStoredReport = 21;
inline constexpr int kDamagedReport = 22;
inline constexpr int kSavedReport = 23; // new, and saved by the suites

// The data window 订单: its own statement over Orders, grids G1 (master) and G2 (detail) on the
// window, G3 (master) and G4 (detail) on a tab page, G5 (master) inside a group box.
inline std::unique_ptr<CDlgFile1> OrderWindow()
{
    auto root = design::Window(QStringLiteral("订单"));
    root->Str3 = QStringLiteral("select ID,Name,Made from Orders where ID>?MinId");
    const auto grid = [](const QString &name, int role) {
        auto g = design::Grid(name, role);
        g->Str2 = QStringLiteral("select ID,Name,Made,Amount from Orders");
        return g;
    };
    root->Children.push_back(grid(QStringLiteral("G1"), 0));
    root->Children.push_back(grid(QStringLiteral("G2"), 1));
    auto tabs = design::TabStrip(QStringLiteral("T1"));
    auto page = design::TabPage(QStringLiteral("页1"));
    page->Children.push_back(grid(QStringLiteral("G4"), 1));
    page->Children.push_back(grid(QStringLiteral("G3"), 0));
    tabs->Children.push_back(std::move(page));
    root->Children.push_back(std::move(tabs));
    auto box = design::GroupBox(QStringLiteral("B1"));
    box->Children.push_back(grid(QStringLiteral("G5"), 0));
    root->Children.push_back(std::move(box));
    return root;
}

// A stored template: 100 x 150 mm, one band with one cell.
inline std::unique_ptr<CReportPage> SmallPage()
{
    auto page = std::make_unique<CReportPage>();
    page->PageWidth = 100;
    page->PageHeight = 150;
    page->MasterCtrl = QStringLiteral("G1");
    auto band = std::make_unique<CReportBand>();
    band->Kind = 3;
    band->Height = 10;
    band->Rect = {2000, -2000, 8000, -3000};
    band->RowCtrl = QStringLiteral("G1");
    auto cell = std::make_unique<CReportCell>();
    cell->Name = QStringLiteral("标题");
    cell->Rect = {100, -100, 2100, -900};
    band->Cells.push_back(std::move(cell));
    page->Bands.push_back(std::move(band));
    return page;
}

// The database: the table Orders with two rows, the window node and the report nodes (a new
// one, a stored one and one whose design is damaged).
inline bool Prepare(DesignDatabase &db)
{
    if (!db.isValid()
        || !db.execute(QStringLiteral("create table Orders(ID int, Name varchar(20), Made datetime, "
                                      "Amount float)"))
        || !db.execute(QStringLiteral("insert into Orders values(1,'螺丝','2024-01-02 03:04:05',2.5)"))
        || !db.execute(QStringLiteral("insert into Orders values(2,'螺母','2024-02-03 04:05:06',4)")))
        return false;
    if (!db.storeDesign(kWindowNode, *OrderWindow(), 2) || !db.storeNode(kNewReport, 0, nullptr)
        || !db.storeNode(kSavedReport, 1, nullptr))
        return false;
    if (!db.storeNode(kStoredReport, 4, DesignFromPage(*SmallPage()).get()))
        return false;
    if (!db.storeNode(kDamagedReport, 4, nullptr))
        return false;
    CADORecordset rs(&db.db());
    if (!rs.OpenQuery(QStringLiteral("select ID,ShowObject from model where ID=%1").arg(kDamagedReport)))
        return false;
    rs.Edit();
    return rs.SetFieldBytes(QStringLiteral("ShowObject"), "damaged", 7) && rs.Update();
}

} // namespace reportfixture
