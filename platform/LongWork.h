#pragma once
// What a long piece of file work on a worker thread shares with the window that waits for it:
// the request to stop (set by the interface thread, read between steps of the work), the progress
// the work reports (a stage and how far it is in it), and the point from which the work can no
// longer stop (its last step, a commit that nothing may interrupt halfway).
#include <QString>

#include <atomic>
#include <functional>

class LongWork {
public:
    // stage: what is done now; done of total units, total 0 when the stage has no measure.
    using ProgressReport = std::function<void(const QString &stage, qint64 done, qint64 total)>;
    // Told on the worker when the work has begun its last step, which no cancel stops.
    using FinalStepReport = std::function<void()>;

    LongWork() = default;
    explicit LongWork(ProgressReport report, FinalStepReport finalStep = {})
        : m_report(std::move(report)), m_finalStep(std::move(finalStep))
    {
    }
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;

    // Asks the work to stop; true when it will (or did) stop, false when the request came once
    // the work was in its last step: it then goes on to its end (CancelCameTooLate).
    bool Cancel()
    {
        int state = Running;
        if (m_state.compare_exchange_strong(state, StopAsked) || state == StopAsked)
            return true;
        m_state.store(FinalCancelAsked);
        return false;
    }
    // A cancel was asked while the work could stop: it stops at its next step.
    bool Cancelled() const { return m_state.load() == StopAsked; }
    // A cancel was asked after the work had begun its last step.
    bool CancelCameTooLate() const { return m_state.load() == FinalCancelAsked; }
    // Worker side: the work is about to take its last step, which no cancel may stop. False, and
    // the work must stop, when a cancel came first.
    bool EnterFinalStep()
    {
        int state = Running;
        if (!m_state.compare_exchange_strong(state, Final))
            return state != StopAsked;
        if (m_finalStep)
            m_finalStep();
        return true;
    }
    bool InFinalStep() const
    {
        const int state = m_state.load();
        return state == Final || state == FinalCancelAsked;
    }
    // Worker side: a new stage without a measure yet, then how far the current stage is.
    void Stage(const QString &stage)
    {
        m_stage = stage;
        Progress(0, 0);
    }
    void Progress(qint64 done, qint64 total) const
    {
        if (m_report)
            m_report(m_stage, done, total);
    }

private:
    enum State { Running, StopAsked, Final, FinalCancelAsked };

    ProgressReport m_report;
    FinalStepReport m_finalStep;
    QString m_stage;
    std::atomic<int> m_state{Running};
};
