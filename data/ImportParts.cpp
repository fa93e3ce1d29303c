#include "data/ImportParts.h"

#include "data/AttachmentFiles.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/ImportRows.h"
#include "data/ImportTable.h"
#include "data/PendingUploads.h"
#include "data/ReadOnlyWindow.h"
#include "data/ReplyStatus.h"
#include "data/SessionContext.h"
#include "data/StatementUnit.h"

#include <QFile>
#include <QScopeGuard>
#include <QStringList>
#include <QtEndian>

#include <zlib.h>

#include <memory>

namespace {

constexpr qsizetype kPartLengthBytes = 4;

// The extension of a kept part's stored name.
const QString kPartExtension = QStringLiteral("importpart");

QString damagedPartText()
{
    return QStringLiteral("导入的数据在传送中损坏,没有导入任何数据,请重新导入");
}

} // namespace

QByteArray PackImportPart(QByteArrayView document)
{
    uLongf packedSize = compressBound(uLong(document.size()));
    QByteArray packed(kPartLengthBytes + qsizetype(packedSize), Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(document.size()), packed.data());
    // The fastest level: the parts are packed while the user waits, and still shrink several times.
    if (compress2(reinterpret_cast<Bytef *>(packed.data() + kPartLengthBytes), &packedSize,
                  reinterpret_cast<const Bytef *>(document.data()), uLong(document.size()), Z_BEST_SPEED)
        != Z_OK)
        return {};
    packed.truncate(kPartLengthBytes + qsizetype(packedSize));
    return packed;
}

bool UnpackImportPart(QByteArrayView packed, qsizetype maxBytes, QByteArray *document)
{
    if (packed.size() < kPartLengthBytes)
        return false;
    const quint32 length = qFromBigEndian<quint32>(packed.data());
    if (qsizetype(length) > maxBytes)
        return false;
    // The buffer is the length said: a part that would expand further is refused, not grown.
    document->resize(qsizetype(length));
    uLongf expanded = uLongf(length);
    const int status = uncompress(reinterpret_cast<Bytef *>(document->data()), &expanded,
                                  reinterpret_cast<const Bytef *>(packed.data() + kPartLengthBytes),
                                  uLong(packed.size() - kPartLengthBytes));
    return status == Z_OK && expanded == length;
}

QString ImportPartsMissingText()
{
    return QStringLiteral("导入的数据有一部分已不在服务器上(不是本次登录上传的,或者服务器重新启动、登录重新开始后已被删除),"
                          "没有导入任何数据,请重新导入");
}

void HandleImportPart(CLocalDataService &service, CSendData &request, CGetData &reply,
                      const SessionContext &session)
{
    // A window opened read-only imports nothing, through any part.
    if (IsFromReadOnlyWindow(request)) {
        reply.Message = ReadOnlyRefusalText();
        return;
    }
    if (request.Blob.size() < kPartLengthBytes) {
        reply.Message = damagedPartText();
        return;
    }
    // A part is one row at least: a row past the limit goes in no part.
    if (qsizetype(qFromBigEndian<quint32>(request.Blob.constData())) > kMaxImportPartBytes) {
        reply.Message = RequestOverLimitText(kMaxImportPartBytes);
        return;
    }
    QString path;
    const QString name = service.Uploads().Create(session.SessionId, ProgramFolderFile(QStringLiteral("Temporary"), QString()),
                                                  kPartExtension, &path, &reply.Message);
    if (name.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(request.Blob) != request.Blob.size() || !file.flush()) {
        reply.Message = QStringLiteral("导入的数据无法暂存: %1").arg(file.errorString());
        file.close();
        service.Uploads().Remove(name);
        return;
    }
    reply.FileName = name;
    reply.Status = 1;
}

void HandleImportStaged(CLocalDataService &service, CSendData &request, CGetData &reply,
                        const SessionContext &session)
{
    // The parts serve this one import: taken (only the session's own) and removed afterwards,
    // whatever comes of it.
    const QStringList names = request.Contents.split(u'\n', Qt::SkipEmptyParts);
    QStringList paths;
    bool missing = names.isEmpty();
    for (const QString &name : names) {
        const QString path = service.Uploads().Take(session.SessionId, name.trimmed());
        if (path.isEmpty())
            missing = true;
        else
            paths.append(path);
    }
    const auto removeParts = qScopeGuard([&paths] {
        for (const QString &path : std::as_const(paths))
            QFile::remove(path);
    });
    if (IsFromReadOnlyWindow(request)) {
        reply.Message = ReadOnlyRefusalText();
        return;
    }
    if (missing) {
        reply.Message = ImportPartsMissingText();
        return;
    }
    auto rows = std::make_shared<ImportTable>();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QFile file(paths.at(i));
        QByteArray document;
        ImportTable part;
        if (!file.open(QIODevice::ReadOnly) || !UnpackImportPart(file.readAll(), kMaxImportPartBytes, &document)
            || !ReadImportDocument(document, &part) || (i > 0 && part.columns() != rows->columns())) {
            reply.Message = damagedPartText();
            return;
        }
        if (i == 0)
            *rows = std::move(part);
        else
            rows->append(std::move(part));
    }
    request.Contents.clear();
    request.ImportRows = std::move(rows);
    HandleImportRows(service, request, reply, session);
}
