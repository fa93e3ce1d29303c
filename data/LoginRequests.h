#pragma once
// The two requests of the login window: the user-name list (also the connection test) and the
// login with the password digest, which answers the session values and the rights tree.
#include "data/SessionContext.h"

class CGetData;
class CLocalDataService;
class CSendData;

// REQ_LIST_USERS: DataXml = the user names as a DATA document.
void HandleListUsers(CLocalDataService &service, CSendData &request, CGetData &reply,
                     const SessionContext &session);
// REQ_LOGIN: CtrlName = user name, KeyValue = password digest. TotalsXml = the session values,
// DataXml = the rights tree. The user is looked up with bound values.
void HandleLogin(CLocalDataService &service, CSendData &request, CGetData &reply,
                 const SessionContext &session);
