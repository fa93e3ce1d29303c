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

} // namespace

LongWorkWindow::LongWorkWindow(QWidget *owner, const QString &title)
    : QDialog(owner), m_stage(new QLabel(this)), m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("LongWork"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_stage->setObjectName(QStringLiteral("1000"));
    m_stage->setTextFormat(Qt::PlainText);
    m_bar->setObjectName(QStringLiteral("1001"));
    m_bar->setRange(0, 0);
    m_cancel->setObjectName(QStringLiteral("2"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &LongWorkWindow::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_stage);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    resize(380, 120);
}

void LongWorkWindow::ShowProgress(const QString &stage, qint64 done, qint64 total)
{
    if (!m_cancelRequested)
        m_stage->setText(stage);
    if (total <= 0) {
        m_bar->setRange(0, 0);
        return;
    }
    m_bar->setRange(0, kBarSteps);
    m_bar->setValue(int(std::min(done, total) * kBarSteps / total));
}

QString LongWorkWindow::Stage() const
{
    return m_stage->text();
}

void LongWorkWindow::reject()
{
    if (m_cancelRequested)
        return;
    m_cancelRequested = true;
    m_cancel->setEnabled(false);
    m_stage->setText(QStringLiteral("正在取消…"));
    emit cancelRequested();
}

void RunLongWork(QWidget *owner, const QString &title, const std::function<void(LongWork &)> &job)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        LongWork work;
        job(work);
        return;
    }
    LongWorkWindow window(owner, title);
    // The reports come from the worker: the window takes them in order on its own thread, each
    // before the end of the work (both are queued).
    LongWork work([&window](const QString &stage, qint64 done, qint64 total) {
        QMetaObject::invokeMethod(
            &window, [&window, stage, done, total] { window.ShowProgress(stage, done, total); },
            Qt::QueuedConnection);
    });
    QObject::connect(&window, &LongWorkWindow::cancelRequested, &window, [&work] { work.Cancel(); });
    QEventLoop loop;
    const std::unique_ptr<QThread> worker(QThread::create([&job, &work] { job(work); }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    window.show();
    worker->start();
    loop.exec();
    worker->wait();
}
