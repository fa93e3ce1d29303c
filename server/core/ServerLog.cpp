/*
 * Writes time-stamped lines to standard error: the three Log functions only shape the text, and
 * writeLine, which they share, adds the local time and the line end.
 */
#include "server/core/ServerLog.h"

#include <QDateTime>
#include <QMutex>

#include <cstdio>

namespace {

void writeLine(const QString &text)
{
    static QMutex lock;
    const QByteArray line = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz "))
                             + text + QLatin1Char('\n')).toUtf8();
    // The line is built before the lock is taken, so threads wait for each other only during the
    // write and its flush, and lines never mix.
    QMutexLocker locker(&lock);
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

// A client's text in the log stays on its line.
QString oneLine(QString text)
{
    // A user name of a, line feed, b is logged as a?b.
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    return text;
}

} // namespace

void LogRequest(int code, const QString &userName, const QString &from, int status, qint64 milliseconds)
{
    writeLine(QStringLiteral("code=%1 user=%2%3 status=%4 time=%5ms")
                  .arg(code).arg(userName.isEmpty() ? QStringLiteral("-") : oneLine(userName))
                  .arg(from.isEmpty() ? QString() : QStringLiteral(" from=") + from)
                  .arg(status).arg(milliseconds));
}

void LogRefusal(const QString &reason)
{
    writeLine(QStringLiteral("refused: ") + reason);
}

void LogServerText(const QString &text)
{
    writeLine(text);
}
