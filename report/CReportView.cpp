/*
 * Loads a report template from its node, shows it in a scroll area, edits it with the mouse and
 * the cell bar, and stores it back. Mouse points pass through ToLogical into page units before any
 * hit test or drag, and Mapping takes page rectangles the other way for painting. DesignPage owns
 * the bands and cells, while CurBand, CurCell, SelectedCells, m_sampled and m_pBandRepaint hold
 * bare addresses into it. Those must therefore be dropped whenever the page is replaced, or by
 * ForgetBand before a band is deleted.
 */
#include "report/CReportView.h"

#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/DesignSaveRoad.h"
#include "data/DesignVersion.h"
#include "data/KeyValueItems.h"
#include "data/ObjectArchive.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "data/StoredDesignRow.h"
#include "platform/Prompt.h"
#include "report/CReportCellBar.h"
#include "report/ReportDesignPainter.h"
#include "report/ReportDesignSources.h"
#include "report/core/CReportPage.h"
#include "report/core/ReportCodes.h"
#include "report/core/ReportTemplateStore.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// The scroll area before a template is loaded: A4 paper plus 20 mm each way.
constexpr int kInitialScrollWidth = 22000;
constexpr int kInitialScrollHeight = 30700;
// A new cell inserted by a click: 20 mm by 8 mm.
constexpr int kNewCellWidth = 2000;
constexpr int kNewCellHeight = 800;
// The drag strips along the current cell's edges: 1 mm.
constexpr int kStrip = 100;

// Page y grows upwards, so bottom is the smaller bound. All four edges count as inside, so a point
// on an edge shared by two rectangles hits both.
bool inside(const RECT &r, const QPoint &p)
{
    return r.left <= p.x() && p.x() <= r.right && r.bottom <= p.y() && p.y() <= r.top;
}

} // namespace

CReportView::CReportView(QWidget *parent)
    : QAbstractScrollArea(parent), m_scrollSize(kInitialScrollWidth, kInitialScrollHeight)
{
    setObjectName(QStringLiteral("CReportView"));
    // Without tracking, Qt sends moves only while a button is held, and OnMouseMove could not
    // detect the edge under a resting pointer.
    viewport()->setMouseTracking(true);
    // Keyboard focus is needed for the key events that maintain CtrlDown.
    setFocusPolicy(Qt::StrongFocus);
    updateScrollBars();
}

// Defined here, where CReportPage is complete, because the header only forward-declares the type
// that DesignPage must delete.
CReportView::~CReportView() = default;

void CReportView::SetCellBar(CReportCellBar *bar)
{
    m_pBar = bar;
    if (m_pBar)
        connect(m_pBar, &CReportCellBar::changed, this, &CReportView::onBarChanged);
}

void LoadReportDesign(int parentNodeId, CReportView *view, int nodeId)
{
    view->LoadReportDesign(parentNodeId, nodeId);
}

// Builds the page from the stored object, or falls back to the default bands when the query, the
// row, its node type or its object does not yield one.
void CReportView::LoadReportDesign(int parentNodeId, int nodeId)
{
    NodeId = nodeId;
    ParentNodeId = parentNodeId;
    // This frees every band and cell of the former page, so the pointers into it are cleared with
    // it. The sample table goes too, since a new cell could get an old cell's address.
    DesignPage.reset();
    CurBand = nullptr;
    CurCell = nullptr;
    SelectedCells.clear();
    m_sampled.clear();
    CGetData reply;
    OpenedVersion.clear();
    if (QueryStoredDesign(nodeId, &reply)) {
        const StoredDesignRow row = ReadStoredDesignRow(reply.DataXml);
        const QByteArray *stored = row.hasShowObject ? ReplyBufferBytes(reply, row.bufIndex) : nullptr;
        // The version is taken from any row found, even one whose object cannot be used as a
        // report, because a later save is checked against what the node held at this moment. With
        // no stored bytes it is the version of an empty array.
        if (row.hasRow)
            OpenedVersion = DesignVersion(stored ? *stored : QByteArray());
        // Node type 4 is the same value SaveReportDesign writes beside the object. Any other type
        // leaves bytes null and leads to the default template.
        const QByteArray *bytes = row.hasRow && row.hasNodeType && row.nodeType == 4 ? stored : nullptr;
        const auto root = bytes ? ObjectAs<CDlgFile1>(ReadArchiveImage(*bytes)) : nullptr;
        if (root) {
            DesignPage = PageFromDesign(*root);
            SetPageScrollSizes(DesignPage->PageWidth, DesignPage->PageHeight);
        }
    }
    if (!DesignPage)
        defaultTemplate();
    Redraw();
}

