/*
 * Rebuilds a module's designed window from its stored record, lets a press pick one of its
 * controls and edits the rights kept under that control's name. LoadModule queries the design,
 * buildControls fills m_controls recursively and loadStoredRights fills m_rights from the manager.
 * A press goes from the canvas to PickControl, which sets the tracker and has ShowControlRights
 * bring the bar up to date. Changes in the bar return through OnCommand into m_rights and raise
 * m_bChanged; they reach the manager in SaveRights or OnClearRights.
 */
#include "admin/CAdvancedPowerView.h"

#include "admin/CDataPower.h"
#include "admin/CPowerManage.h"
#include "controls/DataReplyDocument.h"
#include "controls/CCoolTabCtrl.h"
#include "controls/CtrlEntry.h"
#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ObjectArchive.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "data/StoredDesignRow.h"
#include "foundation/ControlKinds.h"
#include "foundation/ParamFilling.h"
#include "panel/CMyLog.h"
#include "panel/ControlBuilders.h"
#include "panel/WindowRecord.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QXmlStreamWriter>

namespace {

// The canvas: presses over the disabled design window reach it and pick a control.
class PickCanvas : public QWidget {
public:
    explicit PickCanvas(CAdvancedPowerView *view) : QWidget(nullptr), m_view(view) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_view->PickControl(event->position().toPoint());
    }

private:
    CAdvancedPowerView *m_view;
};

// The tracker over everything on the canvas: a solid outline with handles outside.
class TrackerOverlay : public QWidget {
public:
    // Reads the view's rectangle through a pointer, so after a new pick the view only has to call
    // update().
    TrackerOverlay(QWidget *parent, const QRect *rect) : QWidget(parent), m_rect(rect)
    {
        // The overlay covers the whole canvas and would otherwise take the presses meant for it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_rect->isEmpty())
            return;
        QPainter painter(this);
        painter.setPen(QPen(Qt::black, 1));
        // A one pixel pen draws the right and bottom lines one pixel beyond the rectangle's size,
        // hence the smaller rectangle.
        painter.drawRect(m_rect->adjusted(0, 0, -1, -1));
        const QRect r = *m_rect;
        const int s = 6;
        for (const QPoint &p : {r.topLeft(), QPoint(r.center().x(), r.top()), r.topRight(),
                                QPoint(r.right(), r.center().y()), r.bottomRight(),
                                QPoint(r.center().x(), r.bottom()), r.bottomLeft(),
                                QPoint(r.left(), r.center().y())}) {
            // Puts each 6 pixel handle just outside the edge it belongs to, or centres it on a
            // side. For a rectangle at x 10 with width 100 the edges are 10 and 109 and the centre
            // is 59, which gives handles at x 4, 110 and 56.
            const int x = p.x() <= r.left() ? p.x() - s : p.x() >= r.right() ? p.x() + 1 : p.x() - s / 2;
            const int y = p.y() <= r.top() ? p.y() - s : p.y() >= r.bottom() ? p.y() + 1 : p.y() - s / 2;
            painter.fillRect(QRect(x, y, s, s), Qt::black);
        }
    }

private:
    const QRect *m_rect;
};

} // namespace

CAdvancedPowerView::CAdvancedPowerView(QWidget *parent) : QScrollArea(parent)
{
    m_pCanvas = new PickCanvas(this);
    m_pCanvas->resize(750, 750);
    // The scroll area takes ownership of the canvas, which is why PickCanvas is made without a
    // parent.
    setWidget(m_pCanvas);
    m_pOverlay = new TrackerOverlay(m_pCanvas, &m_tracker);
    m_pOverlay->resize(m_pCanvas->size());
}

CAdvancedPowerView::~CAdvancedPowerView() = default;

void CAdvancedPowerView::SetBar(QCheckBox *const boxes[5], QPushButton *dataRight)
{
    // The bar keeps ownership of its widgets. Until this call the members are null, which is why
    // the other methods test each box before using it.
    for (int i = 0; i < 5; ++i)
        m_boxes[i] = boxes[i];
    m_pDataRight = dataRight;
    // Nothing is picked yet.
    ShowControlRights(QString());
}

