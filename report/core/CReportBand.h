#pragma once
// One band of a report template (a strip across the page with its cells), or one generated page:
// then PageNo is its number and the cells are the page's generated cells.
#include "data/CObject.h"
#include "data/CRuntimeClass.h"
#include "platform/WinTypes.h"
#include "report/core/CReportCell.h"

#include <QString>

#include <memory>
#include <vector>

class CReportBand : public CObject
{
public:
    static const CRuntimeClass classCReportBand;
    static const CRuntimeClass &RuntimeClass() { return classCReportBand; }

    CReportBand() = default;

    const CRuntimeClass *GetRuntimeClass() const override { return &classCReportBand; }
    // Kind, Height, Rect, RowCtrl, RowFocusOnly, AttachCtrls, AttachFocusOnly, PageNo, then the
    // cells as an object array.
    void Serialize(CArchive &ar) override;

    int Kind = 0;         // BandKind
    int Height = 16;      // mm
    RECT Rect;            // on the designer's page; bottom = top - Height * 100
    QString RowCtrl;      // 行表控件: the grid whose rows a detail band repeats
    int RowFocusOnly = 0; // 打印焦点行
    QString AttachCtrls;  // 附表控件, ";"-separated
    int AttachFocusOnly = 0;
    int PageNo = -1;      // a generated page's number, from 1
    std::vector<std::unique_ptr<CReportCell>> Cells;
};
