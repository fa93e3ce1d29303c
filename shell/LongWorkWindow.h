#pragma once
// The busy window of long file work (backup, restore, compaction of the database): the work runs
// on a worker thread while the window shows its stage and a progress bar, and the rest of the
// program goes on painting and running its timers; input goes only to the window, whose "取消"
// (object name "2"; also Esc and the close box) asks the work to stop. From the work's last step
// on (a commit no cancel may interrupt) the window says that it can no longer stop, its 取消
// disabled; a 取消 that came just then is told to have come too late. The window closes when the
// work has ended, cancelled or not; the caller then tells the user what became of it.
#include "platform/LongWork.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class LongWorkWindow : public QDialog {
    Q_OBJECT
public:
    // work: what the window's 取消 asks to stop; none in a window only shown.
    LongWorkWindow(QWidget *owner, const QString &title, LongWork *work = nullptr);

    // The stage and how far the work is in it (total 0: the bar only shows that it works).
    void ShowProgress(const QString &stage, qint64 done, qint64 total);
    // The work has begun its last step: 取消 is disabled, and the window says why.
    void ShowFinalStep();
    QString Stage() const;
    // What the window says under the bar about stopping: empty while 取消 may stop the work.
    QString Note() const;
    bool CancelRequested() const { return m_cancelRequested; }

    // The note of a work in its last step, and of a 取消 that came then.
    static QString FinalStepText();
    static QString TooLateText();

public slots:
    // 取消, Esc and the close box: asks the work to stop; the window stays until it has.
    void reject() override;

private:
    LongWork *m_work;
    QLabel *m_stage;
    QProgressBar *m_bar;
    QLabel *m_note;
    QPushButton *m_cancel;
    bool m_cancelRequested = false;
};

// What became of the busy window's 取消.
enum class CancelOutcome {
    NotAsked,
    // Asked while the work could stop: it stopped, or (asked as it ended) what it made is to be
    // undone by the caller.
    Honoured,
    // Asked during the work's last step: the work went on to its end.
    TooLate,
};

// Runs job on a worker thread behind a LongWorkWindow owned by owner, and returns when the job has
// ended, with what became of a 取消. Without a windowed application (a program without windows)
// the job runs here, as it is.
CancelOutcome RunLongWork(QWidget *owner, const QString &title, const std::function<void(LongWork &)> &job);
