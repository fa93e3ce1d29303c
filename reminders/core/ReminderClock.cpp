/*
 * Runs periodic timers as chains of single steps. The base class keeps the intervals and arms one
 * step at a time through armStep; the platform side reports its end to stepPassed, which arms the
 * next step or calls the owner. One subclass takes its steps from Qt timer events, the other from
 * a queue in the manual clock that Advance works through.
 */
#include "reminders/core/ReminderClock.h"

#include <QObject>
#include <QTimerEvent>

#include <algorithm>
#include <vector>

void ReminderTimerSet::SetTimer(int id, qint64 intervalMs)
{
    Timer &timer = m_timers[id];
    timer.intervalMs = std::max<qint64>(intervalMs, 1);
    timer.remainingMs = timer.intervalMs;
    disarm(id);
    armNext(id, timer);
}

bool ReminderTimerSet::KillTimer(int id)
{
    const auto found = m_timers.find(id);
    if (found == m_timers.end())
        return false;
    disarm(id);
    m_timers.erase(found);
    return true;
}

void ReminderTimerSet::KillAll()
{
    // KillTimer erases the entry, so the loop takes begin() afresh instead of keeping an iterator.
    while (!m_timers.empty())
        KillTimer(m_timers.begin()->first);
}

void ReminderTimerSet::armNext(int id, Timer &timer)
{
    // An interval of 30 days (2592000000 ms) runs as a step of 2147483647 ms and then one of
    // 444516353 ms.
    const qint64 step = std::min(timer.remainingMs, kMaxStepMs);
    timer.remainingMs -= step;
    armStep(id, step);
}

void ReminderTimerSet::stepPassed(int id)
{
    const auto found = m_timers.find(id);
    if (found == m_timers.end())
        return;
    Timer &timer = found->second;
    if (timer.remainingMs > 0) {
        armNext(id, timer);
        return;
    }
    // The whole interval has passed: the next period starts before the owner hears of it, so
    // that the owner may kill or set the timer anew.
    timer.remainingMs = timer.intervalMs;
    // The callback comes last because it may erase this timer, after which the reference would
    // dangle.
    armNext(id, timer);
    m_fired(id);
}

namespace {

// Steps on QObject timers of the interface thread.
class SystemTimerSet : public QObject, public ReminderTimerSet {
public:
    using ReminderTimerSet::ReminderTimerSet;
    ~SystemTimerSet() override
    {
        for (const auto &[id, timerId] : m_platformIds)
            QObject::killTimer(timerId);
    }

protected:
    void armStep(int id, qint64 stepMs) override
    {
        disarm(id);
        // The cast cannot overflow, as armNext caps a step at kMaxStepMs.
        const int timerId = startTimer(int(stepMs), Qt::PreciseTimer);
        if (timerId)
            m_platformIds[id] = timerId;
    }
    void disarm(int id) override
    {
        const auto found = m_platformIds.find(id);
        if (found == m_platformIds.end())
            return;
        QObject::killTimer(found->second);
        m_platformIds.erase(found);
    }
    void timerEvent(QTimerEvent *event) override
    {
        for (const auto &[id, timerId] : m_platformIds)
            if (timerId == event->timerId()) {
                // A copy is needed because disarm erases the map entry that id refers to; the loop
                // must not go on after that either.
                const int ownId = id;
                disarm(ownId); // one step at a time: stepPassed arms the next
                stepPassed(ownId);
                return;
            }
    }

private:
    std::map<int, int> m_platformIds; // own id -> QObject timer id
};

} // namespace

std::unique_ptr<ReminderTimerSet> SystemReminderClock::MakeTimers(std::function<void(int)> fired)
{
    return std::make_unique<SystemTimerSet>(std::move(fired));
}

class ManualTimerSet : public ReminderTimerSet {
public:
    ManualTimerSet(ManualReminderClock *clock, std::function<void(int)> fired)
        : ReminderTimerSet(std::move(fired)), m_clock(clock)
    {
    }
    ~ManualTimerSet() override
    {
        // Queued steps hold a raw pointer to this set, so they must go with it; the clock has to
        // outlive its sets.
        auto &steps = m_clock->m_steps;
        for (auto it = steps.begin(); it != steps.end();)
            it = it->second.set == this ? steps.erase(it) : std::next(it);
    }
    void passed(int id) { stepPassed(id); }

protected:
    void armStep(int id, qint64 stepMs) override
    {
        disarm(id);
        m_clock->m_steps.insert({m_clock->m_elapsedMs + stepMs, {this, id}});
    }
    void disarm(int id) override
    {
        auto &steps = m_clock->m_steps;
        for (auto it = steps.begin(); it != steps.end();)
            it = it->second.set == this && it->second.id == id ? steps.erase(it) : std::next(it);
    }

private:
    ManualReminderClock *m_clock;
};

std::unique_ptr<ReminderTimerSet> ManualReminderClock::MakeTimers(std::function<void(int)> fired)
{
    return std::make_unique<ManualTimerSet>(this, std::move(fired));
}

void ManualReminderClock::Advance(qint64 ms)
{
    const qint64 end = m_elapsedMs + std::max<qint64>(ms, 0);
    // The queue is read anew each round, since a callback may add or remove steps. With a 1000 ms
    // timer set at 0, Advance(2500) fires at 1000 and 2000 and leaves a step due at 3000.
    while (!m_steps.empty() && m_steps.begin()->first <= end) {
        const auto first = m_steps.begin();
        // Time stands at the step's due moment during the callback, so the next period counts from
        // there and not from the end of the advance.
        m_elapsedMs = first->first;
        const Step step = first->second;
        m_steps.erase(first);
        step.set->passed(step.id);
    }
    m_elapsedMs = end;
}
