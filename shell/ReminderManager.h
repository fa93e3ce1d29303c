#pragma once
// What the main frame needs of the reminder manager and its balloon: arming the loaded automatic
// transactions, the count of running ones for the status animation, stopping every timer when the
// frame goes, showing a tip in the balloon and showing the manager. The frame makes the real one
// through its installed parts.
#include "foundation/AutoRuntime.h"

#include <QString>

class ReminderManager {
public:
    virtual ~ReminderManager() = default;
    // Copies one loaded transaction and arms it with the period RunCircle x 60 seconds.
    virtual void ArmAutoTransaction(const AutoRuntime &transaction) = 0;
    virtual void FillList() = 0;
    virtual void ScheduleFirstRuns() = 0;
    virtual void StopAllTimers() = 0;
    virtual int RunningCount() const = 0;
    // The balloon's tip (WM_TRANSACTIONTIP): id an AutoID, or 0 for a notice document.
    virtual void ShowTips(int id, const QString &text) = 0;
    // 自动事务管理: the list's marks reset, the manager shown.
    virtual void ShowManager() = 0;
};