// Stacks four bands downwards from the top margin. Margins and band heights are in millimetres,
// rectangles in hundredths. With a 20 mm top margin the first band runs from -2000 to -3600, and
// the next three end at -4400, -5200 and -6000.
void CReportView::defaultTemplate()
{
    DesignPage = std::make_unique<CReportPage>();
    const int left = DesignPage->LeftMargin * 100;
    const int right = (DesignPage->PageWidth - DesignPage->RightMargin) * 100;
    int top = -DesignPage->TopMargin * 100;
    for (const auto &[kind, height] : {std::pair{BAND_REPORT_HEADER, 16}, {BAND_DETAIL_HEADER, 8},
                                       {BAND_DETAIL, 8}, {BAND_PAGE_FOOTER, 8}}) {
        auto band = std::make_unique<CReportBand>();
        band->Kind = kind;
        band->Height = height;
        band->Rect = {left, top, right, top - height * 100};
        top -= height * 100;
        DesignPage->Bands.push_back(std::move(band));
    }
}

// Serialises the page and sends it together with OpenedVersion. The change mark is cleared only
// after a confirmed save or a reload, so a failed save leaves the edits marked as unsaved.
bool CReportView::SaveReportDesign()
{
    if (!DesignPage)
        return false;
    CSendData request;
    request.Command = REQ_EDIT_MODEL_NODE;
    request.Param = 2;
    request.KeyValue = QString::number(NodeId);
    {
        // The tree and its text are freed before the request goes out.
        std::unique_ptr<CDlgFile1> root = DesignFromPage(*DesignPage);
        QString object = ObjectToBase64(*root);
        root.reset();
        request.Contents = KeyValueDocument(
            {{QStringLiteral("NodeType"), QStringLiteral("4")}, {QStringLiteral("SHOWOBJECT"), object}});
    }
    CGetData reply;
    // An unknown outcome was told by its box: the design stays marked as changed.
    const auto reload = [this] {
        // Reloading discards the edits on the page, so nothing is left to save and the change mark
        // is cleared as well.
        LoadReportDesign(ParentNodeId, NodeId);
        IsModified = 0;
    };
    if (!DesignSaveToBeTold(SendDesignSave(this, request, &OpenedVersion, reply), reload))
        return false;
    const bool saved = reply.Status == 1;
    if (saved) {
        if (DesignSaved)
            DesignSaved(NodeId);
        IsModified = 0;
    }
    // A refusal whose reason the request road has shown is one failure: one box.
    if (saved || !ReplyFailureShown(reply))
        platform::prompt().messageBox(this, saved ? QStringLiteral("保存成功!")
                                                  : QStringLiteral("保存新数据失败"),
                                      QString(), platform::MB_OK);
    return saved;
}

// Converts millimetres to hundredths and adds 2000. A page of 210 by 290 mm gives 23000 by 31000.
void CReportView::SetPageScrollSizes(int widthMm, int heightMm)
{
    m_scrollSize = QSize(widthMm * 100 + 2000, heightMm * 100 + 2000);
    updateScrollBars();
}

// An inch is 2540 hundredths of a millimetre. At 96 dpi one unit is about 0.0378 pixels, so a
// millimetre takes nearly four.
double CReportView::PixelsPerUnit() const
{
    return viewport()->logicalDpiX() / 2540.0;
}

PageMapping CReportView::Mapping() const
{
    const double ppu = PixelsPerUnit();
    return {QPointF(-horizontalScrollBar()->value(), -verticalScrollBar()->value()), ppu, ppu};
}

// Inverse of Mapping: adds the scroll offset, divides by the scale and turns y upwards. At 96 dpi,
// pixel y 60 with the view scrolled down by 40 gives 100 pixels, hence -2645. The fraction is cut
// off towards zero.
QPoint CReportView::ToLogical(const QPoint &pixel) const
{
    const double ppu = PixelsPerUnit();
    return QPoint(int((pixel.x() + horizontalScrollBar()->value()) / ppu),
                  -int((pixel.y() + verticalScrollBar()->value()) / ppu));
}

