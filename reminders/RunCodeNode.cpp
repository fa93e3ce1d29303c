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
    OpenModuleRequest request{mainWindow, RunCodeNodeId(runCode)};
    return SendMessage(mainWindow, WM_BTNPRESSED, WPARAM(&parameters), LPARAM(&request));
}
