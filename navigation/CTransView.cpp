/*
 * Edits a navigation panel on a canvas inside a scroll area. A load reads a stored record, creates
 * the panel window and turns the record's children into item widgets listed in Items; a save turns
 * them back through BuildRoot. Mouse events of the canvas arrive through eventFilter and work on
 * Selected and Tracker, while a transparent overlay paints the trackers and the guide above the
 * items. Three rectangles' frames of reference meet here: items are placed in panel coordinates,
 * but the mouse and trackers use canvas coordinates, so positions are mapped between the two.
 */
#include "navigation/CTransView.h"

#include "controls/COwnerButton.h"
#include "controls/CStaticCh.h"
#include "data/CDlgFile1.h"
#include "navigation/CNavigateBtnProperty.h"
#include "navigation/CNavigateDlg.h"
#include "navigation/CNavigateNameSet.h"
#include "navigation/CNavigateStaticProperty.h"
#include "navigation/CNavigateTransProperty.h"
#include "navigation/CTransparentStatic.h"
#include "navigation/NavItemKind.h"
#include "navigation/NavPanelItems.h"
#include "navigation/NavigatePanelStore.h"
#include "platform/Prompt.h"
#include "shell/ResourceIcons.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kButtonIcon = 269;

// The layer over the panel window on which the trackers and the guide are drawn.
constexpr const char *kOverlayName = "TrackerLayer";

// One past the last column, unlike QRect::right(), which is one less: x 10 and width 30 give 40
// here and 39 there. AlignedRect relies on this to subtract a width without an offset of one.
int rightOf(const QRect &r)
{
    return r.x() + r.width();
}

int bottomOf(const QRect &r)
{
    return r.y() + r.height();
}

} // namespace

CTransView::CTransView(QWidget *guideView, QWidget *parent)
    : QScrollArea(parent), m_guideView(guideView)
{
    setObjectName(QStringLiteral("CTransView"));
    setFocusPolicy(Qt::StrongFocus);
    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("TransCanvas"));
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // when hovering over a tracker handle.
    canvas->setMouseTracking(true);
    canvas->installEventFilter(this);
    setWidget(canvas);
    auto *overlay = new QWidget(canvas);
    overlay->setObjectName(QLatin1String(kOverlayName));
    // The overlay covers the whole canvas, so it must let the mouse through for presses to reach
    // the canvas.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->installEventFilter(this);
    setCanvasSize(QSize(100, 100));
}

CTransView::~CTransView() = default;

void CTransView::OnInitialUpdate()
{
    setCanvasSize(QSize(100, 100));
    Tracker.style = NavTracker::SolidLine;
}

// Grows the requested size where needed so that the guide and its margins fit. With a guide view
// of 800 by 600, a request for 100 by 100 gives 830 by 650, which leaves room for the guide line
// at height 625.
void CTransView::setCanvasSize(const QSize &size)
{
    QSize total = size;
    if (m_guideView)
        total = total.expandedTo(m_guideView->size() + QSize(30, 50));
    widget()->resize(total);
    if (auto *overlay = widget()->findChild<QWidget *>(QLatin1String(kOverlayName))) {
        overlay->setGeometry(widget()->rect());
        // The panel window is created after the overlay and would be stacked above it; raising the
        // overlay keeps the trackers in sight.
        overlay->raise();
    }
}

QRect CTransView::ItemRect(const QWidget *item) const
{
    if (!item)
        return QRect();
    if (item == PanelWindow)
        return PanelWindow->geometry();
    return QRect(item->mapTo(widget(), QPoint(0, 0)), item->size());
}

bool CTransView::isItem(const QWidget *window) const
{
    return window && Items.contains(const_cast<QWidget *>(window));
}

// The panel window is made even when no row is found, which gives an empty panel. In that case
// PanelId, PanelName and OpenedVersion keep the values they had.
void CTransView::LoadPanelById(int id)
{
    PanelWindow = new CNavigateDlg(widget());
    PanelWindow->move(0, 0);
    PanelWindow->show();
    StoredPanel panel = ReadPanelById(id);
    if (panel.found) {
        PanelId = panel.autoId;
        PanelName = panel.name;
        OpenedVersion = panel.version;
    }
    openPanel(std::move(panel.root));
}

