/*
 * Turns a row of the icon table into a button that acts on that row. A left press runs the view's
 * message list and a right click offers its menu; both end in RunMessage, which fills the
 * designer's texts with the tile's values, tests the send condition and sends to the view's
 * parent. While m_nDrag is set, a press starts a move instead and no menu opens. A sent message
 * may destroy the tile, so members are touched afterwards only behind a QPointer check.
 */
#include "controls/CImgButton.h"
#include "foundation/ParamFilling.h"

#include "controls/CIconView.h"
#include "controls/ControlContract.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "platform/TextConvert.h"
#include "foundation/DebugText.h"
#include "foundation/MessageQueue.h"
#include "foundation/MessageType.h"
#include "foundation/SafeLiteral.h"
#include "foundation/ScriptEval.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"
#include "foundation/XmlItems.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

CImgButton::CImgButton(CIconView *view)
    : COwnerButton(nullptr)
    , m_pView(view)
{
}

bool CImgButton::CreateCtrl(const QRect &rect, QWidget *canvas)
{
    if (!canvas)
        return false;
    // A stored position replaces only the corner and the size stays that of rect: "120|45" puts
    // the tile at x 120, y 45 of the canvas.
    QRect placed = rect;
    if (!m_strPosition.isEmpty()) {
        const qsizetype bar = m_strPosition.indexOf(u'|');
        const int x = bar < 0 ? 0 : LeadingInt(m_strPosition.left(bar));
        const int y = LeadingInt(bar < 0 ? m_strPosition : m_strPosition.mid(bar + 1));
        placed.moveTopLeft(QPoint(x, y));
    }
    // Qt hides a widget when its parent is set, so show() must come after this; the geometry
    // follows because it is relative to the canvas.
    setParent(canvas);
    setGeometry(placed);
    setText(m_strCaption);
    setFont(FontFromSerialFont(m_Font));
    SetButtonCursor(3010, false);
    SetFlat(true);
    SetAlign(1); // the icon centred above the caption
    show();
    update();
    return true;
}

QWidget *CImgButton::panel() const
{
    return m_pView ? m_pView->parentWidget() : nullptr;
}

QString CImgButton::GetFieldValue(const QString &name) const
{
    // The first field of that name wins, and its value runs from the first "=" to the end: "A=x=1"
    // gives "x=1". An empty value also ends the search, so the panel is asked only for names the
    // row lacks.
    for (const QString &field : m_Fields) {
        const qsizetype eq = field.indexOf(u'=');
        if (eq >= 0 && field.left(eq) == name)
            return field.mid(eq + 1);
    }
    if (!panel())
        return QString();
    bool answered = false;
    const QString value = AskWindowValue(panel(), name, &answered);
    return answered ? value : QString();
}

ReferenceLookup CImgButton::fieldValues() const
{
    // The lookup always yields a value, so an unknown name is filled as empty text, not reported
    // as missing. It captures this and must not outlive the tile.
    return [this](const QString &name) -> std::optional<QString> { return GetFieldValue(name); };
}

void CImgButton::RunMessageList(const QString &list)
{
    QList<XmlItem> items;
    if (!ReadXmlItems(list, &items))
        return;
    QPointer<CImgButton> self(this);
    for (const XmlItem &item : std::as_const(items)) {
        if (MessageQueueStopped(self))
            return;
        RunMessage(item.attribute(QStringLiteral("ACCEPT")),
                   item.intAttribute(QStringLiteral("MESSAGETYPE")),
                   item.intAttribute(QStringLiteral("SENDCON")),
                   item.attribute(QStringLiteral("MESSAGEPAR")), item.text);
    }
}

