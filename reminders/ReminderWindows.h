#pragma once
// The main frame's reminder manager: the manager dialog with its engine and the balloon, both
// made hidden with the frame as parent, on the clock given.
#include "reminders/CBallonWnd.h"
#include "reminders/CTransactionTip.h"
#include "shell/ReminderManager.h"

#include <QPointer>

#include <memory>


class ReminderWindows : public ReminderManager {
public:
    ReminderWindows(QWidget *frame, SharedConnection connection, ReminderClock &clock, bool network);
    ~ReminderWindows() override;

    void ArmAutoTransaction(const AutoRuntime &transaction) override;
    void FillList() override;
    void ScheduleFirstRuns() override;
    void StopAllTimers() override;
    int RunningCount() const override;
    void ShowTips(int id, const QString &text) override;
    void ShowManager() override;

    CTransactionTip *Manager() const { return m_manager; }
    CBallonWnd *Balloon() const { return m_balloon; }

private:
    QPointer<CTransactionTip> m_manager;
    QPointer<CBallonWnd> m_balloon;
};