void CAdvancedPowerView::LoadModule(int moduleId, CPowerManage *manager)
{
    m_pManager = manager;
    m_nModuleId = moduleId;
    // Fixed at opening: the manager stays usable and may move to another department, and
    // StoreCtrlSet is given this level to compare with.
    m_strGroupLevel = manager ? manager->CurGroupLevel : QString();
    CSendData request;
    request.Command = REQ_QUERY;
    request.Route = 0;
    request.BinaryAsBuffers = 1;
    request.Sql = QStringLiteral("select NodeType,ShowObject from model where id=%1").arg(moduleId);
    CGetData reply;
    if (SendRequest(reply, request) && reply.Status == 1) {
        const StoredDesignRow row = ReadStoredDesignRow(reply.DataXml);
        // Without a usable design row m_pDesign stays null and m_controls empty; the stored rights
        // are still read below.
        if (row.parsed && row.hasRow && (row.nodeType == 2 || row.nodeType == 3) && row.hasShowObject) {
            m_pDesign = new CMyLog;
            m_pDesign->setParent(m_pCanvas, Qt::Widget);
            m_pDesign->setEnabled(false);
            // Presses over the design reach the canvas: a disabled button, check box or radio
            // button would keep them to itself.
            m_pDesign->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_pDesign->move(0, 0);
            // The window must be the first entry: its statement and table are filled in through
            // m_controls.first() below, once the record is decoded.
            m_controls.append({m_pDesign->objectName(), m_pDesign, CK_DIALOG, QString(), QString()});
            std::unique_ptr<CDlgFile1> root;
            if (const QByteArray *bytes = ReplyBufferBytes(reply, row.bufIndex))
                root = ObjectAs<CDlgFile1>(BytesToObject(*bytes));
            // A design that cannot be decoded leaves the window empty; the stored rights still load.
            if (root) {
                m_pDesign->resize(root->Width, root->Height);
                LoadWindowRecord(*root, m_pDesign->Panel());
                m_pDesign->setWindowTitle(m_pDesign->Panel().Caption);
                m_controls.first().sql = root->Str3;
                m_controls.first().table = root->Str4;
                buildControls(root->Children, m_pDesign, &m_pDesign->Panel().ControlList);
                // The canvas only grows: a design of 900 by 600 on the initial 750 by 750 gives
                // 900 by 750. The overlay has to follow, as it cannot paint outside its own area.
                m_pCanvas->resize(m_pCanvas->size().expandedTo(m_pDesign->size()));
                m_pOverlay->resize(m_pCanvas->size());
            }
            m_pDesign->show();
            // The design was created after the overlay and would otherwise lie on top of it and
            // hide the tracker.
            m_pOverlay->raise();
        }
    }
    loadStoredRights();
}

void CAdvancedPowerView::loadStoredRights()
{
    // Starts from an empty list, so a module without a stored set shows no rights left over from
    // an earlier load.
    m_rights.clear();
    if (m_pManager && !m_pManager->SelCtrlSet.isEmpty())
        ReadCtrlSet(m_pManager->SelCtrlSet, &m_rights);
}

void CAdvancedPowerView::buildControls(const std::vector<std::unique_ptr<CDlgFile1>> &records,
                                       QWidget *parent, QList<CtrlEntry> *list)
{
    // Every control kind of the window: the run-time applies a department's rights to any of them.
    for (const auto &record : records) {
        // A null record or a kind without a builder is skipped together with its children, since
        // it is the builder that asks for them.
        const ControlBuilder builder = record ? ControlBuilderFor(record->Kind) : ControlBuilder();
        if (!builder)
            continue;
        ControlBuildContext context;
        context.modelId = m_nModuleId;
        context.designOnly = true;
        // Hands the recursion to the builder: a container calls this with its own widget and list,
        // and the children enter m_controls before the builder returns.
        context.buildChildren = [this](const CDlgFile1 &container, QWidget *childParent,
                                       QList<CtrlEntry> *childList) {
            buildControls(container.Children, childParent, childList);
        };
        const QRect rect(record->Left, record->Top, record->Width,
                         BuilderHeight(record->Kind, record->Height));
        // A container enters itself before its children, which its builder makes.
        const qsizetype at = m_controls.size();
        QWidget *control = builder(*record, context, rect, parent);
        if (!control)
            continue;
        Entry entry{record->Str1, control, record->Kind, QString(), QString()};
        // The record fields holding the statement and table depend on the kind. CanTakeDataRight
        // and fieldListOf read them from the entry later.
        if (record->Kind == CK_GRID || record->Kind == CK_TREE) {
            entry.sql = record->Str2;
            entry.table = record->Str3;
        } else if (record->Kind == CK_ICONVIEW) {
            entry.sql = record->Str2;
            entry.table = record->Str11;
        }
        m_controls.insert(at, entry);
        // The given list holds the controls of one container, while AllControls collects those of
        // all levels.
        list->append({record->Str1, control, QString()});
        if (m_pDesign)
            m_pDesign->Panel().AllControls.append({record->Str1, control, QString()});
    }
}

