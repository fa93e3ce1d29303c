/*
 * Keeps a list of page windows, draws a tab for each shown one and brings one page to the front at
 * a time. RecalcLayout computes the tab rectangles stored in m_pages, and painting, clicks and
 * tips all read those, so it has to run after pages are added or titles change; a resize runs it
 * too. A click goes through SetActivePage, which shows the page at once or starts the timer that
 * slides it in, and the page is then told by message. Commands from pages are answered here or
 * passed on to the parent window.
 */
#include "controls/CCoolTabCtrl.h"

#include "controls/CTabCtrlTemplate.h"
#include "controls/ControlContract.h"
#include "platform/Messages.h"
#include "shell/CTextTipWnd.h"
#include "shell/ResourceIcons.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kActiveIcon = 228;
constexpr int kInactiveIcon = 229;
constexpr int kIconSize = 16;
constexpr int kSlideInterval = 15;
// The slide takes one more tick than this to settle: eleven ticks of 15 ms, about 165 ms.
constexpr int kSlideTicks = 10;

} // namespace

CCoolTabCtrl::CCoolTabCtrl(QWidget *parent)
    : QWidget(parent)
{
    m_slideTimer.setInterval(kSlideInterval);
    // The timer repeats until slideStep stops it, so each path that ends a slide has to do so.
    connect(&m_slideTimer, &QTimer::timeout, this, &CCoolTabCtrl::slideStep);
}

CCoolTabCtrl::~CCoolTabCtrl()
{
    m_slideTimer.stop();
    // The list is emptied before the windows are deleted, so code reached during their destruction
    // finds no half-deleted entries. A page whose window is already gone holds null, which delete
    // ignores.
    const QList<PageEntry> pages = std::exchange(m_pages, {});
    for (const PageEntry &entry : pages)
        delete entry.window.data();
}

bool CCoolTabCtrl::Create(bool border, const QRect &rect, QWidget *parent, int windowStyle)
{
    // The low four bits are kept as the tab style: 0x13 gives 3, while 0x10 gives 0 and falls back
    // to TCS_TOP. This precedes PlaceControl because a resize raised by placing lays out the tabs
    // by m_nStyle.
    m_nStyle = windowStyle & 0xF;
    if (m_nStyle == 0)
        m_nStyle = TCS_TOP;
    if (!PlaceControl(this, parent, rect, &m_nControlId))
        return false;
    setAttribute(Qt::WA_StyledBackground, false);
    // Without tracking, move events come only while a button is held, and tips would not appear on
    // hovering.
    setMouseTracking(true);
    m_bBorder = border;
    m_font = QFont(QStringLiteral("宋体"));
    // textWidth measures with this font and paintEvent draws with it, so the laid-out widths fit
    // the titles.
    m_font.setPixelSize(12);
    setFont(m_font);
    m_hActiveIcon = QIcon(ResourcePixmap(kActiveIcon, kIconSize));
    m_hInactiveIcon = QIcon(ResourcePixmap(kInactiveIcon, kIconSize));
    m_pTitleTip = std::make_unique<CTextTipWnd>();
    m_pTitleTip->Create(this);
    m_pTitleTip->SetFont(m_font);
    show();
    return true;
}

int CCoolTabCtrl::textWidth(const QString &text) const
{
    return QFontMetrics(m_font).horizontalAdvance(text);
}

// AddPage asks for inset 0 as a first placement; layout and sliding use m_nFrameWidth + 1, which
// leaves room for the frame drawn around the page.
QRect CCoolTabCtrl::pageRect(int inset) const
{
    return Deflated(TabPageArea(width(), height(), m_nStyle), inset).toRect();
}

// The page becomes a child of this control and starts hidden; adding does not activate it. A null
// page is accepted and gives a tab without a window. The new tab has no computed rectangle until
// RecalcLayout runs.
void CCoolTabCtrl::AddPage(QWidget *page, const QString &title, int shown)
{
    PageEntry entry;
    entry.window = page;
    entry.title = title;
    entry.shown = shown;
    if (page) {
        if (page->parentWidget() != this)
            page->setParent(this);
        page->setGeometry(pageRect(0));
        page->hide();
    }
    m_pages.append(entry);
}

