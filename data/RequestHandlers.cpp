// The dispatch table of the in-process data service: one line per code that has a handler.
#include "data/CLocalDataService.h"
#include "data/LoginRequests.h"
#include "data/QueryRequests.h"
#include "data/CascadeDelete.h"
#include "data/FileRequests.h"
#include "data/ListSave.h"
#include "data/RecordSaveRequests.h"

void InstallRequestHandlers(CLocalDataService &service)
{
    service.SetHandler(REQ_LIST_USERS, HandleListUsers);
    service.SetHandler(REQ_LOGIN, HandleLogin);
    service.SetHandler(REQ_QUERY, HandleQuery);
    service.SetHandler(REQ_MULTI_QUERY, HandleMultiQuery);
    service.SetHandler(REQ_QUERY_BY_KEYS, HandleQueryByKeys);
    service.SetHandler(REQ_EXECUTE_SQL, HandleExecuteSql);
    service.SetHandler(REQ_EXECUTE_COUNT, HandleExecuteCount);
    service.SetHandler(REQ_ADD_RECORD, HandleAddRecord);
    service.SetHandler(REQ_UPDATE_RECORD, HandleUpdateRecord);
    service.SetHandler(REQ_DELETE_RECORD, HandleDeleteRecord);
    service.SetHandler(REQ_UPLOAD_FILE, HandleUploadFile);
    service.SetHandler(REQ_DOWNLOAD_FILE, HandleDownloadFile);
    service.SetHandler(REQ_SAVE_LIST, HandleSaveList);
    service.SetHandler(REQ_CASCADE_DELETE, HandleCascadeDelete);
}
