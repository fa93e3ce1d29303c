/*
 * Answers questions about folders, processes and hosts from the file system, /proc and the system
 * resolver, looking afresh on each call. CountFiles and FindFileWithExt share one listing, so the
 * count and the first match rest on the same filter and order.
 */
#include "foundation/SystemUtils.h"

#include "platform/TextConvert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

bool EnsureDirectory(const QString &path)
{
    // QDir::mkdir returns false for a folder that is already there, so that case is answered
    // first.
    if (IsDirectory(path))
        return true;
    return QDir().mkdir(path);
}

bool IsDirectory(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool IsProcessRunning(const QString &name)
{
    QDir proc(QStringLiteral("/proc"));
    if (!proc.exists())
        return true;
    const QString wanted = name.toUpper();
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Tells a process that was not found from a list that could not be read: a missing match means
    // false only if at least one comm file opened.
    bool anyRead = false;
    for (const QString &entry : entries) {
        bool numeric = false;
        entry.toInt(&numeric);
        if (!numeric)
            continue;
        QFile comm(proc.filePath(entry + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        anyRead = true;
        const QString command = QString::fromLocal8Bit(comm.readAll()).trimmed();
        // comm is cut to 15 characters; the executable's own name is the link target of exe.
        const QString exe = QFileInfo(proc.filePath(entry + QStringLiteral("/exe"))).symLinkTarget();
        // Either name is enough: a 20-character program name can match only through exe, while a
        // process whose exe link cannot be read can still match through comm.
        if (command.toUpper() == wanted || QFileInfo(exe).fileName().toUpper() == wanted)
            return true;
    }
    return !anyRead;
}

QString ResolveHostAddress(const QString &host)
{
    const QByteArray name = toGbk(host);
    addrinfo hints{};
    // Asking for IPv4 alone is what makes the cast of ai_addr to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo *result = nullptr;
    if (getaddrinfo(name.constData(), nullptr, &hints, &result) != 0 || !result)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto *address = reinterpret_cast<const sockaddr_in *>(result->ai_addr);
    const bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(result);
    return ok ? QString::fromLatin1(text) : QString();
}

namespace {

QStringList matchingFiles(const QString &folder, const QString &extension)
{
    QStringList files;
    const QDir dir(folder);
    const QString wanted = extension.toLower();
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!wanted.isEmpty()) {
            const QString name = info.fileName();
            // Only the part after the last dot counts: a.tar.gz matches gz but not tar.gz, and a
            // name without a dot matches no extension.
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot < 0 || name.mid(dot + 1).toLower() != wanted)
                continue;
        }
        files.append(info.absoluteFilePath());
    }
    return files;
}

} // namespace

int CountFiles(const QString &folder, const QString &extension)
{
    return int(matchingFiles(folder, extension).size());
}

QString FindFileWithExt(const QString &folder, const QString &extension)
{
    const QStringList files = matchingFiles(folder, extension);
    return files.isEmpty() ? QString() : files.first();
}
