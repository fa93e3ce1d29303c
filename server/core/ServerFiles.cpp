#include "server/core/ServerFiles.h"

#include "data/AttachmentFiles.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/PendingUploads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void ServerUploadFile(const QString &home, PendingUploads &uploads, quint64 session,
                      const CSendData &request, CGetData &reply)
{
    const QString display = request.KeyValue;
    const QString extension = UploadExtension(display);
    // The extension becomes part of a stored name: it must not lead out of the folder.
    if (extension.isEmpty() || !IsPlainFileName(QStringLiteral("x.") + extension))
        return;
    reply.Message = UploadExtensionRefusal(extension);
    if (!reply.Message.isEmpty())
        return;
    QString path;
    // Counted against the user's quota and the disk's reserve before anything is written.
    bool kindOverQuota = false;
    const QString name = uploads.Create(session, QDir(home).filePath(QStringLiteral("Temporary")),
                                        extension, &path, &reply.Message, request.Blob.size(), UploadQuota{},
                                        &kindOverQuota);
    if (name.isEmpty())
        return;
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(request.Blob) == request.Blob.size()
        && file.flush();
    const QString failure = file.errorString();
    file.close();
    if (!written) {
        uploads.Remove(name);
        reply.Message = QStringLiteral("文件无法保存: %1").arg(failure);
        return;
    }
    reply.FileName = name;
    reply.DataXml = display;
    reply.TotalsXml = request.CtrlName;
    reply.Status = 1;
}

void ServerDownloadFile(const QString &home, const PendingUploads &uploads, quint64 session,
                        const CSendData &request, CGetData &reply, qint64 maxBytes)
{
    if (!IsPlainFileName(request.CtrlName))
        return;
    QString path;
    if (request.KeyField.isEmpty()
        || request.KeyField.compare(QLatin1String("UserData"), Qt::CaseInsensitive) == 0)
        path = QDir(QDir(home).filePath(QStringLiteral("UserData"))).filePath(request.CtrlName);
    else if (IsTemporaryFolder(request.KeyField))
        // A waiting upload is read back only by the session that sent it.
        path = uploads.PathOf(session, request.CtrlName);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!QFileInfo(file.fileName()).isFile() || file.size() > maxBytes
        || !file.open(QIODevice::ReadOnly))
        return;
    reply.Buffers.push_back(std::make_unique<CBuffer>(file.readAll()));
    reply.FileName = request.KeyValue;
    reply.Status = 1;
}
