#pragma once
// Which requests the application server lets through for whom.
class CDbConnection;
class CLocalDataService;
class CSendData;
struct SessionContext;

// Every code but the user list, the login and the re-login needs a live session token.
bool NeedsSessionToken(int code);
// The administration codes: departments, users and rights, design tables, design slots, data
// clearing, report heights. A password change needs the design right only for another user's
// password; two design-table writes that every user's windows make are let through in a limited
// form (below).
bool NeedsDesignRight(int code);

// REQ_EDIT_AUTO as every user's reminder engine sends it: an update (Param 2) of nothing but
// Parameter and StartTime of a prompt transaction (type 0) that the session's department receives
// (its AutoSet names the transaction, or names none). db is a connection with full rights.
bool IsDepartmentReminderUpdate(CDbConnection &db, const CSendData &request,
                                const SessionContext &session);
// REQ_GET_DESIGN_BY_PATH as a grid sends it when a column is resized: the path reaches a grid,
// whose slot is its column layout.
bool IsGridLayoutStore(CLocalDataService &service, const CSendData &request);
