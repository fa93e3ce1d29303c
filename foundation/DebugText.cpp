#include "foundation/DebugText.h"

#include "platform/InterfaceThread.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"

void SendDebugText(const QString &text)
{
    // A worker inside database work does not wait for the interface thread: the text is queued.
    if (!platform::IsInterfaceThread() && platform::HoldsSharedLock()) {
        WithMainWindowQueued([text](QObject *main) {
            if (main)
                SendMessage(main, WM_SETDEBUGMESSAGE, 0, LPARAM(&text));
        });
        return;
    }
    SendMainWindowMessage(WM_SETDEBUGMESSAGE, 0, LPARAM(&text));
}
