/*
 * Runs the canvas on which one window design is loaded, edited and stored. LoadDesign turns the
 * stored record into a live window with real child widgets; an overlay above them takes the mouse,
 * so presses reach OnPress, OnMove and OnRelease instead of the controls. Picking fills
 * SelectedControl, SelectionList and Tracker, on which the commands then act. Controls are listed
 * twice, in their container's own list and in the flat ControlList, and the two must be kept in
 * step. OnSaveDesign builds records from the live widgets again and settles the stored rules of
 * renamed controls and removed grids after success.
 */
#include "designer/CDlgView.h"

#include "designer/ControlRuleMove.h"

#include "controls/CCoolTabCtrl.h"
#include "controls/CGroupBox.h"
#include "controls/CTabCtrlTemplate.h"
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
#include "designer/CConvertCtrl.h"
#include "designer/CDlgProperty.h"
#include "designer/ControlRuleMove.h"
#include "designer/DesignOverlay.h"
#include "designer/DesignerCommands.h"
#include "designer/LayoutCommands.h"
#include "designer/PropertyDialogs.h"
#include "designer/ToolDialogs.h"
#include "designer/records/DesignRecord.h"
#include "foundation/ControlKinds.h"
#include "panel/CMyLog.h"
#include "panel/ControlBuilders.h"
#include "panel/WindowRecord.h"
#include "platform/Prompt.h"
#include "shell/DesignFrame.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>

namespace {

// The surface of the scroll area: paints the designed window's caption bar and borders.
class DesignSurface : public QWidget {
public:
    explicit DesignSurface(CDlgView *view) : m_view(view) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Without a designed window, as before a load or after one that found nothing, the surface
        // stays blank.
        const CMyLog *window = m_view->DesignedWindow();
        if (!window)
            return;
        QPainter painter(this);
        const QRect outer = m_view->WindowRect();
        painter.fillRect(outer, QColor(212, 208, 200));
        painter.setPen(QColor(64, 64, 64));
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, so the rectangle is shrunk by one to keep the right and bottom edges inside the
        // frame.
        painter.drawRect(outer.adjusted(0, 0, -1, -1));
        const QRect caption(kDesignFrameBorder, kDesignFrameBorder,
                            outer.width() - 2 * kDesignFrameBorder, kDesignCaptionHeight);
        painter.fillRect(caption, QColor(10, 36, 106));
        painter.setPen(Qt::white);
        painter.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         window->windowTitle());
    }

private:
    CDlgView *m_view;
};

// The empty window a new design starts from: 248 x 189 dialog units of an 8-point dialog font.
const QSize kNewWindowSize(372, 307);

// Decides whether BuildDesignRecords asks a control for its design slots. The excluded kinds get a
// record with only geometry and kind.
bool isStoredKind(int kind)
{
    return kind >= 1 && kind <= 28 && kind != CK_TABPAGE && !(kind >= 16 && kind <= 19)
        && kind != CK_SHEETVIEW;
}

// Kinds that are never picked or placed alone.
bool isUnpickableKind(int kind)
{
    return kind == CK_TABPAGE || (kind >= 16 && kind <= 19) || kind == CK_SHEETVIEW;
}

// The kinds whose tab index the tab order sets.
bool hasEnterOrder(int kind)
{
    return kind == CK_EDIT || kind == CK_RICHEDIT || kind == CK_LISTBOX || kind == CK_DATETIME;
}

// Changes design slots of a live control through its record: the record is taken from the
// control, changed and loaded back.
void changeSlots(QWidget *control, const std::function<void(CDlgFile1 &)> &change)
{
    // The kind has to be set before the slots are taken, as in the other users of SaveDesignSlots
    // here. When the slots cannot be taken, the change is not called and the control stays as it
    // was.
    CDlgFile1 record;
    record.Kind = GetControlKind(control);
    if (!SaveDesignSlots(control, record))
        return;
    change(record);
    LoadDesignSlots(record, control);
}

// The record of a new control of the kind at rect named name: every other slot holds the
// value the kind's constructor gives it.
std::unique_ptr<CDlgFile1> freshRecord(int kind, const QRect &rect, const QString &name)
{
    // A throwaway widget of the kind is made only to read its constructor values and is destroyed
    // at the end of the inner block. Geometry and name are written afterwards, so they replace
    // whatever the throwaway widget put into those slots. A kind without a make function yields a
    // record with just kind, rectangle and name.
    auto record = std::make_unique<CDlgFile1>();
    record->Kind = kind;
    if (const DesignKind *table = DesignKindFor(kind); table && table->make) {
        std::unique_ptr<QWidget> fresh(table->make());
        SaveDesignSlots(fresh.get(), *record);
    }
    record->Left = rect.x();
    record->Top = rect.y();
    record->Width = rect.width();
    record->Height = rect.height();
    record->Str1 = name;
    return record;
}

// The name a control is saved with.
QString savedName(const QWidget *control)
{
    // Reads the name from the control's own slots rather than from a list entry, because the name
    // in a CtrlEntry is a copy that has to be updated separately after a rename.
    CDlgFile1 record;
    record.Kind = GetControlKind(control);
    SaveDesignSlots(control, record);
    return record.Str1;
}

// Gathers the names of the records below this one at every depth; the record's own name is not
// included. OnSaveDesign uses the set to see which removed names are still in use.
void collectNames(const CDlgFile1 &record, QSet<QString> *names)
{
    for (const auto &child : record.Children) {
        if (!child)
            continue;
        // A page record keeps the page title in Str1, not a control name, so it is left out. Its
        // children are still visited.
        if (child->Kind != CK_TABPAGE)
            names->insert(child->Str1);
        collectNames(*child, names);
    }
}

} // namespace

// The surface is given a size before it becomes the scroll area's widget, since a scroll area that
// does not resize its widget shows it at the size it has. The overlay is a child of the surface,
// so it shares the canvas coordinates.
CDlgView::CDlgView(QWidget *parent)
    : QScrollArea(parent), m_surface(new DesignSurface(this)), m_overlay(nullptr)
{
    setObjectName(QStringLiteral("CDlgView"));
    m_surface->resize(750, 750);
    setWidget(m_surface);
    m_overlay = new DesignOverlay(this, m_surface);
}

CDlgView::~CDlgView()
{
    // Deletes the window while the view's members still exist. Left to its parent, the surface, it
    // would go only in the base class destructor, after those members.
    delete m_pDlg;
}

QWidget *CDlgView::Overlay() const
{
    return m_overlay;
}

