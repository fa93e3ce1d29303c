#pragma once
// The one source of time for the reminders: the current time and periodic timers by id. Each
// owner (the reminder engine, the balloon) takes a timer set of its own with its own ids. Intervals
// longer than a platform timer's 2^31 ms are run in steps; the owner hears of a timer only when its
// whole interval has passed. The program uses the system clock; tests use the manual clock and
// move time by hand.
#include <QDateTime>

#include <functional>
#include <map>
#include <memory>

class ReminderTimerSet;
class ManualTimerSet;

class ReminderClock {
public:
    virtual ~ReminderClock() = default;
    virtual QDateTime Now() const = 0;
    // A new timer set whose timers call fired(id) once per whole interval.
    virtual std::unique_ptr<ReminderTimerSet> MakeTimers(std::function<void(int id)> fired) = 0;
};

class ReminderTimerSet {
public:
    // The longest step one platform timer runs (2^31 - 1 ms).
    static constexpr qint64 kMaxStepMs = 2147483647;

    explicit ReminderTimerSet(std::function<void(int id)> fired) : m_fired(std::move(fired)) {}
    virtual ~ReminderTimerSet() = default;
    // Starts or restarts the periodic timer id with the interval (at least 1 ms).
    void SetTimer(int id, qint64 intervalMs);
    // Stops timer id; false when it was not running.
    bool KillTimer(int id);
    bool IsRunning(int id) const { return m_timers.count(id) > 0; }
    void KillAll();

protected:
    // The platform side: one step of timer id, in ms (at most kMaxStepMs), or its end.
    virtual void armStep(int id, qint64 stepMs) = 0;
    virtual void disarm(int id) = 0;
    // The platform calls this when a step of timer id has passed.
    void stepPassed(int id);

private:
    struct Timer {
        qint64 intervalMs = 0;
        qint64 remainingMs = 0; // of the current interval, after the armed step
    };
    void armNext(int id, Timer &timer);
    std::function<void(int id)> m_fired;
    std::map<int, Timer> m_timers;
};

// The system clock and QTimer-driven steps (precise timers: a reminder never fires early).
class SystemReminderClock : public ReminderClock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    std::unique_ptr<ReminderTimerSet> MakeTimers(std::function<void(int id)> fired) override;
};

// Time that moves only when Advance is called; timers due on the way fire in time order.
class ManualReminderClock : public ReminderClock {
public:
    explicit ManualReminderClock(const QDateTime &start) : m_now(start) {}
    QDateTime Now() const override { return m_now.addMSecs(m_elapsedMs); }
    std::unique_ptr<ReminderTimerSet> MakeTimers(std::function<void(int id)> fired) override;
    // Moves time forward by ms, firing every step that falls due on the way.
    void Advance(qint64 ms);
    void AdvanceSeconds(qint64 seconds) { Advance(seconds * 1000); }
    // How many steps are armed now (all sets).
    int ArmedSteps() const { return int(m_steps.size()); }

private:
    friend class ManualTimerSet;
    struct Step {
        ManualTimerSet *set;
        int id;
    };
    QDateTime m_now;
    qint64 m_elapsedMs = 0;
    std::multimap<qint64, Step> m_steps; // due time in elapsed ms
};
