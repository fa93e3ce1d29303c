/*
 * Finds the program's folders from the environment and from Linux's /proc, and turns backslashes
 * in paths into slashes.
 */
#include "platform/ProgramDir.h"

#include <QByteArray>
#include <QFileInfo>

#include <climits>
#include <cstdlib>
#include <unistd.h>

QString GetProgramDir()
{
    const char *home = std::getenv("LUMO_HOME");
    if (home && *home) {
        QString dir = QString::fromLocal8Bit(home);
        // The size check keeps "/" itself from becoming empty.
        while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
            dir.chop(1);
        return dir;
    }
    return GetExecutableDir();
}

QString GetExecutableDir()
{
    char buffer[PATH_MAX];
    // readlink writes no terminator, so n is the text's length; an error gives an empty folder.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return QString();
    const QString exe = QString::fromLocal8Bit(buffer, n);
    const qsizetype slash = exe.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : exe.left(slash);
}

QString NativePath(const QString &windowsPath)
{
    QString p = windowsPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}