void CAdvancedPowerView::PickControl(const QPoint &point)
{
    // Controls sit in different parents, so the press and every control are compared in global
    // coordinates.
    const QPoint global = m_pCanvas->mapToGlobal(point);
    bool hit = false;
    // The loop does not stop at a hit. Containers come before their children, so a later hit
    // replaces an earlier one and the innermost control under the press remains picked.
    for (const Entry &entry : m_controls) {
        QWidget *control = entry.control;
        // The visibility test leaves out controls on tab pages that are not showing, which may
        // share the same place.
        if (!control || control == m_pDesign || !control->isVisible())
            continue;
        const QPoint topLeft = control->mapToGlobal(QPoint(0, 0));
        const int l = topLeft.x(), t = topLeft.y();
        const int r = l + control->width(), b = t + control->height();
        const int x = global.x(), y = global.y();
        QRect tracker(l, t, r - l, b - t);
        switch (entry.kind) {
        case CK_GROUP: {
            // Only the border picks a group box, within 5 pixels of it.
            const bool left = x >= l - 5 && x <= l + 5 && y >= t - 5 && y <= b + 10;
            const bool bottom = x >= l - 5 && x <= r + 5 && y >= b && y <= b + 10;
            const bool right = x >= r - 5 && x <= r + 5 && y >= t - 5 && y <= b + 10;
            const bool top = x >= l - 5 && x <= r + 5 && y >= t - 5 && y <= t + 5;
            if (!(left || bottom || right || top))
                continue;
            tracker.setBottom(tracker.bottom() + 5);
            break;
        }
        case CK_TABCTRL: {
            // The header switches the page; a tab control is never picked.
            auto *strip = qobject_cast<CCoolTabCtrl *>(control);
            // The design lets presses through, so the strip cannot switch pages itself; the press
            // is tested here against the tab rectangles in the strip's own coordinates.
            const QPoint local = control->mapFromGlobal(global);
            for (int i = 0; strip && i < strip->PageCount(); ++i)
                if (strip->TabRectOf(i).contains(local)) {
                    strip->SetActivePage(i);
                    break;
                }
            // Continues the loop without a hit, so a press on a header may still end up picking
            // the design window below.
            continue;
        }
        default:
            if (!tracker.contains(global))
                continue;
        }
        hit = true;
        // Back to canvas coordinates, in which the overlay paints.
        m_tracker = QRect(m_pCanvas->mapFromGlobal(tracker.topLeft()), tracker.size());
        m_pPicked = control;
        ShowControlRights(entry.name);
    }
    if (!hit) {
        // With no control hit, a press inside the design picks the window itself, and one outside
        // it clears the pick, the tracker and the boxes.
        if (m_pDesign && m_pDesign->geometry().contains(point)) {
            m_tracker = m_pDesign->geometry();
            m_pPicked = m_pDesign;
            ShowControlRights(m_pDesign->Panel().WindowName);
        } else {
            m_pPicked = nullptr;
            m_tracker = QRect();
            ShowControlRights(QString());
        }
    }
    m_pOverlay->update();
}

