#include "server/core/ServerFiles.h"

#include "data/AttachmentFiles.h"
#include "data/CGetData.h"
#include "data/CSendData.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

void ServerUploadFile(const QString &home, const CSendData &request, CGetData &reply)
{
    const QString display = request.KeyValue;
    const QString extension = UploadExtension(display);
    // The extension becomes part of a stored name: it must not lead out of the folder.
    if (extension.isEmpty() || !IsPlainFileName(QStringLiteral("x.") + extension))
        return;
    reply.Message = UploadExtensionRefusal(extension);
    if (!reply.Message.isEmpty())
        return;
    const QString folder = QDir(home).filePath(QStringLiteral("Temporary"));
    if (!QDir().mkpath(folder))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    quint32 tick = TickCount();
    for (int attempt = 0; attempt < kUploadNameTries; ++attempt, ++tick) {
        const QString name = UploadStoredName(now, tick, extension);
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A name already taken is never overwritten: the tick part counts on. Any other
            // failure would fail again under the next name.
            if (QFileInfo::exists(file.fileName()))
                continue;
            reply.Message = QStringLiteral("文件无法保存: %1").arg(file.errorString());
            return;
        }
        const bool written = file.write(request.Blob) == request.Blob.size() && file.flush();
        const QString failure = file.errorString();
        file.close();
        if (!written) {
            file.remove();
            reply.Message = QStringLiteral("文件无法保存: %1").arg(failure);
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
    if (!IsPlainFileName(request.CtrlName))
        return;
    QFile file(QDir(QDir(home).filePath(folder)).filePath(request.CtrlName));
    if (!QFileInfo(file.fileName()).isFile() || file.size() > maxBytes
        || !file.open(QIODevice::ReadOnly))
        return;
    reply.Buffers.push_back(std::make_unique<CBuffer>(file.readAll()));
    reply.FileName = request.KeyValue;
    reply.Status = 1;
}
