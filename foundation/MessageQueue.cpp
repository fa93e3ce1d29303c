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

QObject *parentWindow(const QPointer<QObject> &control)
{
    return control ? control->parent() : nullptr;
}

} // namespace

void RunMessageQueue(const QString &messageList, QObject *control)
{
    if (messageList.isEmpty() || !control)
        return;
    QList<XmlItem> items;
    if (!ReadXmlItems(messageList, &items))
        return;

    // A command may close the window and with it the control; the guard then sends no more.
    const QPointer<QObject> guard(control);
    for (const XmlItem &item : items) {
        if (!guard)
            return;
        const int sendCondition = item.intAttribute(QStringLiteral("SENDCON"));
        const int messageType = item.intAttribute(QStringLiteral("MESSAGETYPE"));

        MessageArgs command;
        command.Target = item.attribute(QStringLiteral("ACCEPT"));
        command.Value = SubstituteParamsFromWindow(item.attribute(QStringLiteral("MESSAGEPAR")),
                                                   parentWindow(guard),
                                                   parameterLiteral(messageType));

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
