/*
 * Runs a job on a worker thread while an application-modal dialog on the calling thread shows its
 * progress from a nested event loop. The work's reports cross threads as queued calls, so the
 * widgets are touched only by the thread that made them. A cancel goes the other way, straight
 * from the dialog into the shared LongWork, whose answer decides whether the dialog says that it
 * is cancelling or that it is too late. The outcome is read from the LongWork once the worker has
 * ended.
 */
#include "shell/LongWorkWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

namespace {

// The bar's steps over a measured stage.
constexpr int kBarSteps = 1000;

CancelOutcome outcomeOf(const LongWork &work)
{
    if (work.Cancelled())
        return CancelOutcome::Honoured;
    return work.CancelCameTooLate() ? CancelOutcome::TooLate : CancelOutcome::NotAsked;
}

} // namespace

LongWorkWindow::LongWorkWindow(QWidget *owner, const QString &title, LongWork *work)
    : QDialog(owner), m_work(work), m_stage(new QLabel(this)), m_bar(new QProgressBar(this)),
      m_note(new QLabel(this)), m_cancel(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("LongWork"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_stage->setObjectName(QStringLiteral("1000"));
    m_stage->setTextFormat(Qt::PlainText);
    m_bar->setObjectName(QStringLiteral("1001"));
    m_bar->setRange(0, 0);
    m_note->setObjectName(QStringLiteral("1002"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_cancel->setObjectName(QStringLiteral("2"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &LongWorkWindow::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_note, 1);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_stage);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    resize(420, 130);
}

QString LongWorkWindow::FinalStepText()
{
    return QStringLiteral("正在完成最后的写入,已不能取消。");
}

QString LongWorkWindow::TooLateText()
{
    return QStringLiteral("取消来得太晚:正在完成最后的写入,已不能取消。");
}

void LongWorkWindow::ShowProgress(const QString &stage, qint64 done, qint64 total)
{
    // After a cancel, reports still in the queue must not overwrite the text that says so; the bar
    // goes on moving.
    if (!m_cancelRequested)
        m_stage->setText(stage);
    // A range of 0 to 0 makes the bar a busy indicator, and the return keeps a zero total out of
    // the division below.
    if (total <= 0) {
        m_bar->setRange(0, 0);
        return;
    }
    m_bar->setRange(0, kBarSteps);
    // The 64-bit counts are scaled to the bar's int range: 512 of 2048 gives 250. A done beyond
    // total stops at 1000.
    m_bar->setValue(int(std::min(done, total) * kBarSteps / total));
}

void LongWorkWindow::ShowFinalStep()
{
    m_cancel->setEnabled(false);
    m_cancel->setToolTip(FinalStepText());
    // A note already there is the answer to a cancel that came too late, and it stays.
    if (m_note->text().isEmpty())
        m_note->setText(FinalStepText());
}

QString LongWorkWindow::Stage() const
{
    return m_stage->text();
}

QString LongWorkWindow::Note() const
{
    return m_note->text();
}

void LongWorkWindow::reject()
{
    // Esc and the close box in the last step: the cancel asked is told to have come too late.
    if (m_cancelRequested)
        return;
    // Set before the work is asked, so a second click or Esc returns at once. QDialog::reject is
    // not called, so the dialog stays up until RunLongWork destroys it.
    m_cancelRequested = true;
    m_cancel->setEnabled(false);
    if (m_work && !m_work->Cancel()) {
        // The last step had begun before the window heard of it.
        m_cancel->setToolTip(FinalStepText());
        m_note->setText(TooLateText());
        return;
    }
    m_stage->setText(QStringLiteral("正在取消…"));
}

CancelOutcome RunLongWork(QWidget *owner, const QString &title, const std::function<void(LongWork &)> &job)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        LongWork work;
        job(work);
        return outcomeOf(work);
    }
    // Empty at first: the window needs the work's address and the work's callbacks need the
    // window. They look it up only when called, and the worker starts after it is made.
    std::unique_ptr<LongWorkWindow> window;
    // The reports come from the worker: the window takes them in order on its own thread, each
    // before the end of the work (all are queued).
    LongWork work(
        [&window](const QString &stage, qint64 done, qint64 total) {
            LongWorkWindow *shown = window.get();
            QMetaObject::invokeMethod(
                shown, [shown, stage, done, total] { shown->ShowProgress(stage, done, total); },
                Qt::QueuedConnection);
        },
        [&window] {
            LongWorkWindow *shown = window.get();
            QMetaObject::invokeMethod(shown, [shown] { shown->ShowFinalStep(); }, Qt::QueuedConnection);
        });
    window = std::make_unique<LongWorkWindow>(owner, title, &work);
    QEventLoop loop;
    const std::unique_ptr<QThread> worker(QThread::create([&job, &work] { job(work); }));
    // Queued, so a job that ends before loop.exec() begins still ends the loop: the quit waits in
    // this thread's event queue.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    window->show();
    worker->start();
    loop.exec();
    // A QThread must not be destroyed while its thread still runs.
    worker->wait();
    // The window goes first: a 取消 from now on reaches nothing.
    window.reset();
    return outcomeOf(work);
}
