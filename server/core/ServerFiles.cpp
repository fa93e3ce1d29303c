#include "server/core/ServerFiles.h"

#include "data/CGetData.h"
#include "data/CSendData.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ctime>

namespace {

// Milliseconds since the system started (the tick count of the stored name).
qint64 tickCount()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QString storedName(const QDateTime &time, qint64 tick, const QString &extension)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    return QStringLiteral("%1%2%3%4%5%6%7.%8")
        .arg(date.year()).arg(date.month()).arg(date.day())
        .arg(clock.hour()).arg(clock.minute()).arg(clock.second())
        .arg(tick).arg(extension);
}

// A name that stays inside its folder: not empty, not "." or "..", no separator, no NUL.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(0));
}

} // namespace

void ServerUploadFile(const QString &home, const CSendData &request, CGetData &reply)
{
    const QString display = request.KeyValue;
    const qsizetype dot = display.indexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? display : display.mid(dot + 1);
    // The extension becomes part of a stored name: it must not lead out of the folder.
    if (extension.isEmpty() || !isPlainName(QStringLiteral("x.") + extension))
        return;
    const QString folder = QDir(home).filePath(QStringLiteral("Temporary"));
    if (!QDir().mkpath(folder))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    qint64 tick = tickCount();
    for (int attempt = 0; attempt < 1000; ++attempt, ++tick) {
        const QString name = storedName(now, tick, extension);
        QFile file(QDir(folder).filePath(name));
        // A name already taken is never overwritten: the tick part counts on.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        const bool written = file.write(request.Blob) == request.Blob.size() && file.flush();
        file.close();
        if (!written) {
            file.remove();
            return;
        }
        reply.FileName = name;
        reply.DataXml = display;
        reply.TotalsXml = request.CtrlName;
        reply.Status = 1;
        return;
    }
}

void ServerDownloadFile(const QString &home, const CSendData &request, CGetData &reply,
                        qint64 maxBytes)
{
    QString folder = request.KeyField;
    if (folder.isEmpty())
        folder = QStringLiteral("UserData");
    if (folder.compare(QLatin1String("UserData"), Qt::CaseInsensitive) == 0)
        folder = QStringLiteral("UserData");
    else if (folder.compare(QLatin1String("Temporary"), Qt::CaseInsensitive) == 0)
        folder = QStringLiteral("Temporary");
    else
        return;
    if (!isPlainName(request.CtrlName))
        return;
    QFile file(QDir(QDir(home).filePath(folder)).filePath(request.CtrlName));
    if (!QFileInfo(file.fileName()).isFile() || file.size() > maxBytes
        || !file.open(QIODevice::ReadOnly))
        return;
    reply.Buffers.push_back(std::make_unique<CBuffer>(file.readAll()));
    reply.FileName = request.KeyValue;
    reply.Status = 1;
}
