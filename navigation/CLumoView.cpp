/*
 * Shows either a tree of module buttons or a paged panel of items, both as child widgets over a
 * background picture. Work arrives through event(), which hands window messages to the On methods:
 * a successful login posts the start message, that message loads the tree, and a pressed button
 * unfolds its branch, redraws connectors and opens its module. Both loaders call ClearView first,
 * then fill NodeButtons and Connectors, or PanelItems. scrollTo moves these widgets themselves, so
 * their positions already include the scroll offset. In the tree, layout must come before
 * connectors, which are computed from the buttons' geometry.
 */
#include "navigation/CLumoView.h"

#include "admin/CLogin.h"
#include "data/ReplyRows.h"
#include "data/CDataGateway.h"
#include "data/CDlgFile1.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "navigation/CStaticBtn.h"
#include "navigation/CTransStatic.h"
#include "navigation/ModuleNodeOpener.h"
#include "navigation/NavItemKind.h"
#include "navigation/NavPanelItems.h"
#include "navigation/NavigatePanelStore.h"
#include "navigation/PanelHint.h"
#include "navigation/NodeIcons.h"
#include "navigation/TreeQueries.h"
#include "navigation/TreeShownNodes.h"
#include "platform/Prompt.h"
#include "shell/CMainFrame.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

namespace {

// Rounds the quotient up, for a of 0 or more and b above 0: 8 by 8 gives 1, 9 by 8 gives 2, 0
// gives 0.
int ceilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

} // namespace

UINT CLumoView::StartViewMessage()
{
    // The number is assigned at run time, so event() compares against it and cannot use it as a
    // constant. The static registers the name only once.
    static const UINT message = RegisterWindowMessage(QStringLiteral("WM_STARTVIEW"));
    return message;
}

CLumoView::CLumoView(CMainFrame *frame, QWidget *parent) : QWidget(parent), m_pFrame(frame)
{
    setObjectName(QStringLiteral("CLumoView"));
    // A click must give the view keyboard focus, or the Ctrl key events counted below would not
    // reach it.
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    StartViewMessage();
}

CLumoView::~CLumoView()
{
    // Runs while the scroll bars and the hint still exist: ClearView uses them, and the QWidget
    // base destroys them only afterwards as children.
    ClearView();
}

bool CLumoView::OnInitialUpdate()
{
    {
        // The inner block destroys the login dialog before the view goes on loading.
        CLogin login(m_pFrame, this);
        if (login.DoModal() != 1)
            return false;
    }
    // Queued rather than called directly: the tree is read when the event loop delivers the
    // message.
    PostMessage(this, StartViewMessage());
    LoadBackground();
    g_hMainWnd = m_pFrame ? static_cast<QObject *>(m_pFrame) : static_cast<QObject *>(window());
    return true;
}

// On failure it tells the user the path and leaves a null picture with BackgroundLoaded 0, which
// makes paintEvent draw nothing over the white window colour.
bool CLumoView::LoadBackground()
{
    const QString path = ProgramPath(QStringLiteral("\\Res\\background.jpg"));
    Background = QImage(path);
    BackgroundLoaded = Background.isNull() ? 0 : 1;
    if (!BackgroundLoaded)
        platform::prompt().messageBox(this, QStringLiteral("无法打开图片文件: ") + path,
                                      QStringLiteral("CPicture Error"), platform::MB_OK);
    return BackgroundLoaded != 0;
}

LRESULT CLumoView::OnStartView(WPARAM, LPARAM)
{
    LoadModuleTree();
    if (m_pFrame)
        m_pFrame->RunStartStep();
    return 0;
}

LRESULT CLumoView::OnRefreshView(WPARAM, LPARAM)
{
    LoadBackground();
    LoadModuleTree();
    update();
    return 0;
}

