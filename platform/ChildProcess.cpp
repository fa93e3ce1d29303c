/*
 * Starts a program by fork and exec, then lets the caller probe and end it by process id. The
 * starting side reads a close-on-exec pipe to its end: a failed exec sends its errno, a successful
 * one just closes the pipe, so the outcome is known on return. An owned program is forked
 * directly; a detached one is forked by a short-lived intermediate that reports the id. Probing an
 * owned child that has ended reaps it, and its id may then pass to another process.
 */
#include "platform/ChildProcess.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// What the starting side learns through the pipe: the program's process id (a detached start
// only), or the errno of an exec that failed. A message is written at once, so the two never mix.
struct StartNews {
    int kind;
    int value;
};
enum : int { kNewsPid = 1, kNewsExecFailed = 2 };

void tell(int pipe, int kind, int value)
{
    const StartNews news{kind, value};
    [[maybe_unused]] const auto written = ::write(pipe, &news, sizeof news);
}

// Between fork and exec only async-signal-safe calls: everything the child needs is made before.
[[noreturn]] void execChild(const char *path, char *const argv[], int devNull, int newsPipe, pid_t parent,
                            ChildLifetime lifetime)
{
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    // Ignored signals stay ignored across exec, so each one is set back; the call simply fails for
    // SIGKILL and SIGSTOP.
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &defaults, nullptr);
    if (lifetime == ChildLifetime::Owned) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have ended before prctl took effect, and then no signal would come.
        if (::getppid() != parent)
            ::_exit(127);
    } else {
        ::setsid();
        // The intermediate process ends at once; the program, its child, is nobody's child here.
        const pid_t program = ::fork();
        if (program != 0) {
            if (program > 0)
                tell(newsPipe, kNewsPid, program);
            ::_exit(program > 0 ? 0 : 127);
        }
    }
    // With standard input closed in the parent, open may have returned 0 itself; dup2 onto the
    // same number would leave close-on-exec set.
    if (devNull == STDIN_FILENO)
        ::fcntl(devNull, F_SETFD, 0);
    else
        ::dup2(devNull, STDIN_FILENO);
    // Spares the pipe, which must still carry an exec error: for pipe 5 this closes 3 to 4, then 6
    // and up.
    if (newsPipe > 3)
        ::close_range(3, unsigned(newsPipe - 1), 0);
    ::close_range(unsigned(newsPipe + 1), ~0U, 0);
    // The signal mask survives exec. It is emptied only after the handlers are reset, so a signal
    // arriving now cannot run one of the parent's handlers here.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(path, argv);
    tell(newsPipe, kNewsExecFailed, errno);
    ::_exit(127);
}

} // namespace

bool StartChildProcess(const QString &program, const QStringList &arguments, ChildLifetime lifetime,
                       qint64 *pid, QString *error)
{
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> texts{path};
    for (const QString &argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    // The pointers lead into the buffers of texts, which must stay unchanged until the fork.
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int newsPipe[2];
    if (devNull < 0 || ::pipe2(newsPipe, O_CLOEXEC) != 0) {
        if (devNull >= 0)
            ::close(devNull);
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0)
        execChild(path.constData(), argv.data(), devNull, newsPipe[1], parent, lifetime);
    // Saved because the closes may overwrite errno. Closing the write end here lets the read below
    // reach the end.
    const int forkError = errno;
    ::close(devNull);
    ::close(newsPipe[1]);
    if (child < 0) {
        ::close(newsPipe[0]);
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(forkError));
        return false;
    }
    // The pipe closes at a successful exec (and the intermediate's end).
    qint64 started = lifetime == ChildLifetime::Owned ? qint64(child) : 0;
    int failure = 0;
    StartNews news{};
    // A detached start whose exec fails can send two messages, in either order, so one read is not
    // enough.
    for (;;) {
        const ssize_t got = ::read(newsPipe[0], &news, sizeof news);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != ssize_t(sizeof news))
            break;
        if (news.kind == kNewsPid)
            started = news.value;
        else if (news.kind == kNewsExecFailed)
            failure = news.value;
    }
    ::close(newsPipe[0]);
    // Reaps the intermediate, or an owned child whose exec failed; a running owned child is left
    // for IsChildRunning.
    if (lifetime == ChildLifetime::Detached || failure != 0)
        ::waitpid(child, nullptr, 0);
    if (failure != 0 || started <= 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(failure != 0 ? failure : ECHILD));
        return false;
    }
    if (pid)
        *pid = started;
    return true;
}

bool IsChildRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    const pid_t ended = ::waitpid(pid_t(pid), nullptr, WNOHANG);
    if (ended == 0)
        return true;
    if (ended > 0 || errno != ECHILD)
        return false;
    // Not a child of this process (a detached start): whether the process is there and has not
    // ended (an ended one waits as a zombie until its parent takes it).
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray fields = stat.readAll();
    // The name in parentheses may itself hold a parenthesis, so the last one counts: "12 (a) b) S
    // 1" gives S.
    const qsizetype afterName = fields.lastIndexOf(") ");
    const char state = afterName < 0 ? '?' : fields.at(afterName + 2);
    return state != 'Z' && state != 'X';
}

void AskChildToEnd(qint64 pid)
{
    if (IsChildRunning(pid))
        ::kill(pid_t(pid), SIGTERM);
}

bool EndChildProcess(qint64 pid, std::chrono::milliseconds wait)
{
    if (!IsChildRunning(pid))
        return true;
    const int pidFd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    ::kill(pid_t(pid), SIGTERM);
    bool ended = false;
    if (pidFd >= 0) {
        pollfd ready{pidFd, POLLIN, 0};
        // A fixed deadline, so a poll restarted after a signal waits only for the time left.
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            const int result = ::poll(&ready, 1, int(qMax<qint64>(left.count(), 0)));
            if (result >= 0 || errno != EINTR)
                break;
        }
        ::close(pidFd);
        ended = !IsChildRunning(pid);
    }
    if (!ended) {
        ::kill(pid_t(pid), SIGKILL);
        ::waitpid(pid_t(pid), nullptr, 0);
    }
    return ended;
}

} // namespace platform