void CTransView::LoadPanelByName(SharedConnection db, const QString &name)
{
    StoredPanel panel = ReadPanelByName(*db.Use(), name);
    PanelWindow = new CNavigateDlg(widget());
    PanelWindow->move(0, 0);
    PanelWindow->show();
    if (panel.found) {
        PanelId = panel.autoId;
        PanelName = panel.name;
        OpenedVersion = panel.version;
    }
    openPanel(std::move(panel.root));
}

// Shared end of both loads; PanelWindow must already exist. DesignPage is set before
// ShowDesignPage, which filters by it, and the items must be created in between. A null root
// leaves the panel at its own size without items. The canvas is sized from the final panel size,
// and the panel starts out selected.
void CTransView::openPanel(std::unique_ptr<CDlgFile1> root)
{
    if (root) {
        PanelWindow->setGeometry(0, 0, root->Width, root->Height);
        DesignPage = StartPageShown(root->Int5);
        CreateItems(*root);
        ShowDesignPage();
    }
    setCanvasSize(PanelWindow->size() + QSize(50, 50));
    selectPanel();
}

void CTransView::addItem(QWidget *item)
{
    if (!item)
        return;
    // Clicks over items reach the canvas, which selects and moves them.
    item->setAttribute(Qt::WA_TransparentForMouseEvents);
    Items.append(item);
}

void CTransView::CreateItems(const CDlgFile1 &root)
{
    for (const auto &child : root.Children) {
        const QRect r(child->Left, child->Top, child->Width, child->Height);
        QWidget *item = CreateNavItem(*child, r, PanelWindow, NavItemUse::Design);
        // MaxPage rises to the highest button tag, so that a button placed later gets an unused
        // page: tags 1 and 4 make the next one 5.
        if (auto *button = qobject_cast<COwnerButton *>(item))
            MaxPage = std::max(MaxPage, button->m_nTag);
        addItem(item);
    }
}

void CTransView::ShowDesignPage()
{
    for (QWidget *item : std::as_const(Items)) {
        const int kind = GetNavItemKind(item);
        // Texts and pictures follow the page; other kinds, such as the buttons that switch pages,
        // keep their visibility. An item with a negative page shows on every page.
        if (kind == kNavText || kind == kNavPicture)
            item->setVisible(NavItemPage(item) == DesignPage || NavItemPage(item) < 0);
    }
}

bool CTransView::OnCommand(int id)
{
    switch (id) {
    case ID_TEXT_TOOL: ArmedTool = kNavText; return true;
    case ID_PICTURE_TOOL: ArmedTool = kNavPicture; return true;
    case ID_BUTTON_TOOL: ArmedTool = kNavButton; return true;
    case ID_PROPERTIES: OnProperties(); return true;
    case ID_DELETE_CURRENT: DeleteCurrent(); return true;
    case ID_DELETE_ALL: DeleteAll(); return true;
    case ID_SAVE: OnSavePanel(); return true;
    default:
        // Relies on the alignment ids being consecutive, 32805 to 32813. A new command id inside
        // that range would end up in AlignSelection.
        if (id >= ID_ALIGN_LEFT && id <= ID_SAME_SIZE) {
            AlignSelection(id);
            return true;
        }
        return false;
    }
}

void CTransView::clearSelection()
{
    Selection.clear();
}

// Makes the panel itself the selection and drops a multiple selection. Dragging stays 1 until the
// next paintCanvas resets it.
void CTransView::selectPanel()
{
    if (!PanelWindow)
        return;
    clearSelection();
    Selected = PanelWindow;
    Tracker.rect = PanelWindow->geometry();
    Dragging = 1;
    widget()->update();
}

// Decides in a fixed order what a press means: a tracker handle first, then placing an item with
// the armed tool, then selecting an item, and last the panel itself. A handle therefore wins even
// while a tool is armed.
void CTransView::OnLButtonDown(const QPoint &p)
{
    MousePoint = p;
    Dragging = 0;
    m_trackHit = -1;
    if (!PanelWindow)
        return;
    const QRect panelRect = PanelWindow->geometry();
    // Tracker.rect keeps its old place after a delete, so a hit counts only together with a
    // matching Selected.
    const int h = Tracker.HitTest(p);
    const bool itemSelected = isItem(Selected);
    if ((h > 0 && itemSelected) || ((h == 2 || h == 5 || h == 6) && Selected == PanelWindow)) {
        // Tracks a move or resize of the item, or a resize of the panel from its bottom-right.
        m_trackHit = h;
        m_trackStart = p;
        m_trackRect = Tracker.rect;
        Dragging = 1;
        widget()->update();
        return;
    }
    // A press outside the panel leaves the selection and the armed tool as they are.
    if (!panelRect.contains(p))
        return;
    if (ArmedTool != -1) {
        PlaceItem(p);
        return;
    }
    if (!HitTestItems(p))
        selectPanel();
}

