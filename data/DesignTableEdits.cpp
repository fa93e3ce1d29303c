/*
 * Inserts, changes and deletes rows of the design tables, the operation mostly chosen by
 * request.Param. The handlers give RunEditTransaction a body that does the work and a second step
 * that stamps the change time. A body reports success by setting reply.Status to 1; on failure it
 * returns without doing so. Inserts and updates are written from the request's key/value document
 * through a record set that stays on the row, so its key, name and type can be read afterwards.
 * Updates of a stored design also check the version opened and answer the new one.
 */
#include "data/DesignTableEdits.h"

#include "data/BoundStatement.h"
#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/DesignVersion.h"
#include "data/EditTransaction.h"
#include "data/KeyValueItems.h"
#include "data/ReplyDocuments.h"
#include "data/ReplyValueForm.h"
#include "data/SessionContext.h"
#include "foundation/WholeWords.h"

#include <QDateTime>
#include <QStringList>

namespace {


// The numbers arrive in request.Param and so are part of the request format; any other number
// falls to the default branches and changes nothing.
enum EditOperation { OpDelete = 0, OpInsert = 1, OpUpdate = 2 };

QString autoIdText(CADORecordset &recordset)
{
    return recordset.GetFieldText(QStringLiteral("AutoID"), kDecimals, kDateAndTime);
}

bool storeEdited(CADORecordset &recordset)
{
    if (recordset.Update())
        return true;
    // Drops the pending values, so that the record set is not left in the middle of an edit.
    recordset.CancelUpdate();
    return false;
}

// A new row of table from the request's key/value document; the stored record stays current.
bool insertRow(CADORecordset &recordset, const QString &table, const CSendData &request)
{
    // The condition matches no row: the select only supplies the columns that AddNew needs. The
    // table name is one of the handlers' literals, not a text of the request.
    if (!recordset.OpenQuery(QStringLiteral("select * from %1 where 1=2").arg(table))
        || !recordset.AddNew())
        return false;
    WriteKeyValueItems(recordset, ReadKeyValueItems(request.Contents, false));
    return storeEdited(recordset);
}

// The row of table whose integer key column equals the request's KeyValue, changed by the
// document.
bool updateRowByKey(CADORecordset &recordset, const QString &table, const QString &keyColumn,
                    const CSendData &request)
{
    // The check comes before toInt, which turns a text such as "12a" into 0 and would address the
    // row with key 0.
    if (!IsDecimalInteger(request.KeyValue)
        || !recordset.OpenQuery(QStringLiteral("select * from %1 where %2=%3")
                                    .arg(table, keyColumn)
                                    .arg(request.KeyValue.toInt()))
        || recordset.GetRecordCount() <= 0)
        return false;
    // Changes the current row only, the first one the select found; the record set stays there for
    // the caller.
    recordset.Edit();
    WriteKeyValueItems(recordset, ReadKeyValueItems(request.Contents, false));
    return storeEdited(recordset);
}

// An update of a stored design (the column of the row of table keyed by keyColumn): stored only
// over the design the designer opened (DesignVersion.h), answering the version it stored.
bool updateDesignRow(CDbConnection &db, CADORecordset &row, const QString &table,
                     const QString &keyColumn, const QString &designColumn,
                     const CSendData &request, CGetData &reply)
{
    if (!IsDecimalInteger(request.KeyValue))
        return false;
    const int key = request.KeyValue.toInt();
    // The version is compared before the row is written; afterwards the stored design would be the
    // request's own.
    if (!DesignStillAsOpened(db, table, keyColumn, key, designColumn, request.Text5, reply)
        || !updateRowByKey(row, table, keyColumn, request))
        return false;
    // A request without a version gets none back. Otherwise the version is read from the stored
    // row, and failing to read it fails the update.
    return request.Text5.isEmpty()
           || StoredDesignVersion(db, table, keyColumn, key, designColumn, &reply.Text10);
}

// Codes 67, 69 and 70: one row of a table keyed by AutoID; designColumn names the column of a
// stored design (empty when the table holds none).
void editByAutoId(CLocalDataService &service, CSendData &request, CGetData &reply,
                  const QString &table, bool storedRowReply, const QString &designColumn = {})
{
    CDbConnection &db = service.Connection();
    RunEditTransaction(db, reply, [&] {
        CADORecordset row(&db);
        switch (request.Param) {
        case OpInsert:
            if (!insertRow(row, table, request))
                return;
            // The new row's key goes back to the caller and also finds the row again for its
            // version below.
            reply.FileName = autoIdText(row);
            // A new design's version: its next save stores over it only.
            if (!designColumn.isEmpty()
                && !StoredDesignVersion(db, table, QStringLiteral("AutoID"), reply.FileName.toInt(),
                                        designColumn, &reply.Text10))
                return;
            reply.Status = 1;
            if (storedRowReply)
                SerializeStoredRowXml(service, row, reply);
            return;
        case OpUpdate:
            // Tables without a design column take the plain update, with no version compared or
            // answered.
            if (designColumn.isEmpty() ? !updateRowByKey(row, table, QStringLiteral("AutoID"), request)
                                       : !updateDesignRow(db, row, table, QStringLiteral("AutoID"),
                                                          designColumn, request, reply))
                return;
            reply.Status = 1;
            if (storedRowReply)
                SerializeStoredRowXml(service, row, reply);
            return;
        case OpDelete:
            // Status 1 says that the delete ran; the number of rows it removed is not looked at
            // here.
            if (IsDecimalInteger(request.KeyValue)
                && ExecuteBound(db, QStringLiteral("delete from %1 where AutoID=?").arg(table),
                                {request.KeyValue.toInt()}))
                reply.Status = 1;
            return;
        default:
            return;
        }
    }, [&] { StampDesignChangeTime(db); });
}

// The rights row a designer's own department gets for a node he makes, in the same transaction:
// shown and without restrictions, as the rights reset gives the administrators' department every
// folder and window. No other department gets one; a session of no department makes none.
bool grantNodeToOwnDepartment(CDbConnection &db, CADORecordset &node, const SessionContext &session)
{
    // True here means that nothing had to be granted, so the insert of the node still succeeds.
    if (!session.MayDesign || session.UserLevel.isEmpty())
        return true;
    const auto number = [&node](const char *column) {
        return node.GetFieldText(QLatin1String(column), kDecimals, kDateAndTime).toInt();
    };
    // The values come from the node's row after the insert, not from the request; a field without
    // a number counts as 0.
    const int type = number("NodeType");
    // Types up to 2 and type 5 get a rights row; 3, 4 and 6, for example, get none.
    if (type > 2 && type != 5)
        return true;
    return ExecuteBound(db,
                        QStringLiteral("insert into UserFuction(GroupName,GroupLevel,ID,ParentID,"
                                       "NodeName,NodeType,NodeShow,ReadOnly,NoAdd,NoDelete) "
                                       "values(?,?,?,?,?,?,1,0,0,0)"),
                        {session.GroupName, session.UserLevel, number("ID"), number("ParentID"),
                         node.GetFieldText(QStringLiteral("NodeName"), kDecimals, kDateAndTime),
                         type});
}

// The statements that remove a deleted node's rights rows and control rules.
bool deleteNodeRules(CDbConnection &db, int id)
{
    // Stops at the first failing table. The names come from this fixed list, as a table name
    // cannot be bound like the id.
    for (const char *table : {"UserFuction", "SQLCal", "TheTrigger", "Msg"})
        if (!ExecuteBound(db, QStringLiteral("delete from %1 where ID=?").arg(QLatin1String(table)),
                          {id}))
            return false;
    return true;
}

// A control rule row (SQLCal or TheTrigger) of one window, control and name: read by the window
// id, then found by comparing control and name exactly, so that no text is put into the select.
bool findRuleRow(CADORecordset &rules, const QString &table, int id, const QString &control,
                 const QString &name)
{
    if (!rules.OpenQuery(QStringLiteral("select * from %1 where ID=%2").arg(table).arg(id)))
        return false;
    // On a match the record set stays on that row, which the caller then edits; of several equal
    // rows the first one counts. The comparison is case-sensitive, so "Btn1" does not find "btn1",
    // whatever the database's own comparison would say.
    for (rules.MoveFirst(); !rules.IsEOF(); rules.MoveNext()) {
        QString rowControl;
        QString rowName;
        rules.GetFieldString(QStringLiteral("CtrlName"), rowControl);
        rules.GetFieldString(QStringLiteral("Name"), rowName);
        if (rowControl == control && rowName == name)
            return true;
    }
    return false;
}

// Codes 71 and 72. keys: the document keys of id, control, moment, name, then the further
// columns; columns: the table's columns in the same order.
void editControlRule(CLocalDataService &service, CSendData &request, CGetData &reply,
                     const QString &table, const QStringList &keys, const QStringList &columns,
                     bool autoIdReply)
{
    CDbConnection &db = service.Connection();
    RunEditTransaction(db, reply, [&] {
        CADORecordset row(&db);
        const auto items = ReadKeyValueItems(request.Contents, false);
        // The first four keys are read by position, so each handler must list id, control, moment
        // and name in this order.
        const QString id = KeyValueText(items, keys.at(0));
        const QString control = KeyValueText(items, keys.at(1));
        const QString moment = KeyValueText(items, keys.at(2));
        const QString name = KeyValueText(items, keys.at(3));
        switch (request.Param) {
        case OpInsert:
            // The insert reads the document itself and writes the items under their own names;
            // keys and columns play no part in it.
            if (!insertRow(row, table, request))
                return;
            reply.Status = 1;
            if (autoIdReply)
                reply.FileName = autoIdText(row);
            return;
        case OpUpdate:
            // The moment is no part of the search: it is written with the other columns, so an
            // update can move a rule to another moment. Control and name must be the stored ones.
            if (id.isEmpty() || control.isEmpty() || name.isEmpty() || !IsDecimalInteger(id)
                || !findRuleRow(row, table, id.toInt(), control, name))
                return;
            row.Edit();
            // Both lists are walked in step, so keys may not be shorter than columns, and the same
            // position must mean the same field in both.
            for (qsizetype i = 0; i < columns.size(); ++i)
                row.SetFieldText(KeyValueText(items, keys.at(i)), columns.at(i));
            if (storeEdited(row))
                reply.Status = 1;
            return;
        case OpDelete:
            if (id.isEmpty() || control.isEmpty() || moment.isEmpty() || !IsDecimalInteger(id)
                || !IsDecimalInteger(moment))
                return;
            // The name is not asked for: every rule of this control at this moment goes.
            if (ExecuteBound(db,
                             QStringLiteral("delete from %1 where ID=? and CtrlName=? and STime=?")
                                 .arg(table),
                             {id.toInt(), control, moment.toInt()}))
                reply.Status = 1;
            return;
        default:
            return;
        }
    }, [&] { StampDesignChangeTime(db); });
}

} // namespace