void CAdvancedPowerView::ShowControlRights(const QString &name)
{
    // Clears the marks of the previous pick first; setChecked emits no clicked, so this does not
    // run OnRightCheck.
    for (QCheckBox *box : m_boxes)
        if (box)
            box->setChecked(false);
    // Nothing picked, or a control without a name: no rule can name it, so none is offered.
    m_strPickedName = name;
    for (QCheckBox *box : m_boxes)
        if (box && name.isEmpty())
            box->setEnabled(false);
    if (name.isEmpty()) {
        if (m_pDataRight)
            m_pDataRight->setEnabled(false);
        return;
    }
    // 控件隐藏 is offered for every named control: off, the last pick offered nothing.
    if (m_boxes[4] && !m_boxes[4]->isEnabled())
        for (QCheckBox *box : m_boxes)
            if (box)
                box->setEnabled(true);
    for (const Entry &entry : m_controls) {
        // Rights are kept by name, so when several controls share one, the first entry decides
        // which boxes are offered. The window's own entry is passed over.
        if (entry.name != name || entry.control == m_pDesign)
            continue;
        // The order of the tests matters: kinds 16 to 19 also lie within 1 to 28 and would
        // otherwise lose the first three boxes.
        const int kind = entry.kind;
        if (kind == CK_GRID || kind == CK_TREE || kind == CK_ICONVIEW) {
            for (QCheckBox *box : m_boxes)
                if (box)
                    box->setEnabled(true);
            if (m_pDataRight)
                m_pDataRight->setEnabled(CanTakeDataRight(entry));
        } else if (kind == CK_TABPAGE || (kind >= 16 && kind <= 19) || kind == CK_SHEETVIEW
                   || kind == CK_GRIDLIST) {
        } else if (kind >= 1 && kind <= 28) {
            // Indexes 3 and 4 are Disabled and Hide; the three content rights are not offered for
            // these kinds.
            for (int i = 0; i < 5; ++i)
                if (m_boxes[i])
                    m_boxes[i]->setEnabled(i >= 3);
            if (m_pDataRight)
                m_pDataRight->setEnabled(false);
        }
        break;
    }
    if (const CtrlRight *right = rightOf(name)) {
        // Same order as the boxes. A control without an entry in m_rights keeps all five clear.
        const int flags[5] = {right->ReadOnly, right->NoAdd, right->NoDelete, right->Disabled, right->Hide};
        for (int i = 0; i < 5; ++i)
            if (m_boxes[i])
                m_boxes[i]->setChecked(flags[i] != 0);
    }
}

bool CAdvancedPowerView::CanTakeDataRight(const Entry &entry)
{
    switch (entry.kind) {
    case CK_DIALOG:
    case CK_GRID:
    case CK_TREE:
    case CK_SHEETVIEW:
    case CK_ICONVIEW:
        // "Filter()" also stands inside WhereFilter(), AndFilter() and OrFilter().
        return entry.sql.contains(QLatin1String("Filter()"));
    default:
        return false;
    }
}

const CAdvancedPowerView::Entry *CAdvancedPowerView::entryOf(const QWidget *control) const
{
    for (const Entry &entry : m_controls)
        if (entry.control == control)
            return &entry;
    return nullptr;
}

// The columns of the control's data source as a Contents document of ITEM column names with
// their ADO TYPE; empty when the query fails.
QString CAdvancedPowerView::fieldListOf(const Entry &entry) const
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.PageSize = 1;
    // The condition 1=2 matches no row, so the reply brings the columns without data. Without a
    // table name the control's own statement runs with its parameters filled in, limited by a page
    // size of 1.
    request.Sql = entry.table.isEmpty() ? FillParamDefaults(entry.sql)
                                        : QStringLiteral("select * from %1 where 1=2").arg(entry.table);
    CGetData reply;
    DataReplyDocument document;
    if (!SendRequest(reply, request) || reply.Status != 1 || !ReadDataReply(reply.DataXml, &document))
        return {};
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("Contents"));
    for (const DataReplyColumn &column : document.columns) {
        w.writeStartElement(QStringLiteral("ITEM"));
        w.writeAttribute(QStringLiteral("TYPE"), QString::number(column.type));
        // The writer escapes characters such as an ampersand in a column name, so the document
        // stays well formed.
        w.writeCharacters(column.name);
        w.writeEndElement();
    }
    w.writeEndElement();
    return text;
}

