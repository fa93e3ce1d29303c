/*
 * Drives the on-screen side of the data grid: turns scroll bar actions, events and window messages
 * into changes of scroll position, focus cell and selection, and repaints as little as it can. The
 * scroll position held by the grid leads, and the Qt bars are set from it with their signals
 * blocked. A move of the focus to another row first refreshes related targets and runs the message
 * list, either of which may end the grid, and marks the cells after that. CreateWindow has to run
 * first, because scroll limits and cell repaints are skipped until it sets m_bCreated, and also
 * while m_bAllowDraw is off.
 */
#include "grid/CGridCtrl.h"

#include "grid/GridTypes.h"

#include "data/CSendData.h"
#include "shell/CTextTipWnd.h"

#include "foundation/MessageQueue.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QDomDocument>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace {

// The alpha part of the colour is dropped, as a COLORREF holds only red, green and blue.
COLORREF toColorRef(const QColor &c)
{
    return RGBColor(c.red(), c.green(), c.blue());
}

// The nine 16 x 16 images of the grid's image list, numbered 0 to 8.
QList<QPixmap> makeImageList()
{
    QList<QPixmap> images;
    for (int i = 0; i < GridLayout::kImageCount; ++i) {
        QPixmap pixmap(GridLayout::kImageSize, GridLayout::kImageSize);
        // A new pixmap has undefined content, so without this fill the area around each drawing
        // would show garbage.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // This dark blue pen serves the images whose case sets no pen of its own: the magnifier,
        // arrow, document and information mark.
        QPen pen(QColor(0, 0, 128), 2);
        p.setPen(pen);
        switch (i) {
        case 0: // edit: a pencil
            p.setPen(QPen(QColor(0, 96, 192), 3));
            p.drawLine(3, 13, 13, 3);
            break;
        case 1: // delete: a red cross
            p.setPen(QPen(QColor(200, 0, 0), 2));
            p.drawLine(3, 3, 13, 13);
            p.drawLine(13, 3, 3, 13);
            break;
        case 2: // add: a green plus
            p.setPen(QPen(QColor(0, 150, 0), 3));
            p.drawLine(8, 2, 8, 14);
            p.drawLine(2, 8, 14, 8);
            break;
        case 3: // look up: a magnifier
            p.drawEllipse(QRectF(2, 2, 8, 8));
            p.drawLine(9, 9, 14, 14);
            break;
        case 4: // check mark
            p.setPen(QPen(QColor(0, 150, 0), 2));
            p.drawPolyline(QPolygon({QPoint(2, 8), QPoint(6, 12), QPoint(14, 3)}));
            break;
        case 5: // arrow right
            p.drawLine(2, 8, 13, 8);
            p.drawPolyline(QPolygon({QPoint(9, 4), QPoint(13, 8), QPoint(9, 12)}));
            break;
        case 6: // document
            p.drawRect(QRectF(3, 2, 10, 12));
            p.drawLine(5, 6, 11, 6);
            p.drawLine(5, 9, 11, 9);
            break;
        case 7: { // star
            QPainterPath path;
            path.moveTo(8, 1);
            path.lineTo(10, 6);
            path.lineTo(15, 6);
            path.lineTo(11, 9);
            path.lineTo(13, 15);
            path.lineTo(8, 11);
            path.lineTo(3, 15);
            path.lineTo(5, 9);
            path.lineTo(1, 6);
            path.lineTo(6, 6);
            path.closeSubpath();
            p.setPen(QPen(QColor(160, 120, 0), 1));
            p.setBrush(QColor(255, 200, 0));
            p.drawPath(path);
            break;
        }
        default: // information
            p.drawEllipse(QRectF(1, 1, 14, 14));
            p.drawLine(8, 7, 8, 12);
            p.drawPoint(8, 4);
            break;
        }
        images.append(pixmap);
    }
    return images;
}

} // namespace

CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols, QWidget *parent)
    : QAbstractScrollArea(parent)
{
    m_crTextColour = toColorRef(SysColour(COLOR_WINDOWTEXT));
    m_crTextBkColour = toColorRef(SysColour(COLOR_WINDOW));
    m_crFixedTextColour = toColorRef(SysColour(COLOR_WINDOWTEXT));
    m_crFixedBkColour = toColorRef(SysColour(COLOR_BTNFACE));
    // The system colours are remembered beside the colours in use, so that OnSysColorChange can
    // tell a default from a colour set later.
    m_crWindowText = m_crTextColour;
    m_crWindow = m_crTextBkColour;
    m_cr3DFace = m_crFixedBkColour;
    m_crShadow = toColorRef(SysColour(COLOR_BTNSHADOW));
    m_Font = QApplication::font();
    m_ProtoCell.font = m_Font;
    m_nRowsPerWheelNotch = QApplication::wheelScrollLines();
    static const QList<QPixmap> images = makeImageList(); // drawn once, shared by every grid
    m_ImageList = images;

    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setMouseTracking(true);
    // Mouse events arrive at the viewport, so it needs tracking as well to report moves with no
    // button held.
    viewport()->setMouseTracking(true);
    // Paints that are skipped leave the last picture on screen.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The bar sends actionTriggered before it takes over its new value, which lets OnScrollAction
    // put the grid's own target in place of Qt's step.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnScrollAction(false, action); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnScrollAction(true, action); });

    SetRowCount(rows);
    SetColumnCount(cols);
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);
}

CGridCtrl::~CGridCtrl()
{
    StopAutoScroll();
    UnloadPicture();
    delete m_pPrinterFont;
}

bool CGridCtrl::Create(const QRect &rect, QWidget *parent)
{
    return CreateWindow(rect, parent, !Hidden);
}

// Shows the window even when Hidden is set, unlike Create.
bool CGridCtrl::CreateVisible(const QRect &rect, QWidget *parent)
{
    return CreateWindow(rect, parent, true);
}

bool CGridCtrl::CreateWindow(const QRect &rect, QWidget *parent, bool visible)
{
    // setParent hides a widget, so the visibility is set after it, further down.
    if (parent && parentWidget() != parent)
        setParent(parent);
    setGeometry(rect);
    m_bCreated = true;
    // The grid sets its own font while the window is made.
    SetFont(m_Font);
    // Every row and column gets the default size here, so sizes set before this call are lost.
    // This comes before ResetScrollBars, which needs the final sizes for its limits.
    std::fill(m_arRowHeights.begin(), m_arRowHeights.end(), m_nDefCellHeight);
    std::fill(m_arColWidths.begin(), m_arColWidths.end(), m_nDefCellWidth);
    setVisible(visible);
    SetClientSize(viewport()->size());
    ResetScrollBars();
    if (!FixColOprateString.isEmpty())
        ReadRowOperations();
    return true;
}

// Returns null as long as CreateWindow has not run, so a caller has to check the result.
CTextTipWnd *CGridCtrl::EnsureTitleTip()
{
    // Made when a tip is first shown: most grids never show one, and every window made at an
    // open costs the open.
    if (!m_pTitleTip && m_bCreated) {
        m_pTitleTip = std::make_unique<CTextTipWnd>();
        m_pTitleTip->Create(viewport());
    }
    return m_pTitleTip.get();
}

void CGridCtrl::ReadRowOperations()
{
    m_RowOperations = ParseRowOperations(FixColOprateString);
}

// Sets the list and its text form together, so that a later ReadRowOperations, which parses the
// text, finds the same operations.
void CGridCtrl::SetRowOperations(const QList<GridRowOperation> &operations)
{
    m_RowOperations = operations;
    FixColOprateString = RowOperationsText(operations);
    // The hover index refers to the old list and could point past the end of the new one.
    m_nHoverOperation = -1;
    viewport()->update();
}

void CGridCtrl::SetFont(const QFont &font)
{
    SetGridFont(font);
    if (m_bCreated)
        viewport()->update();
}

// Maps a Windows colour index to a role of the application palette; an index not listed gets the
// general window colour.
QColor CGridCtrl::SysColour(int index) const
{
    const QPalette pal = QApplication::palette();
    switch (index) {
    case COLOR_WINDOW: return pal.color(QPalette::Base);
    case COLOR_WINDOWTEXT: return pal.color(QPalette::Text);
    case COLOR_HIGHLIGHT: return pal.color(QPalette::Highlight);
    case COLOR_HIGHLIGHTTEXT: return pal.color(QPalette::HighlightedText);
    case COLOR_BTNFACE: return pal.color(QPalette::Button);
    case COLOR_BTNSHADOW: return pal.color(QPalette::Dark);
    case COLOR_BTNHIGHLIGHT: return pal.color(QPalette::Light);
    case COLOR_3DDKSHADOW: return pal.color(QPalette::Shadow);
    case COLOR_3DLIGHT: return pal.color(QPalette::Midlight);
    default: return pal.color(QPalette::Window);
    }
}