void CLumoView::ClearView()
{
    // Scrolls back while the widgets are still listed, so BackgroundRect and m_scrollPos return to
    // the origin that new items are placed against.
    scrollTo(QPoint());
    // Both bars are created together, so testing one is enough. scrollTo does not set their
    // values, hence the reset here; the signals are blocked because the position is already zero.
    if (m_pHorz) {
        const QSignalBlocker horz(m_pHorz);
        const QSignalBlocker vert(m_pVert);
        m_pHorz->setValue(0);
        m_pVert->setValue(0);
    }
    if (m_pHint)
        m_pHint->hide();
    for (QWidget *item : std::as_const(PanelItems))
        delete item;
    // The list must be emptied at once, since it now holds only dangling pointers that scrollTo
    // and ShowPageItems would follow.
    PanelItems.clear();
    for (CStaticBtn *button : std::as_const(NodeButtons))
        delete button;
    NodeButtons.clear();
    RemoveConnectors(true);
}

void CLumoView::RemoveConnectors(bool all)
{
    // Keeping one leaves the connector made first, which LoadModuleTree draws for the root before
    // any node can be pressed.
    const int keep = all ? 0 : 1;
    while (Connectors.size() > keep)
        delete Connectors.takeLast();
}

int CLumoView::navigatePage() const
{
    return m_pFrame ? m_pFrame->NavigationPage() : m_nOwnPage;
}

void CLumoView::setNavigatePage(int page)
{
    if (m_pFrame)
        m_pFrame->NavigationPage() = page;
    else
        m_nOwnPage = page;
}

QPoint CLumoView::panelOffset(const CDlgFile1 &root) const
{
    // A panel 600 wide in a view 1000 wide starts at 200; one 1400 wide would give -200 and is
    // held at 0, so its left edge stays reachable by scrolling.
    return QPoint(std::max(0, (width() - root.Width) / 2), std::max(0, (height() - root.Height) / 2));
}

void CLumoView::applyPanelExtent(const QSize &extent)
{
    // Comes before the rectangle is set, because the new scroll sizes may call scrollTo, which
    // shifts BackgroundRect.
    SetScrollSizes(QSize(extent.width() + 30, extent.height() + 30));
    BackgroundRect = QRect(0, 0, std::max(extent.width() + 30, width()),
                           std::max(extent.height() + 30, height()));
}

StoredPanel CLumoView::readStoredPanel() const
{
    if (!m_pFrame)
        return {};
    return ReadPanelByName(*m_pFrame->DataGateway().UseConnection(), m_pFrame->NavigateName());
}

std::unique_ptr<CDlgFile1> CLumoView::readPanel() const
{
    return readStoredPanel().root;
}

QString CLumoView::HintText() const
{
    // isHidden tells whether the label itself was hidden, so the text is reported even while the
    // whole view is not on screen yet.
    return m_pHint && !m_pHint->isHidden() ? m_pHint->text() : QString();
}

void CLumoView::showHint(const QString &text)
{
    // The label is made once and reused; ClearView only hides it.
    if (!m_pHint) {
        m_pHint = new QLabel(this);
        m_pHint->setObjectName(QStringLiteral("NavigateHint"));
        m_pHint->setWordWrap(true);
        m_pHint->setAlignment(Qt::AlignCenter);
        m_pHint->setTextFormat(Qt::PlainText); // panel names are shown as text
        m_pHint->setAutoFillBackground(true);
        m_pHint->setMargin(12);
    }
    m_pHint->setText(text);
    // Must follow setText, because the height is computed from the wrapped text.
    placeHint();
    m_pHint->show();
    m_pHint->raise();
}

void CLumoView::placeHint()
{
    if (!m_pHint)
        return;
    // A view 800 wide gives 760, cut to 480 and placed at x 160; a view 300 wide gives 260 at x
    // 20.
    const int w = std::clamp(width() - 40, 100, 480);
    const int h = m_pHint->heightForWidth(w);
    m_pHint->setGeometry((width() - w) / 2, std::max(0, (height() - h) / 2), w, h);
}