LRESULT CImgButton::RunMessage(const QString &receiver, int type, int sendCondition,
                               const QString &parameter, const QString &condition)
{
    // The record's values go in in one pass over the designer's parameter: as SQL literals where
    // the receiver puts it into a statement, else as written. An open-window list goes as written,
    // with the record's own values beside it in Param: the window splits it before it fills.
    const FilledText filled = FillMessageParameter(parameter, type, fieldValues());
    MessageArgs args;
    args.Target = receiver;
    args.Value = filled.text;
    args.FromValues = filled.fromValues;
    // Unlike fieldValues, this lookup reads only the row and gives nullopt for other names; the
    // panel is not asked.
    if (type == MT_OPEN_WINDOW)
        args.Param = StatementValues(parameter, [this](const QString &name) -> std::optional<QString> {
            for (const QString &field : m_Fields)
                if (field.section(u'=', 0, 0) == name && field.contains(u'='))
                    return field.section(u'=', 1);
            return std::nullopt;
        }, nullptr);
    args.Sender = this;
    const auto send = [&] {
        return SendMessage(panel(), WM_SENDTOWND, WPARAM(type), LPARAM(&args));
    };
    if (!filled.refusal.isEmpty()) {
        SendDebugText(filled.refusal);
        return 0;
    }
    if (sendCondition == 0)
        return send();
    if (sendCondition != 1 && sendCondition != 2)
        return 0;
    // Conditions are script: the record's values and the built-ins are bound in its scope.
    const FilledText script = FillDesignerText(condition, fieldValues(), ParamLiteral::Script, true);
    if (!script.ok()) {
        SendDebugText(QStringLiteral("参数不全,JS命令无法执行.\r\nJS语句:\r\n%1")
                          .arg(script.refusal.isEmpty() ? condition : script.refusal));
        return 0;
    }
    // Any result but the text "0" counts as true. With sendCondition 2 and a result of "0", both
    // sides of the comparison below are false, so the message goes out.
    const bool holds = EvalFilledJavaScript(script.text, script.bindings) != QLatin1String("0");
    if (holds == (sendCondition == 1))
        return send();
    return 1;
}

QMenu *CImgButton::BuildMenu()
{
    if (!m_pView || m_pView->MenuItems.isEmpty())
        return nullptr;
    QList<XmlItem> items;
    if (!ReadXmlItems(m_pView->MenuItems, &items) || items.isEmpty())
        return nullptr;
    auto *menu = new QMenu(this);
    for (int k = 0; k < items.size(); ++k) {
        const XmlItem &item = items.at(k);
        QAction *action = menu->addAction(item.attribute(QStringLiteral("MENU")));
        // RunMenuItem parses the same list again and uses this number as its index, so every item
        // needs its action, greyed ones included.
        action->setData(k);
        const QString show = item.attribute(QStringLiteral("ShowCon"));
        if (!show.isEmpty()) {
            const FilledText shown = FillDesignerText(show, fieldValues(), ParamLiteral::Script, true);
            action->setEnabled(shown.ok() && EvalFilledJavaScript(shown.text, shown.bindings) != QLatin1String("0"));
        }
    }
    return menu;
}

void CImgButton::RunMenuItem(int k)
{
    QList<XmlItem> items;
    if (!m_pView || !ReadXmlItems(m_pView->MenuItems, &items) || k < 0 || k >= items.size())
        return;
    const XmlItem &item = items.at(k);
    RunMessage(item.attribute(QStringLiteral("ACCEPT")),
               item.intAttribute(QStringLiteral("MESSAGETYPE")),
               item.intAttribute(QStringLiteral("SENDCON")),
               item.attribute(QStringLiteral("MESSAGEPAR")), item.text);
}

void CImgButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        COwnerButton::mousePressEvent(e);
        return;
    }
    if (m_nDrag) {
        // The point is kept in the canvas's coordinates because the tile's own move along with it
        // during the drag. A move from (100,50) to (107,48) shifts the tile by (7,-2).
        m_ptLast = mapToParent(e->position().toPoint());
        m_nPressed = 1;
        e->accept();
        return;
    }
    // The action takes place on the press; the press does not reach the button's own handling.
    QPointer<CImgButton> self(this);
    if (m_pView && !m_pView->MessageQueue.isEmpty())
        RunMessageList(m_pView->MessageQueue);
    if (self)
        m_nPressed = 1;
    e->accept();
}

void CImgButton::mouseReleaseEvent(QMouseEvent *e)
{
    // The base class never saw this press, so it is not given the release either.
    if (e->button() == Qt::LeftButton && m_nPressed) {
        m_nPressed = 0;
        e->accept();
        return;
    }
    COwnerButton::mouseReleaseEvent(e);
}

void CImgButton::mouseMoveEvent(QMouseEvent *e)
{
    if (m_nPressed && m_nDrag) {
        const QPoint point = mapToParent(e->position().toPoint());
        move(pos() + (point - m_ptLast));
        m_ptLast = point;
    }
    COwnerButton::mouseMoveEvent(e);
}

void CImgButton::contextMenuEvent(QContextMenuEvent *e)
{
    if (m_nDrag)
        return;
    QMenu *menu = BuildMenu();
    if (!menu)
        return;
    QPointer<CImgButton> self(this);
    QAction *chosen = platform::prompt().execMenu(menu, e->globalPos());
    const int k = chosen && chosen->isEnabled() ? chosen->data().toInt() : -1;
    // The menu is a child of the tile: if the tile is gone, so is the menu, and deleting it here
    // would free it twice. For the same reason it is deleted before RunMenuItem, whose message may
    // remove the tile.
    if (!self)
        return;
    delete menu;
    if (k >= 0)
        RunMenuItem(k);
}
