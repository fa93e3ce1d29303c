#pragma once
// A spreadsheet import in parts, for a sheet whose rows make one request past the server's limit
// (--max-request): each REQ_IMPORT_PART carries a part of the rows, which the data service keeps
// as a waiting upload of the session (data/PendingUploads: no other session reads or imports it,
// and it goes when the session ends and when the server starts); then REQ_IMPORT_STAGED imports
// the parts it names in one transaction, all or nothing, as REQ_IMPORT_ROWS stores the rows of one
// request. Nothing is stored before that last request: a part that never arrives, or a
// connection cut between parts, leaves nothing stored.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class CGetData;
class CLocalDataService;
class CSendData;
struct SessionContext;

// The import document a part carries at most, before it is packed: one request stays well under
// the server's 16 MiB.
inline constexpr qsizetype kImportPartBytes = qsizetype(4) * 1024 * 1024;
// The largest import document the data service takes in one part.
inline constexpr qsizetype kMaxImportPartBytes = qsizetype(16) * 1024 * 1024;

// A part's import document (UTF-8) as it travels in the request's blob: its length (4 bytes, big
// endian), then its bytes deflated (zlib).
QByteArray PackImportPart(QByteArrayView document);
// The document of a packed part; false when it is damaged or would expand past maxBytes.
bool UnpackImportPart(QByteArrayView packed, qsizetype maxBytes, QByteArray *document);

// REQ_IMPORT_PART: Blob = a packed part of the rows (Compress 0: it travels as packed),
// TableName, KeyField and Reserved1 as REQ_IMPORT_ROWS has them. Success: Status 1, FileName =
// the name the part is kept under. The rows of a window opened read-only are refused.
void HandleImportPart(CLocalDataService &service, CSendData &request, CGetData &reply,
                      const SessionContext &session);
// REQ_IMPORT_STAGED: Contents = the names of the session's parts in order, one a line; TableName,
// KeyField and Reserved1 as REQ_IMPORT_ROWS has them. Imports their rows as REQ_IMPORT_ROWS does
// and answers as it; the parts named are gone afterwards, whatever came of it. A name the
// session's parts do not hold (another session's, one gone with a restart) imports nothing.
void HandleImportStaged(CLocalDataService &service, CSendData &request, CGetData &reply,
                        const SessionContext &session);

// Why an import of parts stored nothing: a part it names is not there.
QString ImportPartsMissingText();