// Scroll values are device pixels, not page units. At 96 dpi a width of 23000 is 869 pixels, so a
// viewport 600 wide scrolls from 0 to 269. A page that fits gets the range 0 to 0.
void CReportView::updateScrollBars()
{
    const double ppu = PixelsPerUnit();
    const QSize pixels(int(m_scrollSize.width() * ppu), int(m_scrollSize.height() * ppu));
    const QSize shown = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, pixels.width() - shown.width()));
    horizontalScrollBar()->setPageStep(shown.width());
    verticalScrollBar()->setRange(0, std::max(0, pixels.height() - shown.height()));
    verticalScrollBar()->setPageStep(shown.height());
}

void CReportView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void CReportView::Paint(QPainter &painter, const PageMapping &mapping, const QRectF &clientArea) const
{
    if (!DesignPage) {
        painter.fillRect(clientArea, QColor(200, 200, 200));
        return;
    }
    PaintDesignPage(painter, mapping, *DesignPage, CurCell, clientArea);
}

void CReportView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const PageMapping mapping = Mapping();
    // The pending band is taken once and cleared, so a paint that no drag asked for covers the
    // whole view.
    CReportBand *band = m_pBandRepaint;
    m_pBandRepaint = nullptr;
    // A drag repaints only its band, in place.
    if (band && mapping.mapRect(band->Rect).toAlignedRect().adjusted(-2, -2, 2, 2).contains(event->rect())) {
        RepaintDesignBand(painter, mapping, *band, CurCell);
        return;
    }
    Paint(painter, mapping, viewport()->rect());
}

void CReportView::Redraw()
{
    refreshQuerySamples();
    // Dropping the pending band forces a full paint, and after a load it also removes a pointer to
    // a band that has been freed.
    m_pBandRepaint = nullptr;
    viewport()->update();
}

void CReportView::repaintBand(CReportBand *band)
{
    if (!band)
        return;
    m_pBandRepaint = band;
    viewport()->update(Mapping().mapRect(band->Rect).toAlignedRect().adjusted(-2, -2, 2, 2));
}

// A query cell's sample is asked for once per statement, outside painting: a failed request is
// not repeated until the statement changes.
void CReportView::refreshQuerySamples()
{
    if (!DesignPage)
        return;
    for (const auto &band : DesignPage->Bands)
        for (const auto &cell : band->Cells) {
            // Cells that already have a picture are skipped, as are those without a statement.
            if (cell->Type != CELL_QUERY || cell->QuerySql.isEmpty() || !cell->Picture.isEmpty())
                continue;
            auto asked = m_sampled.constFind(cell.get());
            if (asked != m_sampled.constEnd() && *asked == cell->QuerySql)
                continue;
            // Recorded before the fetch, so the statement counts as asked whatever the outcome.
            m_sampled.insert(cell.get(), cell->QuerySql);
            FetchQuerySample(*cell);
        }
}

void CReportView::UpdateCellBar(CReportCell *cell)
{
    if (m_pBar)
        m_pBar->Fill(cell);
    // Filling the bar for a cell counts as an edit of the cell.
    if (cell)
        IsModified = 1;
}

void CReportView::onBarChanged(int id)
{
    if (!CurCell || !m_pBar)
        return;
    // Only the field named by id is passed on, and the bar is not refilled here, so the control
    // being edited is left alone.
    m_pBar->WriteBack(id, *CurCell);
    IsModified = 1;
    Redraw();
}

void CReportView::OnLButtonDown(const QPoint &point, bool ctrl)
{
    IsDragging = 1;
    LastPoint = point;
    if (!DesignPage)
        return;
    // The new cell's rectangle is relative to its band's top-left corner. In a band at left 2000,
    // top -2000, a click at (3000, -2500) gives {1000, -500, 3000, -1300}. A click outside every
    // band leaves the insert armed for the next one.
    if (InsertArmed == 0) {
        for (const auto &band : DesignPage->Bands) {
            if (!inside(band->Rect, point))
                continue;
            auto cell = std::make_unique<CReportCell>();
            const int x = point.x() - band->Rect.left;
            const int y = point.y() - band->Rect.top;
            cell->Rect = {x, y, x + kNewCellWidth, y - kNewCellHeight};
            band->Cells.push_back(std::move(cell));
            InsertArmed = -1;
            IsModified = 1;
            break;
        }
    }
    if (!ctrl) {
        for (const auto &band : DesignPage->Bands)
            for (const auto &cell : band->Cells)
                cell->Selected = 0;
        SelectedCells.clear();
    }
    // The search does not stop at the first hit: where cells overlap, the last one in band and
    // cell order becomes current. A cell just inserted is found here too, as the click lies on its
    // corner. A click on no cell clears CurCell but keeps CurBand.
    CurCell = nullptr;
    for (const auto &band : DesignPage->Bands)
        for (const auto &cell : band->Cells) {
            if (!inside(AbsoluteCellRect(*band, *cell), point))
                continue;
            CurBand = band.get();
            CurCell = cell.get();
            // Testing Selected first keeps a cell from entering the list twice.
            if (!cell->Selected) {
                cell->Selected = 1;
                if (ctrl)
                    SelectedCells.append(cell.get());
            }
        }
    UpdateCellBar(CurCell);
    Redraw();
}

