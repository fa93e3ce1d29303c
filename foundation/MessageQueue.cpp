#include "foundation/MessageQueue.h"

#include "foundation/DebugText.h"
#include "foundation/MessageType.h"
#include "foundation/ParamFilling.h"
#include "foundation/ScriptEval.h"
#include "foundation/WindowMessages.h"
#include "foundation/XmlItems.h"

#include <QPointer>

namespace {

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
        const ReferenceLookup fromWindow = WindowValueLookup(parentWindow(guard));
        const FilledText parameter =
            FillMessageParameter(item.attribute(QStringLiteral("MESSAGEPAR")), messageType, fromWindow);
        if (!parameter.refusal.isEmpty()) {
            SendDebugText(parameter.refusal);
            continue;
        }
        command.Value = parameter.text;
        command.FromValues = parameter.fromValues;

        if (sendCondition == 1 || sendCondition == 2) {
            // The window is asked until the first name nobody answers; unanswered names are
            // looked for in the designer's condition (a value may hold a "?").
            NamedValues answers;
            for (const auto &[name, value] : AskReferenceValues(item.text, fromWindow, true))
                answers.insert(name, value);
            const FilledText condition = FillDesignerText(item.text, answers.lookup(), ParamLiteral::Script, true);
            // A "?" the designer wrote that no value took the place of stops the row (a value
            // holding one does not).
            if (!condition.ok() || condition.markerLeft) {
                SendDebugText(condition.refusal.isEmpty()
                                  ? QStringLiteral("参数替换不全,请检查参数设置\r\n") + item.text
                                  : condition.refusal);
                continue;
            }
            bool evaluated = false;
            const QString result = EvalFilledJavaScript(condition.text, condition.bindings, &evaluated);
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
