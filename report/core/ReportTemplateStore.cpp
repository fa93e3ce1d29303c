/*
 * Converts report templates between their stored form, a tree of CDlgFile1 records, and the
 * CReportPage tree of bands and cells. The three slot functions pair each field with a generic
 * slot, and the Store or Load functor passed to them decides the direction of the copy.
 * PageFromDesign and DesignFromPage walk the three levels and add rectangles and fonts by hand.
 * LoadReportTemplate reads the archived tree from the database and passes it to PageFromDesign.
 */
#include "report/core/ReportTemplateStore.h"

#include "data/CADORecordset.h"
#include "data/CDlgFile1.h"
#include "data/ObjectArchive.h"
#include "report/core/CReportPage.h"

#include <QString>

namespace {

// The slot map, one list for both directions: Store copies each field into its slot, Load each
// slot into its field. Rectangles and fonts are not plain copies and are mapped beside it.
struct Store {
    // Field and slot deduce the same T, so a pair of different types does not compile instead of
    // being converted silently.
    template<class T>
    void operator()(const T &field, T &slot) const { slot = field; }
};
struct Load {
    template<class T>
    void operator()(T &field, const T &slot) const { field = slot; }
};

// Page and Record are template parameters so that either side can be const: the record when
// loading, the page when storing. The slot numbers are the stored format; moving a field to
// another slot makes templates already stored load wrongly.
template<class Page, class Record, class Map>
void pageSlots(Page &page, Record &root, Map map)
{
    map(page.ReportType, root.Int5);
    map(page.PageWidth, root.Int6);
    map(page.PageHeight, root.Int7);
    map(page.LeftMargin, root.Int8);
    map(page.RightMargin, root.Int9);
    map(page.TopMargin, root.Int10);
    map(page.BottomMargin, root.Int11);
    map(page.PrintType, root.Int12);
    map(page.MasterCtrl, root.Str1);
    map(page.DetailCtrls, root.Str2);
    map(page.PrintPort, root.Str3);
    map(page.ActionStr, root.Str4);
}

// The same slot has another meaning at each level: Int5 is the report type in the root, the kind
// in a band and the background colour in a cell.
template<class Band, class Record, class Map>
void bandSlots(Band &band, Record &record, Map map)
{
    map(band.Kind, record.Int5);
    map(band.Height, record.Int6);
    map(band.RowCtrl, record.Str1);
    map(band.AttachCtrls, record.Str2);
    map(band.RowFocusOnly, record.Ext1);
    map(band.AttachFocusOnly, record.Ext2);
}

// A new cell field needs a slot not yet used here, and both directions then follow from the one
// line.
template<class Cell, class Record, class Map>
void cellSlots(Cell &cell, Record &record, Map map)
{
    map(cell.BackColor, record.Int5);
    map(cell.LineColor, record.Int6);
    map(cell.Type, record.Int7);
    map(cell.RefRow, record.Int8);
    map(cell.RefCol, record.Int9);
    map(cell.HAlign, record.Int10);
    map(cell.VAlign, record.Int11);
    map(cell.Format, record.Int12);
    map(cell.Precision, record.Int13);
    map(cell.LeftLine, record.Ext1);
    map(cell.TopLine, record.Ext2);
    map(cell.RightLine, record.Ext3);
    map(cell.BottomLine, record.Ext4);
    map(cell.SourceCtrl, record.Str1);
    map(cell.Field, record.Str2);
    map(cell.Picture, record.Str3);
    map(cell.DisplayRule, record.Str4);
    map(cell.QuerySql, record.Str5);
    map(cell.Name, record.Str6);
}

// A rectangle is stored as left, top, width and height (negative: y grows upward).
void rectToSlots(const RECT &rect, CDlgFile1 &record)
{
    record.Left = rect.left;
    record.Top = rect.top;
    record.Width = rect.right - rect.left;
    record.Height = rect.bottom - rect.top;
}

RECT rectFromSlots(const CDlgFile1 &record)
{
    return {record.Left, record.Top, record.Left + record.Width, record.Top + record.Height};
}

} // namespace

// Each ReportPageStore calls this from its constructor as well, so it may run many times in one
// program.
void RegisterReportClasses()
{
    CRuntimeClass::Register(&CReportPage::classCReportPage);
    CRuntimeClass::Register(&CReportBand::classCReportBand);
    CRuntimeClass::Register(&CReportCell::classCReportCell);
}

// Children keep their order, so bands and cells come out in the order in which they were stored.
// Only three levels are read: records below a cell are ignored, as are the root's own rectangle
// and font.
std::unique_ptr<CReportPage> PageFromDesign(const CDlgFile1 &root)
{
    auto page = std::make_unique<CReportPage>();
    pageSlots(*page, root, Load());
    for (const auto &bandRecord : root.Children) {
        auto band = std::make_unique<CReportBand>();
        bandSlots(*band, *bandRecord, Load());
        band->Rect = rectFromSlots(*bandRecord);
        for (const auto &cellRecord : bandRecord->Children) {
            auto cell = std::make_unique<CReportCell>();
            cellSlots(*cell, *cellRecord, Load());
            cell->Rect = rectFromSlots(*cellRecord);
            cellRecord->Font.CopyTo(cell->Font); // face, height, weight, colour
            band->Cells.push_back(std::move(cell));
        }
        page->Bands.push_back(std::move(band));
    }
    return page;
}

// The mirror of PageFromDesign: a field added to one by hand, outside the slot functions, must be
// added to the other too, or it is lost on a round trip.
std::unique_ptr<CDlgFile1> DesignFromPage(const CReportPage &page)
{
    auto root = std::make_unique<CDlgFile1>();
    pageSlots(page, *root, Store());
    for (const auto &band : page.Bands) {
        auto bandRecord = std::make_unique<CDlgFile1>();
        bandSlots(*band, *bandRecord, Store());
        rectToSlots(band->Rect, *bandRecord);
        for (const auto &cell : band->Cells) {
            auto cellRecord = std::make_unique<CDlgFile1>();
            cellSlots(*cell, *cellRecord, Store());
            rectToSlots(cell->Rect, *cellRecord);
            // CopyTo writes into its argument, so the direction is the reverse of the one in
            // PageFromDesign.
            cell->Font.CopyTo(cellRecord->Font);
            bandRecord->Children.push_back(std::move(cellRecord));
        }
        root->Children.push_back(std::move(bandRecord));
    }
    return root;
}

std::unique_ptr<CReportPage> LoadReportTemplate(CDbConnection &connection, int nodeId)
{
    CADORecordset model(&connection);
    if (!model.OpenQuery(QStringLiteral("select ShowObject from Model where ID=%1").arg(nodeId))
        || model.GetRecordCount() <= 0)
        return nullptr;
    QByteArray bytes;
    if (!model.GetFieldBlob(QStringLiteral("ShowObject"), bytes) || bytes.isEmpty())
        return nullptr;
    // The archive holds design records, not a CReportPage, so the tree is read first and then
    // mapped.
    const auto root = ObjectAs<CDlgFile1>(ReadArchiveImage(bytes));
    return root ? PageFromDesign(*root) : nullptr;
}
