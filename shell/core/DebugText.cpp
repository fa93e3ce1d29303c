/*
 * Passes a debug text's address to the main window, synchronously.
 */
#include "shell/core/DebugText.h"

#include "shell/core/Session.h"
#include "shell/core/WindowMessages.h"

void SendDebugText(const QString &text)
{
    SendMainWindowMessage(WM_SETDEBUGMESSAGE, 0, LPARAM(&text));
}
