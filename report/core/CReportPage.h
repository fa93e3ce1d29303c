#pragma once
// A report template: one paper page with its size, margins and data sources, and its bands in
// order (page header, report header, detail groups, report footer, page footer).
#include "data/CObject.h"
#include "data/CRuntimeClass.h"
#include "report/core/CReportBand.h"

#include <QString>

#include <memory>
#include <vector>

// The printable rectangle of a page in hundredths of a millimetre, y up: x0 and x1 left and right,
// top above bottom (both 0 or negative).
struct PrintableRect {
    int x0 = 0;
    int top = 0;
    int x1 = 0;
    int bottom = 0;

    friend bool operator==(const PrintableRect &, const PrintableRect &) = default;
};

class CReportPage : public CObject
{
public:
    static const CRuntimeClass classCReportPage;
    static const CRuntimeClass &RuntimeClass() { return classCReportPage; }

    CReportPage() = default;

    const CRuntimeClass *GetRuntimeClass() const override { return &classCReportPage; }
    // Only the band array: templates are stored as design-record trees, never this way.
    void Serialize(CArchive &ar) override;

    // The paper inside the margins.
    PrintableRect PrintableArea() const
    {
        return {LeftMargin * 100, -TopMargin * 100, (PageWidth - RightMargin) * 100,
                -(PageHeight - BottomMargin) * 100};
    }

    int ReportType = 0;   // ReportType
    int PrintType = 0;    // 0 printer, 1 ticket printer, others print nothing
    int PageWidth = 210;  // mm
    int PageHeight = 290; // mm
    int LeftMargin = 20;
    int RightMargin = 20;
    int TopMargin = 20;
    int BottomMargin = 20;
    QString MasterCtrl;  // 主表控件
    QString DetailCtrls; // 从表控件, ";"-separated, in the order the window supplies their data
    QString PrintPort;   // the ticket printer's port
    QString ActionStr;   // the ticket printer's action document
    std::vector<std::unique_ptr<CReportBand>> Bands;
};
