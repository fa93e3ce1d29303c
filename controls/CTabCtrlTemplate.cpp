/*
 * Runs a tab page as a message hub between the strip above it and the controls in m_children.
 * Window messages enter through event(), which hands data-change codes to OnDataChange() and
 * commands for a named control to RouteToChild(); what needs the strip is sent to parentWidget().
 * The input of the page's controls takes a second path, an event filter on the whole application
 * that feeds the balloon tip and then handles Tab and Enter. That path and AddTip() work only
 * after OnInitDialog() has run.
 */
#include "controls/CTabCtrlTemplate.h"

#include "controls/CBalloonTipWnd.h"
#include "controls/ChildRouting.h"
#include "controls/ControlContract.h"
#include "controls/EnterOrder.h"
#include "controls/LinkedWindow.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "res/Strings.h"
#include "foundation/ControlKinds.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"
#include "foundation/XmlItems.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>

CTabCtrlTemplate::CTabCtrlTemplate(QWidget *strip)
    : QWidget(strip)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

CTabCtrlTemplate::~CTabCtrlTemplate()
{
    // The filter comes off first: m_pBalloon is not reset after its deletion, and events raised
    // while the controls are deleted would otherwise still reach eventFilter(), which tests it
    // only for null.
    qApp->removeEventFilter(this);
    delete m_pBalloon;
    DeleteChildren(m_children);
}

bool CTabCtrlTemplate::OnInitDialog()
{
    // A second call changes nothing, so there is one balloon and one filter per page. The filter
    // sits on the application because input goes to the controls, not to the page.
    if (!m_pBalloon) {
        m_pBalloon = new CBalloonTipWnd;
        m_pBalloon->Create(this);
        m_pBalloon->SetFollow(true);
        qApp->installEventFilter(this);
    }
    return true;
}

void CTabCtrlTemplate::AddTip(QWidget *control, const QString &text, const QColor &colour)
{
    if (m_pBalloon)
        m_pBalloon->AddTip(control, text, colour);
}

void CTabCtrlTemplate::DestroyPageControls()
{
    // The requests are made before DeleteChildren(), while each entry still tells its control's
    // kind and name.
    for (const CtrlEntry &entry : std::as_const(m_children)) {
        if (!entry.control || GetControlKind(entry.control) != CK_GRID)
            continue;
        CSendData request;
        request.Command = REQ_DELETE_CONTROL_RULES;
        request.Param = WindowId;
        request.CtrlName = entry.name;
        PostRequest(0, request, nullptr);
    }
    DeleteChildren(m_children);
}

bool CTabCtrlTemplate::event(QEvent *e)
{
    if (platform::WindowMessage *m = platform::asWindowMessage(e)) {
        if (m->message() == WM_DATACHANGE) {
            m->result = OnDataChange(int(m->wParam), m->lParam);
            return true;
        }
        if (m->message() == WM_SENDTOWND) {
            m->result = OnSendToWnd(m->wParam, m->lParam);
            return true;
        }
        if (m->message() == WM_SOCKETRET) {
            onSocketRet(reinterpret_cast<const CGetData *>(m->lParam));
            return true;
        }
    }
    return QWidget::event(e);
}

void CTabCtrlTemplate::onSocketRet(const CGetData *reply)
{
    if (reply && reply->Status == 0 && !reply->Message.isEmpty())
        platform::prompt().messageBox(this, reply->Message, res::AFX_IDS_APP_TITLE, platform::MB_OK);
}

LRESULT CTabCtrlTemplate::OnSendToWnd(WPARAM wParam, LPARAM lParam)
{
    return RouteToChild(this, m_children, wParam, lParam, true);
}

LRESULT CTabCtrlTemplate::OnDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    if (code == MT_CLOSE) {
        // Posted, so that the window closes after the current message.
        PostMessage(parentWidget(), WM_DATACHANGE, MT_CLOSE, 0);
        return 1;
    }
    // Closing needs no record and was dealt with above; every code from here on is refused without
    // one, even those that do not read it.
    if (!args)
        return 0;
    switch (code) {
    case MT_OPEN_WINDOW:
        return openWindow(args->Value);
    case MT_SET_VALUE:
        return setValues(args->Value);
    // Value carries the control's name in and its value out.
    case MT_GET_VALUE:
        args->Value = ControlValueIn(m_children, args->Value);
        return 1;
    case MT_ASSIST_INPUT:
        return SendMessage(parentWidget(), WM_DATACHANGE, MT_ASSIST_INPUT, lParam);
    case MT_SEND_TO_LIST:
        // The value goes on to the namesakes, as the window mirrors it to its own.
        MirrorToNamesakes(m_children, lParam);
        return 1;
    case MT_CHECK:
        return FocusNextInEnterOrder(m_children, args->Value);
    case MT_TAB_PAGE:
        return answerTabPage(args);
    case MT_TAB_CHANGED:
        reloadGrids();
        return 1;
    case MT_REFRESH_FOCUS_ROW:
        RelayFocusRow(this, m_strTitle, lParam);
        return 1;
    default:
        return 0;
    }
}

