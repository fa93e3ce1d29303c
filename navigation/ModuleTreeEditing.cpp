// Editing the module tree: inserting, deleting, copying and pasting nodes, each one request; the
// view then adjusts its buttons without reloading the tree. An edit whose reply was lost reads
// the tree again: only the server knows whether it was done.
#include "navigation/CLumoView.h"

#include "data/ReplyRows.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/KeyValueItems.h"
#include "data/RequestCode.h"
#include "navigation/CStaticBtn.h"
#include "navigation/TreeQueries.h"
#include "platform/Prompt.h"
#include "shell/CMainFrame.h"

#include <QDateTime>

namespace {

void treeMessage(QWidget *owner, const QString &text)
{
    platform::prompt().messageBox(owner, text, QString(), platform::MB_OK);
}

// The button a posted message names, when it is still one of the view's.
CStaticBtn *postedButton(const QList<CStaticBtn *> &buttons, WPARAM wParam)
{
    auto *button = reinterpret_cast<CStaticBtn *>(wParam);
    return buttons.contains(button) ? button : nullptr;
}

} // namespace

LRESULT CLumoView::OnInsertNode(WPARAM wParam, LPARAM lParam)
{
    CStaticBtn *clicked = postedButton(NodeButtons, wParam);
    if (lParam < 0 || !clicked)
        return 0;
    CGetData idReply;
    if (!TreeQuery(QStringLiteral("select Max(ID) as ID from model"), &idReply))
        return 0;
    const auto rows = ReplyTextRows(idReply.DataXml);
    // An empty table has no largest id: its first node gets id 1.
    const int last = rows.isEmpty() ? -1 : rows.first().value(QStringLiteral("ID")).toInt();
    if (last < 0)
        return 0;
    const int newId = last + 1;

    CSendData request;
    request.Command = REQ_EDIT_MODEL_NODE;
    request.Param = 1;
    request.Contents = KeyValueDocument({
        {QStringLiteral("ID"), QString::number(newId)},
        {QStringLiteral("ParentID"), QString::number(lParam)},
        {QStringLiteral("NodeName"), QStringLiteral("新节点")},
        {QStringLiteral("NodeType"), QStringLiteral("0")},
        {QStringLiteral("ModifyTime"),
         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
    });
    // The service gave the designer's own department its rights row for the node: the node
    // opens for him as the login would have brought it.
    const auto grant = [this, newId, lParam] {
        if (!m_pFrame)
            return;
        for (const UserFunctionNode &entry : std::as_const(m_pFrame->RightsTree()))
            if (entry.ID == newId)
                return;
        UserFunctionNode granted;
        granted.ID = newId;
        granted.ParentID = int(lParam);
        granted.NodeName = QStringLiteral("新节点");
        granted.NodeShow = 1;
        m_pFrame->RightsTree().append(granted);
    };
    CGetData reply;
    if (!TreeEdit(request, &reply)) {
        // The node may be stored: the tree shows what is, so that it is not made a second time.
        if (reply.OutcomeUnknown) {
            ReadTreeAgain(int(lParam));
            if (const CStaticBtn *made = FindNodeButton(newId); made && made->ParentId == int(lParam))
                grant();
        }
        return 0;
    }
    grant();

    auto *button = new CStaticBtn;
    button->NodeId = newId;
    button->Create(QStringLiteral("新节点"), kRootStyle, QRect(), this, 0);
    button->SetNodeType(0);
    button->ParentId = int(lParam);
    button->Level = clicked->Level + 1;
    button->show();
    NodeButtons.append(button);

    LayoutChildren(clicked);
    RemoveConnectors(true);
    DrawConnectors(NodeButtons.first());
    update();
    return 0;
}

QString CLumoView::CollectSubtreeIds(CStaticBtn *node, QList<QPair<CStaticBtn *, int>> *previousTypes)
{
    QStringList parts;
    for (qsizetype i = 1; i < NodeButtons.size(); ++i) {
        CStaticBtn *child = NodeButtons.at(i);
        // A node already marked is on the way down (a ParentID cycle): not again.
        if (child->ParentId == node->NodeId && child->NodeId != 0 && child->NodeType != -2)
            parts << CollectSubtreeIds(child, previousTypes);
    }
    parts << QString::number(node->NodeId);
    previousTypes->append({node, node->NodeType});
    node->NodeType = -2;
    return parts.join(QLatin1Char(';'));
}

LRESULT CLumoView::OnDeleteNode(WPARAM wParam, LPARAM lParam)
{
    if (lParam < 0)
        return 0;
    if (platform::prompt().messageBox(this, QStringLiteral("确实要删除当前节点吗?"),
                                      QStringLiteral("警告"), platform::MB_YESNO)
        != platform::IDYES)
        return 0;
    CStaticBtn *button = postedButton(NodeButtons, wParam);
    if (!button)
        return 0;
    QList<QPair<CStaticBtn *, int>> previousTypes;
    const QString ids = CollectSubtreeIds(button, &previousTypes);
    if (ids.isEmpty())
        return 0;

    CSendData request;
    request.Command = REQ_EDIT_MODEL_NODE;
    request.Param = 0;
    request.KeyValue = ids;
    CGetData reply;
    if (!TreeEdit(request, &reply)) {
        if (reply.OutcomeUnknown) {
            ReadTreeAgain(button->ParentId);
            return 0;
        }
        // Nothing was deleted: the subtree opens as before.
        for (const auto &[node, type] : previousTypes)
            node->NodeType = type;
        return 0;
    }
    for (qsizetype i = NodeButtons.size() - 1; i >= 1; --i) {
        if (NodeButtons.at(i)->NodeType == -2)
            delete NodeButtons.takeAt(i);
    }
    // The root button stays, whatever was deleted.
    NodeButtons.first()->NodeType = -1;
    RemoveConnectors(false);
    LayoutChildren(NodeButtons.first());
    RemoveConnectors(true);
    DrawConnectors(NodeButtons.first());
    update();
    return 0;
}

void CLumoView::ReadTreeAgain(int openedNode)
{
    LoadModuleTree();
    CStaticBtn *opened = FindNodeButton(openedNode);
    if (!opened)
        opened = NodeButtons.first();
    ShowPath(opened);
    RemoveConnectors(false);
    DrawConnectors(opened);
    update();
}

LRESULT CLumoView::OnCopyNode(WPARAM, LPARAM lParam)
{
    if (lParam > 0)
        CopiedNodeId = int(lParam);
    else
        treeMessage(this, QStringLiteral("当前ID小于0，不能复制"));
    return 0;
}

LRESULT CLumoView::OnPasteNode(WPARAM, LPARAM lParam)
{
    if (lParam <= 0) {
        treeMessage(this, QStringLiteral("当前ID小于0，不能粘贴"));
        return 0;
    }
    if (CopiedNodeId <= 0) {
        treeMessage(this, QStringLiteral("您没有复制节点"));
        return 0;
    }
    CSendData request;
    request.Command = REQ_SET_NODE_OBJECT;
    request.Param = int(lParam);
    request.KeyValue = QString::number(CopiedNodeId);
    CGetData reply;
    if (!TreeEdit(request, &reply)) {
        if (reply.OutcomeUnknown)
            ReadTreeAgain(int(lParam));
        return 0;
    }
    CopiedNodeId = 0;
    if (CStaticBtn *button = NodeTypeChanged(int(lParam), reply.RecordCount))
        button->repaint();
    treeMessage(this, QStringLiteral("复制成功"));
    return 0;
}

LRESULT CLumoView::OnGetParentNodeType(WPARAM wParam, LPARAM lParam)
{
    auto *text = reinterpret_cast<QString *>(lParam);
    if (!text)
        return 0;
    for (const CStaticBtn *button : NodeButtons) {
        if (button->NodeId == int(wParam)) {
            *text = QString::number(button->NodeType);
            break;
        }
    }
    return 0;
}
