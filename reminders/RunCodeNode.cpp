#include "reminders/RunCodeNode.h"

#include "foundation/WindowMessages.h"
#include "platform/Messages.h"

int RunCodeNodeId(const QString &runCode)
{
    const qsizetype at = runCode.indexOf(QLatin1Char('@'));
    return (at > 0 ? runCode.left(at) : runCode).trimmed().toInt();
}

long long OpenReminderNode(QObject *mainWindow, const QString &runCode, const QString &parameters)
{
    // A reminder opens its node as the module tree does: a pop-up under the user's rights.
    OpenModuleRequest request{mainWindow, RunCodeNodeId(runCode), true, true};
    return SendMessage(mainWindow, WM_BTNPRESSED, WPARAM(&parameters), LPARAM(&request));
}
