#pragma once
// Uploads and downloads of attached files on the application server. The file's bytes travel in
// the records (the request's blob, the reply's first buffer); the server keeps them as plain file
// names inside its own Temporary/ and UserData/ folders and never touches a path a client names.
#include <QString>

class CGetData;
class CSendData;
class PendingUploads;

// REQ_UPLOAD_FILE: stores the blob in home/Temporary under a new stored name (the extension taken
// from the display name KeyValue), as an upload of the session; refused past the user's quota or
// the disk's reserve (PendingUploads' bounds). Success: Status 1, FileName = the
// stored name, DataXml = the display name, TotalsXml = CtrlName.
void ServerUploadFile(const QString &home, PendingUploads &uploads, quint64 session,
                      const CSendData &request, CGetData &reply);
// REQ_DOWNLOAD_FILE: the file CtrlName of home/UserData (KeyField empty) or, with KeyField
// Temporary, the session's own waiting upload of that name, as the reply's first buffer, FileName
// = KeyValue (the client's local path). Files larger than maxBytes are refused.
void ServerDownloadFile(const QString &home, const PendingUploads &uploads, quint64 session,
                        const CSendData &request, CGetData &reply, qint64 maxBytes);
