#include "designer/CDlgView.h"

#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/KeyValueItems.h"
#include "data/ObjectArchive.h"
#include "data/RequestCode.h"
#include "data/ReplyRows.h"
#include "data/RequestPath.h"
#include "data/StoredDesignRow.h"
#include "designer/records/DesignRecord.h"
#include "foundation/ControlKinds.h"
#include "controls/CCoolTabCtrl.h"
#include "controls/CGroupBox.h"
#include "controls/CTabCtrlTemplate.h"
#include "panel/CMyLog.h"
#include "panel/ControlBuilders.h"
#include "panel/WindowRecord.h"
#include "platform/Prompt.h"
#include "shell/DesignFrame.h"

#include <QDateTime>
#include <QPainter>

namespace {

// The surface of the scroll area: paints the designed window's caption bar and borders.
class DesignSurface : public QWidget {
public:
    explicit DesignSurface(CDlgView *view) : m_view(view) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const CMyLog *window = m_view->DesignedWindow();
        if (!window)
            return;
        QPainter painter(this);
        const QRect outer(QPoint(0, 0), DesignOuterSize(window->size()));
        painter.fillRect(outer, QColor(212, 208, 200));
        painter.setPen(QColor(64, 64, 64));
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

bool isStoredKind(int kind)
{
    return kind >= 1 && kind <= 28 && kind != CK_TABPAGE && !(kind >= 16 && kind <= 19)
        && kind != CK_SHEETVIEW;
}

} // namespace

CDlgView::CDlgView(QWidget *parent) : QScrollArea(parent), m_surface(new DesignSurface(this))
{
    setObjectName(QStringLiteral("CDlgView"));
    m_surface->resize(750, 750);
    setWidget(m_surface);
}

CDlgView::~CDlgView()
{
    delete m_pDlg;
}

void CDlgView::createWindow(const QSize &outer)
{
    m_pDlg = new CMyLog(m_surface);
    // A child of the canvas, not a dialog of its own; disabled so the mouse reaches the canvas.
    m_pDlg->setWindowFlags(Qt::Widget);
    m_pDlg->Panel().WindowName = QStringLiteral("Dlg0");
    m_pDlg->setEnabled(false);
    placeWindow(outer);
    m_pDlg->show();
    ControlList.append({QStringLiteral("Dlg0"), m_pDlg, QString()});
}

void CDlgView::placeWindow(const QSize &outer)
{
    const QMargins frame = DesignFrameMargins();
    m_pDlg->setGeometry(QRect(QPoint(frame.left(), frame.top()), DesignClientSize(outer)));
    m_surface->update();
}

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

    if (row.nodeType == 0 || row.nodeType == 1) {
        createWindow(kNewWindowSize);
        int type = 0;
        if (parentNodeType == 0 || parentNodeType == 1)
            type = 2;
        else if (parentNodeType == 2)
            type = 3;
        m_pDlg->Panel().WindowType = type;
        return;
    }
    if (row.nodeType != 2 && row.nodeType != 3 && row.nodeType != 5)
        return;
    if (!row.hasShowObject)
        return;
    createWindow(kNewWindowSize);

    std::unique_ptr<CDlgFile1> root;
    if (const QByteArray *bytes = ReplyBufferBytes(reply, row.bufIndex))
        root = ObjectAs<CDlgFile1>(BytesToObject(*bytes));
    if (!root)
        return;

    m_surface->resize(root->Width + 50, root->Height + 50);
    placeWindow(QSize(root->Width, root->Height));
    if (root->Int5 != row.nodeType)
        root->Int5 = row.nodeType;
    LoadWindowRecord(*root, m_pDlg->Panel());
    m_pDlg->setWindowTitle(root->Str2);
    CreateDesignControls(root->Children, m_pDlg, &m_pDlg->Panel().ControlList);
}

void CDlgView::CreateDesignControls(const std::vector<std::unique_ptr<CDlgFile1>> &children,
                                    QWidget *container, QList<CtrlEntry> *list)
{
    for (const auto &record : children) {
        if (!record)
            continue;
        const ControlBuilder builder = ControlBuilderFor(record->Kind);
        if (!builder)
            continue;
        ControlBuildContext context;
        // A grid's owning window is the node on the canvas.
        context.modelId = NodeId;
        context.buildChildren = [this](const CDlgFile1 &inner, QWidget *parent,
                                       QList<CtrlEntry> *innerList) {
            CreateDesignControls(inner.Children, parent, innerList);
        };
        // A container's entry stands before its children's; a tab strip's after its pages'.
        const qsizetype at = ControlList.size();
        const QRect rect(record->Left, record->Top, record->Width,
                         BuilderHeight(record->Kind, record->Height));
        QWidget *control = builder(*record, context, rect, container);
        if (!control)
            continue;
        // Hidden controls are shown in the designer.
        if (control->parentWidget())
            control->setVisible(true);
        const CtrlEntry entry{record->Str1, control, QString()};
        if (record->Kind == CK_TABCTRL)
            ControlList.append(entry);
        else
            ControlList.insert(at, entry);
        list->append(entry);
    }
}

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

void CDlgView::BuildDesignRecords(std::vector<std::unique_ptr<CDlgFile1>> &children,
                                  QWidget *container, const QList<CtrlEntry> &list)
{
    // SaveFirst records go to the front in their list order, so a save right after a load
    // stores them where they were.
    size_t firstCount = 0;
    for (const CtrlEntry &entry : list) {
        QWidget *control = entry.control;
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
                if (auto *page = qobject_cast<CTabCtrlTemplate *>(strip->GetPage(i)))
                    BuildDesignRecords(pageRecord->Children, page, page->ChildList());
                record->Children.push_back(std::move(pageRecord));
            }
        }
        if (SaveFirstOf(*record))
            children.insert(children.begin() + qsizetype(firstCount++), std::move(record));
        else
            children.push_back(std::move(record));
    }
}

void CDlgView::OnSaveDesign()
{
    if (!m_pDlg || NodeId < 0) {
        platform::prompt().messageBox(this, QStringLiteral("当前对话框不是一个对象"), QString(),
                                      platform::MB_OK);
        return;
    }
    CSendData request;
    request.Command = REQ_EDIT_MODEL_NODE;
    request.Param = 2;
    request.Sql = QString();
    request.KeyValue = QString::number(NodeId);
    int windowType = 0;
    {
        // The record and its text are freed before the request goes out: a large design's
        // memory is then at hand for sending it.
        std::unique_ptr<CDlgFile1> root = BuildRootRecord();
        windowType = root->Int5;
        const int showType = root->Int7;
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
    if (SendRequest(reply, request) && reply.Status == 1) {
        if (DesignSaved)
            DesignSaved(NodeId, windowType);
        Modified = 0;
        message = QStringLiteral("保存成功!");
    }
    platform::prompt().messageBox(this, message, QString(), platform::MB_OK);
}