// A colour follows the new palette only while it still equals the system colour remembered for it.
// A fixed background set to something other than m_cr3DFace is kept, but one set to exactly that
// colour counts as a default and changes too.
void CGridCtrl::OnSysColorChange()
{
    const COLORREF windowText = toColorRef(SysColour(COLOR_WINDOWTEXT));
    const COLORREF window = toColorRef(SysColour(COLOR_WINDOW));
    const COLORREF face = toColorRef(SysColour(COLOR_BTNFACE));
    const COLORREF shadow = toColorRef(SysColour(COLOR_BTNSHADOW));
    if (m_crTextColour == m_crWindowText)
        m_crTextColour = windowText;
    if (m_crTextBkColour == m_crWindow)
        m_crTextBkColour = window;
    if (m_crWindowColour == m_crShadow)
        m_crWindowColour = shadow;
    if (m_crFixedTextColour == m_crWindowText)
        m_crFixedTextColour = windowText;
    if (m_crFixedBkColour == m_cr3DFace)
        m_crFixedBkColour = face;
    // Stored only after the comparisons above: done earlier, the old defaults would no longer
    // match and would stay in the old palette.
    m_crWindowText = windowText;
    m_crWindow = window;
    m_cr3DFace = face;
    m_crShadow = shadow;
    if (m_bCreated)
        viewport()->update();
}

// An index outside the image list gives a null pixmap instead of an out-of-range access.
QPixmap CGridCtrl::GetImage(int image) const
{
    return HasImage(image) ? m_ImageList.at(image) : QPixmap();
}

void CGridCtrl::LoadPicture(const QImage &picture)
{
    m_Picture = picture;
    if (m_bCreated)
        viewport()->update();
}

void CGridCtrl::UnloadPicture()
{
    m_Picture = QImage();
}

// ---------------------------------------------------------------------------------------------
// Messages

bool CGridCtrl::event(QEvent *e)
{
    // Window messages travel as Qt events here; the handler's return value goes back to the sender
    // through msg->result.
    if (platform::WindowMessage *msg = platform::asWindowMessage(e)) {
        if (msg->message() == WM_DATACHANGE || msg->message() == WM_SENDTOWND) {
            // For these two messages lParam must point to a MessageArgs that lives until the
            // handler returns.
            msg->result = OnDataChange(int(msg->wParam), reinterpret_cast<MessageArgs *>(msg->lParam));
            return true;
        }
        if (msg->message() == WM_DYNSENDMESSAGE) {
            msg->result = OnDynSendMessage(msg->wParam, msg->lParam);
            return true;
        }
        return QAbstractScrollArea::event(e);
    }
    if (e->type() == QEvent::ApplicationPaletteChange || e->type() == QEvent::PaletteChange)
        OnSysColorChange();
    // The grid takes the Tab key itself (not with Ctrl held).
    if (e->type() == QEvent::KeyPress && m_bHandleTabKey) {
        // QWidget::event uses Tab and Shift+Tab, which arrives as Key_Backtab, to move the focus
        // between widgets before keyPressEvent sees them, so they are handed over here.
        auto *key = static_cast<QKeyEvent *>(e);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & Qt::ControlModifier)) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

// Carries out a numbered action; the argument matters only for 3 and 4, where it is passed on as
// an int. An unknown number does nothing, and the result is 0 in every case.
LRESULT CGridCtrl::OnDynSendMessage(WPARAM action, LPARAM argument)
{
    switch (action) {
    case 1:
    case 2: {
        MessageArgs args;
        args.Target = Name;
        // Sent to the grid itself, so the action goes through event() and OnDataChange like a
        // message from outside: 1 becomes MT_OPEN_EDIT_WINDOW and 2 becomes MT_DELETE.
        SendMessage(this, WM_DATACHANGE, WPARAM(action == 1 ? MT_OPEN_EDIT_WINDOW : MT_DELETE),
                    LPARAM(&args));
        break;
    }
    case 3:
        RunRowOperation(int(argument));
        break;
    case 4:
        ShowRowOperationTip(int(argument));
        break;
    default:
        break;
    }
    return 0;
}