// Creates the empty designed window and makes it the first entry of ControlList, a position
// LoadDesign relies on when it corrects the name. A later sibling is stacked above an earlier one,
// so the overlay is raised again to keep receiving the mouse.
void CDlgView::createWindow(const QSize &outer)
{
    m_pDlg = new CMyLog(m_surface);
    // A child of the canvas, not a dialog of its own. It stays enabled (so controls look as
    // they will); the overlay above it takes the input.
    m_pDlg->setWindowFlags(Qt::Widget);
    m_pDlg->Panel().WindowName = QStringLiteral("Dlg0");
    placeWindow(outer);
    m_pDlg->show();
    m_overlay->raise();
    ControlList.append({m_pDlg->Panel().WindowName, m_pDlg, QString()});
}

// Takes the outer size, with caption and borders, and gives the widget only the client part,
// shifted by the frame margins. The frame itself is painted by the surface, hence the repaint.
void CDlgView::placeWindow(const QSize &outer)
{
    const QMargins frame = DesignFrameMargins();
    m_pDlg->setGeometry(QRect(QPoint(frame.left(), frame.top()), DesignClientSize(outer)));
    m_surface->update();
}

// Rectangle of a widget in surface coordinates, whatever its nesting depth. The widget must be the
// surface or lie below it, as mapTo requires an ancestor. Null gives an empty rectangle.
QRect CDlgView::CanvasRect(const QWidget *widget) const
{
    if (!widget)
        return QRect();
    if (widget == m_surface)
        return m_surface->rect();
    return QRect(widget->mapTo(m_surface, QPoint(0, 0)), widget->size());
}

// Outer frame of the window, fixed at the canvas origin: the size is computed back from the client
// size, so it follows placeWindow without being stored.
QRect CDlgView::WindowRect() const
{
    if (!m_pDlg)
        return QRect();
    return QRect(QPoint(0, 0), DesignOuterSize(m_pDlg->size()));
}

// Finds the list a container keeps of its direct controls: the window's, a tab page's or a group
// box's. The pointer refers to the container's own list and must not be used once that container
// is deleted.
QList<CtrlEntry> *CDlgView::ContainerList(QWidget *container)
{
    if (!container)
        return nullptr;
    if (container == m_pDlg)
        return &m_pDlg->Panel().ControlList;
    if (auto *page = qobject_cast<CTabCtrlTemplate *>(container))
        return &page->ChildList();
    // The children of a group box sit in its ChildParent widget, not in the box itself, so the
    // owner is found by comparing that widget. A group box that is not in ControlList yet is
    // therefore not found.
    for (const CtrlEntry &entry : ControlList)
        if (auto *group = qobject_cast<CGroupBox *>(entry.control.data()))
            if (group->ChildParent() == container)
                return &group->ChildList();
    return nullptr;
}

QList<CtrlEntry> *CDlgView::ContainerListOf(const QWidget *control)
{
    return control ? ContainerList(control->parentWidget()) : nullptr;
}

// Loads the node's design into the view. The four node values are stored before the request, so
// reloadDesign can repeat the load with them. A failed query, a row without a node type or an
// unsuitable type ends the load with no window created.
void CDlgView::LoadDesign(int parentId, int parentNodeType, int nodeId, int nodeType)
{
    NodeId = nodeId;
    NodeType = nodeType;
    ParentId = parentId;
    ParentNodeType = parentNodeType;

    CGetData reply;
    if (!QueryStoredDesign(nodeId, &reply))
        return;
    const StoredDesignRow row = ReadStoredDesignRow(reply.DataXml);
    if (!row.hasNodeType)
        return;
    // The version is taken from the stored bytes, or from an empty array when there are none, and
    // before any branch below. OnSaveDesign hands it on with the save request.
    const QByteArray *stored = row.hasShowObject ? ReplyBufferBytes(reply, row.bufIndex) : nullptr;
    OpenedVersion = DesignVersion(stored ? *stored : QByteArray());

    // A node of type 0 or 1 starts with an empty window whose type follows from the parent: 2
    // under parent type 0 or 1, 3 under 2 or 5, otherwise 0. For example, a new node under a
    // parent of type 5 gets type 3. OnSaveDesign refuses a type that WindowTypeText has no text
    // for.
    if (row.nodeType == 0 || row.nodeType == 1) {
        createWindow(kNewWindowSize);
        int type = 0;
        if (parentNodeType == 0 || parentNodeType == 1)
            type = 2;
        else if (parentNodeType == 2 || parentNodeType == 5)
            // Under a data window, hidden or not, only a data-collection window fits.
            type = 3;
        m_pDlg->Panel().WindowType = type;
        return;
    }
    if (row.nodeType != 2 && row.nodeType != 3 && row.nodeType != 5)
        return;
    if (!row.hasShowObject)
        return;
    createWindow(kNewWindowSize);

    // With no stored bytes, or bytes that do not yield a CDlgFile1, the empty window of the
    // default size created above stays on the canvas.
    std::unique_ptr<CDlgFile1> root;
    if (stored)
        root = ObjectAs<CDlgFile1>(BytesToObject(*stored));
    if (!root)
        return;

    // Leaves 50 pixels of canvas to the right of and below the window; finishDrag keeps the same
    // margin after a resize. The record holds outer sizes, which is what placeWindow expects.
    m_surface->resize(root->Width + 50, root->Height + 50);
    placeWindow(QSize(root->Width, root->Height));
    // The node's type wins over the one inside the record. This has to happen before
    // LoadWindowRecord, which reads the record into the panel.
    if (root->Int5 != row.nodeType)
        root->Int5 = row.nodeType;
    LoadWindowRecord(*root, m_pDlg->Panel());
    // At run time the window answers to its stored name: messages set up here must use it.
    ControlList.first().name = m_pDlg->Panel().WindowName;
    m_pDlg->setWindowTitle(root->Str2);
    // Fills the window's own list as well as ControlList, since CreateDesignControls enters each
    // control in both.
    CreateDesignControls(root->Children, m_pDlg, &m_pDlg->Panel().ControlList);
}

