#include "foundation/DebugText.h"

#include "foundation/Session.h"
#include "foundation/WindowMessages.h"

void SendDebugText(const QString &text)
{
    SendMainWindowMessage(WM_SETDEBUGMESSAGE, 0, LPARAM(&text));
}