// Prefers the runner set in m_Services and falls back to RunMessageQueue; an empty queue does
// nothing. The messages may delete this grid, so a caller must not touch members afterwards
// without a check, as SetFocusCell shows.
void CGridCtrl::RunMessageList(const QString &queue)
{
    if (queue.isEmpty())
        return;
    if (m_Services.RunMessages)
        m_Services.RunMessages(queue, this);
    else
        RunMessageQueue(queue, this);
}

// ---------------------------------------------------------------------------------------------
// Store hooks

void CGridCtrl::OnCellChanged(int row, int col)
{
    RedrawCell(row, col);
}

void CGridCtrl::OnLayoutChanged()
{
    // Layout changes made while drawing is off do not reach the bars here; they show up at a later
    // ResetScrollBars.
    if (!m_bCreated || !m_bAllowDraw)
        return;
    ResetScrollBars();
    viewport()->update();
}

void CGridCtrl::OnFontChanged()
{
    if (m_bCreated)
        viewport()->update();
}

// The range of -1 is not a valid one, which SetSelectedRange takes as a request to unselect
// without selecting a new range.
void CGridCtrl::ClearSelection()
{
    SetSelectedRange(-1, -1, -1, -1);
}

bool CGridCtrl::DeleteAllItems()
{
    if (m_bCreated)
        setFocus();
    return GridCellStore::DeleteAllItems();
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void CGridCtrl::ResetScrollBars()
{
    if (!m_bAllowDraw || !m_bCreated)
        return;
    SetClientSize(viewport()->size());
    if (!ComputeScrollLimits()) {
        // Nothing to scroll over: keep the bars consistent with the positions.
        if (GetVirtualHeight() - GetFixedRowHeight() <= NonFixedClientSize().height())
            m_nVScrollMax = 0;
        if (GetVirtualWidth() - GetFixedColumnWidth() <= NonFixedClientSize().width())
            m_nHScrollMax = 0;
    }
    SyncScrollBars();
}

void CGridCtrl::SyncScrollBars()
{
    const QSize page = NonFixedClientSize();
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    // Without the blockers each setRange or setValue could come back through scrollContentsBy in
    // the middle of the update, while the other bar still has old limits.
    const QSignalBlocker blockH(h);
    const QSignalBlocker blockV(v);
    // The step stays at least 1 even when the fixed cells leave no room for scrolling cells.
    h->setPageStep(std::max(1, page.width()));
    v->setPageStep(std::max(1, page.height()));
    h->setRange(0, GetMaxScrollPos(false));
    v->setRange(0, GetMaxScrollPos(true));
    // Content may have shrunk since the position was set: with a position of 300 and a new maximum
    // of 120 the grid moves to 120. The ranges are set first because the clamp reads them.
    m_nHScrollPos = std::clamp(m_nHScrollPos, 0, h->maximum());
    m_nVScrollPos = std::clamp(m_nVScrollPos, 0, v->maximum());
    h->setValue(m_nHScrollPos);
    v->setValue(m_nVScrollPos);
    // With its signals blocked a bar does not tell the scroll area that it is needed now (or no
    // longer): the area lays out its bars again when asked. Whether a bar is shown is asked of
    // the grid, not of the screen: in a window not shown yet a bar the area already shows would
    // otherwise be laid out again with every page.
    if ((h->maximum() > 0) != h->isVisibleTo(this) || (v->maximum() > 0) != v->isVisibleTo(this)) {
        QEvent layout(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &layout);
    }
    // The bars change the viewport; keep the client size in step with it.
    SetClientSize(viewport()->size());
}

// Moves the grid's position and the bar together without a signal and without a repaint; OnScroll
// decides afterwards how much has to be painted.
void CGridCtrl::ApplyScrollPos(bool vertical, int pos)
{
    QScrollBar *bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    const QSignalBlocker block(bar);
    SetScrollPosValue(vertical, pos);
    bar->setValue(pos);
}

// Translates a Qt slider action into the Windows scroll code that OnScroll works with.
void CGridCtrl::OnScrollAction(bool vertical, int action)
{
    int code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: return;
    }
    QScrollBar *bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    // At this moment sliderPosition already holds the place Qt proposes while value is still the
    // old one; for a dragged thumb it is the dragged place.
    const int track = bar->sliderPosition();
    if (vertical)
        OnVScroll(code, track);
    else
        OnHScroll(code, track);
    // Qt takes the bar's value from the slider position once this handler returns, so the grid's
    // position is written back to keep Qt's own step from winning.
    bar->setSliderPosition(GetScrollPos(vertical));
}

