/*
 * Draws a tree node as a button and turns mouse input into messages to its parent or into editing
 * commands. A left press is sent to the parent, while a right press builds the menu, runs it and
 * passes the chosen id to OnCommand. Insert, delete, copy and paste are posted for the parent to
 * carry out; renaming and opening the designers start here. ParentNodeType begins at -1 and is
 * asked from the parent when first needed, then kept.
 */
#include "navigation/CStaticBtn.h"

#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/KeyValueItems.h"
#include "data/RequestCode.h"
#include "designer/CModifyPar.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"
#include "navigation/NodeIcons.h"
#include "navigation/TreeQueries.h"
#include "navigation/WindowDesignerOpener.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "platform/WinTypes.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>

CStaticBtn::CStaticBtn(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor); // cursor 3010
    setFocusPolicy(Qt::NoFocus);
}

bool CStaticBtn::Create(const QString &caption, unsigned style, const QRect &rect,
                        QWidget *parent, int id)
{
    setParent(parent);
    setText(caption);
    setObjectName(QString::number(id));
    setProperty("bordered", (style & WS_BORDER) != 0);
    setGeometry(rect);
    // NodeId has to be set before this call, because 0 marks the root and selects its larger font
    // and fitted width.
    if (NodeId != 0) {
        CaptionFont = QFont(QStringLiteral("宋体"));
        CaptionFont.setPixelSize(12);
    } else {
        CaptionFont = QFont(QStringLiteral("黑体"));
        CaptionFont.setPixelSize(16);
        const int width = QFontMetrics(CaptionFont).horizontalAdvance(caption);
        // The given width is replaced for the root: a caption measuring 80 pixels makes the button
        // 90 wide, while the height stays as passed.
        resize(width + 10, rect.height());
    }
    setFont(CaptionFont);
    setVisible((style & WS_VISIBLE) != 0);
    return true;
}

void CStaticBtn::SetNodeType(int nodeType)
{
    NodeType = nodeType;
    const NodeIconIds ids = NodeIconFor(nodeType);
    if (ids.closed == 0)
        return; // other values load no icon
    ClosedIcon = NodeIconPixmap(ids.closed);
    // A type without an open icon gets a null pixmap, which clears one left from an earlier type;
    // painting then falls back to the closed icon.
    OpenIcon = ids.open ? NodeIconPixmap(ids.open) : QPixmap();
    update();
}

void CStaticBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (property("bordered").toBool()) {
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QPixmap &icon = isChecked() && !OpenIcon.isNull() ? OpenIcon : ClosedIcon;
    // Centres an icon taken as 35 pixels wide: on a button 75 wide it starts at x = 20.
    if (!icon.isNull())
        painter.drawPixmap((width() - 35) / 2, 0, icon);
    painter.setFont(CaptionFont);
    painter.setPen(palette().color(QPalette::ButtonText));
    // The caption starts 40 pixels down, leaving the space above it to the icon, and wraps within
    // a margin of 2 pixels on each side.
    const QRect textRect(2, 40, width() - 4, height() - 40);
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

void CStaticBtn::mousePressEvent(QMouseEvent *event)
{
    QPushButton::mousePressEvent(event);
    // The message is sent, not posted, so the parent has handled the press before this method
    // returns.
    if (event->button() == Qt::LeftButton && parent())
        SendMessage(parent(), WM_ISPRESSED, WPARAM(this), 0);
    else if (event->button() == Qt::RightButton)
        OnRButtonDown();
}

QMenu *CStaticBtn::BuildContextMenu()
{
    QSet<int> disabled;
    switch (NodeType) {
    case 2:
        disabled = {ID_DESIGN_REPORT};
        break;
    case 3:
        disabled = {ID_INSERT_CHILD, ID_DESIGN_REPORT};
        break;
    case 4:
        disabled = {ID_INSERT_CHILD, ID_DESIGN_WINDOW};
        break;
    case 0:
    case 1:
        // For plain nodes the permitted commands depend on the parent's type, so it must be known
        // before the tests below. If it is still -1, as on a button without a parent, none of them
        // applies and no item is disabled here.
        learnParentNodeType();
        if (ParentNodeType == 0 || ParentNodeType == 1)
            disabled = {ID_DESIGN_REPORT};
        else if (ParentNodeType == 2)
            disabled = {ID_INSERT_CHILD};
        else if (ParentNodeType == 3 || ParentNodeType == 4)
            disabled = {ID_INSERT_CHILD, ID_RENAME, ID_DESIGN_REPORT, ID_DESIGN_WINDOW};
        break;
    default:
        break;
    }
    // Without the design right no item edits the tree.
    if (!g_nMayDesign)
        disabled += {ID_INSERT_CHILD, ID_COPY_NODE, ID_PASTE_NODE, ID_DELETE_NODE, ID_RENAME};

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("133"));
    QMenu *insert = menu->addMenu(QStringLiteral("插入"));
    const auto add = [&disabled](QMenu *to, int id, const QString &text) {
        QAction *action = to->addAction(text);
        // The id travels in the action's data, from which OnRButtonDown reads the command.
        action->setData(id);
        action->setEnabled(!disabled.contains(id));
    };
    QMenu *tree = insert->addMenu(QStringLiteral("信息树管理"));
    add(tree, ID_INSERT_CHILD, QStringLiteral("插入子项目"));
    add(tree, ID_COPY_NODE, QStringLiteral("复制项目"));
    add(tree, ID_PASTE_NODE, QStringLiteral("粘贴项目"));
    add(tree, ID_DELETE_NODE, QStringLiteral("删除项目"));
    add(tree, ID_RENAME, QStringLiteral("重命名"));
    insert->addSeparator();
    add(insert, ID_DESIGN_WINDOW, QStringLiteral("窗口设计"));
    add(insert, ID_DESIGN_REPORT, QStringLiteral("报表设计"));
    insert->addSeparator();
    return menu;
}

