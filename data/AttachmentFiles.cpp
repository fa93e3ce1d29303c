/*
 * Makes and checks the names of attachment files and copies their contents. UploadNameRefusal
 * judges a display name, UploadExtension yields the part that UploadStoredName appends to its
 * stamp, and SplitAttachmentText and StoredNameInText take the combined text apart again.
 * ProgramFolderFile joins folder and name without any check, so a name from outside has to pass
 * IsPlainFileName first.
 */
#include "data/AttachmentFiles.h"

#include "foundation/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

constexpr qint64 kCopyChunk = 1 << 20;

// Copies the bytes of an open source into an open target.
bool copyBytes(QFile &source, QIODevice &target)
{
    QByteArray chunk;
    while (!(chunk = source.read(kCopyChunk)).isEmpty())
        if (target.write(chunk) != chunk.size())
            return false;
    // An empty read means either the end of the file or a failure; only the error state tells them
    // apart.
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
    // Without a colon lastIndexOf gives -1 and the whole name is kept. For "a:b.tar.gz" last is
    // "b.tar.gz" and the result is "tar.gz".
    const QString last = displayName.mid(displayName.lastIndexOf(u':') + 1);
    const qsizetype dot = last.indexOf(u'.');
    return dot < 0 ? last : last.mid(dot + 1);
}

QString UploadExtensionRefusal(const QString &extension)
{
    if (QFile::encodeName(extension).size() <= kMaxUploadExtensionBytes)
        return {};
    return QStringLiteral("文件的扩展名过长(最多%1字节),无法上传").arg(kMaxUploadExtensionBytes);
}

QString UploadNameRefusal(const QString &displayName)
{
    const QString extension = UploadExtension(displayName);
    // Tested before the empty extension, which "a:" has as well, so that the user reads the more
    // exact reason.
    if (displayName.endsWith(u':'))
        return QStringLiteral("文件名“%1”以“:”结尾,“:”之后没有文件名,无法上传").arg(displayName);
    if (extension.isEmpty())
        return QStringLiteral("文件名“%1”的扩展名为空(“.”之后没有文字),无法上传").arg(displayName);
    // The extension becomes part of a stored name: it must not lead out of the folder.
    if (!IsPlainFileName(QStringLiteral("x.") + extension))
        return QStringLiteral("文件名“%1”的扩展名“%2”含有路径符号(/ 或 \\),无法上传").arg(displayName, extension);
    return UploadExtensionRefusal(extension);
}

QString UploadStoredName(const QDateTime &localTime, const QString &extension)
{
    quint64 random[2];
    QRandomGenerator::system()->fillRange(random);
    // Each 64-bit half is padded to 16 digits, so the stamp has the fixed length 14 + 32 + 1 = 47
    // that IsUploadStoredName relies on. The extension is filled in last, so a "%1" inside it is
    // not taken as a place to fill.
    return QStringLiteral("%1%2%3.%4")
        .arg(localTime.toString(QStringLiteral("yyyyMMddHHmmss")))
        .arg(random[0], 16, 16, QLatin1Char('0'))
        .arg(random[1], 16, 16, QLatin1Char('0'))
        .arg(extension);
}

bool IsUploadStoredName(const QString &name)
{
    // What follows the "." is not examined, so a match does not rule out path separators;
    // StoredNameInText adds that test.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{14}[0-9a-f]{32}\\."));
    return pattern.match(name).hasMatch();
}

void SplitAttachmentText(const QString &text, QString *displayName, QString *storedName)
{
    const qsizetype colon = text.lastIndexOf(u':');
    *displayName = colon < 0 ? text : text.left(colon);
    *storedName = colon < 0 ? QString() : text.mid(colon + 1);
}

QString StoredNameInText(const QString &text)
{
    QString displayName, name;
    SplitAttachmentText(text, &displayName, &name);
    return IsUploadStoredName(name) && IsPlainFileName(name) ? name : QString();
}

bool IsTemporaryFolder(const QString &folder)
{
    return folder.compare(QLatin1String("Temporary"), Qt::CaseInsensitive) == 0;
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
