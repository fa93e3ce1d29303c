#include "data/AttachmentFiles.h"

#include "foundation/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <ctime>

namespace {

constexpr qint64 kCopyChunk = 1 << 20;

// Copies the bytes of an open source into an open target.
bool copyBytes(QFile &source, QIODevice &target)
{
    QByteArray chunk;
    while (!(chunk = source.read(kCopyChunk)).isEmpty())
        if (target.write(chunk) != chunk.size())
            return false;
    return source.error() == QFileDevice::NoError;
}

} // namespace

bool IsPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

QString UploadExtension(const QString &displayName)
{
    const qsizetype dot = displayName.indexOf(u'.');
    return dot < 0 ? displayName : displayName.mid(dot + 1);
}

QString UploadExtensionRefusal(const QString &extension)
{
    if (QFile::encodeName(extension).size() <= kMaxUploadExtensionBytes)
        return {};
    return QStringLiteral("文件的扩展名过长(最多%1字节),无法上传").arg(kMaxUploadExtensionBytes);
}

QString UploadStoredName(const QDateTime &localTime, quint32 tickCount, const QString &extension)
{
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    return QStringLiteral("%1%2%3%4%5%6%7.%8")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(time.hour())
        .arg(time.minute())
        .arg(time.second())
        .arg(tickCount)
        .arg(extension);
}

quint32 TickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint32(quint64(now.tv_sec) * 1000 + quint64(now.tv_nsec) / 1000000);
}

QString ProgramFolderFile(const QString &folder, const QString &name)
{
    return ProgramPath(u'\\' + folder + u'\\' + name);
}

bool CopyFileOver(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (!copyBytes(in, out)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}
