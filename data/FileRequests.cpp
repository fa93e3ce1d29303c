/*
 * Serves attached files by plain copying, with the outcome told in the reply: Status becomes 1
 * only after the copy has succeeded, and an earlier return leaves it as it came. An upload gets
 * its stored name from service.Uploads() before anything is copied, and a download from Temporary
 * asks the same object for the path.
 */
#include "data/FileRequests.h"

#include "data/AttachmentFiles.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"

void HandleUploadFile(CLocalDataService &service, CSendData &request, CGetData &reply,
                      const SessionContext &session)
{
    const QString extension = UploadExtension(request.KeyValue);
    reply.Message = UploadNameRefusal(request.KeyValue);
    if (!reply.Message.isEmpty())
        return;
    QString target, error;
    const QString storedName = service.Uploads().Create(
        session.SessionId, ProgramFolderFile(QStringLiteral("Temporary"), QString()), extension,
        &target, &error);
    if (storedName.isEmpty()) {
        reply.Message = error.isEmpty() ? QStringLiteral("无法在Temporary目录中保存上传的文件“%1”").arg(request.KeyValue)
                                        : error;
        return;
    }
    if (!CopyFileOver(request.CtrlName, target)) {
        // The stored name was created before the copy, so a failed copy must give it back, or the
        // session would keep an upload without its contents.
        service.Uploads().Remove(storedName);
        reply.Message = QStringLiteral("无法读取要上传的文件%1,或无法写入Temporary目录").arg(request.CtrlName);
        return;
    }
    reply.FileName = storedName;
    reply.DataXml = request.KeyValue;
    reply.TotalsXml = request.CtrlName;
    reply.Status = 1;
}

void HandleDownloadFile(CLocalDataService &service, CSendData &request, CGetData &reply,
                        const SessionContext &session)
{
    const QString folder =
        request.KeyField.isEmpty() ? QStringLiteral("UserData") : request.KeyField;
    // Both names come from the request and become parts of a path, so they are checked before
    // either is used. A refusal here sets no Message.
    if (!IsPlainFileName(folder) || !IsPlainFileName(request.CtrlName))
        return;
    // An upload waiting in Temporary is read back only by the session that sent it.
    const QString source = IsTemporaryFolder(folder)
        ? service.Uploads().PathOf(session.SessionId, request.CtrlName)
        : ProgramFolderFile(folder, request.CtrlName);
    if (source.isEmpty() || !CopyFileOver(source, request.KeyValue))
        return;
    reply.FileName = request.KeyValue;
    reply.Status = 1;
}