void CLumoView::LoadNavigatePanel()
{
    ViewMode = 1;
    ClearView();
    update();
    const StoredPanel stored = readStoredPanel();
    // The view says which step is missing rather than staying empty.
    if (!stored.root) {
        showHint(MissingPanelHint(stored, m_pFrame ? m_pFrame->NavigateName() : QString()));
        return;
    }
    // The reference points into stored, which therefore has to live until the items are made.
    const CDlgFile1 &root = *stored.root;
    // The page shown last belongs to the panel it was shown on; another panel starts afresh.
    if (stored.autoId != m_nPagePanelId) {
        m_nPagePanelId = stored.autoId;
        setNavigatePage(0);
    }
    // Page 0 or below counts as not chosen yet, which is how the reset above leads to the panel's
    // own start page.
    if (navigatePage() <= 0)
        setNavigatePage(StartPageShown(root.Int5));
    const int page = navigatePage();
    // Buttons always; text and picture items of the page and of every page.
    const QSize extent = createPanelItems(root, [page](const CDlgFile1 &child) {
        return child.Kind == kNavButton
            || ((child.Kind == kNavText || child.Kind == kNavPicture) && (child.Int5 == page || child.Int5 < 0));
    });
    if (page >= 0) {
        CurrentPage = page;
        ShowPageItems();
    }
    applyPanelExtent(extent);
    // Also true for an empty list, so a panel that yields no items gets the hint as well. isHidden
    // is used because isVisible would be false for every item while the view is not shown.
    if (std::none_of(PanelItems.cbegin(), PanelItems.cend(), [](const QWidget *item) { return !item->isHidden(); }))
        showHint(EmptyPanelHint(stored.name));
    update();
}

// Buttons are passed over and keep their visibility. A negative page number marks an item that
// belongs to every page.
void CLumoView::ShowPageItems()
{
    bool pageLoaded = false;
    for (QWidget *item : std::as_const(PanelItems)) {
        const int kind = GetNavItemKind(item);
        if (kind != kNavText && kind != kNavPicture)
            continue;
        const int page = NavItemPage(item);
        if (page == CurrentPage)
            pageLoaded = true;
        item->setVisible(page == CurrentPage || page < 0);
        if (kind == kNavText)
            update(item->geometry());
    }
    // The page counts as loaded when at least one text or picture item carries its number. Loading
    // waits until the loop has ended because it appends to PanelItems.
    if (CurrentPage >= 0 && !pageLoaded)
        LoadNavigatePage();
}

// Reads the panel again and adds only this page's texts and pictures; the buttons and every-page
// items already exist from LoadNavigatePanel.
void CLumoView::LoadNavigatePage()
{
    const std::unique_ptr<CDlgFile1> panel = readPanel();
    if (!panel)
        return;
    const int page = CurrentPage;
    const QSize extent = createPanelItems(*panel, [page](const CDlgFile1 &child) {
        return (child.Kind == kNavText || child.Kind == kNavPicture) && child.Int5 == page;
    });
    const QPoint position = ScrollPosition();
    applyPanelExtent(extent);
    // applyPanelExtent puts the rectangle back at 0,0, while the items stand where scrolling moved
    // them. With the view scrolled down by 50, the rectangle has to start at y -50 to line up with
    // them.
    BackgroundRect.translate(-position);
}

QSize CLumoView::createPanelItems(const CDlgFile1 &root,
                                  const std::function<bool(const CDlgFile1 &)> &wanted)
{
    // Centred as at load, relative to the scroll origin the items were made at; the extent
    // counts every item, made or not.
    const QPoint offset = panelOffset(root);
    QSize extent(100, 100);
    for (const auto &child : root.Children) {
        // Kept free of the scroll position so that the extent does not depend on it. With an
        // offset of 200 and Left 10 the item lies at 210; scrolled by 50, its widget is created at
        // 160.
        const QRect r(offset.x() + child->Left, offset.y() + child->Top, child->Width, child->Height);
        extent = extent.expandedTo(QSize(r.x() + r.width(), r.y() + r.height()));
        if (!wanted(*child))
            continue;
        if (QWidget *item = CreateNavItem(*child, r.translated(-ScrollPosition()), this, NavItemUse::RunTime)) {
            PanelItems.append(item);
            update(item->geometry());
        }
    }
    return extent;
}