void CTransView::OnMouseMove(const QPoint &p, bool leftDown)
{
    MousePoint = p;
    if (leftDown && m_trackHit >= 0) {
        // The rectangle is computed from the one at the press and the whole distance since then,
        // so repeated moves add up no errors. Only the tracker moves here; the widget follows in
        // OnLButtonUp.
        Tracker.rect = NavTracker::Dragged(m_trackRect, m_trackHit, p - m_trackStart);
        widget()->update();
        return;
    }
    const int h = Tracker.HitTest(p);
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (Selected == PanelWindow) {
        if (h == 2)
            shape = Qt::SizeFDiagCursor; // 182
        else if (h == 5 || h == 6)
            shape = Qt::SizeAllCursor; // 208
    } else if (isItem(Selected)) {
        if (h == 0 || h == 2)
            shape = Qt::SizeFDiagCursor; // 182
        else if (h == 1 || h == 3)
            shape = Qt::SizeBDiagCursor; // 183
        else if (h >= 4 && h <= 7)
            shape = Qt::SizeAllCursor; // 208
        else if (h == 8)
            shape = Qt::ClosedHandCursor; // 184
    }
    widget()->setCursor(shape);
}

// Applies the tracked rectangle to the widget. Without a tracked handle there is nothing to apply,
// so a release after a plain selection or placement ends at once.
void CTransView::OnLButtonUp(const QPoint &)
{
    if (m_trackHit < 0)
        return;
    m_trackHit = -1;
    if (isItem(Selected)) {
        const QRect r = Tracker.rect;
        // The tracker is in canvas coordinates, but setGeometry expects those of the item's
        // parent, the panel.
        Selected->setGeometry(QRect(PanelWindow->mapFrom(widget(), r.topLeft()), r.size()));
        if (auto *picture = qobject_cast<CTransparentStatic *>(Selected.data()))
            picture->update();
    } else if (Selected == PanelWindow) {
        // Only the size is taken, which pins the panel to the canvas origin. A panel dragged to
        // 400 by 300 gets a canvas of at least 450 by 350.
        const QRect r(0, 0, Tracker.rect.width(), Tracker.rect.height());
        PanelWindow->setGeometry(r);
        Tracker.rect = r;
        setCanvasSize(r.size() + QSize(50, 50));
        PanelWindow->ApplyDisplayMode();
    }
    widget()->update();
}

// Selects the first visible item under the point in the order of Items, so where items overlap the
// one added earlier wins. Items hidden with their page are skipped. Returns false when nothing was
// hit, and OnLButtonDown then selects the panel.
bool CTransView::HitTestItems(const QPoint &p)
{
    for (QWidget *item : std::as_const(Items)) {
        if (!item->isVisible())
            continue;
        const QRect r = ItemRect(item);
        if (!r.contains(p))
            continue;
        Selected = item;
        if (auto *button = qobject_cast<COwnerButton *>(item)) {
            // Clicking a button turns the design to its page, so the texts and pictures shown
            // change with it.
            DesignPage = button->m_nTag;
            ShowDesignPage();
        }
        Tracker.rect = r;
        Dragging = 1;
        if (MultiSelect == 1) {
            // An item goes into Selection once, however often it is clicked; a second entry would
            // count it twice in the spacing.
            const bool listed = std::any_of(Selection.cbegin(), Selection.cend(),
                                            [item](const auto &entry) { return entry.first == item; });
            if (!listed) {
                NavTracker own;
                own.rect = r;
                own.style = NavTracker::HatchedBorder;
                Selection.append({item, own});
            }
        }
        widget()->update();
        return true;
    }
    return false;
}

