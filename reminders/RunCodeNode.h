#pragma once
// The module node a reminder opens: the number before the first "@" of its run code when an "@"
// stands after the first character, else the number of the whole code (0 when not a number).
#include <QString>

int RunCodeNodeId(const QString &runCode);
// Sends WM_BTNPRESSED to the main window for that node with the parameter document, to be
// opened as the module tree opens it; the result.
class QObject;
long long OpenReminderNode(QObject *mainWindow, const QString &runCode, const QString &parameters);
