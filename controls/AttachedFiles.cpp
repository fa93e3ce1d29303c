/*
 * Prepares local files for transfer and opening, and posts the transfers as requests. An upload or
 * download reports its outcome to the control passed in, under the request's tag, and not through
 * a return value. A download needs a local target path, which NewTemporaryCopy can reserve by
 * creating the file. Nothing is remembered between calls except what lies on disk.
 */
#include "controls/AttachedFiles.h"

#include "data/AttachmentFiles.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/ProcessFacts.h"
#include "platform/Prompt.h"
#include "shell/PictureUtils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

void SplitAttachedValue(const QString &value, QString *fileName, QString *storedName)
{
    SplitAttachmentText(value, fileName, storedName);
}

QString AttachedValue(const QString &fileName, const QString &storedName)
{
    if (fileName.isEmpty() || storedName.isEmpty())
        return QString();
    return fileName + QLatin1Char(':') + storedName;
}

QString NewTemporaryCopy(const QString &fileName)
{
    QString base = fileName;
    // With one kind of separator a single search finds the last part: "C:\docs\a.txt" gives
    // "a.txt". Without a separator lastIndexOf returns -1, and mid(0) keeps the whole name.
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.mid(base.lastIndexOf(QLatin1Char('/')) + 1);
    // Done before the empty test, so a name made only of null characters also becomes
    // "attachment".
    base.remove(QChar(0));
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = QStringLiteral("attachment");
    const QString folder = g_process.ProgramDir + QStringLiteral("/Temporary");
    if (!QDir().mkpath(folder))
        return QString();
    // Only a dot after the first character starts an extension: "report.pdf" can become
    // "report(1).pdf", while ".profile" becomes ".profile(1)".
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? base.left(dot) : base;
    const QString extension = dot > 0 ? base.mid(dot) : QString();
    // The plain name is tried first, then (1) to (9999). NewOnly makes open fail on an existing
    // file; any other failure to open also just moves on to the next number.
    for (int n = 0; n < 10000; ++n) {
        const QString name = n == 0 ? base : QStringLiteral("%1(%2)%3").arg(stem).arg(n).arg(extension);
        QFile file(folder + QLatin1Char('/') + name);
        // Made here, so that no other copy takes the name before the download writes it.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
    }
    return QString();
}

void PostUploadFile(QObject *control, const QString &path, const QString &displayName)
{
    CSendData request;
    request.Command = REQ_UPLOAD_FILE;
    // CtrlName carries the source in both requests: the local path here, the stored name in a
    // download. KeyValue carries the name or path it goes to.
    request.CtrlName = path;
    request.KeyValue = displayName;
    PostRequest(kUploadTag, request, control);
}

void PostDownloadFile(QObject *control, const QString &storedName, const QString &target, int tag)
{
    CSendData request;
    request.Command = REQ_DOWNLOAD_FILE;
    request.CtrlName = storedName;
    request.KeyField = QString();
    request.KeyValue = target;
    PostRequest(tag, request, control);
}

bool OpenWithDesktop(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool IsExecutableFile(const QString &path)
{
    static const QStringList programs = {
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("msi"), QStringLiteral("scr"), QStringLiteral("pif"), QStringLiteral("cpl"),
        QStringLiteral("hta"), QStringLiteral("lnk"), QStringLiteral("reg"), QStringLiteral("vbs"),
        QStringLiteral("vbe"), QStringLiteral("js"), QStringLiteral("jse"), QStringLiteral("wsf"),
        QStringLiteral("wsh"), QStringLiteral("ps1"), QStringLiteral("sh"), QStringLiteral("bash"),
        QStringLiteral("run"), QStringLiteral("bin"), QStringLiteral("desktop"),
        QStringLiteral("appimage"), QStringLiteral("jar"), QStringLiteral("py"), QStringLiteral("pl"),
        QStringLiteral("rb"),
    };
    const QFileInfo info(path);
    // Folders carry the execute permission too, hence isFile. The suffix comes without its dot and
    // is lowered to match the list, so "Setup.EXE" is found as "exe".
    return (info.isFile() && info.isExecutable())
        || programs.contains(info.suffix().toLower());
}

bool OpenLocalFile(QWidget *owner, const QString &path, const FileOpener &opener)
{
    if (IsExecutableFile(path)
        && platform::prompt().messageBox(
               owner,
               QStringLiteral("文件“%1”是可执行程序，打开它会运行其中的程序。确实要打开吗？")
                   .arg(QFileInfo(path).fileName()),
               QStringLiteral("警告"), platform::MB_YESNO | platform::MB_ICONWARNING)
            != platform::IDYES)
        return false;
    // Calling an empty std::function would throw, so a missing opener counts as not opened.
    return opener && opener(path);
}

bool UploadScannedPage(QObject *control, const QString &imageFile, QString *jpegPath)
{
    const QString jpeg = QString(imageFile).replace(QStringLiteral("MyScanPic.bmp"),
                                                    QStringLiteral("MyScanPic.jpeg"));
    // The JPEG must really be on disk, because the BMP is deleted next.
    if (!SaveImageAs(0, imageFile, QStringLiteral(".jpeg")) || !QFileInfo::exists(jpeg))
        return false;
    QFile::remove(imageFile);
    *jpegPath = jpeg;
    PostUploadFile(control, jpeg, QStringLiteral("MyScanPic.jpeg"));
    return true;
}
