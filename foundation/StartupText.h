#pragma once
// Status and progress texts that workers and long operations report to the login window or the
// main frame (WM_SETRANGE, WM_SETPOS). wParam carries a heap copy of the text in the ANSI code
// page (ToMultiByte) that the receiver frees with delete[].
#include "platform/WinTypes.h"

#include <QPointer>
#include <QString>

class QObject;

// The windows the texts go to: the main frame, and the login window while it is open.
struct StartupTextTargets {
    QPointer<QObject> mainWindow;
    QPointer<QObject> loginWindow;
};
StartupTextTargets &startupTextTargets();

void SendStartupText(const QString &text);
// Sends WM_SETRANGE (text, range maximum) to the login window while it exists, else to the main
// frame; without a main frame nothing is sent. A worker that holds the shared database lock
// queues it instead of waiting.
void SendStartupTextEx(int number, const QString &text);
// Posts WM_SETPOS (text, position) to the main frame; without a main frame nothing is posted. A
// text sent (SendStartupTextEx) after this call and before the message is taken makes
// TakeStartupText give the empty text for it.
void PostProgressText(int number, const QString &text);
// The receiver's side: the text of a WM_SETRANGE / WM_SETPOS wParam, freeing the copy.
QString TakeStartupText(WPARAM wParam);

// While one lives, the texts its thread sends or posts are dropped: work that tells its own
// progress (an import sending its rows in parts) keeps it standing over the texts of the steps
// it goes through (each transfer's).
class StartupTextsHeld {
public:
    StartupTextsHeld();
    ~StartupTextsHeld();
    StartupTextsHeld(const StartupTextsHeld &) = delete;
    StartupTextsHeld &operator=(const StartupTextsHeld &) = delete;

private:
    bool m_outer;
};
