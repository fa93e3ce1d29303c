#pragma once
// What the main frame needs of the reminder manager and its balloon: arming the loaded automatic
// transactions, the count of running ones for the status animation, stopping every timer when the
// frame goes, and showing a tip. Until the reminder windows exist the frame uses the recording
// stand-in below.
#include "foundation/AutoRuntime.h"

#include <QList>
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
    // The balloon's tip (WM_TRANSACTIONTIP).
    virtual void ShowTips(int kind, const QString &text) = 0;
};

// Records what it is handed; arms nothing.
class RecordingReminderManager : public ReminderManager {
public:
    void ArmAutoTransaction(const AutoRuntime &transaction) override { armed.append(transaction); }
    void FillList() override { ++listFills; }
    void ScheduleFirstRuns() override { ++firstRunSchedules; }
    void StopAllTimers() override { ++stops; }
    int RunningCount() const override { return running; }
    void ShowTips(int kind, const QString &text) override { tips.append({kind, text}); }

    QList<AutoRuntime> armed;
    int listFills = 0;
    int firstRunSchedules = 0;
    int stops = 0;
    int running = 0;
    QList<QPair<int, QString>> tips;
};