// Creates one item of the armed kind at its default size with its top left corner at the point,
// then disarms the tool, so another item needs another toolbar click. With an unknown tool item
// stays null, which addItem ignores.
void CTransView::PlaceItem(const QPoint &p)
{
    const QPoint at = PanelWindow->mapFrom(widget(), p);
    QWidget *item = nullptr;
    switch (ArmedTool) {
    case kNavText: {
        auto *label = new CStaticCh;
        label->CreateCtrl(QRect(at, QSize(30, 20)), PanelWindow);
        label->show();
        item = label;
        break;
    }
    case kNavPicture: {
        auto *picture = new CTransparentStatic;
        // CreateCtrl shows the picture itself, so unlike the text and the button it needs no show
        // call here.
        picture->CreateCtrl(QRect(at, QSize(80, 80)), PanelWindow);
        item = picture;
        break;
    }
    case kNavButton: {
        auto *button = new COwnerButton(PanelWindow);
        button->setObjectName(QString::number(std::rand() % 65000));
        button->setText(QStringLiteral("导航索引"));
        button->setGeometry(QRect(at, QSize(100, 30)));
        button->SetCaptionFont(button->CaptionFont(), button->CaptionFont().GetColor());
        button->SetIcon(ResourcePixmap(kButtonIcon, 32).toImage());
        // Each new button opens a page of its own, numbered after the highest so far.
        button->m_nTag = ++MaxPage;
        button->show();
        item = button;
        break;
    }
    default:
        break;
    }
    addItem(item);
    ArmedTool = -1;
    widget()->update();
}

// Aligning moves the rectangle and keeps its size; sizing keeps its top left corner. With a
// reference at x 100 and width 50, right alignment puts a rectangle of width 30 at 100 + 50 - 30 =
// 120. Other commands, the spacing ones included, return it unchanged.
QRect CTransView::AlignedRect(const QRect &r, const QRect &ref, int command)
{
    QRect out = r;
    switch (command) {
    case ID_ALIGN_LEFT: out.moveLeft(ref.left()); break;
    case ID_ALIGN_RIGHT: out.moveLeft(rightOf(ref) - r.width()); break;
    case ID_ALIGN_TOP: out.moveTop(ref.top()); break;
    case ID_ALIGN_BOTTOM: out.moveTop(bottomOf(ref) - r.height()); break;
    case ID_SAME_WIDTH: out.setWidth(ref.width()); break;
    case ID_SAME_HEIGHT: out.setHeight(ref.height()); break;
    case ID_SAME_SIZE: out.setSize(ref.size()); break;
    default: break;
    }
    return out;
}

// Spreads rectangles so that the gaps between them are equal within the span they already cover.
// Starts 0, 20 and 90 with widths of 10 give a span of 100, a total of 30 and a gap of (100 - 30)
// / 2 = 35. The first stays at 0, the second moves to 45, and the last is left at 90.
QList<QRect> CTransView::EvenSpacing(const QList<QRect> &rects, bool horizontal)
{
    const int n = int(rects.size());
    if (n < 3)
        return rects;
    auto start = [horizontal](const QRect &r) { return horizontal ? r.x() : r.y(); };
    auto extent = [horizontal](const QRect &r) { return horizontal ? r.width() : r.height(); };
    int total = 0;
    int low = start(rects.first());
    int high = start(rects.first()) + extent(rects.first());
    for (const QRect &r : rects) {
        total += extent(r);
        low = std::min(low, start(r));
        high = std::max(high, start(r) + extent(r));
    }
    // Integer division drops the remainder, which ends up in the last gap. When the extents exceed
    // the span the gap is negative and the rectangles overlap evenly.
    const int gap = (high - total - low) / (n - 1);
    QList<QRect> out = rects;
    QList<bool> placed(n, false);
    int first = 0;
    // Ends in time because low is the start of one of the rectangles; of several with the same
    // start, the first is taken.
    while (start(rects.at(first)) != low)
        ++first;
    placed[first] = true;
    int x = low + extent(rects.at(first)) + gap;
    // Runs n - 2 times: the first rectangle is already placed and the one left over keeps its
    // position.
    for (int step = 0; step < n - 2; ++step) {
        int nearest = -1;
        // Distances are measured from the original starts in rects, so rectangles already moved in
        // out do not affect the choice.
        for (int i = 0; i < n; ++i)
            if (!placed[i]
                && (nearest < 0 || std::abs(start(rects.at(i)) - x) < std::abs(start(rects.at(nearest)) - x)))
                nearest = i;
        placed[nearest] = true;
        if (horizontal)
            out[nearest].moveLeft(x);
        else
            out[nearest].moveTop(x);
        x += extent(rects.at(nearest)) + gap;
    }
    return out;
}