LRESULT CTabCtrlTemplate::openWindow(const QString &text)
{
    // Names and sources are read from the page's own controls, as a window reads its own.
    const QList<CtrlEntry> controls = m_children;
    // Both lookups read the local copy, which outlives the call and stays the same if m_children
    // changes while the window opens.
    return OpenLinkedWindow(
        this, text,
        [&controls](const QString &reference) { return ControlValueIn(controls, reference); },
        [&controls](const QString &name) { return IsControlReference(controls, name); });
}

LRESULT CTabCtrlTemplate::setValues(const QString &document)
{
    QList<XmlItem> items;
    if (!ReadXmlItems(document, &items))
        return 0;
    for (const XmlItem &item : items) {
        const QString name = item.attribute(QStringLiteral("KEY"));
        // For KEY "12-5" the dash is at 2, so the control named "12-5" receives Target "12" and
        // Param "5". A KEY without a dash, or with its first one at position 0, leaves both empty.
        const qsizetype dash = name.indexOf(u'-');
        // All controls of the name are collected before the first send, since a receiver's handler
        // runs inside SendMessage() and may change m_children.
        QList<QPointer<QWidget>> receivers;
        for (const CtrlEntry &entry : std::as_const(m_children))
            if (entry.name == name && entry.control)
                receivers.append(entry.control);
        for (const QPointer<QWidget> &control : receivers) {
            MessageArgs args;
            if (dash >= 1) {
                args.Target = name.left(dash);
                args.Param = name.mid(dash + 1);
            }
            args.Value = item.text;
            args.Sender = this;
            SendMessage(control, WM_DATACHANGE, MT_SET_VALUE, LPARAM(&args));
        }
    }
    return 1;
}

LRESULT CTabCtrlTemplate::answerTabPage(MessageArgs *args)
{
    // A separate record names this page as the sender; "0" remains the answer if the strip does
    // not fill in Value.
    MessageArgs ask;
    ask.Value = QStringLiteral("0");
    ask.Sender = this;
    SendMessage(parentWidget(), WM_DATACHANGE, MT_TAB_PAGE, LPARAM(&ask));
    args->Value = ask.Value;
    return 1;
}

void CTabCtrlTemplate::reloadGrids()
{
    QList<QPointer<QWidget>> grids;
    for (const CtrlEntry &entry : std::as_const(m_children))
        if (entry.control && GetControlKind(entry.control) == CK_GRID)
            grids.append(entry.control);
    // A reload may delete another grid; its QPointer is then null and the grid is skipped.
    for (const QPointer<QWidget> &grid : grids) {
        MessageArgs args;
        if (grid)
            SendMessage(grid, WM_DATACHANGE, MT_RELOAD, LPARAM(&args));
    }
}

bool CTabCtrlTemplate::eventFilter(QObject *watched, QEvent *e)
{
    const QEvent::Type type = e->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseMove && type != QEvent::Enter
        && type != QEvent::MouseButtonPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // The page is not its own ancestor, so only input of widgets inside it passes; windows opened
    // from it are left out.
    if (!widget || widget->isWindow() || !isAncestorOf(widget))
        return false;
    if (m_pBalloon) {
        if (type == QEvent::KeyPress) {
            m_pBalloon->RelayEvent(widget, type, QPoint());
        } else if (type == QEvent::MouseButtonPress) {
            const auto *mouse = static_cast<QMouseEvent *>(e);
            if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)
                m_pBalloon->RelayEvent(widget, type, QPoint());
        } else {
            // Entering a control is the first move on it; a control without a tip tracks no moves.
            const QPoint global = type == QEvent::Enter
                ? static_cast<QEnterEvent *>(e)->globalPosition().toPoint()
                : static_cast<QMouseEvent *>(e)->globalPosition().toPoint();
            m_pBalloon->RelayEvent(widget, QEvent::MouseMove, global);
        }
    }
    if (type != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(e);
    // Qt offers an ignored key to the parents of the focused control in turn, and the filter sees
    // it each time. Comparing with the focus widget keeps the question to the first delivery;
    // returning true swallows the key.
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // The key is looked at once, where it is delivered first.
    return widget == QApplication::focusWidget() && AskFocusedInputControl(this);
}