CTabCtrlTemplate *CCoolTabCtrl::AddTemplatePage(const QString &title, const QString &tip)
{
    auto *page = new CTabCtrlTemplate(this);
    page->SetTitle(title);
    page->OnInitDialog();
    AddPage(page, title, 1);
    // AddPage has just appended the entry, so the last one is this page.
    m_pages.last().tip = tip;
    return page;
}

void CCoolTabCtrl::RecalcLayout()
{
    if (m_pages.isEmpty())
        return;
    // Pages with shown 0 are measured as well, so widths, tabs and m_pages share one index; their
    // tabs keep their room in the row although they are not drawn.
    QList<int> widths;
    for (const PageEntry &entry : std::as_const(m_pages))
        widths.append(NaturalTabWidth(textWidth(entry.title), true));
    const QList<TabRect> tabs =
        LayoutTabs(TabRowRect(width(), height(), m_nStyle), widths, m_nStyle & TCS_EQUAL);
    // All pages get the final area, not just the active one, so a later switch without sliding
    // needs no geometry change.
    const QRect area = pageRect(m_nFrameWidth + 1);
    for (int i = 0; i < m_pages.size(); ++i) {
        m_pages[i].rect = tabs.at(i);
        if (m_pages[i].window)
            m_pages[i].window->setGeometry(area);
    }
}

void CCoolTabCtrl::SetActivePage(int index)
{
    if (index == ActivePage)
        return;
    if (ActivePage >= 0 && ActivePage < m_pages.size()) {
        m_pages[ActivePage].active = false;
        if (m_pages[ActivePage].window)
            m_pages[ActivePage].window->hide();
    }
    if (index < 0 || index >= m_pages.size())
        return;
    // The active state is held twice: drawTab takes the icon from this flag and the tab's shape
    // from ActivePage, so both have to change together.
    m_pages[index].active = true;
    ActivePage = index;
    if (QWidget *page = m_pages[index].window) {
        if (m_nStyle & TCS_SLIDE) {
            // The page is not shown here: the first tick places it at its starting position and
            // shows it. Resetting the count also restarts a slide that was still running for the
            // page left behind.
            m_nSlideTick = 0;
            m_slideTimer.start();
        } else {
            page->show();
        }
    }
    update();
}

// Moves the active page in from the left, one step per tick. With an area 200 wide the step is 20:
// tick 1 puts the page at x -189, tick 2 at -179, tick 10 at -19, and tick 11 sets the exact area
// and stops the timer.
void CCoolTabCtrl::slideStep()
{
    // The active page can be removed while it slides; the timer is then stopped and background
    // filling switched on again.
    if (ActivePage < 0 || ActivePage >= m_pages.size() || !m_pages[ActivePage].window) {
        m_slideTimer.stop();
        m_bErase = true;
        return;
    }
    QWidget *page = m_pages[ActivePage].window;
    const QRect area = pageRect(m_nFrameWidth + 1);
    const int w = area.width();
    ++m_nSlideTick;
    if (m_nSlideTick == 1) {
        // Integer division drops a remainder, 5 pixels for a width of 205; the last tick makes up
        // for it by setting the area itself.
        m_nSlideStep = w / kSlideTicks;
        page->show();
        page->setGeometry(11 - w, area.top(), w, area.height());
        // While this is false, paintEvent does not fill the background behind the moving page.
        m_bErase = false;
    } else if (m_nSlideTick <= kSlideTicks) {
        const int c = kSlideTicks + 1 - m_nSlideTick;
        const int right = w - c * m_nSlideStep;
        page->setGeometry(right - w + 1, area.top(), w, area.height());
    } else {
        m_slideTimer.stop();
        m_bErase = true;
        page->setGeometry(area);
    }
}

// Callers take the entry out of m_pages first, so whatever runs during destruction cannot find it
// there. Template pages have their controls destroyed before the window itself; other widgets are
// just deleted.
void CCoolTabCtrl::destroyEntry(PageEntry &entry)
{
    if (auto *page = qobject_cast<CTabCtrlTemplate *>(entry.window.data()))
        page->DestroyPageControls();
    delete entry.window.data();
}

