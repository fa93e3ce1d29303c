/*
 * Returns a closure that makes the chart, map or HTML page control for the kind it was built with.
 * Each branch loads the design slots and sets the page factory and callbacks before CreateCtrl, so
 * the control has them when its window is created.
 */
#include "panel/HostedPageBuilder.h"

#include "controls/CChartView.h"
#include "controls/CDTHtmlView.h"
#include "controls/CObjectHtml.h"
#include "data/CDlgFile1.h"
#include "designer/records/DesignRecord.h"
#include "foundation/ControlKinds.h"
#include "grid/CGridCtrl.h"
#include "panel/CMyLog.h"

namespace {

// The cells of a grid that sent the chart a command; false when the sender is no grid.
bool readChartGrid(QObject *sender, ChartGrid *cells)
{
    auto *grid = qobject_cast<CGridCtrl *>(sender);
    if (!grid)
        return false;
    cells->rows = grid->GetRowCount();
    cells->columns = grid->GetColumnCount();
    cells->focusRow = grid->GetFocusCell().row;
    // The callback holds the bare grid pointer, so the cells can be read only while that grid
    // exists.
    cells->text = [grid](int row, int column) { return grid->GetItemText(row, column); };
    return true;
}

} // namespace

ControlBuilder HostedPageBuilder(int kind, HostedPageFactory pages)
{
    // Kind and factory are captured by value because the closure is used after this function has
    // returned.
    return [kind, pages](const CDlgFile1 &r, const ControlBuildContext &, const QRect &rect,
                         QWidget *parent) -> QWidget * {
        if (kind == CK_CHART) {
            auto *chart = new CChartView;
            LoadDesignSlots(r, chart);
            chart->PageFactory = pages;
            chart->ReadGrid = readChartGrid;
            chart->CreateCtrl(rect, parent);
            return chart;
        }
        if (kind == CK_DITU) {
            auto *map = new CDTHtmlView;
            LoadDesignSlots(r, map);
            map->PageFactory = pages;
            map->OpenWindow = [](QWidget *owner, int modelId, QString *result) {
                return CMyLog::RunModal(owner, modelId, QString(), result);
            };
            map->CreateCtrl(rect, parent);
            return map;
        }
        // Tested before anything is constructed, so an unknown kind yields null without leaving an
        // object behind.
        if (kind != CK_OBJECTHTML)
            return nullptr;
        auto *html = new CObjectHtml;
        LoadDesignSlots(r, html);
        html->PageFactory = pages;
        html->CreateCtrl(rect, parent);
        return html;
    };
}