// Makes the live widget for one record, and its children through the callback, but enters the
// widget itself in no list: that is left to the caller. Returns null when the kind has no builder
// or the builder fails, and callers then skip the record.
QWidget *CDlgView::buildControl(CDlgFile1 &record, QWidget *container)
{
    const ControlBuilder builder = ControlBuilderFor(record.Kind);
    if (!builder)
        return nullptr;
    ControlBuildContext context;
    // A grid's owning window is the node on the canvas.
    context.modelId = NodeId;
    // Nested records come back into CreateDesignControls, so controls inside groups and pages also
    // reach ControlList. The container's own list is passed in as innerList.
    context.buildChildren = [this](const CDlgFile1 &inner, QWidget *parent,
                                   QList<CtrlEntry> *innerList) {
        CreateDesignControls(inner.Children, parent, innerList);
    };
    const QRect rect(record.Left, record.Top, record.Width,
                     BuilderHeight(record.Kind, record.Height));
    QWidget *control = builder(record, context, rect, container);
    if (!control)
        return nullptr;
    if (!control->parentWidget()) {
        // The window could not be created: the object goes, nothing is listed.
        delete control;
        return nullptr;
    }
    // Hidden controls are shown in the designer.
    control->setVisible(true);
    return control;
}

// Builds the records in order and lists each control that could be made; null records and failed
// builds are skipped. The given list receives the direct children only, ControlList every depth.
void CDlgView::CreateDesignControls(const std::vector<std::unique_ptr<CDlgFile1>> &children,
                                    QWidget *container, QList<CtrlEntry> *list)
{
    for (const auto &record : children) {
        if (!record)
            continue;
        // A container's entry stands before its children's; a tab strip's after its pages'.
        const qsizetype at = ControlList.size();
        // Building a container may already append its children to ControlList, which is why the
        // position was noted first. With X listed, a group G holding A is built as X, A and G is
        // then inserted at 1, giving X, G, A. A tab strip S holding B gives X, B, S.
        QWidget *control = buildControl(*record, container);
        if (!control)
            continue;
        const CtrlEntry entry{record->Str1, control, QString()};
        if (record->Kind == CK_TABCTRL)
            ControlList.append(entry);
        else
            ControlList.insert(at, entry);
        list->append(entry);
    }
}

// Builds the whole design as a tree of records from the live widgets, with the outer window size
// at the root, the form LoadDesign reads. Null without a window; the caller owns the result.
std::unique_ptr<CDlgFile1> CDlgView::BuildRootRecord()
{
    if (!m_pDlg)
        return nullptr;
    auto root = std::make_unique<CDlgFile1>();
    root->Kind = 0;
    const QSize outer = DesignOuterSize(m_pDlg->size());
    root->Width = outer.width();
    root->Height = outer.height();
    SaveWindowRecord(m_pDlg->Panel(), *root);
    BuildDesignRecords(root->Children, m_pDlg, m_pDlg->Panel().ControlList);
    return root;
}

// Counterpart of CreateDesignControls: turns a container's list into records, descending into
// group boxes and tab pages. Geometry is relative to the parent widget, as buildControl expects
// it.
void CDlgView::BuildDesignRecords(std::vector<std::unique_ptr<CDlgFile1>> &children,
                                  QWidget *container, const QList<CtrlEntry> &list)
{
    // SaveFirst records go to the front in their list order, so a save right after a load
    // stores them where they were.
    size_t firstCount = 0;
    for (const CtrlEntry &entry : list) {
        QWidget *control = entry.control;
        // An entry whose widget is gone, or whose widget sits under another parent, is left out,
        // so a control is not stored under a container it does not belong to.
        if (!control || !container || control->parentWidget() != container)
            continue;
        auto record = std::make_unique<CDlgFile1>();
        const QRect rect = control->geometry();
        record->Left = rect.x();
        record->Top = rect.y();
        record->Width = rect.width();
        record->Height = rect.height();
        record->Kind = GetControlKind(control);
        if (isStoredKind(record->Kind))
            SaveDesignSlots(control, *record);
        if (auto *group = qobject_cast<CGroupBox *>(control))
            BuildDesignRecords(record->Children, group->ChildParent(), group->ChildList());
        if (auto *strip = qobject_cast<CCoolTabCtrl *>(control)) {
            // One page record per page, in page order: title, tip and the page's controls.
            for (int i = 0; i < strip->PageCount(); ++i) {
                auto pageRecord = std::make_unique<CDlgFile1>();
                pageRecord->Kind = CK_TABPAGE;
                pageRecord->Str1 = strip->GetPageTitle(i);
                pageRecord->Str2 = strip->GetPageTip(i);
                // A page that is not a CTabCtrlTemplate still gets its record, without children,
                // so the number and order of the pages stay intact.
                if (auto *page = qobject_cast<CTabCtrlTemplate *>(strip->GetPage(i)))
                    BuildDesignRecords(pageRecord->Children, page, page->ChildList());
                record->Children.push_back(std::move(pageRecord));
            }
        }
        // The test reads the finished record, so it comes after the slots are filled. With A, b,
        // C, d, where b and d are to be first, the list grows as A; b A; b A C; b d A C: both
        // groups keep their own order.
        if (SaveFirstOf(*record))
            children.insert(children.begin() + qsizetype(firstCount++), std::move(record));
        else
            children.push_back(std::move(record));
    }
}