void CCoolTabCtrl::RemoveAllPages()
{
    QList<PageEntry> pages = std::exchange(m_pages, {});
    for (PageEntry &entry : pages)
        destroyEntry(entry);
    repaint();
}

void CCoolTabCtrl::RemovePage(const QString &title)
{
    for (int i = 0; i < m_pages.size(); ++i) {
        // Titles may repeat; the first match is removed and the search ends.
        if (m_pages[i].title != title)
            continue;
        PageEntry entry = m_pages.takeAt(i);
        destroyEntry(entry);
        return;
    }
}

void CCoolTabCtrl::RemovePageAt(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    PageEntry entry = m_pages.takeAt(index);
    // ActivePage follows the entry it stood for: with page 3 active, removing page 1 makes it 2.
    // Removing the active page leaves -1, and no other page is opened in its place.
    if (ActivePage == index)
        ActivePage = -1;
    else if (ActivePage > index)
        --ActivePage;
    // Destruction comes last, when list and index already agree again.
    destroyEntry(entry);
}

QWidget *CCoolTabCtrl::GetPage(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index].window.data() : nullptr;
}

QString CCoolTabCtrl::GetPageTitle(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index].title : QString();
}

QString CCoolTabCtrl::GetPageTip(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index].tip : QString();
}

void CCoolTabCtrl::RenamePage(const QString &oldTitle, const QString &newTitle)
{
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i].title == oldTitle) {
            RenamePageAt(i, newTitle);
            return;
        }
    }
}

void CCoolTabCtrl::RenamePageAt(int index, const QString &newTitle)
{
    if (index < 0 || index >= m_pages.size())
        return;
    PageEntry &entry = m_pages[index];
    entry.title = newTitle;
    // A template page holds its own copy of the title, which has to match the entry's.
    if (auto *page = qobject_cast<CTabCtrlTemplate *>(entry.window.data()))
        page->SetTitle(newTitle);
    RecalcLayout();
    // This has an effect when no page is active: page 0 is then opened. With a valid active page
    // SetActivePage returns at once.
    SetActivePage(ActivePage >= 0 ? ActivePage : 0);
}

void CCoolTabCtrl::SetPageTip(const QString &title, const QString &tip)
{
    for (PageEntry &entry : m_pages) {
        if (entry.title == title) {
            entry.tip = tip;
            return;
        }
    }
}

void CCoolTabCtrl::SetPageTipAt(int index, const QString &tip)
{
    if (index >= 0 && index < m_pages.size())
        m_pages[index].tip = tip;
}

int CCoolTabCtrl::MovePageUp(int index)
{
    // Nothing moves for an index outside the list or for the first page: 0 or less answers 0, an
    // index past the end answers 1.
    if (index <= 0 || index >= m_pages.size())
        return index <= 0 ? 0 : 1;
    // Whole entries trade places, rectangles included, so the tabs look unmoved until RecalcLayout
    // runs.
    m_pages.swapItemsAt(index, index - 1);
    // The same page stays active: if page 2 is active, moving up 2 makes it 1, and moving up 3
    // makes it 3.
    if (ActivePage == index)
        ActivePage = index - 1;
    else if (ActivePage == index - 1)
        ActivePage = index;
    return 1;
}

TabRect CCoolTabCtrl::TabRectOf(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index].rect : TabRect();
}

TabContent CCoolTabCtrl::TabContentOf(int index) const
{
    if (index < 0 || index >= m_pages.size())
        return {};
    const PageEntry &entry = m_pages[index];
    // The text measure is passed as a callback, so the planning uses the same font as the drawing.
    return PlanTabContent(entry.rect, m_nStyle, index == ActivePage, true, entry.title,
                          [this](const QString &text) { return textWidth(text); });
}

// ---------------------------------------------------------------------------------------------
// Painting

void CCoolTabCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_bErase)
        painter.fillRect(rect(), palette().color(QPalette::Button));
    if (m_bBorder) {
        painter.setPen(palette().color(QPalette::Dark));
        // drawRect puts its right and bottom lines one pixel beyond the given size, so the
        // rectangle is shrunk by one to keep them inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (m_pages.isEmpty())
        return;
    painter.setFont(m_font);
    const TabRect area = TabPageArea(width(), height(), m_nStyle);
    const QColor face = palette().color(QPalette::Button);
    const QColor shadow = palette().color(QPalette::Dark);
    // Right and bottom are exclusive edges here, hence the - 1: a rectangle from 0 to 100 gets its
    // last line at 99.
    const auto frame = [&](const TabRect &r, const QColor &light, const QColor &dark) {
        painter.setPen(light);
        painter.drawLine(r.left, r.top, r.right - 1, r.top);
        painter.drawLine(r.left, r.top, r.left, r.bottom - 1);
        painter.setPen(dark);
        painter.drawLine(r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
        painter.drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
    };
    // Width 1 draws the outer line and width 2 adds an inner one; other widths draw no frame.
    if (m_nFrameWidth == 1 || m_nFrameWidth == 2)
        frame(area, Qt::white, Qt::black);
    if (m_nFrameWidth == 2)
        frame(Deflated(area, 1), face, shadow);
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i].shown == 0) {
            // A page switched off by shown 0 has its window hidden at the next paint, even if it
            // is the active one.
            if (m_pages[i].window)
                m_pages[i].window->hide();
            continue;
        }
        drawTab(painter, i);
    }
}

void CCoolTabCtrl::drawTab(QPainter &painter, int index)
{
    const PageEntry &entry = m_pages[index];
    const bool active = index == ActivePage;
    const int L = entry.rect.left;
    const int T = entry.rect.top;
    const int R = entry.rect.right;
    const int B = entry.rect.bottom;
    const QColor face = palette().color(QPalette::Button);
    const QColor shadow = palette().color(QPalette::Dark);
    const auto fill = [&](int l, int t, int r, int b) { painter.fillRect(QRect(l, t, r - l, b - t), face); };
    // Joins each point to the next, so three points give two lines.
    const auto line = [&](const QColor &colour, std::initializer_list<QPoint> points) {
        painter.setPen(colour);
        const QPoint *p = points.begin();
        for (std::size_t i = 1; i < points.size(); ++i)
            painter.drawLine(p[i - 1], p[i]);
    };
    int t = T;
    int b = B;
    // Bottom tabs: the active one is filled from two pixels above its rectangle, toward the page,
    // and its sides start one pixel higher; an inactive one ends one pixel short.
    if (m_nStyle & TCS_BOTTOM) {
        if (active) {
            fill(L, T - 2, R, B);
            t = T - 1;
        } else {
            b = B - 1;
        }
        fill(L, T, R, B);
        line(Qt::white, {QPoint(L, t), QPoint(L, b - 1)});
        line(shadow, {QPoint(L + 1, b - 2), QPoint(L + 1, b - 1), QPoint(R - 1, b - 1)});
        line(shadow, {QPoint(R - 2, b - 2), QPoint(R - 1, b - 2), QPoint(R - 1, t - 1)});
        line(Qt::black, {QPoint(L + 2, b), QPoint(R - 2, b), QPoint(R, b - 2)});
        line(Qt::black, {QPoint(R, t), QPoint(R, b - 1)});
    } else {
        // Other styles: the active tab is filled one pixel below its rectangle, toward the page,
        // while an inactive one starts two pixels lower and so looks set back.
        if (active) {
            fill(L, T, R, B + 1);
        } else {
            t = T + 2;
            fill(L, t, R, B);
        }
        // The step from (L, t + 2) to (L + 2, t) cuts the upper left corner.
        line(Qt::white, {QPoint(L, b), QPoint(L, t + 2), QPoint(L + 2, t), QPoint(R, t)});
        line(shadow, {QPoint(R - 1, t), QPoint(R - 1, b)});
        line(Qt::black, {QPoint(R, t + 1), QPoint(R, b)});
    }
    const TabContent content = TabContentOf(index);
    if (content.icon) {
        const QIcon &icon = entry.active ? m_hActiveIcon : m_hInactiveIcon;
        icon.paint(&painter, QRect(content.iconPos, QSize(kIconSize, kIconSize)));
    }
    if (!content.text.isEmpty()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        // Clipping keeps a long title inside its own tab. It has to be switched off again because
        // the same painter goes on to draw the next tab.
        painter.setClipRect(content.textRect.toRect());
        painter.drawText(content.textRect.toRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         content.text);
        painter.setClipping(false);
    }
}

void CCoolTabCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize during a slide would otherwise leave the newly exposed background unfilled.
    m_bErase = true;
    RecalcLayout();
    update();
}

// ---------------------------------------------------------------------------------------------
// Mouse

void CCoolTabCtrl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        for (int i = 0; i < m_pages.size(); ++i) {
            // Tabs that are not shown still have a rectangle, so the flag has to be tested as
            // well.
            if (m_pages[i].shown == 0 || !m_pages[i].rect.contains(point))
                continue;
            SetActivePage(i);
            QPointer<QWidget> page = m_pages[i].window;
            MessageArgs args;
            // Sent for a click on the tab that is already active too, although SetActivePage then
            // does nothing.
            SendMessage(page, WM_DATACHANGE, MT_TAB_CHANGED, LPARAM(&args));
            // The page's handler may have changed m_pages, so the loop must not go on with its
            // index.
            break;
        }
    }
    QWidget::mousePressEvent(event);
}

void CCoolTabCtrl::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    bool shown = false;
    for (const PageEntry &entry : std::as_const(m_pages)) {
        if (entry.tip.isEmpty() || !entry.rect.contains(point))
            continue;
        if (m_pTitleTip)
            m_pTitleTip->Show(entry.rect.toRect(), QStringLiteral("  ") + entry.tip + QStringLiteral("  "), 0);
        shown = true;
        break;
    }
    // Moving off the tabs, or onto one without a tip, takes down the tip shown before.
    if (!shown && m_pTitleTip)
        m_pTitleTip->Hide();
    QWidget::mouseMoveEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Commands

bool CCoolTabCtrl::event(QEvent *e)
{
    if (platform::WindowMessage *m = platform::asWindowMessage(e)) {
        if (m->message() == WM_DATACHANGE) {
            // The handler's answer goes back to the sender in the message itself; returning true
            // just marks the event as handled.
            m->result = OnDataChange(int(m->wParam), m->lParam);
            return true;
        }
        if (m->message() == WM_SENDTOWND) {
            m->result = OnSendToWnd(m->wParam, m->lParam);
            return true;
        }
    }
    return QWidget::event(e);
}

LRESULT CCoolTabCtrl::OnSendToWnd(WPARAM wParam, LPARAM lParam)
{
    // Passed on unchanged with the parent's answer, so a page can reach the outer window without
    // knowing that a tab control lies between.
    return SendMessage(parentWidget(), WM_SENDTOWND, wParam, lParam);
}

LRESULT CCoolTabCtrl::OnDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    if (HandleCommonCommand(this, code))
        return 1;
    switch (code) {
    case MT_ASSIST_INPUT:
        SendMessage(parentWidget(), WM_DATACHANGE, MT_ASSIST_INPUT, lParam);
        // The parent's answer is dropped, and the sender gets 0 even when the parent handled the
        // request.
        return 0;
    case MT_CLOSE:
        // Posted, not sent, so the parent handles the close after this handler has returned. The
        // answer says whether it was queued.
        return PostMessage(parentWidget(), WM_DATACHANGE, MT_CLOSE, 0) ? 1 : 0;
    case MT_TAB_PAGE:
        if (!args)
            return 0;
        // Tells a page whether it is the active one: "1" if args->Sender is the active page's
        // window, else "0". The return value 1 means answered, not active.
        args->Value = QStringLiteral("0");
        if (ActivePage >= 0 && ActivePage < m_pages.size() && m_pages[ActivePage].window
            && m_pages[ActivePage].window.data() == args->Sender)
            args->Value = QStringLiteral("1");
        return 1;
    case MT_REFRESH_FOCUS_ROW:
        if (!args)
            return 0;
        // Puts this control's name before the target, so Name "tabs" and target "grid" become
        // "tabs;grid", and then hands the message up. The change is made in the sender's own
        // arguments.
        args->Target = Name + u';' + args->Target;
        SendMessage(parentWidget(), WM_DATACHANGE, MT_REFRESH_FOCUS_ROW, lParam);
        return 1;
    default:
        return 0;
    }
}