LRESULT CLumoView::OnRefreshTransparentWindow(WPARAM, LPARAM lParam)
{
    CurrentPage = int(lParam);
    // Storing the page, not just showing it, lets a switch to the tree and back return to it,
    // provided it is above 0.
    setNavigatePage(CurrentPage);
    ShowPageItems();
    return 0;
}

// Unlike LoadBackground, it shows no message when the file cannot be read; the view is then left
// without a picture.
void CLumoView::ReloadBackground()
{
    const QImage picture(ProgramPath(QStringLiteral("\\Res\\background.jpg")));
    Background = picture;
    BackgroundLoaded = picture.isNull() ? 0 : 1;
    update();
}

QPoint CLumoView::ScrollPosition() const
{
    return m_scrollPos;
}

void CLumoView::SetScrollSizes(const QSize &total)
{
    m_scrollSize = total;
    updateScrollBars();
}

void CLumoView::updateScrollBars()
{
    if (!m_pHorz) {
        m_pHorz = new QScrollBar(Qt::Horizontal, this);
        m_pHorz->setObjectName(QStringLiteral("HorzScroll"));
        m_pVert = new QScrollBar(Qt::Vertical, this);
        m_pVert->setObjectName(QStringLiteral("VertScroll"));
        // Each bar changes its own axis and takes the other from m_scrollPos, so the two do not
        // overwrite each other.
        connect(m_pHorz, &QScrollBar::valueChanged, this,
                [this](int x) { scrollTo(QPoint(x, m_scrollPos.y())); });
        connect(m_pVert, &QScrollBar::valueChanged, this,
                [this](int y) { scrollTo(QPoint(m_scrollPos.x(), y)); });
    }
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool horz = m_scrollSize.width() > width();
    const bool vert = m_scrollSize.height() > height();
    // A visible bar takes its thickness from the other direction. In a view of 400 by 300 with 16
    // pixel bars and a total of 630 by 250, only the horizontal bar shows, the usable height is
    // 284 and the horizontal range is 0 to 230.
    const int w = width() - (vert ? bar : 0);
    const int h = height() - (horz ? bar : 0);
    m_pHorz->setGeometry(0, height() - bar, w, bar);
    m_pVert->setGeometry(width() - bar, 0, bar, h);
    // Shrinking the range below the current value makes the bar change it and emit valueChanged,
    // so enlarging the view pulls the content back through scrollTo.
    m_pHorz->setRange(0, std::max(0, m_scrollSize.width() - w));
    m_pHorz->setPageStep(std::max(1, w));
    m_pVert->setRange(0, std::max(0, m_scrollSize.height() - h));
    m_pVert->setPageStep(std::max(1, h));
    m_pHorz->setVisible(horz);
    m_pVert->setVisible(vert);
    // Items created after the bars would otherwise lie on top of them.
    m_pHorz->raise();
    m_pVert->raise();
    // An axis without a bar must return to 0, as the user would have no means to scroll it back.
    if (!horz || !vert)
        scrollTo(QPoint(horz ? m_scrollPos.x() : 0, vert ? m_scrollPos.y() : 0));
}

void CLumoView::scrollTo(const QPoint &position)
{
    // Old minus new position: going from 0 to 50 gives -50, so the widgets move up as the view
    // moves down. The hint and the bars are left out and stay fixed in the window.
    const QPoint delta = m_scrollPos - position;
    if (delta.isNull())
        return;
    m_scrollPos = position;
    for (QWidget *item : std::as_const(PanelItems))
        item->move(item->pos() + delta);
    for (CStaticBtn *button : std::as_const(NodeButtons))
        button->move(button->pos() + delta);
    for (CTransStatic *connector : std::as_const(Connectors))
        connector->move(connector->pos() + delta);
    BackgroundRect.translate(delta);
    update();
}

void CLumoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeHint();
    // The bars do not exist before the first SetScrollSizes, and resize events can come earlier.
    if (m_pHorz)
        updateScrollBars();
}

