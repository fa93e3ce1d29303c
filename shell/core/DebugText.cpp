#include "shell/core/DebugText.h"

#include "shell/core/Session.h"
#include "shell/core/WindowMessages.h"

void SendDebugText(const QString &text)
{
    SendMessage(g_hMainWnd.data(), WM_SETDEBUGMESSAGE, 0, LPARAM(&text));
}
