#include "foundation/MessageQueue.h"

#include "foundation/DebugText.h"
#include "foundation/MessageType.h"
#include "foundation/ParamFilling.h"
#include "foundation/ScriptEval.h"
#include "foundation/WindowMessages.h"
#include "foundation/XmlItems.h"

#include <QPointer>

namespace {

// The parameter of most commands is plain text for the receiver; the filter commands take a
// condition that ends up in SQL, so their values go in as SQL literals.
ParamLiteral parameterLiteral(int messageType)
{
    switch (messageType) {
    case MT_FUZZY_FILTER:
    case MT_REBUILD_TREE:
        return ParamLiteral::Sql;
    default:
        return ParamLiteral::AsWritten;
    }
}

const char kPanelGone[] = "lumoPanelGone";

QObject *parentWindow(const QPointer<QObject> &control)
{
    return control ? control->parent() : nullptr;
}

} // namespace

void StopMessageQueues(QObject *control)
{
    if (control)
        control->setProperty(kPanelGone, true);
}

bool MessageQueueStopped(const QObject *control)
{
    if (!control)
        return true;
    for (const QObject *object = control; object; object = object->parent())
        if (object->property(kPanelGone).toBool())
            return true;
    return false;
}

void RunMessageQueue(const QString &messageList, QObject *control)
{
    if (messageList.isEmpty() || !control)
        return;
    QList<XmlItem> items;
    if (!ReadXmlItems(messageList, &items))
        return;

    // A command may close the window and with it the control's panel; then no more is sent,
    // since the next entries would reach whatever panel took its place.
    const QPointer<QObject> guard(control);
    for (const XmlItem &item : items) {
        if (MessageQueueStopped(guard))
            return;
        const int sendCondition = item.intAttribute(QStringLiteral("SENDCON"));
        const int messageType = item.intAttribute(QStringLiteral("MESSAGETYPE"));

        MessageArgs command;
        command.Target = item.attribute(QStringLiteral("ACCEPT"));
        // An open-window list is filled by the window after it is split: no value can split it.
        const QString stored = item.attribute(QStringLiteral("MESSAGEPAR"));
        command.Value = messageType == MT_OPEN_WINDOW
            ? stored
            : SubstituteParamsFromWindow(stored, parentWindow(guard), parameterLiteral(messageType));
        command.FromValues = command.Value != stored;

        if (sendCondition == 1 || sendCondition == 2) {
            const QString condition = SubstituteParamsFromWindow(
                item.text, parentWindow(guard), ParamLiteral::Script, true);
            if (condition.contains(u'?')) {
                SendDebugText(QStringLiteral("参数替换不全,请检查参数设置\r\n") + condition);
                continue;
            }
            bool evaluated = false;
            const QString result = EvalJavaScript(condition, &evaluated);
            if (!evaluated)
                continue;
            const bool isFalse = result == QLatin1String("0");
            if (isFalse != (sendCondition == 2))
                continue;
        } else if (sendCondition != 0) {
            continue;
        }
        SendMessage(parentWindow(guard), WM_SENDTOWND, WPARAM(messageType), LPARAM(&command));
    }
}