void CReportView::OnMouseMove(const QPoint &point)
{
    // With no button down, the move only picks the edge a following press would drag. The strips
    // lie inside the current cell and are tried in the order left, bottom, right, top, so a corner
    // goes to the earlier one.
    if (!IsDragging) {
        if (!CurCell || !CurBand)
            return;
        const RECT r = AbsoluteCellRect(*CurBand, *CurCell);
        if (inside({r.left, r.top, r.left + kStrip, r.bottom}, point)) {
            DragHandle = 0;
            viewport()->setCursor(Qt::SizeHorCursor);
        } else if (inside({r.left, r.bottom + kStrip, r.right, r.bottom}, point)) {
            DragHandle = 1;
            viewport()->setCursor(Qt::SizeVerCursor);
        } else if (inside({r.right - kStrip, r.top, r.right, r.bottom}, point)) {
            DragHandle = 2;
            viewport()->setCursor(Qt::SizeHorCursor);
        } else if (inside({r.left, r.top, r.right, r.top - kStrip}, point)) {
            DragHandle = 3;
            viewport()->setCursor(Qt::SizeVerCursor);
        } else {
            DragHandle = -1;
        }
        return;
    }
    const int dx = point.x() - LastPoint.x();
    const int dy = point.y() - LastPoint.y();
    // Cell rectangles are relative to the band, but a difference between two points is the same in
    // both systems, so it can be added directly. With handle 2, a move of 250 turns a right edge
    // of 3000 into 3250. Without a handle the whole cell moves, unless Ctrl is held for selecting.
    if (CurCell) {
        switch (DragHandle) {
        case 0: CurCell->Rect.left += dx; IsModified = 1; break;
        case 1: CurCell->Rect.bottom += dy; IsModified = 1; break;
        case 2: CurCell->Rect.right += dx; IsModified = 1; break;
        case 3: CurCell->Rect.top += dy; IsModified = 1; break;
        default:
            if (!CtrlDown) {
                CurCell->Rect.left += dx;
                CurCell->Rect.right += dx;
                CurCell->Rect.top += dy;
                CurCell->Rect.bottom += dy;
                IsModified = 1;
            }
            break;
        }
    }
    repaintBand(CurBand);
    UpdateCellBar(CurCell);
    // Each move adds only the step since the last one, so this point must advance or earlier steps
    // would be added again.
    LastPoint = point;
}

void CReportView::OnLButtonUp()
{
    IsDragging = 0;
    DragHandle = -1;
}

void CReportView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The event's own modifier also counts, since the Ctrl press may have gone to another widget
    // while this view had no focus.
    OnLButtonDown(ToLogical(event->position().toPoint()),
                  CtrlDown || event->modifiers().testFlag(Qt::ControlModifier));
}

void CReportView::mouseMoveEvent(QMouseEvent *event)
{
    OnMouseMove(ToLogical(event->position().toPoint()));
}

void CReportView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp();
}

void CReportView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control)
        CtrlDown = 1;
    QAbstractScrollArea::keyPressEvent(event);
}

void CReportView::keyReleaseEvent(QKeyEvent *event)
{
    CtrlDown = 0;
    QAbstractScrollArea::keyReleaseEvent(event);
}

// Must run while the cell still exists. Its sample entry goes as well, or a later cell at the same
// address with the same statement would be taken as already asked. The const_cast only serves the
// address comparison.
void CReportView::forgetCell(const CReportCell *cell)
{
    SelectedCells.removeAll(const_cast<CReportCell *>(cell));
    m_sampled.remove(cell);
    if (CurCell == cell) {
        CurCell = nullptr;
        UpdateCellBar(nullptr);
    }
}

void CReportView::ForgetBand(const CReportBand *band)
{
    for (const auto &cell : band->Cells)
        forgetCell(cell.get());
    if (CurBand == band)
        CurBand = nullptr;
    // Otherwise the next paint event would read the deleted band.
    if (m_pBandRepaint == band)
        m_pBandRepaint = nullptr;
}
