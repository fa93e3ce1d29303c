#pragma once
// The attached-file requests of the stand-alone setting, where the data service and the user
// share the program folder: an upload copies the user's file into Temporary under a new
// stored name (the record save later moves it to UserData), a download copies a stored
// file to a local path. Neither touches the database nor takes the service's mutex.
#include "data/SessionContext.h"

class CGetData;
class CLocalDataService;
class CSendData;

// REQ_UPLOAD_FILE: CtrlName = the file to upload, KeyValue = its display name. Success: FileName
// = the stored name (UploadStoredName), DataXml = the display name, TotalsXml = the source path.
// The upload belongs to the session until a save takes it (PendingUploads).
void HandleUploadFile(CLocalDataService &service, CSendData &request, CGetData &reply,
                      const SessionContext &session);
// REQ_DOWNLOAD_FILE: CtrlName = the stored name, KeyField = the folder (empty: UserData),
// KeyValue = the local path written. Success: FileName = that path. Stored and folder names
// must be plain names; from Temporary only the session's own waiting uploads are read.
void HandleDownloadFile(CLocalDataService &service, CSendData &request, CGetData &reply,
                        const SessionContext &session);
