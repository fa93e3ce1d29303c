#include "foundation/DebugText.h"

#include "platform/InterfaceThread.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"

void SendDebugText(const QString &text)
{
    // A worker inside database work does not wait for the interface thread: the text is queued.
    platform::ReportOnInterfaceThread([text] { SendMainWindowMessage(WM_SETDEBUGMESSAGE, 0, LPARAM(&text)); });
}
