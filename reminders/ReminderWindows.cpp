/*
 * Creates the manager dialog and the balloon and forwards the frame's calls to them. Both have the
 * frame as parent and may be deleted with it, so they are held in QPointers and each forwarded
 * call checks for null. Transactions are armed before FillList, which lists what the engine
 * already holds.
 */
#include "reminders/ReminderWindows.h"

#include "reminders/CBallonWnd.h"
#include "reminders/CTransactionTip.h"

ReminderWindows::ReminderWindows(QWidget *frame, SharedConnection connection, ReminderClock &clock,
                                 bool network)
{
    m_manager = new CTransactionTip(frame, connection, clock, network);
    m_manager->hide();
    // The balloon's lookups keep this plain pointer, so the manager must not go before the
    // balloon.
    CTransactionTip *manager = m_manager;
    CBallonWnd::Lookup lookup;
    lookup.runCode = [manager](int id) { return manager->GetRunCode(id); };
    lookup.parameterItems = [manager](int id) { return manager->GetParameterItems(id); };
    m_balloon = new CBallonWnd(frame, clock, std::move(lookup));
}

ReminderWindows::~ReminderWindows()
{
    // Timers stop first, then the balloon goes, then the manager it looks things up in.
    StopAllTimers();
    delete m_balloon.data();
    delete m_manager.data();
}

void ReminderWindows::ArmAutoTransaction(const AutoRuntime &transaction)
{
    if (m_manager)
        m_manager->ArmAutoTransaction(transaction);
}

void ReminderWindows::FillList()
{
    if (m_manager)
        m_manager->FillList();
}

void ReminderWindows::ScheduleFirstRuns()
{
    if (m_manager)
        m_manager->ScheduleFirstRuns();
}

void ReminderWindows::StopAllTimers()
{
    if (m_manager)
        m_manager->StopAllTimers();
}

int ReminderWindows::RunningCount() const
{
    return m_manager ? m_manager->Engine().RunningCount() : 0;
}

void ReminderWindows::ShowTips(int id, const QString &text)
{
    if (m_balloon)
        m_balloon->ShowTips(id, text);
}

void ReminderWindows::ShowManager()
{
    if (!m_manager)
        return;
    m_manager->ResetRowColors();
    m_manager->show();
    m_manager->raise();
}