void CGridCtrl::scrollContentsBy(int, int)
{
    // Positions are moved by OnHScroll/OnVScroll; a bar moved by other means is followed here.
    SetScrollPosValue(false, horizontalScrollBar()->value());
    SetScrollPosValue(true, verticalScrollBar()->value());
    viewport()->update();
}

void CGridCtrl::OnHScroll(int code, int trackPos)
{
    OnScroll(false, code, trackPos);
}

void CGridCtrl::OnVScroll(int code, int trackPos)
{
    OnScroll(true, code, trackPos);
}

void CGridCtrl::OnScroll(bool vertical, int code, int trackPos)
{
    if (!hasFocus())
        setFocus();
    // A tip left open would stay over a cell that has moved away.
    HideTitleTip();
    // Taken before the move, because ScrollShownCells works out the shift from the old and the new
    // top left cell.
    const GridCellPos before = GetTopLeftNonFixedCell();
    const int old = GetScrollPos(vertical);
    const int target = ScrollTarget(vertical, code, trackPos);
    if (target == old)
        return;
    ApplyScrollPos(vertical, target);
    if (code == SB_LINEUP || code == SB_LINEDOWN) {
        ScrollShownCells(vertical, before);
        return;
    }
    // A drag can change the position without reaching another top left cell; the cells shown are
    // then the same and need no paint.
    if ((code == SB_THUMBTRACK || code == SB_THUMBPOSITION) && GetTopLeftNonFixedCell() == before)
        return;
    viewport()->update();
}

// Shifts the pixels already on screen and lets Qt repaint only the uncovered strip. If the top row
// goes from 5 to 7 with rows 20 high, delta is -40: the content moves up by 40 and the lowest 40
// pixels are painted anew.
void CGridCtrl::ScrollShownCells(bool vertical, const GridCellPos &before)
{
    const GridCellPos after = GetTopLeftNonFixedCell();
    const int from = vertical ? before.row : before.col;
    const int to = vertical ? after.row : after.col;
    auto size = [&](int i) { return vertical ? GetRowHeight(i) : GetColumnWidth(i); };
    int delta = 0; // how far the content moves: towards the bottom or right when positive
    // At most one of the two loops runs: this one when scrolling back, the next one when scrolling
    // forward.
    for (int i = to; i < from; ++i)
        delta += size(i);
    for (int i = from; i < to; ++i)
        delta -= size(i);
    // Either the top left cell is the same or only rows or columns of size zero were passed.
    if (delta == 0)
        return;
    const QSize client = GetClientSize();
    // A vertical scroll leaves out the fixed rows but includes the fixed columns, so row headers
    // move along with their rows while column headers stay. A horizontal scroll does the reverse.
    const QRect area = vertical
        ? QRect(0, GetFixedRowHeight(), client.width(), client.height() - GetFixedRowHeight())
        : QRect(GetFixedColumnWidth(), 0, client.width() - GetFixedColumnWidth(), client.height());
    // A shift as large as the area leaves no old pixels to reuse: 200 pixels in an area 180 high
    // repaints everything. The same way is taken when DrawState is set or drawing is off.
    if (DrawState != 0 || !m_bAllowDraw || std::abs(delta) >= (vertical ? area.height() : area.width())) {
        viewport()->update();
        return;
    }
    if (vertical)
        viewport()->scroll(0, delta, area);
    else
        viewport()->scroll(delta, 0, area);
}

