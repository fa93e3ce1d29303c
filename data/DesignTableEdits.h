#pragma once
// Edits of the design tables, one row at a time: automatic transactions (Auto), module-tree nodes
// (model), text-message rules (Msg), navigation panels (Navigate), SQL calculations (SQLCal) and
// triggers (TheTrigger) of controls. Param chooses the operation: 1 insert, 2 update, 0 delete.
// Every successful edit stamps System.LastTime before it commits. An update of a stored design
// (model's ShowObject, Navigate's Navigate) stores over the design its designer opened only
// (DesignVersion.h).
class CDbConnection;
class CGetData;
class CLocalDataService;
class CSendData;
struct SessionContext;

// "update system set LastTime=..." with the local time to the second; the result is not looked at.
void StampDesignChangeTime(CDbConnection &db);

void HandleEditAuto(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
void HandleEditModelNode(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
void HandleEditMsg(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
void HandleEditNavigate(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
void HandleEditSqlCal(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
void HandleEditTrigger(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
void HandleDeleteControlRules(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
