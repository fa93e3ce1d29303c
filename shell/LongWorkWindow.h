#pragma once
// The busy window of long file work (backup, restore, compaction of the database): the work runs
// on a worker thread while the window shows its stage and a progress bar, and the rest of the
// program goes on painting and running its timers; input goes only to the window, whose "取消"
// (object name "2"; also Esc and the close box) asks the work to stop. The window closes when the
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
    LongWorkWindow(QWidget *owner, const QString &title);

    // The stage and how far the work is in it (total 0: the bar only shows that it works).
    void ShowProgress(const QString &stage, qint64 done, qint64 total);
    QString Stage() const;
    bool CancelRequested() const { return m_cancelRequested; }

public slots:
    // 取消, Esc and the close box: asks the work to stop; the window stays until it has.
    void reject() override;

signals:
    void cancelRequested();

private:
    QLabel *m_stage;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    bool m_cancelRequested = false;
};

// Runs job on a worker thread behind a LongWorkWindow owned by owner, and returns when the job has
// ended. Without a windowed application (a program without windows) the job runs here, as it is.
void RunLongWork(QWidget *owner, const QString &title, const std::function<void(LongWork &)> &job);