// Scrolls line by line until the cell is in view. The distances are measured once at the start,
// and a negative one makes its loop run zero times: column 9 with a last visible column of 6 gives
// three steps right and none left. The steps go through OnScroll, so they also take the keyboard
// focus.
void CGridCtrl::EnsureVisible(int row, int col)
{
    const GridCellSpan visible = GetVisibleNonFixedRange();
    const int right = col - visible.maxCol;
    const int left = visible.minCol - col;
    const int down = row - visible.maxRow;
    const int up = visible.minRow - row;
    for (int i = 0; i < right; ++i)
        OnHScroll(SB_LINERIGHT);
    for (int i = 0; i < left; ++i)
        OnHScroll(SB_LINELEFT);
    for (int i = 0; i < down; ++i)
        OnVScroll(SB_LINEDOWN);
    for (int i = 0; i < up; ++i)
        OnVScroll(SB_LINEUP);
    // The last cell in view may be cut off at the edge, so one more line is scrolled when its
    // rectangle reaches past the client area.
    QRect rect;
    if (GetCellRect(row, col, &rect)) {
        const QSize client = GetClientSize();
        if (rect.left() + rect.width() > client.width())
            OnHScroll(SB_LINERIGHT);
        if (rect.top() + rect.height() > client.height())
            OnVScroll(SB_LINEDOWN);
    }
}

void CGridCtrl::resizeEvent(QResizeEvent *event)
{
    static bool inResize = false; // module-wide: stops re-entry while a resize is handled
    if (inResize)
        return;
    inResize = true;
    setFocus();
    QAbstractScrollArea::resizeEvent(event);
    SetClientSize(viewport()->size());
    // This may show or hide a bar, which resizes the viewport and leads back into this handler.
    // The nested event is dropped, and SyncScrollBars reads the final viewport size itself.
    ResetScrollBars();
    inResize = false;
}

// ---------------------------------------------------------------------------------------------
// Redrawing single cells

void CGridCtrl::RedrawCell(int row, int col)
{
    if (!m_bAllowDraw || !m_bCreated || !IsCellVisible(row, col))
        return;
    QRect rect;
    if (!GetCellRect(row, col, &rect))
        return;
    // Takes in one pixel more at the right and bottom than the cell's rectangle, so that the edge
    // there is painted too.
    viewport()->update(rect.adjusted(0, 0, 1, 1));
}

// RedrawCell returns early for cells out of view, and update() gathers the remaining areas into a
// later paint, so going through every column stays cheap.
void CGridCtrl::RedrawRow(int row)
{
    for (int col = 0; col < m_nCols; ++col)
        RedrawCell(row, col);
}

void CGridCtrl::RedrawColumn(int col)
{
    for (int row = 0; row < m_nRows; ++row)
        RedrawCell(row, col);
}

void CGridCtrl::InvalidateCellRect(const GridCellPos &cell)
{
    RedrawCell(cell.row, cell.col);
}

// The base class does the sizing, and its qualified name keeps this method from calling itself.
// When it reports false the bars are left as they are.
bool CGridCtrl::AutoSizeColumn(int col)
{
    if (!GridLayout::AutoSizeColumn(col))
        return false;
    ResetScrollBars();
    return true;
}