void CAdvancedPowerView::OnDataRight()
{
    // m_pPicked turns null by itself if the picked widget is destroyed.
    if (!m_pPicked || m_strPickedName.isEmpty())
        return;
    const Entry *entry = entryOf(m_pPicked);
    if (!entry || !CanTakeDataRight(*entry)) {
        platform::prompt().messageBox(this, QStringLiteral("该控件不具备设置数据权限的条件,不能设置数据权限"),
                                      QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    CDataPower dialog(this);
    dialog.CtrlName = m_strPickedName;
    if (const CtrlRight *right = rightOf(m_strPickedName))
        dialog.DataRight = right->DataRight;
    dialog.FieldList = fieldListOf(*entry);
    // Leaving the dialog any other way changes neither the rights nor the changed mark.
    if (dialog.DoModal() != 1)
        return;
    // Only the data right is replaced, the five flags stay. A control without an entry gets one
    // with all flags 0.
    if (CtrlRight *right = rightOf(m_strPickedName))
        right->DataRight = dialog.DataRight;
    else
        m_rights.append({m_strPickedName, 0, 0, 0, 0, 0, dialog.DataRight});
    m_bChanged = true;
}

// The ids are the object names of the bar's widgets. The save-and-close button is handled by the
// frame and does not come here.
void CAdvancedPowerView::OnCommand(int id)
{
    switch (id) {
    case 1016:
    case 1017:
    case 1018:
    case 1019:
    case 1020:
        OnRightCheck();
        break;
    case 1001:
        SaveRights();
        break;
    case 1003:
        OnDataRight();
        break;
    case 1004:
        OnClearRights();
        break;
    default:
        break;
    }
}

// The pointer leads into m_rights and may dangle once the list grows or is cleared, so it is for
// immediate use.
CtrlRight *CAdvancedPowerView::rightOf(const QString &name)
{
    for (CtrlRight &right : m_rights)
        if (right.Name == name)
            return &right;
    return nullptr;
}

void CAdvancedPowerView::OnRightCheck()
{
    if (m_strPickedName.isEmpty())
        return;
    // The clicked box has already changed state, so all five are read and written together.
    // Clearing the last one leaves an entry of zeros rather than removing it, so the next save
    // still writes the change.
    int states[5];
    for (int i = 0; i < 5; ++i)
        states[i] = m_boxes[i] && m_boxes[i]->isChecked() ? 1 : 0;
    CtrlRight *right = rightOf(m_strPickedName);
    if (!right) {
        m_rights.append({m_strPickedName, 0, 0, 0, 0, 0, QString()});
        right = &m_rights.last();
    }
    right->ReadOnly = states[0];
    right->NoAdd = states[1];
    right->NoDelete = states[2];
    right->Disabled = states[3];
    right->Hide = states[4];
    m_bChanged = true;
}

bool CAdvancedPowerView::SaveRights()
{
    // An empty list stores nothing and counts as success; removing a stored set is the task of
    // OnClearRights. On failure m_bChanged stays set, so closing asks again.
    if (!m_rights.isEmpty()) {
        if (!m_pManager || !m_pManager->StoreCtrlSet(m_strGroupLevel, m_nModuleId, WriteCtrlSet(m_rights))) {
            platform::prompt().messageBox(this, QStringLiteral("权限管理中已不是打开此窗口时的部门,控件权限未能保存"),
                                          QStringLiteral("提示"), platform::MB_OK);
            return false;
        }
    }
    m_bChanged = false;
    return true;
}

void CAdvancedPowerView::OnClearRights()
{
    // Clearing takes effect in the manager at once, without a separate save. The local rights go
    // only after that has succeeded, so a refusal leaves list and boxes as they were.
    if (!m_pManager || !m_pManager->StoreCtrlSet(m_strGroupLevel, m_nModuleId, QString())) {
        platform::prompt().messageBox(this, QStringLiteral("权限管理中已不是打开此窗口时的部门,控件权限未能清空"),
                                      QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    m_rights.clear();
    for (QCheckBox *box : m_boxes)
        if (box)
            box->setChecked(false);
}
