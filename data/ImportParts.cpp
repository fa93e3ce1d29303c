#include "data/ImportParts.h"

#include "data/AttachmentFiles.h"
#include "data/BoundStatement.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/ImportRows.h"
#include "data/ImportTable.h"
#include "data/PendingUploads.h"
#include "data/ReadOnlyWindow.h"
#include "data/ReplyStatus.h"
#include "data/RequestNames.h"
#include "data/SessionContext.h"
#include "data/StatementUnit.h"
#include "platform/db/AdoConnection.h"

#include <QFile>
#include <QScopeGuard>
#include <QStringList>
#include <QXmlStreamReader>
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

// The parts one session may keep waiting at once, whatever their size.
constexpr int kMaxSessionParts = 1024;

// The refusal of an import whose parts would expand past the server's limit.
QString importOverLimitText(qint64 limitBytes)
{
    return QStringLiteral("导入的数据展开后超过服务器允许的%1MB上限(--max-import),没有导入任何数据")
        .arg((limitBytes + 1024 * 1024 - 1) / (1024 * 1024));
}

// The refusal of a part when the user's waiting parts (of all its logins) would pass the limits.
QString sessionPartsOverLimitText(qint64 limitBytes)
{
    return QStringLiteral("您(所有登录一起)暂存的导入数据超过服务器允许的%1个部分或%2MB上限(--max-import),没有导入任何数据")
        .arg(kMaxSessionParts)
        .arg((limitBytes + 1024 * 1024 - 1) / (1024 * 1024));
}

// The length a packed part says its document has; -1 when it is too short to say.
qint64 declaredLength(QByteArrayView packed)
{
    return packed.size() < kPartLengthBytes ? -1 : qint64(qFromBigEndian<quint32>(packed.data()));
}

// Reads the packed part as a stream, a piece at a time, never holding its document: it expands
// to exactly the length it declares, opens as an import document whose columns (the names of
// FIELD) are given to *columns, and ends with its root element's end. The rows after FIELD are
// only expanded and counted here: the import reads them, and refuses the whole import over a part
// it cannot read, when the parts are stored. False when it is not so.
bool readPartStream(QByteArrayView packed, QStringList *columns)
{
    const qint64 declared = declaredLength(packed);
    if (declared < 0)
        return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    const auto end = qScopeGuard([&stream] { inflateEnd(&stream); });
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data() + kPartLengthBytes));
    stream.avail_in = uInt(packed.size() - kPartLengthBytes);
    QXmlStreamReader reader;
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    qint64 expanded = 0;
    int depth = 0;
    bool inField = false;
    bool inColumn = false;
    QString column;
    QString root;
    bool headRead = false; // FIELD has ended, and with it what this check reads
    QByteArray tail;       // the document's last bytes
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef *>(piece.data());
        stream.avail_out = uInt(piece.size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            return false;
        const qsizetype made = piece.size() - qsizetype(stream.avail_out);
        expanded += made;
        if (expanded > declared)
            return false;
        if (made == 0 && status == Z_OK && stream.avail_in == 0)
            return false; // the packed bytes end before the document does
        tail.append(piece.constData(), made);
        tail = tail.right(256);
        if (headRead)
            continue;
        reader.addData(QByteArray(piece.constData(), made));
        while (!headRead && !reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::Invalid)
                break;
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                if (depth == 1)
                    root = reader.name().toString();
                inField = inField || (depth == 2 && reader.name() == QLatin1String("FIELD"));
                inColumn = inField && depth == 3 && reader.name() == QLatin1String("COL");
                column.clear();
            } else if (token == QXmlStreamReader::Characters && inColumn) {
                column += reader.text();
            } else if (token == QXmlStreamReader::EndElement) {
                if (inColumn)
                    columns->append(column.trimmed());
                inColumn = false;
                if (--depth == 1 && inField)
                    headRead = true;
                if (depth == 0)
                    return false; // a document without FIELD
            }
        }
        if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            return false;
    }
    return expanded == declared && stream.avail_in == 0 && headRead
        && tail.trimmed().endsWith(QStringLiteral("</%1>").arg(root).toUtf8());
}

