/*
 * Starts a helper program for a folder unless one already runs there, and ends the owned copies at
 * shutdown. EnsureRunning records the process ids it learns in m_started, which the stop calls and
 * StartedProcess read; m_lock guards that table, the control and the stopping flag. Stopping takes
 * two steps, BeginStop and then FinishStop, which StopStarted joins.
 */
#include "data/SmsServiceStarter.h"

#include "data/SmsOutbox.h"
#include "platform/ProgramDir.h"
#include "sms/outbox/SmsServiceLock.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace {

// How long a copy that was asked to end gets when nobody gave a deadline.
constexpr std::chrono::seconds kEndWait{5};

} // namespace

SmsServiceStarter::SmsServiceStarter(platform::ChildLifetime lifetime) : m_lifetime(lifetime) {}

SmsServiceStarter::~SmsServiceStarter()
{
    if (m_lifetime == platform::ChildLifetime::Owned)
        StopStarted();
}

void SmsServiceStarter::SetControl(const SmsServerControl &control)
{
    QMutexLocker locker(&m_lock);
    m_control = control;
}

bool SmsServiceStarter::EnsureRunning(const QString &home, QString *error)
{
    // Held from the running test to the insert, so a second thread asking for the same folder
    // finds the process id the first one recorded.
    QMutexLocker locker(&m_lock);
    const bool running = m_control.isRunning ? m_control.isRunning(home) : SmsServiceOf(home) != 0;
    // A copy started a moment ago may not hold the folder's lock yet.
    if (running || startedCopyRuns(home) || m_stopping)
        return true;
    const QString folder = m_control.programFolder.isEmpty() ? GetExecutableDir() : m_control.programFolder;
    const QString program = folder + u'/' + QString::fromLatin1(kSmsServerFile);
    if (!QFileInfo(program).isFile()) {
        if (error)
            *error = QStringLiteral("找不到短信发送平台程序%1,短信未发送").arg(program);
        return false;
    }
    const QStringList arguments{QStringLiteral("--home"), home};
    QString reason;
    qint64 pid = 0;
    const bool started = m_control.start
        ? m_control.start(program, arguments)
        : platform::StartChildProcess(program, arguments, m_lifetime, &pid, &reason);
    if (started) {
        // A start function from m_control leaves pid at 0, so its copy is not recorded and no stop
        // reaches it.
        if (pid > 0)
            m_started.insert(home, pid);
        return true;
    }
    if (error)
        *error = QStringLiteral("短信发送平台程序%1无法启动,短信未发送").arg(program)
                 + (reason.isEmpty() ? QString() : QStringLiteral(":") + reason);
    return false;
}

void SmsServiceStarter::BeginStop()
{
    QMutexLocker locker(&m_lock);
    // Nothing sets this back: EnsureRunning keeps answering true without a start, so senders still
    // queue.
    m_stopping = true;
    if (m_lifetime == platform::ChildLifetime::Owned)
        for (const qint64 pid : std::as_const(m_started))
            platform::AskChildToEnd(pid);
}

void SmsServiceStarter::FinishStop(std::chrono::steady_clock::time_point deadline)
{
    QMutexLocker locker(&m_lock);
    if (m_lifetime != platform::ChildLifetime::Owned)
        return;
    // The copies share one deadline: of 5 seconds, a first copy that takes 4 leaves 1 for the
    // second. Once the time is up, the wait is 0, not negative.
    for (const qint64 pid : std::as_const(m_started)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        platform::EndChildProcess(pid, std::max(left, std::chrono::milliseconds(0)));
    }
    m_started.clear();
}

void SmsServiceStarter::StopStarted()
{
    // No lock is taken here, because both calls lock m_lock themselves and a QMutex is not
    // recursive.
    BeginStop();
    FinishStop(std::chrono::steady_clock::now() + kEndWait);
}

qint64 SmsServiceStarter::StartedProcess(const QString &home)
{
    QMutexLocker locker(&m_lock);
    return startedCopyRuns(home) ? m_started.value(home) : 0;
}

bool SmsServiceStarter::startedCopyRuns(const QString &home)
{
    if (platform::IsChildRunning(m_started.value(home)))
        return true;
    // An ended copy is forgotten at once: its process id may soon name another process, which
    // a later stop must not signal.
    m_started.remove(home);
    return false;
}
