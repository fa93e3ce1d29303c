#include "data/FileRequests.h"

#include "data/AttachmentFiles.h"
#include "data/CGetData.h"
#include "data/CSendData.h"

#include <QDir>
#include <QFileInfo>

void HandleUploadFile(CLocalDataService &, CSendData &request, CGetData &reply,
                      const SessionContext &)
{
    const QString extension = UploadExtension(request.KeyValue);
    reply.Message = UploadExtensionRefusal(extension);
    if (!reply.Message.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const quint32 tick = TickCount();
    QString storedName = UploadStoredName(now, tick, extension);
    if (!IsPlainFileName(storedName))
        return;
    const QString folder = ProgramFolderFile(QStringLiteral("Temporary"), QString());
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return;
    QString target = ProgramFolderFile(QStringLiteral("Temporary"), storedName);
    for (quint32 step = 1; QFileInfo::exists(target); ++step) {
        if (step >= kUploadNameTries)
            return;
        storedName = UploadStoredName(now, tick + step, extension);
        target = ProgramFolderFile(QStringLiteral("Temporary"), storedName);
    }
    if (!CopyFileOver(request.CtrlName, target))
        return;
    reply.FileName = storedName;
    reply.DataXml = request.KeyValue;
    reply.TotalsXml = request.CtrlName;
    reply.Status = 1;
}

void HandleDownloadFile(CLocalDataService &, CSendData &request, CGetData &reply,
                        const SessionContext &)
{
    const QString folder =
        request.KeyField.isEmpty() ? QStringLiteral("UserData") : request.KeyField;
    if (!IsPlainFileName(folder) || !IsPlainFileName(request.CtrlName))
        return;
    if (!CopyFileOver(ProgramFolderFile(folder, request.CtrlName), request.KeyValue))
        return;
    reply.FileName = request.KeyValue;
    reply.Status = 1;
}