bool CGridCtrl::AutoSizeRow(int row)
{
    if (!GridLayout::AutoSizeRow(row))
        return false;
    ResetScrollBars();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Focus cell and selection

void CGridCtrl::RedrawFixedHeadersOf(const GridCellPos &cell)
{
    for (int row = 0; row < m_nFixedRows; ++row)
        RedrawCell(row, cell.col);
    for (int col = 0; col < m_nFixedCols; ++col)
        RedrawCell(cell.row, col);
}

// Moves the focus cell and returns the cell that had it before. Asking for the current cell or for
// a row past the end changes nothing and returns the current cell. A negative position passes this
// test, which leaves the grid without a focused cell.
GridCellPos CGridCtrl::SetFocusCell(int row, int col)
{
    const GridCellPos target{row, col};
    if (target == m_idCurrentCell || row >= m_nRows)
        return m_idCurrentCell;

    const GridCellPos old = m_idCurrentCell;
    if (row != old.row) {
        // Set before any message goes out, so that handlers reading the current cell already find
        // the new row.
        m_idCurrentCell = target;
        // The detail refresh and the row-change list run first. Either may close or refresh this
        // grid (the owner deletes it later, or rebuilds its rows now): stop when it is going
        // away, and let a focus change made meanwhile stand.
        QPointer<CGridCtrl> self(this);
        if (GridType == 0 && !RelationRegulation.isEmpty()) {
            // RelationRegulation lists target names separated by semicolons: "a;b" sends one
            // refresh for a and one for b, both by way of the parent window.
            const QStringList names = RelationRegulation.split(QLatin1Char(';'));
            for (const QString &name : names) {
                MessageArgs args;
                args.Target = name;
                args.Value = QStringLiteral("0");
                args.Sender = this;
                SendMessage(parentWidget(), WM_SENDTOWND, WPARAM(MT_REFRESH), LPARAM(&args));
                // Tested after each message, since a deleted grid has no members left to read;
                // names and old are locals and remain valid.
                if (!self)
                    return old;
            }
            // A refreshed grid can take the keyboard focus, for instance in DeleteAllItems, so it
            // is fetched back.
            if (m_bCreated)
                setFocus();
        }
        // Row 0 is the header and runs no message list.
        if (row > 0)
            RunMessageList(MessageQueue);
        if (!self)
            return old;
        // A handler may have moved the focus again or removed rows. The cell it chose is then
        // kept, and the marking below is left out.
        if (!(m_idCurrentCell == target) || row >= m_nRows)
            return old;
    }
    // Needed for a move within the same row, where the block above was skipped.
    m_idCurrentCell = target;

    // Checked now and not earlier, because the messages may have removed the old cell.
    if (IsValid(old)) {
        // Listeners get the old cell in the arguments, while m_idCurrentCell already holds the new
        // one.
        emit gridNotify(GVN_SELCHANGING, old.row, old.col);
        SetItemState(old.row, old.col, GetItemState(old.row, old.col) & ~GCS_FOCUSED);
        RedrawCell(old.row, old.col);
        // Headers are repainted only along the direction that changed: a move within a row leaves
        // the row header alone.
        if (old.col != col)
            for (int r = 0; r < m_nFixedRows; ++r)
                RedrawCell(r, old.col);
        if (old.row != row)
            for (int c = 0; c < m_nFixedCols; ++c)
                RedrawCell(old.row, c);
    }
    if (IsValid(target)) {
        SetItemState(row, col, GetItemState(row, col) | GCS_FOCUSED);
        RedrawCell(row, col);
        if (old.col != col)
            for (int r = 0; r < m_nFixedRows; ++r)
                RedrawCell(r, col);
        if (old.row != row)
            for (int c = 0; c < m_nFixedCols; ++c)
                RedrawCell(row, c);
        emit gridNotify(GVN_SELCHANGED, row, col);
    }
    return old;
}

// Replaces the selection in three steps: unselect what is selected, select the cells of
// m_PrevSelectedCellMap again, then add the given range. An invalid range skips the last step, and
// nothing at all happens while selection is disabled.
void CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool)
{
    if (!m_bEnableSelection)
        return;
    const GridCellSpan span{minRow, minCol, maxRow, maxCol};
    const bool valid = IsValid(span);
    // Clearing a selection that holds nothing (each row a page adds) does nothing.
    if (!valid && m_SelectedCellMap.isEmpty() && m_PrevSelectedCellMap.isEmpty())
        return;
    // A copy, because ForgetSelection changes the map during the loop.
    const auto selected = m_SelectedCellMap;
    for (const GridCellPos &pos : selected) {
        SetItemState(pos.row, pos.col, GetItemState(pos.row, pos.col) & ~GCS_SELECTED);
        ForgetSelection(pos.row, pos.col); // a cell that went away is dropped from the map too
        // A cell that is also in the new range is left to the last loop. Going from rows 2 to 4 to
        // rows 3 to 5, this loop repaints row 2 and the last one rows 3 to 5.
        if (!valid || !span.contains(pos.row, pos.col))
            RedrawCell(pos.row, pos.col);
    }
    for (const GridCellPos &pos : std::as_const(m_PrevSelectedCellMap)) {
        if (SetItemState(pos.row, pos.col, GetItemState(pos.row, pos.col) | GCS_SELECTED))
            RedrawCell(pos.row, pos.col);
    }
    if (valid) {
        for (int row = minRow; row <= maxRow; ++row)
            for (int col = minCol; col <= maxCol; ++col) {
                const std::uint32_t state = GetItemState(row, col);
                if (!(state & GCS_SELECTED)) {
                    SetItemState(row, col, state | GCS_SELECTED);
                    RedrawCell(row, col);
                }
            }
    }
}

