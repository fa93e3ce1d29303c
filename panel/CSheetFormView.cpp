/*
 * Shows module windows as the main view's tab page by rebuilding one panel engine on a scrolled
 * canvas. WM_REFRESHVIEW leads to OnRefreshSheet, which fills the engine's open settings, destroys
 * the old controls, loads the design and then requests its data. PlaceDesign sizes the canvas and
 * returns the scale for the controls. Messages that controls send to the canvas are passed on to
 * the view, whose event() hands them to the engine. The current tab's record comes from a source
 * shared by all views.
 */
#include "panel/CSheetFormView.h"

#include "panel/PanelKeys.h"
#include "platform/Messages.h"
#include "foundation/MessageType.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

CSheetFormView::CurrentTabRecordSource &tabRecordSource()
{
    static CSheetFormView::CurrentTabRecordSource source;
    return source;
}

// False when no source is installed; the record then keeps what the caller put in it.
bool currentTabRecord(SheetRecord *record)
{
    return tabRecordSource() && tabRecordSource()(record);
}

// The scrolled surface the controls live on. Commands that controls send to their parent window
// go on to the view.
class SheetCanvas : public QWidget {
public:
    SheetCanvas(QWidget *view)
        : m_view(view)
    {
    }

protected:
    bool event(QEvent *e) override
    {
        platform::WindowMessage *m = platform::asWindowMessage(e);
        if (!m || (m->message() != WM_SENDTOWND && m->message() != WM_DATACHANGE))
            return QWidget::event(e);
        // Sent, not posted, so the view's answer gets back to the control that asked.
        m->result = SendMessage(m_view, m->message(), m->wParam, m->lParam);
        return true;
    }

private:
    QWidget *m_view;
};

} // namespace

CSheetFormView::CSheetFormView(QWidget *parent)
    : QScrollArea(parent)
    , m_canvas(new SheetCanvas(this))
    , m_panel(this)
{
    setFrameShape(QFrame::NoFrame);
    // The canvas must keep the size PlaceDesign gives it; a resizable widget would be fitted to
    // the viewport by the scroll area.
    setWidgetResizable(false);
    setWidget(m_canvas);
    m_canvas->resize(100, 100);
    m_panel.WindowName = QStringLiteral("Dlg0");
    qApp->installEventFilter(this);
}

CSheetFormView::~CSheetFormView()
{
    qApp->removeEventFilter(this);
    DestroySheetControls();
}

void CSheetFormView::SetCurrentTabRecordSource(CurrentTabRecordSource source)
{
    tabRecordSource() = std::move(source);
}

QWidget *CSheetFormView::ControlParent()
{
    return m_canvas;
}

QSize CSheetFormView::ScrollSize() const
{
    return m_canvas->size();
}

LRESULT CSheetFormView::OnRefreshSheet(const SheetRecord *record)
{
    PanelEngine &p = m_panel;
    if (record) {
        // The same window again is rebuilt only when its design was saved since it was built.
        if (record->moduleId == p.ModelId && !p.StoredDesignChanged())
            return 0;
        p.ModelId = record->moduleId;
        p.Caption = record->moduleName;
        p.OpenReadOnly = record->readOnly;
        p.OpenNoAdd = record->noAdd;
        p.OpenNoDelete = record->noDelete;
        SheetRecord current;
        // The current tab's own parameter text, when it has one, goes before the one in the
        // record.
        if (currentTabRecord(&current) && !current.parameter.isEmpty())
            p.OpenParams = current.parameter;
        else
            p.OpenParams = record->parameter;
    } else {
        // This path has no same-module check, so a refresh without a record always rebuilds the
        // panel. If no source answers, the fields take the defaults of SheetRecord.
        SheetRecord current;
        currentTabRecord(&current);
        p.ModelId = current.moduleId;
        p.Caption = current.moduleName;
        p.OpenReadOnly = current.readOnly;
        p.OpenNoAdd = current.noAdd;
        p.OpenNoDelete = current.noDelete;
        p.OpenParams = current.parameter;
    }
    // A tab's window is a module's, opened with the rights of the tree.
    p.OpenedAsModule = true;
    // The old controls must go before LoadSheetDesign builds new ones in the same canvas.
    DestroySheetControls();
    if (LoadSheetDesign())
        RequestSheetData(1);
    // Without its design (the request failed and was reported) the tab does not stay empty.
    else if (p.DesignRequestFailed())
        PostMessage(g_hMainWnd, WM_REMOVESHEET, 0, 0);
    update();
    return 0;
}