void CStaticBtn::OnRButtonDown()
{
    QMenu *menu = BuildContextMenu();
    // The menu shown is the submenu held by the first action, so the insert menu has to stay first
    // in BuildContextMenu.
    QMenu *insert = menu->actions().first()->menu();
    QAction *chosen = platform::prompt().execMenu(insert, QCursor::pos());
    // The id is read before the menu is deleted, since the chosen action is destroyed with it. A
    // cancelled or disabled choice gives 0, which runs nothing.
    const int id = chosen && chosen->isEnabled() ? chosen->data().toInt() : 0;
    delete menu;
    if (id)
        OnCommand(id);
}

void CStaticBtn::OnCommand(int id)
{
    switch (id) {
    case ID_INSERT_CHILD: OnInsertChild(); break;
    case ID_DELETE_NODE: OnDeleteNode(); break;
    case ID_COPY_NODE: OnCopyNode(); break;
    case ID_PASTE_NODE: OnPasteNode(); break;
    case ID_RENAME: OnRename(); break;
    case ID_DESIGN_WINDOW: OnDesignWindow(); break;
    case ID_DESIGN_REPORT: OnDesignReport(); break;
    default: break;
    }
}

void CStaticBtn::OnInsertChild()
{
    PostMessage(parent(), WM_INSERTNODE, WPARAM(this), LPARAM(NodeId));
}

void CStaticBtn::OnDeleteNode()
{
    // Posting lets this handler and the mouse event that led to it finish before the parent acts
    // on the button. The other three tree commands work the same way.
    PostMessage(parent(), WM_DELETENODE, WPARAM(this), LPARAM(NodeId));
}

void CStaticBtn::OnCopyNode()
{
    PostMessage(parent(), WM_COPYNODE, WPARAM(this), LPARAM(NodeId));
}

void CStaticBtn::OnPasteNode()
{
    PostMessage(parent(), WM_PASTENODE, WPARAM(this), LPARAM(NodeId));
}

void CStaticBtn::OnRename()
{
    CModifyPar dialog(this);
    dialog.Prompt = QStringLiteral("请输入新的项目名");
    dialog.EnteredText = text();
    // Leaving the dialog any other way than with 1 ends the rename before a request is built.
    if (dialog.DoModal() != 1)
        return;
    if (dialog.EnteredText.isEmpty()) {
        platform::prompt().messageBox(this, QStringLiteral("您没有输入新名称"), QString(),
                                      platform::MB_OK);
        return;
    }
    CSendData request;
    request.Command = REQ_EDIT_MODEL_NODE;
    request.Param = 2;
    request.KeyValue = QString::number(NodeId);
    request.Contents = KeyValueDocument({{QStringLiteral("NodeName"), dialog.EnteredText}});
    CGetData reply;
    // The caption changes only after the edit has succeeded, so a failed request leaves the old
    // name on the button.
    if (!TreeEdit(request, &reply))
        return;
    setText(dialog.EnteredText);
    repaint();
}

void CStaticBtn::learnParentNodeType()
{
    // Zero or more means the type is already known, so the parent is asked once at most for a
    // successful lookup.
    if (ParentNodeType >= 0 || !parent())
        return;
    QString type;
    // The parent writes its answer into the local string through lParam. This relies on
    // SendMessage being synchronous; a posted message would arrive after the string is gone.
    SendMessage(parent(), WM_GETPARENTNODETYPE, WPARAM(ParentId), LPARAM(&type));
    // Text that is not a number converts to 0, which then counts as a known type and is not asked
    // for again.
    ParentNodeType = type.toInt();
}

void CStaticBtn::OnDesignWindow()
{
    if (!g_nMayDesign) {
        platform::prompt().messageBox(this, QStringLiteral("您没有管理员权限,不能进行该操作!"),
                                      QString(), platform::MB_OK);
        return;
    }
    // A designed window under a data window may still become a data-collection window.
    learnParentNodeType();
    // The opener receives the button itself, so ParentNodeType has to be filled in by the line
    // above before the call.
    OpenWindowDesigner(*this);
}

void CStaticBtn::OnDesignReport()
{
    // The menu can offer this command to a user without the design right, so the check is made
    // here before the designer opens.
    if (!g_nMayDesign) {
        platform::prompt().messageBox(this, QStringLiteral("您没有管理员权限,不能进行该操作!"),
                                      QString(), platform::MB_OK);
        return;
    }
    OpenReportDesigner(*this);
}
