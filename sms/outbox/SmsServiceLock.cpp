/*
 * Claims a folder through a POSIX record lock that lives as long as the descriptor kept in m_fd.
 * The kernel is asked who holds it, both for SmsServiceOf and for the refusal in Take; the process
 * id written into the file is not read back here.
 */
#include "sms/outbox/SmsServiceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The whole file, for writing.
struct flock wholeFileLock()
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // Length 0 reaches to the end of the file however it grows, so two claims overlap even on an
    // empty file.
    lock.l_len = 0;
    return lock;
}

// The process holding the file's lock, or 0.
qint64 holderOf(int fd)
{
    // F_GETLK overwrites this request with a conflicting lock, or sets only l_type to F_UNLCK when
    // there is none.
    struct flock lock = wholeFileLock();
    if (::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK)
        return 0;
    return lock.l_pid;
}

} // namespace

QString SmsServiceLockPath(const QString &home)
{
    return QDir(home).filePath(QStringLiteral("Assist/SMS/lumo-sms.lock"));
}

qint64 SmsServiceOf(const QString &home)
{
    // Without O_CREAT, asking about a folder that was never served leaves no file behind and
    // answers 0.
    const int fd = ::open(QFile::encodeName(SmsServiceLockPath(home)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const qint64 holder = holderOf(fd);
    ::close(fd);
    return holder;
}

SmsServiceLock::~SmsServiceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SmsServiceLock::Take(const QString &home, QString *error)
{
    // A second descriptor of the file, closed, would drop the lock: one claim per object.
    if (m_fd >= 0)
        return true;
    const QString path = SmsServiceLockPath(home);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct flock lock = wholeFileLock();
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        // The holder may have ended since the refusal; the text then names process 0.
        const qint64 holder = holderOf(fd);
        ::close(fd);
        if (error)
            *error = QStringLiteral("another lumo-sms (process %1) serves %2").arg(holder).arg(home);
        return false;
    }
    // For a reader of the folder: which process holds it.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Emptied first, or "99" written over "12345" would leave "45" on a second line. The claim
    // does not depend on this text: the lock is already held.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const auto written = ::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
    }
    m_fd = fd;
    return true;
}