// Selects from m_SelectionStartCell to the given cell, in the shape that m_MouseMode asks for. A
// cell outside the allowed area returns early and keeps the selection as it was.
void CGridCtrl::OnSelecting(const GridCellPos &cell)
{
    switch (m_MouseMode) {
    case GMM_SELECT_ALL:
        SetSelectedRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1);
        break;
    case GMM_SELECT_COLUMNS:
        if (cell.col < m_nFixedCols || cell.col >= m_nCols || cell.row < 0 || cell.row >= m_nRows)
            return;
        // The smaller column goes first, so dragging to the left works too: a start in column 5
        // and a cell in column 2 select columns 2 to 5.
        SetSelectedRange(m_nFixedRows, std::min(m_SelectionStartCell.col, cell.col), m_nRows - 1,
                         std::max(m_SelectionStartCell.col, cell.col));
        break;
    case GMM_SELECT_ROWS:
        if (cell.row < m_nFixedRows || cell.row >= m_nRows || cell.col < 0 || cell.col >= m_nCols)
            return;
        SetSelectedRange(std::min(m_SelectionStartCell.row, cell.row), m_nFixedCols,
                         std::max(m_SelectionStartCell.row, cell.row), m_nCols - 1);
        break;
    case GMM_SELECT_CELLS:
        if (!IsValid(cell) || cell.row < m_nFixedRows || cell.col < m_nFixedCols)
            return;
        SetSelectedRange(std::min(m_SelectionStartCell.row, cell.row),
                         std::min(m_SelectionStartCell.col, cell.col),
                         std::max(m_SelectionStartCell.row, cell.row),
                         std::max(m_SelectionStartCell.col, cell.col));
        break;
    default:
        break;
    }
}

void CGridCtrl::OnEditSelectAll()
{
    if (m_bEnableSelection)
        SetSelectedRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1);
}

void CGridCtrl::OnFixedRowClick(const GridCellPos &cell)
{
    if (!IsValid(cell))
        return;
    // The mode is set before OnSelecting, which reads it. A click in the corner, where fixed rows
    // and columns meet, selects everything. For columns the caller must have set
    // m_SelectionStartCell.
    m_MouseMode = cell.col < m_nFixedCols ? GMM_SELECT_ALL : GMM_SELECT_COLUMNS;
    OnSelecting(cell);
}

void CGridCtrl::OnFixedColumnClick(const GridCellPos &cell)
{
    if (!IsValid(cell))
        return;
    m_MouseMode = cell.row < m_nFixedRows ? GMM_SELECT_ALL : GMM_SELECT_ROWS;
    OnSelecting(cell);
}

// Writes a value into the named field's column of the focus row and returns true only when the
// text really changed. A missing focus cell, the header row, an unknown field or an equal text
// gives false.
bool CGridCtrl::SetFocusRowValue(const QString &fieldName, const QString &value)
{
    const CGridCellObject *focus = GetCell(m_idCurrentCell.row, m_idCurrentCell.col);
    if (!focus || m_idCurrentCell.row == 0)
        return false;
    // This looks at the focus cell, not at the column being written: a read-only grid still takes
    // the value when the focus cell has a field type of -1, the default for a cell without a
    // field.
    if (IsReadOnly() && focus->fieldType >= 0)
        return false;
    const int col = FindFieldColumn(fieldName);
    if (col < 0)
        return false;
    if (GetItemText(m_idCurrentCell.row, col) == value)
        return false;
    SetItemText(m_idCurrentCell.row, col, value);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Data side

void CGridCtrl::StoreColumnWidth(int col, int width)
{
    // Text that is not well-formed XML ends the method here, with ShowFormat unchanged and no
    // message sent.
    QDomDocument doc;
    if (!doc.setContent(ShowFormat))
        return;
    // A column is found by its header text, so the WIDTH goes to the first ITEM whose text equals
    // it exactly.
    const QString header = GetItemText(0, col);
    const QDomNodeList items = doc.elementsByTagName(QStringLiteral("ITEM"));
    for (int i = 0; i < items.size(); ++i) {
        QDomElement item = items.at(i).toElement();
        if (item.text() == header) {
            item.setAttribute(QStringLiteral("WIDTH"), QString::number(width));
            break;
        }
    }
    // An indent of -1 writes the document without added line breaks or spaces, which keeps the
    // stored text compact.
    ShowFormat = doc.toString(-1);
    MessageArgs args;
    args.Target = Name;
    args.Value = ShowFormat;
    // The parent gets the complete format text under this grid's name, even when no ITEM matched
    // and no width was changed.
    SendMessage(parentWidget(), WM_DATACHANGE, WPARAM(MT_REFRESH_FOCUS_ROW), LPARAM(&args));
}