// Alignment needs two selected items and spacing three; with fewer the command does nothing and
// the selection stays.
void CTransView::AlignSelection(int command)
{
    const bool spacing = command == ID_SPACE_ACROSS || command == ID_SPACE_DOWN;
    if (Selection.size() < 2 || (spacing && Selection.size() < 3))
        return;
    QList<QRect> rects;
    for (const auto &entry : std::as_const(Selection))
        rects.append(ItemRect(entry.first));
    QList<QRect> moved = rects;
    if (spacing) {
        moved = EvenSpacing(rects, command == ID_SPACE_ACROSS);
    } else {
        // The last entry is left out and keeps its rectangle; the others are fitted to
        // Tracker.rect, the rectangle of the item clicked last.
        for (qsizetype i = 0; i + 1 < rects.size(); ++i)
            moved[i] = AlignedRect(rects.at(i), Tracker.rect, command);
    }
    for (qsizetype i = 0; i < Selection.size(); ++i) {
        QWidget *item = Selection.at(i).first;
        item->setGeometry(QRect(item->parentWidget()->mapFrom(widget(), moved.at(i).topLeft()),
                                moved.at(i).size()));
    }
    // The trackers kept in Selection still hold the rectangles from before the move, so the list
    // is emptied.
    clearSelection();
    widget()->update();
}

// The panel can be Selected too but is not in Items, so the first test keeps it from being
// deleted.
void CTransView::DeleteCurrent()
{
    if (!isItem(Selected))
        return;
    if (platform::prompt().messageBox(this, QStringLiteral("您真的要删除当前控件吗"),
                                      QStringLiteral("警告"), platform::MB_YESNO)
        != platform::IDYES)
        return;
    QWidget *item = Selected;
    // Items and Selection hold plain pointers, so the item must leave both before it is deleted.
    Items.removeAll(item);
    Selection.erase(std::remove_if(Selection.begin(), Selection.end(),
                                   [item](const auto &entry) { return entry.first == item; }),
                    Selection.end());
    Selected = nullptr;
    delete item;
    widget()->update();
}

// Removes the items from the canvas alone; the stored panel changes with the next save. qDeleteAll
// leaves the pointers in the list, hence the clear after it.
void CTransView::DeleteAll()
{
    if (platform::prompt().messageBox(this, QStringLiteral("您真的要删除所有控件吗"),
                                      QStringLiteral("警告"), platform::MB_YESNO)
        != platform::IDYES)
        return;
    qDeleteAll(Items);
    Items.clear();
    clearSelection();
    Selected = nullptr;
    widget()->update();
}

// The items are children of the panel window, so they are deleted and unlisted first; deleting the
// panel first would leave Items with dangling pointers. LoadPanelById then builds a new window
// from PanelId.
void CTransView::reloadPanel()
{
    qDeleteAll(Items);
    Items.clear();
    clearSelection();
    Selected = nullptr;
    ArmedTool = -1;
    delete PanelWindow;
    PanelWindow = nullptr;
    LoadPanelById(PanelId);
    widget()->update();
}

// Children follow the order of Items. Int5 carries the page in view, from which openPanel derives
// the page to show. An item that yields no record is left out, and without a panel window the size
// is 0 by 0.
std::unique_ptr<CDlgFile1> CTransView::BuildRoot() const
{
    auto root = std::make_unique<CDlgFile1>();
    root->Width = PanelWindow ? PanelWindow->width() : 0;
    root->Height = PanelWindow ? PanelWindow->height() : 0;
    root->Int5 = DesignPage;
    for (QWidget *item : Items)
        if (auto record = NavItemRecord(item))
            root->Children.push_back(std::move(record));
    return root;
}