void StampDesignChangeTime(CDbConnection &db)
{
    // There is no condition, so each row of system gets the time, taken from the clock of the
    // machine that runs this code.
    ExecuteBound(db, QStringLiteral("update system set LastTime=?"),
                 {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
}

void HandleEditAuto(CLocalDataService &service, CSendData &request, CGetData &reply,
                    const SessionContext &)
{
    editByAutoId(service, request, reply, QStringLiteral("Auto"), false);
}

void HandleEditMsg(CLocalDataService &service, CSendData &request, CGetData &reply,
                   const SessionContext &)
{
    // An insert or update also answers the row as it now stands in the record set, unlike the
    // other two tables keyed by AutoID.
    editByAutoId(service, request, reply, QStringLiteral("Msg"), true);
}

void HandleEditNavigate(CLocalDataService &service, CSendData &request, CGetData &reply,
                        const SessionContext &)
{
    // The table and its design column bear the same name, hence the repeated argument.
    editByAutoId(service, request, reply, QStringLiteral("Navigate"), false, QStringLiteral("Navigate"));
}

void HandleEditModelNode(CLocalDataService &service, CSendData &request, CGetData &reply,
                         const SessionContext &session)
{
    CDbConnection &db = service.Connection();
    RunEditTransaction(db, reply, [&] {
        CADORecordset node(&db);
        switch (request.Param) {
        case OpInsert:
            // The order matters: the rights row copies ID and ParentID from the inserted node. If
            // the grant fails, Status is not set and the insert does not count as done either.
            if (insertRow(node, QStringLiteral("Model"), request)
                && grantNodeToOwnDepartment(db, node, session))
                reply.Status = 1;
            return;
        case OpUpdate: {
            // This table is keyed by ID instead of AutoID, and its design lies in ShowObject.
            if (!updateDesignRow(db, node, QStringLiteral("Model"), QStringLiteral("ID"),
                                 QStringLiteral("ShowObject"), request, reply))
                return;
            // The new name and type also go to every department's rights rows of the node.
            const QString id = node.GetFieldText(QStringLiteral("ID"), kDecimals, kDateAndTime);
            // Read from the updated row instead of the document, which need not carry fields that
            // did not change.
            const QString type = node.GetFieldText(QStringLiteral("NodeType"), kDecimals, kDateAndTime);
            const QString name = node.GetFieldText(QStringLiteral("NodeName"), kDecimals, kDateAndTime);
            if (ExecuteBound(db,
                             QStringLiteral("update UserFuction set NodeType=?,NodeName=? where ID=?"),
                             {type.toInt(), name, id.toInt()}))
                reply.Status = 1;
            return;
        }
        case OpDelete: {
            // KeyValue holds a list here: with "12;x;15" node 12 is deleted, "x" is skipped and 15
            // is deleted. Each turn takes one token off the list, which ends the loop.
            QString list = request.KeyValue;
            while (!list.isEmpty()) {
                const QString id = PopToken(list, QStringLiteral(";"));
                if (!IsDecimalInteger(id))
                    continue;
                CADORecordset model(&db);
                // An id without a node, or a node that cannot be deleted, is passed over and its
                // rules stay; the rest of the list still runs.
                if (!model.OpenQuery(QStringLiteral("select * from Model where ID=%1").arg(id.toInt()))
                    || model.GetRecordCount() <= 0 || !model.Delete())
                    continue;
                if (!deleteNodeRules(db, id.toInt())) {
                    // An earlier node of the list may have set Status to 1 already, so it is taken
                    // back: a node gone without its rules must not count as success.
                    reply.Status = 0;
                    return;
                }
                // One deleted node is enough for success; if none was deleted, Status stays as it
                // was.
                reply.Status = 1;
            }
            return;
        }
        default:
            return;
        }
    }, [&] { StampDesignChangeTime(db); });
}

void HandleEditSqlCal(CLocalDataService &service, CSendData &request, CGetData &reply,
                      const SessionContext &)
{
    // Document keys and columns have the same names here, but both lists are still needed, since
    // an update pairs them by position.
    editControlRule(service, request, reply, QStringLiteral("SQLCal"),
                    {QStringLiteral("ID"), QStringLiteral("CtrlName"), QStringLiteral("STime"),
                     QStringLiteral("Name"), QStringLiteral("Command"), QStringLiteral("Result"),
                     QStringLiteral("Shift")},
                    {QStringLiteral("ID"), QStringLiteral("CtrlName"), QStringLiteral("STime"),
                     QStringLiteral("Name"), QStringLiteral("Command"), QStringLiteral("Result"),
                     QStringLiteral("Shift")},
                    true);
}

void HandleEditTrigger(CLocalDataService &service, CSendData &request, CGetData &reply,
                       const SessionContext &)
{
    // The document writes its keys in capitals, so the value of SQLTEXT goes to the column SQLText
    // by its position, the fifth in both lists. An insert answers no AutoID.
    editControlRule(service, request, reply, QStringLiteral("TheTrigger"),
                    {QStringLiteral("ID"), QStringLiteral("CTRLNAME"), QStringLiteral("STIME"),
                     QStringLiteral("NAME"), QStringLiteral("SQLTEXT")},
                    {QStringLiteral("ID"), QStringLiteral("CtrlName"), QStringLiteral("STime"),
                     QStringLiteral("Name"), QStringLiteral("SQLText")},
                    false);
}

void HandleDeleteControlRules(CLocalDataService &service, CSendData &request, CGetData &reply,
                              const SessionContext &)
{
    CDbConnection &db = service.Connection();
    RunEditTransaction(db, reply, [&] {
        // Param is the window's id here, not an operation. All rules of the control go, whatever
        // their moment or name, and the first failing table ends the work before Status is set.
        for (const char *table : {"TheTrigger", "SQLCal", "Msg"})
            if (!ExecuteBound(db,
                              QStringLiteral("delete from %1 where ID=? and CtrlName=?")
                                  .arg(QLatin1String(table)),
                              {request.Param, request.CtrlName}))
                return;
        reply.Status = 1;
    }, [&] { StampDesignChangeTime(db); });
}
