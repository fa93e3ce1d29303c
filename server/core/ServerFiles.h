#pragma once
// Uploads and downloads of attached files on the application server. The file's bytes travel in
// the records (the request's blob, the reply's first buffer); the server keeps them as plain file
// names inside its own Temporary/ and UserData/ folders and never touches a path a client names.
#include <QString>

class CGetData;
class CSendData;

// REQ_UPLOAD_FILE: stores the blob under a new time-stamped name in home/Temporary (the extension
// taken from the display name KeyValue). Success: Status 1, FileName = the stored name, DataXml =
// the display name, TotalsXml = CtrlName.
void ServerUploadFile(const QString &home, const CSendData &request, CGetData &reply);
// REQ_DOWNLOAD_FILE: the file CtrlName of home/UserData (KeyField empty) or home/Temporary as
// the reply's first buffer, FileName = KeyValue (the client's local path). Files larger than
// maxBytes are refused.
void ServerDownloadFile(const QString &home, const CSendData &request, CGetData &reply,
                        qint64 maxBytes);