bool CTransView::OnSavePanel()
{
    if (!PanelWindow)
        return false;
    if (PanelId < 0 && !OpenedVersion.isEmpty()) {
        // The first save of this panel ended with its outcome unknown: when the server stored it,
        // this save stores over that panel, without asking for a name again.
        const int stored = StoredPanelOfVersion(PanelName, OpenedVersion);
        // A match makes PanelId valid, which skips the name dialog below. Without one the version
        // is cleared, and the panel is saved as a new one.
        if (stored >= 0)
            PanelId = stored;
        else
            OpenedVersion.clear();
    }
    if (PanelId < 0) {
        CNavigateNameSet names(this);
        names.Name = PanelName;
        names.OtherNames = StoredPanelNames(PanelId);
        // 取消 stores nothing, whatever name the panel had.
        if (names.DoModal() != 1)
            return false;
        PanelName = names.Name;
    }
    const auto root = BuildRoot();
    bool failureShown = false;
    // PanelId and OpenedVersion go in by address, so the save can update them for the next one.
    const DesignSaveEnd end = SavePanelOver(this, *root, PanelName, &PanelId, &OpenedVersion, &failureShown);
    // On false the save ends here without a box or signal; the callback lets the panel be opened
    // again from its stored row.
    if (!DesignSaveToBeTold(end, [this] { reloadPanel(); }))
        return false;
    const bool saved = end == DesignSaveEnd::Saved;
    // A refusal with its reason was shown by the request road: one failure, one box.
    if (saved || !failureShown)
        platform::prompt().messageBox(this, saved ? QStringLiteral("保存成功!") : QStringLiteral("保存新数据失败"),
                                      QString(), platform::MB_OK);
    // Emitted after the message box has returned, so receivers act once the user has been told.
    if (saved)
        emit PanelSaved();
    return saved;
}

// The dialog is chosen by the item's class. With nothing selected each cast gives null and no
// dialog opens.
void CTransView::OnProperties()
{
    QWidget *item = Selected;
    if (auto *label = qobject_cast<CStaticCh *>(item)) {
        CNavigateStaticProperty dialog(label, this);
        dialog.DoModal();
    } else if (auto *picture = qobject_cast<CTransparentStatic *>(item)) {
        CNavigateTransProperty dialog(picture, this);
        dialog.DoModal();
    } else if (auto *button = qobject_cast<COwnerButton *>(item)) {
        CNavigateBtnProperty dialog(button, this);
        dialog.DoModal();
    }
}

// Draws onto the overlay in canvas coordinates. For a guide view of 800 by 600 the guide runs down
// x 800 to y 625 and back to the left edge.
void CTransView::paintCanvas(QPainter &painter)
{
    if (m_guideView) {
        const int w = m_guideView->width();
        const int h = m_guideView->height();
        painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::DashDotLine));
        painter.drawLine(w, 0, w, h + 25);
        painter.drawLine(w, h + 25, 0, h + 25);
    }
    if (Selected)
        Tracker.Draw(painter);
    // The last entry's own tracker is not drawn, in keeping with AlignSelection, which leaves that
    // entry in place.
    for (qsizetype i = 0; i + 1 < Selection.size(); ++i)
        Selection.at(i).second.Draw(painter);
    Dragging = 0;
}

bool CTransView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->objectName() == QLatin1String(kOverlayName) && event->type() == QEvent::Paint) {
        QPainter painter(static_cast<QWidget *>(watched));
        paintCanvas(painter);
        // Returning true ends the paint event here, so the overlay has no paint handler of its
        // own.
        return true;
    }
    if (watched == widget()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                // Brings the keyboard focus here, so that the release of Ctrl reaches
                // keyReleaseEvent, which ends the multiple selection.
                setFocus();
                // Ctrl held at the press counts even when its key press went to another widget. A
                // press without Ctrl leaves the mode as it is.
                MultiSelect = (mouse->modifiers() & Qt::ControlModifier) ? 1 : MultiSelect;
                OnLButtonDown(mouse->position().toPoint());
                return true;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            OnMouseMove(mouse->position().toPoint(), mouse->buttons() & Qt::LeftButton);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                OnLButtonUp(mouse->position().toPoint());
            return true;
        }
        default:
            break;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void CTransView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control)
        MultiSelect = 1;
    QScrollArea::keyPressEvent(event);
}

void CTransView::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control)
        MultiSelect = 0;
    QScrollArea::keyReleaseEvent(event);
}