void CLumoView::ToggleView()
{
    if (ViewMode == 1)
        LoadModuleTree();
    else
        LoadNavigatePanel();
}

void CLumoView::LoadModuleTree()
{
    ViewMode = 0;
    ClearView();

    // The caption is kept in a global and read only while empty. If the query fails, the root
    // simply has no caption.
    if (g_strMainCaption.isEmpty()) {
        CGetData reply;
        if (TreeQuery(QStringLiteral("select MainWndCaption from System"), &reply)) {
            const auto rows = ReplyTextRows(reply.DataXml);
            if (!rows.isEmpty())
                g_strMainCaption = rows.first().value(QStringLiteral("MAINWNDCAPTION"));
        }
    }

    // The root must be the first entry of NodeButtons. Its NodeId and ParentId are both 0, so
    // loops looking for children or parents start at index 1; otherwise the root would be found as
    // its own child.
    auto *root = new CStaticBtn;
    root->NodeId = 0;
    root->Create(g_strMainCaption, kRootStyle, QRect(0, 0, 150, 60), this, 0);
    root->ClosedIcon = MainIconPixmap();
    root->ParentId = 0;
    root->Level = 0;
    root->NodeType = -1;
    NodeButtons.append(root);

    CGetData reply;
    // In the order of the ids: an engine may return saved rows in another order each time.
    if (TreeQuery(QStringLiteral("select ID,ParentID,NodeType,NodeName from model order by ID"), &reply)) {
        const auto rows = ReplyTextRows(reply.DataXml);
        // Without the design right only the modules of the user's rights tree show, with the
        // folders on their way; a designer sees the whole tree.
        std::optional<QSet<int>> shown;
        // An unset optional means no filter, whereas an empty set hides every row. The parent map
        // is filled from all rows before any is dropped, so folders above a permitted module can
        // be found.
        if (!g_nMayDesign) {
            QHash<int, int> parentOf;
            for (const auto &row : rows)
                parentOf.insert(row.value(QStringLiteral("ID")).toInt(),
                                row.value(QStringLiteral("PARENTID")).toInt());
            shown = NodesShownWithoutDesignRight(parentOf, rightsTree());
        }
        int number = 0;
        for (const auto &row : rows) {
            if (shown && !shown->contains(row.value(QStringLiteral("ID")).toInt()))
                continue;
            auto *button = new CStaticBtn;
            button->NodeId = row.value(QStringLiteral("ID")).toInt();
            // Created without a size, because layoutChildren gives the geometry later. The running
            // number counts only shown rows and starts at 1, as the root has 0.
            button->Create(row.value(QStringLiteral("NODENAME")), kNodeStyle, QRect(), this,
                           ++number);
            button->ParentId = row.value(QStringLiteral("PARENTID")).toInt();
            button->SetNodeType(row.value(QStringLiteral("NODETYPE")).toInt());
            // Only the first level starts visible; deeper nodes appear through ShowPath when a
            // node above them is pressed.
            button->setVisible(button->ParentId == 0);
            NodeButtons.append(button);
        }
    }

    // In a view 1000 wide, the 150 wide root lands at 425 + 100 = 525, y 100. It has to be placed
    // before the layout, since each row of children is positioned from its parent's geometry.
    root->move(root->x() + (width() - root->width()) / 2 + 100, root->y() + 100);
    root->show();
    LayoutChildren(root);
    DrawConnectors(root);

    // The tree is moved by dragging instead of scrolling, so this small size keeps the bars hidden
    // in any view of at least 100 by 100.
    SetScrollSizes(QSize(100, 100));
    BackgroundRect = rect();
    update();
}

void CLumoView::LayoutChildren(CStaticBtn *node)
{
    QSet<int> path;
    layoutChildren(node, path);
}

