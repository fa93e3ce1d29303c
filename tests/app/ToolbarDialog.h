#pragma once
// A modal dialog of the running client opened from its toolbar, as a client-road test walks it.
#include "tests/app/ClientRoad.h"

#include <functional>

namespace clientroad {

// Presses the toolbar button of command and runs step with the modal dialog of class Dialog that
// it opens; false when the button or the dialog was not there.
template <typename Dialog>
bool InToolbarDialog(CMainFrame *frame, ScriptedPrompt &prompt, int command,
                     const std::function<void(Dialog *)> &step)
{
    bool ran = false;
    prompt.dialogs.enqueue([&](QObject *object) {
        if (auto *dialog = qobject_cast<Dialog *>(object)) {
            step(dialog);
            ran = true;
        }
        return 0;
    });
    return PressToolbarButton(frame, command) && ran;
}

} // namespace clientroad
