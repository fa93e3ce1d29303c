#pragma once
// Administrative requests on the module tree's stored designs and the data: copying one node's
// design onto another, writing one text into a control of a stored window design, and emptying
// every user table.
#include <QList>
#include <QPair>
#include <QString>

class CDbConnection;
class CGetData;
class CLocalDataService;
class CSendData;
struct SessionContext;

// REQ_SET_NODE_OBJECT: Param = target node ID, KeyValue = source node ID; RecordCount = NodeType.
void HandleSetNodeObject(CLocalDataService &service, CSendData &request, CGetData &reply,
                         const SessionContext &session);
// REQ_CLEAR_DATABASE: empties every table but the system tables; always Status 1.
void HandleClearDatabase(CLocalDataService &service, CSendData &request, CGetData &reply,
                         const SessionContext &session);
// REQ_GET_DESIGN_BY_PATH: Param = window node ID, CtrlName = ";"-path of control names,
// Contents = the text for Str27 of the control reached.
void HandleGetDesignByPath(CLocalDataService &service, CSendData &request, CGetData &reply,
                           const SessionContext &session);
// The Kind of the control that the path reaches in the stored design of the window node; -2 when
// the node, its design or the control is missing.
int DesignKindAtPath(CLocalDataService &service, int nodeId, const QString &path);

// The tables of the connection's database as the schema list gives them: name and TABLE_TYPE
// ("TABLE" for the user's tables, "VIEW", "SYSTEM TABLE").
QList<QPair<QString, QString>> ListDatabaseTables(CDbConnection &db);