// Why the session may not import the part into the table: the table is not the database's, a
// column is not the table's, or the session may not write it. Empty when it may.
QString partRefusal(CLocalDataService &service, const QString &tableName, const QStringList &columns)
{
    CDbConnection &db = service.Connection();
    CADORecordset table(&db);
    QString quoted;
    QString reason;
    if (!OpenCatalogTable(db, table, tableName, &quoted, &reason))
        return reason;
    if (columns.isEmpty())
        return damagedPartText();
    for (const QString &column : columns)
        if (CatalogColumn(table, column, tableName, &reason).isEmpty())
            return reason;
    const auto connection = db.GetConnection();
    const QString refused = QStringLiteral("您的权限不允许修改数据表%1,没有导入任何数据").arg(tableName);
    if (!connection || !connection->isRestricted())
        return {};
    if (connection->engine() == adodb::Engine::Postgres) {
        adodb::QueryResult may;
        if (!QueryBound(db, QStringLiteral("select has_table_privilege(?, 'INSERT')"), {quoted}, may))
            return db.GetLastError();
        return !may.rows.isEmpty() && may.rows.first().value(0).toBool() ? QString() : refused;
    }
    // SQLite: the restriction's tables, and the engine's own, take no rows from such a session.
    QString plain;
    CatalogTable(db, tableName, &reason, &plain);
    if (plain.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
        || connection->accessPolicy()->protectedTables.contains(plain.toLower()))
        return refused;
    return {};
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
    const qint64 declared = declaredLength(request.Blob);
    if (declared > kMaxImportPartBytes) {
        reply.Message = RequestOverLimitText(kMaxImportPartBytes);
        return;
    }
    const qint64 limit = service.Uploads().ImportLimit();
    if (declared > limit) {
        reply.Message = importOverLimitText(limit);
        return;
    }
    // Packed bytes past what the declared document could pack to are not a part.
    if (qint64(request.Blob.size()) > kPartLengthBytes + qint64(compressBound(uLong(declared)))) {
        reply.Message = damagedPartText();
        return;
    }
    // Read and checked as it arrives: a document of the import's table and its columns, that
    // the session may write.
    QStringList columns;
    if (!readPartStream(request.Blob, &columns)) {
        reply.Message = damagedPartText();
        return;
    }
    if (const QString refused = partRefusal(service, request.TableName, columns); !refused.isEmpty()) {
        reply.Message = refused;
        return;
    }
    QString path;
    bool overQuota = false;
    const QString name = service.Uploads().Create(session.SessionId, ProgramFolderFile(QStringLiteral("Temporary"), QString()),
                                                  kPartExtension, &path, &reply.Message, declared,
                                                  UploadQuota{kMaxSessionParts, limit}, &overQuota);
    if (overQuota)
        reply.Message = sessionPartsOverLimitText(limit);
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
    // What the parts expand to, as each declares it (the expansion holds it to that), is
    // bounded before any part is expanded.
    const qint64 limit = service.Uploads().ImportLimit();
    qint64 total = 0;
    for (const QString &path : std::as_const(paths)) {
        QFile file(path);
        const qint64 declared = file.open(QIODevice::ReadOnly) ? declaredLength(file.read(kPartLengthBytes)) : -1;
        if (declared < 0) {
            reply.Message = damagedPartText();
            return;
        }
        total += declared;
    }
    if (total > limit) {
        reply.Message = importOverLimitText(limit);
        return;
    }
    auto rows = std::make_shared<ImportTable>();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QFile file(paths.at(i));
        QByteArray document;
        ImportTable part;
        QString unreadable;
        if (!file.open(QIODevice::ReadOnly) || !UnpackImportPart(file.readAll(), kMaxImportPartBytes, &document)
            || !ReadImportDocument(document, &part, &unreadable) || (i > 0 && part.columns() != rows->columns())) {
            // A part whose document cannot be read also says where it stops.
            reply.Message = damagedPartText() + (unreadable.isEmpty() ? QString() : QStringLiteral(": ") + unreadable);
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