void CLumoView::layoutChildren(CStaticBtn *node, QSet<int> &path)
{
    if (NodeButtons.size() < 2)
        return;
    // Holds the ids of the current branch only, so both exits below remove the id again. Without
    // it, parent ids that form a loop would recurse without end.
    path.insert(node->NodeId);
    QList<CStaticBtn *> children;
    int maxCy = 0;
    int maxLen = 0;
    for (qsizetype i = 1; i < NodeButtons.size(); ++i) {
        CStaticBtn *child = NodeButtons.at(i);
        // A row with the id of a node above it (the root's 0 included) would be its own child.
        if (child->ParentId != node->NodeId || path.contains(child->NodeId))
            continue;
        // Level is fixed here and not when the button is created; OnIsPressed and ShowPath depend
        // on it.
        child->Level = node->Level + 1;
        // Measured with the window's plain font, not its caption font.
        const QFontMetrics metrics(QWidget::font());
        maxCy = std::max(maxCy, metrics.height());
        maxLen = std::max(maxLen, int(child->text().size()));
        children.append(child);
    }
    const int n = int(children.size());
    if (n == 0) {
        path.remove(node->NodeId);
        return;
    }
    const QRect r = node->geometry();
    const int left = r.x();
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    // Centres the row under the parent; the gap is added back because the last child has none
    // after it. For a parent from 525 to 675 with 3 children: (675 - 240 - 525 + 20) / 2 = -35, so
    // they start at 490, 570 and 650 and end at 710, centred on 600 like the parent.
    int x = left + (right - n * kChildPitch - left + kRowGap) / 2;
    const int y = bottom + kRowGap;
    // Allows eight characters per line, and the longest name sets the height of the whole row. Ten
    // characters at a font height of 15 give 2 * 15 + 40 = 70.
    const int height = ceilDiv(maxLen, 8) * maxCy + 40;
    for (CStaticBtn *child : std::as_const(children)) {
        child->setGeometry(x, y, kChildWidth, height);
        layoutChildren(child, path);
        x += kChildPitch;
    }
    path.remove(node->NodeId);
}

CStaticBtn *CLumoView::parentButton(const CStaticBtn *node) const
{
    // The root is never returned: a first-level node has no parent button here, which ends the
    // climb in pathUp.
    if (node->ParentId == 0)
        return nullptr;
    for (qsizetype i = 1; i < NodeButtons.size(); ++i)
        if (NodeButtons.at(i)->NodeId == node->ParentId)
            return NodeButtons.at(i);
    return nullptr;
}

QList<CStaticBtn *> CLumoView::pathUp(CStaticBtn *node,
                                      const std::function<bool(const CStaticBtn *)> &keep) const
{
    QList<CStaticBtn *> path;
    // The contains test guarantees an end: if node 1 has parent 2 and node 2 has parent 1, the
    // path is 1, 2 and stops when 1 comes up again.
    for (CStaticBtn *button = node; button && keep(button) && !path.contains(button);
         button = parentButton(button))
        path.append(button);
    return path;
}

CStaticBtn *CLumoView::FindNodeButton(int nodeId) const
{
    for (qsizetype i = 1; i < NodeButtons.size(); ++i)
        if (NodeButtons.at(i)->NodeId == nodeId)
            return NodeButtons.at(i);
    return nullptr;
}

CStaticBtn *CLumoView::NodeTypeChanged(int nodeId, int type)
{
    // The rights entries are changed even when no button is found, because OnIsPressed passes that
    // tree to OpenModuleNode.
    if (m_pFrame)
        for (UserFunctionNode &entry : m_pFrame->RightsTree())
            if (entry.ID == nodeId)
                entry.NodeType = type;
    CStaticBtn *button = FindNodeButton(nodeId);
    if (!button)
        return nullptr;
    button->SetNodeType(type);
    button->update();
    return button;
}

void CLumoView::DrawPathConnectors(CStaticBtn *node)
{
    // The connectors of every parent on the way up to the root, the highest first.
    const QList<CStaticBtn *> path = pathUp(node, [](const CStaticBtn *button) {
        return button->NodeId != 0 && button->ParentId != 0;
    });
    // For node 7 under 5 under first-level node 3 the path is 7, 5, and the loop draws the
    // connectors of 3 and then 5. The root's is not drawn here, as RemoveConnectors(false) keeps
    // it.
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (CStaticBtn *parent = parentButton(path.at(i)))
            drawOwnConnector(parent);
}

