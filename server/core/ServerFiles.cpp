#include "server/core/ServerFiles.h"

#include "data/AttachmentFiles.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/PendingUploads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Writes the whole of bytes into the file at path. A write the disk took only part of is written
// on until the system says why it takes no more, so that the first refusal names its reason as
// well as the later ones; *failure names the file and says that the disk (or the user's disk
// quota) is full, or the system's reason.
bool writeWhole(const QString &path, const QByteArray &bytes, const QString &display, QString *failure)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *failure = QStringLiteral("文件%1无法保存: %2").arg(display, file.errorString());
        return false;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 step = file.write(bytes.constData() + done, bytes.size() - done);
        if (step <= 0)
            break;
        done += step;
    }
    if (done == bytes.size())
        return true;
    const QString reason = file.errorString();
    if (file.error() == QFileDevice::ResourceError)
        *failure = QStringLiteral("服务器的磁盘已满,文件%1没有保存,请通知系统管理员").arg(display);
    else if (reason.contains(QLatin1String("quota"), Qt::CaseInsensitive))
        *failure = QStringLiteral("服务器的磁盘配额已满,文件%1没有保存,请通知系统管理员").arg(display);
    else
        *failure = QStringLiteral("文件%1无法保存: %2").arg(display, reason);
    return false;
}

} // namespace

void ServerUploadFile(const QString &home, PendingUploads &uploads, quint64 session,
                      const CSendData &request, CGetData &reply)
{
    const QString display = request.KeyValue;
    const QString extension = UploadExtension(display);
    reply.Message = UploadNameRefusal(display);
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
    if (!writeWhole(path, request.Blob, display, &reply.Message)) {
        uploads.Remove(name);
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
