// The dispatch table of the in-process data service: one line per code that has a handler.
#include "data/CLocalDataService.h"
#include "data/LoginRequests.h"
#include "data/QueryRequests.h"

void InstallRequestHandlers(CLocalDataService &service)
{
    service.SetHandler(REQ_LIST_USERS, HandleListUsers);
    service.SetHandler(REQ_LOGIN, HandleLogin);
    service.SetHandler(REQ_QUERY, HandleQuery);
    service.SetHandler(REQ_MULTI_QUERY, HandleMultiQuery);
    service.SetHandler(REQ_QUERY_BY_KEYS, HandleQueryByKeys);
    service.SetHandler(REQ_EXECUTE_SQL, HandleExecuteSql);
    service.SetHandler(REQ_EXECUTE_COUNT, HandleExecuteCount);
}