void CLumoView::DrawConnectors(CStaticBtn *node)
{
    DrawPathConnectors(node);
    drawOwnConnector(node);
}

// The node's connector: a stroke down from the node, a bar over all child centres and a stroke
// down to each child. The segments are worked out in view coordinates, then moved into the
// connector window's own.
void CLumoView::drawOwnConnector(CStaticBtn *node)
{
    const QRect p = node->geometry();
    // Position plus height, because QRect::bottom() would be one pixel less.
    const int pBottom = p.y() + p.height();
    const int cx = p.x() + p.width() / 2;
    QList<ConnectorSegment> segments;
    int minX = cx;
    int maxX = cx;
    for (qsizetype i = 1; i < NodeButtons.size(); ++i) {
        const CStaticBtn *child = NodeButtons.at(i);
        if (child->ParentId != node->NodeId || child->NodeId == 0)
            continue;
        const QRect q = child->geometry();
        const int gx = q.x() + q.width() / 2;
        // The two lengths of 10 add up to kRowGap. With a parent bottom at 160 and children at
        // 180, the trunk runs from 160 to 170, the bar lies at 170 and the strokes run from 170 to
        // 180.
        segments.append({gx, q.y() - 10, gx, q.y()});
        minX = std::min(minX, gx);
        maxX = std::max(maxX, gx);
    }
    if (segments.isEmpty())
        return;
    segments.append({cx, pBottom, cx, pBottom + 10});
    segments.append({minX, pBottom + 10, maxX, pBottom + 10});

    auto *connector = new CTransStatic;
    Connectors.append(connector);
    // This QRect constructor includes both corners, hence the -1. Child centres from 520 to 680
    // give a left edge of 519 and a width of 162, which leaves one pixel beside the outer strokes.
    const QRect area(QPoint(minX - 1, pBottom), QPoint(maxX + 1 - 1, pBottom + 20 - 1));
    connector->Create(QString(), kConnectorStyle, area, this, 0);
    for (ConnectorSegment &s : segments) {
        s.x1 -= area.x();
        s.x2 -= area.x();
        s.y1 -= area.y();
        s.y2 -= area.y();
    }
    connector->Segments = segments;
    connector->raise();
}

void CLumoView::ShowPath(CStaticBtn *node)
{
    // The children of the node and of every node above it.
    const QList<CStaticBtn *> path =
        pathUp(node, [](const CStaticBtn *button) { return button->Level != 0; });
    for (const CStaticBtn *shown : path)
        for (qsizetype i = 1; i < NodeButtons.size(); ++i)
            if (NodeButtons.at(i)->ParentId == shown->NodeId)
                NodeButtons.at(i)->show();
}

LRESULT CLumoView::OnIsPressed(WPARAM wParam, LPARAM)
{
    auto *button = reinterpret_cast<CStaticBtn *>(wParam);
    // The pointer comes from a message and may name a button that ClearView has deleted. contains
    // compares addresses only, so it is not followed before it is found in the list.
    if (!button || !NodeButtons.contains(button))
        return 0;
    // Hides everything below the first level, so that ShowPath then reveals just the pressed
    // branch and other open branches fold up.
    for (qsizetype i = 1; i < NodeButtons.size(); ++i)
        if (NodeButtons.at(i)->Level > 1)
            NodeButtons.at(i)->hide();
    ShowPath(button);
    RemoveConnectors(false);
    DrawConnectors(button);
    OpenModuleNode(this, *button, rightsTree(), g_nMayDesign != 0);
    return 1;
}

const UserFunctionTree &CLumoView::rightsTree() const
{
    // Static, so that the returned reference stays valid when there is no frame.
    static const UserFunctionTree noRights;
    return m_pFrame ? m_pFrame->RightsTree() : noRights;
}