bool CSheetFormView::LoadSheetDesign()
{
    return m_panel.LoadDesign();
}

void CSheetFormView::CreateSheetControls(const std::vector<std::unique_ptr<CDlgFile1>> &records,
                                         QWidget *parent, QList<CtrlEntry> *list, int dx, int dy,
                                         float fx, float fy)
{
    // DesignScale takes the factors before the offsets, the reverse of this method's parameter
    // order.
    m_panel.CreateControls(records, parent, list, DesignScale{fx, fy, dx, dy});
}

void CSheetFormView::RequestSheetData(int firstFill)
{
    m_panel.RequestData(firstFill);
}

LRESULT CSheetFormView::OnSheetAction(WPARAM code, LPARAM lParam)
{
    return m_panel.OnAction(code, lParam);
}

LRESULT CSheetFormView::OnSheetHotKey(int keyId)
{
    return m_panel.OnHotKey(keyId);
}

void CSheetFormView::DestroySheetControls()
{
    m_panel.DestroyControls();
}

DesignScale CSheetFormView::PlaceDesign(int width, int height)
{
    // This is the viewport size without scroll bars, so bars still showing for the previous design
    // do not change the scale.
    const QSize client = maximumViewportSize();
    const int cw = client.width();
    const int ch = client.height();
    DesignScale s;
    int tw = width;
    // The design's height includes a 25-pixel caption; a design no taller than that is laid out
    // unscaled vertically.
    const int designHeight = height - 25;
    int th = designHeight;
    // Designs are only enlarged, each axis by itself. A 1000 x 625 design in a 1200 x 800 client
    // gets fx = 1200 / 1000 = 1.2 and fy = 800 / 600, about 1.33, on a 1200 x 800 canvas. In a
    // smaller client the factor stays 1 and the canvas keeps the design's size, so the view
    // scrolls.
    if (cw > width && width > 0) {
        s.fx = float(cw) / float(width);
        tw = cw;
    }
    if (designHeight > 0 && ch > designHeight) {
        s.fy = float(ch) / float(designHeight);
        th = ch;
    } else if (designHeight <= 0) {
        th = qMax(ch, height);
    }
    const float scaledW = float(width) * s.fx;
    // The full height, caption included, is scaled here, so dy stays 0 for designs taller than 25.
    // For a height of 20 in a 500-pixel client, fy is 1 and dy = (500 - 20) / 2 = 240.
    const float scaledH = float(height) * s.fy;
    s.dx = float(cw) >= scaledW ? int((float(cw) - scaledW) * 0.5f) : 0;
    s.dy = float(ch) >= scaledH ? int((float(ch) - scaledH) * 0.5f) : 0;
    m_canvas->resize(qMax(tw, 1), qMax(th, 1));
    return s;
}

// The code is ignored: however the panel closes, the main window is told to remove the sheet.
void CSheetFormView::ClosePanel(int)
{
    SendMessage(g_hMainWnd, WM_REMOVESHEET, 0, 0);
}

bool CSheetFormView::event(QEvent *e)
{
    platform::WindowMessage *m = platform::asWindowMessage(e);
    if (!m)
        return QScrollArea::event(e);
    const UINT msg = m->message();
    if (msg == WM_DATACHANGE)
        m->result = OnSheetAction(m->wParam, m->lParam);
    else if (msg == WM_SENDTOWND)
        m->result = m_panel.RouteToNamedControl(m->wParam, m->lParam);
    else if (msg == WM_SOCKETRET)
        m->result = m_panel.OnWindowDataResult(m->wParam, m->lParam);
    else if (msg == WM_REFRESHVIEW)
        m->result = OnRefreshSheet(reinterpret_cast<const SheetRecord *>(m->lParam));
    else
        return QScrollArea::event(e);
    return true;
}

bool CSheetFormView::eventFilter(QObject *watched, QEvent *e)
{
    const QKeyEvent *key = HostKeyPress(this, watched, e);
    if (!key)
        return false;
    // Registered hot keys reach the window as hot-key presses.
    if (const int vk = RegisteredHotKey(m_panel, *key)) {
        OnSheetHotKey(vk);
        return true;
    }
    // Unlike in the pop-up window, the window type plays no part and Enter is treated like Tab.
    // The key is swallowed only when AskFocusedControl returns true.
    if (IsTabKey(*key) || IsEnterKey(*key))
        return m_panel.AskFocusedControl();
    return false;
}
