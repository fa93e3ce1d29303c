#pragma once
// What a long piece of file work on a worker thread shares with the window that waits for it:
// the request to stop (set by the interface thread, read between steps of the work) and the
// progress the work reports (a stage and how far it is in it).
#include <QString>

#include <atomic>
#include <functional>

class LongWork {
public:
    // stage: what is done now; done of total units, total 0 when the stage has no measure.
    using ProgressReport = std::function<void(const QString &stage, qint64 done, qint64 total)>;

    LongWork() = default;
    explicit LongWork(ProgressReport report) : m_report(std::move(report)) {}
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;

    void Cancel() { m_cancelled.store(true); }
    bool Cancelled() const { return m_cancelled.load(); }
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
    ProgressReport m_report;
    QString m_stage;
    std::atomic<bool> m_cancelled{false};
};
