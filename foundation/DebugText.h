#pragma once
#include <QString>

// Sends text to the main window as WM_SETDEBUGMESSAGE (wParam 0, lParam a const QString * valid
// during the call), from any thread. The main window shows it when debug output is on. A worker
// that holds the shared database lock queues it instead of waiting for the interface thread.
void SendDebugText(const QString &text);