void CLumoView::PanTree(int dx, int dy)
{
    // Leaves m_scrollPos and BackgroundRect alone: the tree slides over a picture that stays in
    // place.
    for (CStaticBtn *button : std::as_const(NodeButtons))
        button->move(button->pos() + QPoint(dx, dy));
    for (CTransStatic *connector : std::as_const(Connectors))
        connector->move(connector->pos() + QPoint(dx, dy));
    update();
}

bool CLumoView::event(QEvent *event)
{
    // The answer goes back through message->result, and returning true ends the handling. Other
    // events and unlisted numbers fall through to QWidget.
    if (platform::WindowMessage *message = platform::asWindowMessage(event)) {
        const UINT number = message->message();
        if (number == WM_ISPRESSED) {
            message->result = OnIsPressed(message->wParam, message->lParam);
            return true;
        }
        if (number == StartViewMessage()) {
            message->result = OnStartView(message->wParam, message->lParam);
            return true;
        }
        if (number == WM_REFRESHTRANSPARENTWINDOW) {
            message->result = OnRefreshTransparentWindow(message->wParam, message->lParam);
            return true;
        }
        if (number == WM_REFRESHVIEW) {
            message->result = OnRefreshView(message->wParam, message->lParam);
            return true;
        }
        using Handler = LRESULT (CLumoView::*)(WPARAM, LPARAM);
        static const QList<QPair<UINT, Handler>> editing{
            {WM_INSERTNODE, &CLumoView::OnInsertNode},
            {WM_DELETENODE, &CLumoView::OnDeleteNode},
            {WM_COPYNODE, &CLumoView::OnCopyNode},
            {WM_PASTENODE, &CLumoView::OnPasteNode},
            {WM_GETPARENTNODETYPE, &CLumoView::OnGetParentNodeType},
        };
        for (const auto &[code, handler] : editing) {
            if (number == code) {
                message->result = (this->*handler)(message->wParam, message->lParam);
                return true;
            }
        }
    }
    return QWidget::event(event);
}

void CLumoView::paintEvent(QPaintEvent *)
{
    if (!BackgroundLoaded)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The rectangle is taken when the tree or panel is laid out, which can happen before the
    // frame reaches its final size; the picture always covers at least the visible view.
    painter.drawImage(BackgroundRect.isEmpty() ? rect() : BackgroundRect.united(rect()), Background);
}

void CLumoView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        Dragging = 1;
        DragPoint = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor); // cursor 184
    }
    QWidget::mousePressEvent(event);
}

void CLumoView::mouseMoveEvent(QMouseEvent *event)
{
    // A drag is also recorded over a panel, but only the tree moves with it.
    if (Dragging == 1 && ViewMode == 0) {
        setCursor(Qt::ClosedHandCursor);
        const QPoint now = event->position().toPoint();
        PanTree(now.x() - DragPoint.x(), now.y() - DragPoint.y());
        // Moving the start point along makes each step relative to the last event: from 10 to 14
        // to 20 the tree moves by 4, then 6.
        DragPoint = now;
    }
    QWidget::mouseMoveEvent(event);
}

void CLumoView::mouseReleaseEvent(QMouseEvent *event)
{
    Dragging = 0;
    DragPoint = QPoint();
    unsetCursor();
    // The count rises only while Ctrl is held, so the twentieth release triggers the command and
    // starts again from 0.
    if (CtrlHeld == 1 && ++CtrlClickCount > 19) {
        CtrlClickCount = 0;
        // Queued, so the command runs after this mouse event is finished. With the frame as
        // context, Qt drops the call if the frame is destroyed first.
        if (CMainFrame *frame = m_pFrame)
            QMetaObject::invokeMethod(frame, [frame] { frame->OnCommand(ID_CONVERT_MODEL); },
                                      Qt::QueuedConnection);
    }
    QWidget::mouseReleaseEvent(event);
}

void CLumoView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control)
        CtrlHeld = 1;
    QWidget::keyPressEvent(event);
}

void CLumoView::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control) {
        CtrlHeld = 0;
        // Letting go of Ctrl discards a partial count; the twenty clicks must fall within one
        // hold.
        CtrlClickCount = 0;
    }
    QWidget::keyReleaseEvent(event);
}
