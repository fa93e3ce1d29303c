#pragma once
// The client started as the administrator with its reminders on the test's clock, for the roads
// that make reminders fall due at a moment of their choosing.
#include "app/ClientParts.h"
#include "data/CDataGateway.h"
#include "reminders/ReminderWindows.h"
#include "reminders/core/ReminderClock.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/FrameParts.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/ScriptedPrompt.h"

#include <QTest>

#include <memory>

namespace clientroad {

// Starts the client on the prepared folder, its reminders on clock (which must outlive the
// program), and logs the administrator in; null when the program did not start.
inline CMainFrame *StartWithReminderClock(CClientApp &app, ScriptedPrompt &prompt, ReminderClock &clock)
{
    InstallClientParts();
    FrameParts parts = InstalledFrameParts();
    parts.createReminders = [&clock](CMainFrame *owner) -> std::unique_ptr<ReminderManager> {
        return std::make_unique<ReminderWindows>(owner, owner->DataGateway().Shared(), clock, false);
    };
    SetFrameParts(parts);
    QueueAdministratorLogin(prompt);
    if (!app.InitInstance() || !app.MainFrame() || !QTest::qWaitForWindowExposed(app.MainFrame()))
        return nullptr;
    return app.MainFrame();
}

} // namespace clientroad
