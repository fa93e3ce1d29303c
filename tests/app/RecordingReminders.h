/*
 * Each override only bumps a counter or appends its arguments to a public list, without calling
 * the base class, so calls can be checked afterwards.
 */
#pragma once
// A reminder manager that records what the frame hands it and arms nothing.
#include "shell/ReminderManager.h"

#include <QList>
#include <QPair>

class RecordingReminderManager : public ReminderManager {
public:
    void ArmAutoTransaction(const AutoRuntime &transaction) override { armed.append(transaction); }
    void FillList() override { ++listFills; }
    void ScheduleFirstRuns() override { ++firstRunSchedules; }
    void StopAllTimers() override { ++stops; }
    // No override changes this value, so StopAllTimers leaves it as it was set from outside.
    int RunningCount() const override { return running; }
    void ShowTips(int id, const QString &text) override { tips.append({id, text}); }
    void ShowManager() override { ++managerShows; }

    // Kept in call order, repeats included.
    QList<AutoRuntime> armed;
    int listFills = 0;
    int firstRunSchedules = 0;
    int stops = 0;
    int running = 0;
    int managerShows = 0;
    QList<QPair<int, QString>> tips;
};