// Stores the design and returns true only when the reply has status 1. After a refusal the rename
// and removal lists and the modified mark are left alone, so the next attempt still carries them.
bool CDlgView::OnSaveDesign()
{
    if (!m_pDlg || NodeId < 0) {
        platform::prompt().messageBox(this, QStringLiteral("当前对话框不是一个对象"), QString(),
                                      platform::MB_OK);
        return false;
    }
    if (WindowTypeText(m_pDlg->Panel().WindowType).isEmpty()) {
        // A node without a window type would keep its plain NodeType and the stored design
        // would never open: nothing is stored.
        platform::prompt().messageBox(this, MissingWindowTypeText(ParentNodeType), QString(),
                                      platform::MB_OK);
        return false;
    }
    CSendData request;
    request.Command = REQ_EDIT_MODEL_NODE;
    request.Param = 2;
    request.Sql = QString();
    request.KeyValue = QString::number(NodeId);
    int windowType = 0;
    QSet<QString> savedNames;
    {
        // The record and its text are freed before the request goes out: a large design's
        // memory is then at hand for sending it.
        std::unique_ptr<CDlgFile1> root = BuildRootRecord();
        // The type and the names are copied out because the rule clean-up and the DesignSaved
        // callback need them after the record tree has been freed.
        windowType = root->Int5;
        const int showType = root->Int7;
        collectNames(*root, &savedNames);
        QString object = ObjectToBase64(*root);
        root.reset();
        request.Contents = KeyValueDocument({
            {QStringLiteral("NodeType"), QString::number(windowType)},
            {QStringLiteral("ShowType"), QString::number(showType)},
            {QStringLiteral("ModifyTime"),
             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
            {QStringLiteral("SHOWOBJECT"), object},
        });
    }
    CGetData reply;
    QString message = QStringLiteral("保存新数据失败");
    // A lost reply (or a wait ended once the design had gone): the box said its outcome is
    // unknown; the design stays marked as changed, and saving it again stores the same.
    if (!DesignSaveToBeTold(SendDesignSave(this, request, &OpenedVersion, reply), [this] { reloadDesign(); }))
        return false;
    // Everything that depends on the stored design is inside this branch: moving rules to new
    // names, deleting the rules of removed grids, telling the listener and clearing the modified
    // mark.
    const bool saved = reply.Status == 1;
    if (saved) {
        // Renamed controls take their rules along first, so that the clean-up below never
        // deletes the rules of a control that lives on under another name.
        for (const auto &[from, to] : std::as_const(RenamedControls))
            MoveControlRules(NodeId, from, to);
        RenamedControls.clear();
        // Only now, with the design stored without them, do removed grids lose their rules;
        // a name a saved control still carries keeps its rules.
        for (const QString &name : std::as_const(RemovedGrids)) {
            // For example, a grid G1 is deleted and another control named G1 is placed before
            // saving: G1 is among the saved names, so its rules are not deleted.
            if (savedNames.contains(name))
                continue;
            CSendData rules;
            rules.Command = REQ_DELETE_CONTROL_RULES;
            rules.Param = NodeId;
            rules.CtrlName = name;
            CGetData ignored;
            // The reply is not looked at: the design is already stored, so the outcome here does
            // not change the result of the save.
            SendRequest(ignored, rules);
        }
        RemovedGrids.clear();
        // The callback is optional, and it runs before the modified mark is cleared.
        if (DesignSaved)
            DesignSaved(NodeId, windowType);
        Modified = 0;
        message = QStringLiteral("保存成功!");
    }
    // A refusal whose reason the request road has shown is one failure: one box.
    if (saved || !ReplyFailureShown(reply))
        platform::prompt().messageBox(this, message, QString(), platform::MB_OK);
    return saved;
}

// Throws away the edits on the canvas and loads the same node again. The selection and lists are
// emptied before the window is deleted, so nothing refers to its controls, and createWindow then
// starts with an empty ControlList. Pending renames and removals belong to the discarded edits and
// are dropped too.
void CDlgView::reloadDesign()
{
    clearSelectionList();
    SelectedControl = nullptr;
    ArmedTool = -1;
    ControlList.clear();
    delete m_pDlg;
    m_pDlg = nullptr;
    RemovedGrids.clear();
    RenamedControls.clear();
    LoadDesign(ParentId, ParentNodeType, NodeId, NodeType);
    Modified = 0;
    m_overlay->update();
}

// ---- commands and input ----

void CDlgView::OnCommand(int id)
{
    if (LayoutMinimumEntries(id)) {
        OnLayoutCommand(id);
        return;
    }
    switch (id) {
    case ID_CONVERT_CONTROL: OnConvertControl(); return;
    case ID_TAB_ORDER: OnTabOrder(); return;
    case ID_DELETE_SELECTED: OnDeleteSelected(); return;
    case ID_DELETE_ALL: OnDeleteAll(); return;
    case ID_CONTROL_PROPERTIES: OnControlProperties(); return;
    case ID_SAVE_DESIGN: OnSaveDesign(); return;
    default: break;
    }
    if (const DesignerCommand *command = DesignerCommandFor(id); command && command->tool != TOOL_NONE)
        ArmedTool = command->tool;
}

bool CDlgView::isWindowSelected() const
{
    // The check for a window is needed because both pointers are null when there is neither a
    // window nor a selection, and a bare comparison would then say the window is selected.
    return m_pDlg && SelectedControl == m_pDlg;
}

// Handles a press in three steps: an armed tool is placed, else a drag starts on the current
// tracker, else the control under the point is picked and its drag starts with the same press.
void CDlgView::OnPress(const QPoint &point, Qt::KeyboardModifiers modifiers)
{
    LastPoint = point;
    m_dragHit = -1;
    // Every press carries its own Ctrl state, so a release of Ctrl elsewhere cannot leave
    // multi-select on.
    MultiSelect = (modifiers & Qt::ControlModifier) ? 1 : 0;
    // A tool serves one press: it is disarmed whether or not something could be placed.
    if (ArmedTool != TOOL_NONE) {
        PlaceArmedTool(point);
        ArmedTool = TOOL_NONE;
        return;
    }
    // Remembers the handle, the start point and the starting rectangle; OnMove and finishDrag
    // compute from these. It declines outside the tracker and for window handles that would move
    // its fixed top-left corner.
    auto startDrag = [this, &point](int hit) {
        if (hit < 0 || !SelectedControl)
            return false;
        // The designed window is only resized, from its right, bottom and bottom-right handles.
        if (isWindowSelected() && hit != DesignTracker::HitBottomRight
            && hit != DesignTracker::HitRight && hit != DesignTracker::HitBottom)
            return false;
        m_dragHit = hit;
        m_dragStart = point;
        m_dragRect = Tracker.Rect;
        return true;
    };
    // The current tracker is tried before picking, so a press on its handles or inside it
    // continues with the selected control even where another control lies under the point.
    if (startDrag(Tracker.HitTest(point))) {
        // With Ctrl a press on the picked control also lists it.
        if (MultiSelect && !isWindowSelected())
            addToSelection(SelectedControl);
        return;
    }
    if (SelectAtPoint(point))
        startDrag(Tracker.HitTest(point));
}

// During a drag only the tracker rectangle changes; the control itself is moved on release. Each
// step is computed from the starting rectangle and the total offset, so small steps do not add up
// to an error. Without a drag the cursor shows what a press would do.
void CDlgView::OnMove(const QPoint &point, Qt::MouseButtons)
{
    if (m_dragHit >= 0) {
        Tracker.Rect = DesignTracker::Tracked(m_dragRect, m_dragHit, point - m_dragStart);
        m_overlay->update();
        return;
    }
    LastPoint = point;
    const int hit = SelectedControl ? Tracker.HitTest(point) : -1;
    Qt::CursorShape shape = Qt::ArrowCursor;
    // The window gets a resize cursor only at its right, bottom and bottom-right handles, the same
    // three that startDrag accepts.
    const bool window = isWindowSelected();
    switch (hit) {
    case DesignTracker::HitTopLeft:
    case DesignTracker::HitBottomRight:
        if (!window || hit == DesignTracker::HitBottomRight)
            shape = Qt::SizeFDiagCursor;
        break;
    case DesignTracker::HitTopRight:
    case DesignTracker::HitBottomLeft:
        if (!window)
            shape = Qt::SizeBDiagCursor;
        break;
    case DesignTracker::HitTop:
    case DesignTracker::HitBottom:
        if (!window || hit == DesignTracker::HitBottom)
            shape = Qt::SizeVerCursor;
        break;
    case DesignTracker::HitRight:
    case DesignTracker::HitLeft:
        if (!window || hit == DesignTracker::HitRight)
            shape = Qt::SizeHorCursor;
        break;
    case DesignTracker::HitMiddle:
        if (!window)
            shape = Qt::SizeAllCursor;
        break;
    default:
        break;
    }
    // The cursor is set on the overlay because that is the widget under the mouse.
    m_overlay->setCursor(shape);
}

void CDlgView::OnRelease(const QPoint &point)
{
    if (m_dragHit >= 0)
        finishDrag(point);
    m_dragHit = -1;
    m_overlay->update();
}

// Takes a canvas rectangle and converts it to the parent's coordinates. With the parent at (100,
// 50) on the canvas, a target at (130, 70) becomes (30, 20). A control without a parent is left
// alone.
void CDlgView::moveControlTo(QWidget *control, const QRect &canvasRect)
{
    QWidget *parent = control ? control->parentWidget() : nullptr;
    if (!parent)
        return;
    control->setGeometry(canvasRect.translated(-CanvasRect(parent).topLeft()));
    control->update();
}

// Applies the finished drag to the window, to one control or to all listed controls, and sets the
// modified mark only when something changed. It ends by aligning the tracker with the result.
void CDlgView::finishDrag(const QPoint &point)
{
    const QRect tracked = DesignTracker::Tracked(m_dragRect, m_dragHit, point - m_dragStart);
    if (!SelectedControl) {
        Tracker.Rect = QRect();
        return;
    }
    if (isWindowSelected()) {
        const QSize outer = tracked.size();
        // Only the size is used, since the window's corner stays at the canvas origin. The canvas
        // is resized with it, so the window can be scrolled to in full.
        if (outer != WindowRect().size()) {
            placeWindow(outer);
            m_surface->resize(outer.width() + 50, outer.height() + 50);
            Modified = 1;
        }
        Tracker.Rect = WindowRect();
        return;
    }
    QWidget *control = SelectedControl;
    const int kind = GetControlKind(control);
    const bool framed = kind == CK_GROUP || kind == CK_TABCTRL;
    const QRect current = CanvasRect(control);
    if (SelectionList.size() < 2) {
        // A group box or tab strip is picked with a tracker 5 px taller than itself: a drag that
        // keeps that extra height leaves the control where it is.
        const QRect target = framed && tracked.height() == current.height() + 5 ? current : tracked;
        // Dragging a plain control by its middle gives a moved rectangle and so a new place; a
        // press without movement gives the current rectangle and changes nothing.
        if (target != current) {
            moveControlTo(control, target);
            Modified = 1;
        }
        Tracker.Rect = framed ? CanvasRect(control) : target;
        return;
    }
    // Several picked: the offset moves every picked control, each keeping its size.
    const QPoint offset = tracked.topLeft() - current.topLeft();
    // Only the movement of the top-left corner counts here. Pulling the right or bottom handle
    // with several controls picked leaves that corner in place, so the offset is zero and nothing
    // changes.
    if (!offset.isNull()) {
        for (SelectionPair &pair : SelectionList) {
            if (!pair.control)
                continue;
            const QRect moved = CanvasRect(pair.control).translated(offset);
            moveControlTo(pair.control, moved);
            pair.tracker.Rect = moved;
        }
        Modified = 1;
    }
    Tracker.Rect = CanvasRect(control);
}

// Adds a control once; a second press on it changes neither the list nor its order. That order
// matters, since OnTabOrder numbers the controls by it.
void CDlgView::addToSelection(QWidget *control)
{
    for (const SelectionPair &pair : std::as_const(SelectionList))
        if (pair.control == control)
            return;
    // Its own tracker frames the control itself (a frame's canvas tracker is 5 px taller).
    SelectionList.append({control, DesignTracker(CanvasRect(control), DesignTracker::Hatched)});
}

// Picks the control under the point, or the window where no control is hit. The loop does not stop
// at the first match, so among overlapping controls the last one in ControlList wins. Controls on
// tab pages that are not shown are skipped by the isVisibleTo test. Returns whether something was
// picked.
bool CDlgView::SelectAtPoint(const QPoint &point)
{
    QWidget *hit = nullptr;
    QRect hitRect;
    for (const CtrlEntry &entry : std::as_const(ControlList)) {
        QWidget *control = entry.control;
        if (!control || control == m_pDlg || !control->isVisibleTo(m_surface))
            continue;
        const int kind = GetControlKind(control);
        if (kind < 1 || kind > 28 || isUnpickableKind(kind))
            continue;
        const QRect r = CanvasRect(control);
        if (kind == CK_GROUP || kind == CK_TABCTRL) {
            // Frames are picked on bands around their edges, so a press inside reaches what
            // they hold.
            const int L = r.left(), T = r.top(), R = r.left() + r.width(), B = r.top() + r.height();
            // For a frame at (100, 50) of size 200 x 80, the top band runs from (95, 45) to (305,
            // 55) and the bottom one from (95, 130) to (305, 140). A press at (200, 90) is in no
            // band, so the frame does not cover the controls inside it.
            const QRect bands[] = {QRect(QPoint(L - 5, T - 5), QPoint(L + 5, B + 10)),
                                   QRect(QPoint(R - 5, T - 5), QPoint(R + 5, B + 10)),
                                   QRect(QPoint(L - 5, T - 5), QPoint(R + 5, T + 5)),
                                   QRect(QPoint(L - 5, B), QPoint(R + 5, B + 10))};
            for (const QRect &band : bands)
                if (band.contains(point)) {
                    hit = control;
                    hitRect = r.adjusted(0, 0, 0, 5);
                    break;
                }
            // This is separate from picking. With the strip's top at 50, a press at y 62 in the
            // middle of the title row is below the top band, which ends at 55, so it switches the
            // page without picking the strip.
            if (kind == CK_TABCTRL && QRect(L, T, r.width(), 20).contains(point)) {
                // A click on a tab title switches the page on the canvas too.
                const QPointF local = point - r.topLeft();
                // The overlay keeps the real press from the strip, so one is made for it in the
                // strip's own coordinates. It is posted, so the strip handles it after this press
                // has been dealt with, and the event queue takes ownership of the event.
                QCoreApplication::postEvent(
                    control, new QMouseEvent(QEvent::MouseButtonPress, local,
                                             control->mapToGlobal(local), Qt::LeftButton,
                                             Qt::LeftButton, Qt::NoModifier));
            }
            continue;
        }
        if (r.contains(point)) {
            hit = control;
            hitRect = r;
        }
    }
    // With Ctrl held the hit control also joins SelectionList; without it the list is left as it
    // is.
    if (hit) {
        SelectedControl = hit;
        Tracker.Rect = hitRect;
        if (MultiSelect)
            addToSelection(hit);
        m_overlay->update();
        return true;
    }
    // A press with Ctrl that misses every control keeps the selection, so a slip does not undo a
    // selection of several.
    if (MultiSelect)
        return false;
    const bool inWindow = m_pDlg && WindowRect().contains(point);
    if (inWindow) {
        SelectedControl = m_pDlg;
        Tracker.Rect = WindowRect();
        clearSelectionList();
    } else {
        SelectedControl = nullptr;
        Tracker.Rect = QRect();
    }
    m_overlay->update();
    return inWindow;
}

// ---- placing ----

QString CDlgView::MakeDefaultControlName(int kind) const
{
    const QString word = DefaultNameWord(kind);
    QSet<QString> taken;
    for (const CtrlEntry &entry : ControlList)
        if (entry.control && GetControlKind(entry.control) == kind)
            taken.insert(savedName(entry.control));
    for (int number = 0;; ++number) {
        const QString candidate = word + QString::number(number);
        if (!taken.contains(candidate))
            return candidate;
    }
}

// Enters a new control in both the flat list and its container's list. Without the second entry
// BuildDesignRecords would not store it and RebuildControlList would drop it.
void CDlgView::enterControl(const QString &name, QWidget *control, QWidget *container)
{
    QList<CtrlEntry> *list = ContainerList(container);
    const CtrlEntry entry{name, control, QString()};
    ControlList.append(entry);
    if (list)
        list->append(entry);
}

// Creates the planned controls one after the other and returns those that could be made, which may
// be fewer than planned.
QList<QWidget *> CDlgView::PlaceControls(const QList<PlannedControl> &plan, QWidget *container)
{
    QList<QWidget *> created;
    for (const PlannedControl &planned : plan) {
        if (!ControlBuilderFor(planned.kind))
            continue;
        // The default name is made inside the loop, after the previous control was entered, so two
        // unnamed controls of one kind get different numbers. The fill function runs after the
        // name is set and may replace it; the entry takes the name from the record afterwards.
        const auto record = freshRecord(
            planned.kind, planned.rect,
            planned.name.isEmpty() ? MakeDefaultControlName(planned.kind) : planned.name);
        if (planned.fill)
            planned.fill(*record);
        if (QWidget *control = buildControl(*record, container)) {
            enterControl(record->Str1, control, container);
            created.append(control);
        }
    }
    m_overlay->raise();
    return created;
}

// Places a single control of the kind at its default size, with a generated name. Null for kinds
// that cannot stand alone, have no name word or are the dialog itself, and also when the build
// fails.
QWidget *CDlgView::CreateControlOfKind(int kind, QWidget *container, const QPoint &at)
{
    if (isUnpickableKind(kind) || DefaultNameWord(kind).isEmpty() || kind == CK_DIALOG)
        return nullptr;
    const QList<QWidget *> created =
        PlaceControls({PlannedControl{kind, QRect(at, DefaultControlSize(kind)), QString(), {}}},
                      container);
    return created.isEmpty() ? nullptr : created.first();
}

// Writes the names of the count and page controls into the grid they belong to. The first live
// entry with the grid's name decides; the search ends there even if it is neither a grid nor an
// icon view. The two kinds keep these names in different slots.
void CDlgView::BindGridNames(const GridRecordNames &names)
{
    for (const CtrlEntry &entry : std::as_const(ControlList)) {
        if (entry.name != names.grid || !entry.control)
            continue;
        const int kind = GetControlKind(entry.control);
        if (kind == CK_GRID)
            changeSlots(entry.control, [&names](CDlgFile1 &r) {
                r.Str12 = names.recordCount;
                r.Str13 = names.pageCount;
                r.Str14 = names.currentPage;
            });
        else if (kind == CK_ICONVIEW)
            changeSlots(entry.control, [&names](CDlgFile1 &r) {
                r.Str15 = names.recordCount;
                r.Str16 = names.pageCount;
                r.Str17 = names.currentPage;
            });
        return;
    }
}

// Places the armed tool in the container under the point. False means no window, or a point
// outside both the window and any container; true means the press was dealt with, which includes
// the refusal of the OK and cancel pair in a child container.
bool CDlgView::PlaceArmedTool(const QPoint &point)
{
    if (!m_pDlg)
        return false;
    // The container: the last group box or shown tab page in the list that holds the point,
    // else the window.
    QWidget *container = nullptr;
    for (const CtrlEntry &entry : std::as_const(ControlList)) {
        QWidget *control = entry.control;
        if (!control || control == m_pDlg || !control->isVisibleTo(m_surface)
            || !CanvasRect(control).contains(point))
            continue;
        if (auto *group = qobject_cast<CGroupBox *>(control))
            container = group->ChildParent();
        else if (auto *strip = qobject_cast<CCoolTabCtrl *>(control);
                 strip && strip->ActivePage >= 0 && strip->ActivePage < strip->PageCount())
            container = strip->GetPage(strip->ActivePage);
    }
    if (!container) {
        if (!WindowRect().contains(point))
            return false;
        container = m_pDlg;
    }
    // Placement works in the container's coordinates: a press at (130, 90) in a container starting
    // at (100, 50) gives (30, 40).
    const QPoint at = point - CanvasRect(container).topLeft();
    switch (ArmedTool) {
    case TOOL_OK_CANCEL:
        if (container != m_pDlg) {
            platform::prompt().messageBox(
                this, QStringLiteral("确定取消组合按钮只能放在对话框窗口下,不能放在子窗口中"),
                QStringLiteral("警告"), platform::MB_OK);
            return true;
        }
        PlaceControls(OkCancelPlan(at, m_pDlg->Panel().WindowName), container);
        break;
    case TOOL_RECORD_COUNT:
    case TOOL_PAGE_BUTTONS:
        // The dialog returns nothing when it is not confirmed, and then nothing is placed. The
        // grid is bound after the controls have been created.
        if (const auto names = AskGridRecordNames(this)) {
            PlaceControls(ArmedTool == TOOL_RECORD_COUNT ? RecordCountPlan(at, *names)
                                                         : PageButtonPlan(at, *names),
                          container);
            BindGridNames(*names);
        }
        break;
    case TOOL_SUM_AVERAGE:
        if (const auto lists = AskSumAverageLists(this))
            PlaceControls(SumAveragePlan(at, *lists), container);
        break;
    case TOOL_AUTO_IMPORT:
        if (const auto import = AskFieldImport(this, NodeId, ParentId))
            PlaceControls(FieldImportPlan(at, *import), container);
        break;
    // The remaining tool values are control kinds themselves and are passed on as such.
    default:
        CreateControlOfKind(ArmedTool, container, at);
        break;
    }
    Modified = 1;
    m_overlay->update();
    return true;
}

// ---- deleting, converting, tab order ----

void CDlgView::noteRemovedGrids(QWidget *control)
{
    for (const CtrlEntry &entry : std::as_const(ControlList)) {
        QWidget *c = entry.control;
        if (c && (c == control || control->isAncestorOf(c)) && GetControlKind(c) == CK_GRID) {
            const QString name = savedName(c);
            if (!RemovedGrids.contains(name))
                RemovedGrids.append(name);
        }
    }
}

void CDlgView::controlsRemoved()
{
    // Nothing removed stays picked or listed; controls a removed or converted container held
    // leave every list with it.
    clearSelectionList();
    SelectedControl = nullptr;
    Tracker.Rect = QRect();
    RebuildControlList();
    Modified = 1;
    m_overlay->update();
}

// Deletes the listed controls after a confirmation, or the selected one when the list is empty.
// The designed window itself is never deleted here.
void CDlgView::OnDeleteSelected()
{
    if (!SelectedControl || isWindowSelected())
        return;
    if (platform::prompt().messageBox(this, QStringLiteral("真的要删除所选控件吗?"),
                                      QStringLiteral("警告"), platform::MB_YESNO)
        != platform::IDYES)
        return;
    // The pointers clear themselves when their widget is destroyed. If a group and a control in it
    // are both picked and the group goes first, the inner entry is null when its turn comes.
    QList<QPointer<QWidget>> doomed;
    if (SelectionList.isEmpty())
        doomed.append(SelectedControl);
    for (const SelectionPair &pair : std::as_const(SelectionList))
        doomed.append(pair.control);
    for (const QPointer<QWidget> &control : doomed) {
        if (!control)
            continue; // gone with a container deleted before it
        // The container's list is found through the parent widget, so the entry has to leave it
        // before the control is deleted.
        if (QList<CtrlEntry> *list = ContainerListOf(control))
            list->removeIf([&control](const CtrlEntry &e) { return e.control == control; });
        noteRemovedGrids(control);
        delete control.data();
    }
    controlsRemoved();
}

void CDlgView::OnDeleteAll()
{
    if (!m_pDlg)
        return;
    if (platform::prompt().messageBox(this, QStringLiteral("真的要删除所有控件吗?"),
                                      QStringLiteral("警告"), platform::MB_YESNO)
        != platform::IDYES)
        return;
    QList<CtrlEntry> &top = m_pDlg->Panel().ControlList;
    // Works on a copy because the window's list is cleared before the widgets go. Deleting the
    // direct children is enough, since nested controls are destroyed with their parents; grid
    // names are noted for all of them first.
    const QList<CtrlEntry> doomed = top;
    for (const CtrlEntry &entry : doomed)
        if (entry.control)
            noteRemovedGrids(entry.control);
    top.clear();
    for (const CtrlEntry &entry : doomed)
        delete entry.control.data();
    controlsRemoved();
}

// Replaces each control in SelectionList with a new one of the chosen kind. It works on the list,
// not on SelectedControl, so a control picked without Ctrl alone does not count.
void CDlgView::OnConvertControl()
{
    if (SelectionList.isEmpty()) {
        platform::prompt().messageBox(this, QStringLiteral("请选择要改变类型的控件"),
                                      QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    CConvertCtrl dialog(this);
    if (!dialog.DoModal() || dialog.ResultKind <= 0)
        return;
    const int kind = dialog.ResultKind;
    // A copy of the list is walked; a control that went with a container converted earlier in the
    // loop shows up as null and is skipped.
    const QList<SelectionPair> picked = SelectionList;
    for (const SelectionPair &pair : picked) {
        QWidget *old = pair.control;
        if (!old)
            continue;
        qsizetype at = -1;
        for (qsizetype i = 0; i < ControlList.size() && at < 0; ++i)
            if (ControlList[i].control == old)
                at = i;
        QList<CtrlEntry> *list = ContainerListOf(old);
        if (at < 0 || !list)
            continue;
        const QString name = ControlList[at].name;
        QWidget *parent = old->parentWidget();
        const QRect rect = old->geometry();
        // The new control of the chosen kind takes the name and rectangle; a label shows no
        // caption. Every other property starts from the kind's constructor values.
        const auto record = freshRecord(kind, rect, name);
        if (kind == CK_STATIC)
            record->Str2.clear();
        QWidget *made = buildControl(*record, parent);
        if (!made)
            continue; // the old control stays when the new one cannot be made
        // The entry is replaced in place, so the new control keeps the old one's position in its
        // container. ControlList still points to the old control until controlsRemoved rebuilds
        // it.
        for (CtrlEntry &entry : *list)
            if (entry.control == old)
                entry = {name, made, QString()};
        noteRemovedGrids(old);
        delete old;
    }
    m_overlay->raise();
    controlsRemoved();
}

// Numbers the picked controls in the order they were picked. Kinds without a tab index use up no
// number: picking an edit, a label and another edit gives the edits 0 and 1.
void CDlgView::OnTabOrder()
{
    if (SelectionList.isEmpty() || !SelectionList.first().control) {
        platform::prompt().messageBox(this, QStringLiteral("请按住Ctrl键选择键序"),
                                      QStringLiteral("警告"), platform::MB_OK);
        return;
    }
    auto setOrder = [](QWidget *control, int order) {
        changeSlots(control, [order](CDlgFile1 &r) { r.Int5 = order; });
    };
    // All controls with a tab index in the first pick's container are set to -1 beforehand, so
    // numbers from an earlier run do not remain on controls that are not picked now.
    if (QList<CtrlEntry> *list = ContainerListOf(SelectionList.first().control))
        for (const CtrlEntry &entry : std::as_const(*list))
            if (entry.control && hasEnterOrder(GetControlKind(entry.control)))
                setOrder(entry.control, -1);
    int order = 0;
    for (const SelectionPair &pair : std::as_const(SelectionList))
        if (pair.control && hasEnterOrder(GetControlKind(pair.control)))
            setOrder(pair.control, order++);
    Modified = 1;
}

// Opens the property dialog for the selected control, or for the window, whose kind is 0. Kinds
// that have no such dialog are passed over silently; a kind that should have one but lacks it gets
// a message.
void CDlgView::OnControlProperties()
{
    QWidget *control = SelectedControl;
    if (!control)
        return;
    const int kind = GetControlKind(control);
    if (!KindHasPropertyDialog(kind))
        return;
    const PropertyDialog dialog = PropertyDialogFor(kind);
    if (!dialog) {
        platform::prompt().messageBox(this, QStringLiteral("该控件的属性设置对话框尚未完成"),
                                      QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    if (dialog(control, this)) {
        Modified = 1;
        // The lists address the control by the name the dialog may have changed.
        const QString name =
            control == m_pDlg ? m_pDlg->Panel().WindowName : savedName(control);
        // The name is kept in the container's list and in ControlList, so both are updated. The
        // window is in no container's list, which is why the first pointer may be null.
        for (QList<CtrlEntry> *list : {ContainerListOf(control), &ControlList})
            if (list)
                for (CtrlEntry &entry : *list)
                    if (entry.control == control)
                        entry.name = name;
    }
    m_overlay->update();
}

// Keeps one pair per control, from its stored name to its present one. Renaming a to b and then b
// to c leaves the single pair a, c; going back from c to a removes it, as no rules need to move.
// An empty old name is ignored.
void CDlgView::NoteControlRenamed(const QString &from, const QString &to)
{
    if (from.isEmpty() || from == to)
        return;
    for (qsizetype i = 0; i < RenamedControls.size(); ++i) {
        if (RenamedControls.at(i).second != from)
            continue;
        if (RenamedControls.at(i).first == to)
            RenamedControls.removeAt(i);
        else
            RenamedControls[i].second = to;
        return;
    }
    RenamedControls.append({from, to});
}

// The reverse lookup: with the pair a, c the name c yields a. Rules remain under the stored name
// until a save moves them. A name that was not changed is returned as it is.
QString CDlgView::StoredNameOf(const QString &name) const
{
    for (const auto &[from, to] : RenamedControls)
        if (to == name)
            return from;
    return name;
}

void CDlgView::OnLayoutCommand(int command)
{
    // Entries of deleted controls go first, so they neither count towards the minimum nor shift
    // the rectangles, which are matched to the list by index below.
    SelectionList.removeIf([](const SelectionPair &pair) { return !pair.control; });
    const int minimum = LayoutMinimumEntries(command);
    if (minimum == 0 || SelectionList.size() < minimum) {
        m_overlay->update();
        return;
    }
    QList<QRect> rects;
    for (const SelectionPair &pair : std::as_const(SelectionList))
        rects.append(CanvasRect(pair.control));
    // The reference is the control picked last, at its own size.
    const QRect reference =
        SelectedControl && !isWindowSelected() ? CanvasRect(SelectedControl) : Tracker.Rect;
    const QList<QRect> placed = ApplyLayoutCommand(command, rects, reference);
    for (qsizetype i = 0; i < placed.size(); ++i)
        if (placed[i] != rects[i])
            moveControlTo(SelectionList[i].control, placed[i]);
    // The pairs hold trackers with the rectangles from before the layout, so the list is emptied.
    // The selected control keeps its selection with a refreshed tracker.
    clearSelectionList();
    if (SelectedControl && !isWindowSelected())
        Tracker.Rect = CanvasRect(SelectedControl);
    Modified = 1;
    m_overlay->update();
}

// Makes ControlList anew from the containers' own lists, the window first and each container
// before what it holds. Entries of destroyed widgets are removed from those lists on the way, so
// they do not linger there either.
void CDlgView::RebuildControlList()
{
    ControlList.clear();
    if (!m_pDlg)
        return;
    ControlList.append({m_pDlg->Panel().WindowName, m_pDlg, QString()});
    std::function<void(QList<CtrlEntry> &)> walk = [&](QList<CtrlEntry> &list) {
        list.removeIf([](const CtrlEntry &e) { return !e.control; });
        for (CtrlEntry &entry : list) {
            ControlList.append(entry);
            if (auto *group = qobject_cast<CGroupBox *>(entry.control.data()))
                walk(group->ChildList());
            if (auto *strip = qobject_cast<CCoolTabCtrl *>(entry.control.data()))
                for (int i = 0; i < strip->PageCount(); ++i)
                    if (auto *page = qobject_cast<CTabCtrlTemplate *>(strip->GetPage(i)))
                        walk(page->ChildList());
        }
    };
    walk(m_pDlg->Panel().ControlList);
}

// ---- painting ----

QList<QLine> CDlgView::ReferenceLines() const
{
    // The size comes from an optional callback; without it, or with an invalid size, no lines are
    // drawn. A size of 800 x 600 gives a vertical line at x 800 down to y 625 and a horizontal one
    // at y 625.
    const QSize size = ReferenceSize ? ReferenceSize() : QSize();
    if (!size.isValid())
        return {};
    const int W = size.width();
    const int H = size.height();
    return {QLine(W, 0, W, H + 25), QLine(W, H + 25, 0, H + 25)};
}

void CDlgView::PaintOverlay(QPainter &painter)
{
    painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::DashDotLine));
    for (const QLine &line : ReferenceLines())
        painter.drawLine(line);
    if (SelectedControl || m_dragHit >= 0)
        Tracker.Draw(painter);
    // The last pair is not drawn in the loop: a control just added to the list is also the
    // selected one, so the main tracker already frames it. The frames of the others appear only
    // while the latest press carried Ctrl.
    if (MultiSelect && SelectionList.size() >= 2)
        for (qsizetype i = 0; i + 1 < SelectionList.size(); ++i)
            if (SelectionList[i].control)
                SelectionList[i].tracker.Draw(painter);
}
