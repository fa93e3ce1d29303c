/*
 * Carries out the requests that administer departments, users and rights, kept in the tables
 * UserOption, UserList and UserFuction. The handlers take their arguments from general request
 * fields, whose meaning differs from one handler to the next, and set reply.Status to 1 once their
 * statements have succeeded; a refusal by rule leaves a message instead. Work of several steps
 * runs as a lambda in RunEditTransaction and returns early on failure. Departments form a tree
 * through their codes: a child's GroupLevel is its parent's code plus one character, so a prefix
 * stands for a whole subtree.
 */
#include "data/RightsRequests.h"

#include "admin/digest/DefaultPassword.h"
#include "data/BoundStatement.h"
#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/DesignTableEdits.h"
#include "data/EditTransaction.h"
#include "data/KeyValueItems.h"
#include "data/ReplyValueForm.h"
#include "data/SessionContext.h"
#include "platform/TextConvert.h"

#include <climits>

namespace {

const QString kNameInUse = QStringLiteral("已有同名用户,请为新用户更改一个名称!");

// Whether a user other than the row exceptAutoId (-1: none) has the name; names compare exactly.
bool userNameInUse(CDbConnection &db, const QString &name, int exceptAutoId, bool *inUse)
{
    // False means that the question could not be answered, not that the name is free, and leaves
    // inUse untouched; callers must test the result before they read the flag.
    adodb::QueryResult found;
    if (!QueryBound(db, QStringLiteral("select count(*) from UserList where UserName=? and AutoID<>?"),
                    {name, exceptAutoId}, found)
        || found.rows.isEmpty())
        return false;
    *inUse = found.rows.first().value(0).toInt() > 0;
    return true;
}

// The named columns of the row of table whose AutoID is autoId; false when there is none.
bool columnsOfRow(CDbConnection &db, const QString &columns, const QString &table, int autoId,
                  QVariantList *values)
{
    // Column and table names cannot be bound as parameters, so they go into the text; callers pass
    // literals for them, and the id stays bound. A failed query gives false just as a missing row
    // does.
    adodb::QueryResult result;
    if (!QueryBound(db, QStringLiteral("select %1 from %2 where AutoID=?").arg(columns, table),
                    {autoId}, result)
        || result.rows.isEmpty())
        return false;
    *values = result.rows.first();
    return true;
}


QString newAutoId(CADORecordset &recordset)
{
    // Call it after Update has succeeded, while the recordset still stands on the row it added.
    return recordset.GetFieldText(QStringLiteral("AutoID"), kDecimals, kDateAndTime);
}

// Deletes the rows of table whose GroupLevel begins with code, comparing exactly (LIKE would
// ignore case on SQLite and treat "%" and "_" as patterns).
bool deleteSubtree(CDbConnection &db, const QString &table, const QString &code)
{
    // The department itself goes with its descendants: "001" matches "001", "0012" and "00123",
    // but not "002". A code of length zero would match every department, so the caller has to
    // check the code first.
    return ExecuteBound(db,
                        QStringLiteral("delete from %1 where substr(GroupLevel,1,?)=?").arg(table),
                        {int(code.size()), code});
}

} // namespace

bool IsDepartmentCode(const QString &code)
{
    // The top department "00" already has two characters, so "0" is no code while "00" and "001"
    // are.
    if (code.size() < 2)
        return false;
    const QString alphabet = QString::fromLatin1(kGroupCodeAlphabet);
    for (const QChar c : code)
        if (!alphabet.contains(c))
            return false;
    return true;
}

// Steps the last character of the highest sibling code one place along the alphabet: parent "00"
// with highest "003" gives "004", and with no child yet "000". Codes freed below the highest are
// not taken again. The result is empty when the last character is the alphabet's final one or not
// in it. The alphabet must run in the order in which the database's Max ranks codes, or the step
// could land on a code in use.
QString NextGroupCode(const QString &parent, const QString &maxLevel)
{
    if (maxLevel.isEmpty())
        return parent + u'0';
    const QString alphabet = QString::fromLatin1(kGroupCodeAlphabet);
    const qsizetype index = alphabet.indexOf(maxLevel.back());
    if (index < 0 || index == alphabet.size() - 1)
        return {};
    return parent + alphabet.at(index + 1);
}

void HandleDeleteGroup(CLocalDataService &service, CSendData &request, CGetData &reply,
                       const SessionContext &session)
{
    // Codes of two characters are refused too, which protects the top department "00" and with it
    // the whole tree.
    if (!IsDepartmentCode(request.KeyValue) || request.KeyValue.size() <= 2) {
        reply.Message = QStringLiteral("部门编码\"%1\"不是可以删除的部门").arg(request.KeyValue);
        return;
    }
    // A session without a department code skips both checks. For one in "0012", deleting "001" or
    // "0012" would remove its own department and is refused first; "0013" fails the second check,
    // and "00123" passes. The first check is needed for the own code as well, since a code begins
    // with itself and would pass the second.
    if (!session.UserLevel.isEmpty()) {
        if (session.UserLevel.startsWith(request.KeyValue)) {
            reply.Message = QStringLiteral("您不能删除自己所在的部门");
            return;
        }
        if (!request.KeyValue.startsWith(session.UserLevel)) {
            reply.Message = QStringLiteral("您只能删除本部门之下的部门");
            return;
        }
    }
    CDbConnection &db = service.Connection();
    RunEditTransaction(db, reply, [&] {
        // Users, department rows and rights rows go together; the first delete that fails ends the
        // chain and leaves the status unset.
        if (deleteSubtree(db, QStringLiteral("UserList"), request.KeyValue)
            && deleteSubtree(db, QStringLiteral("UserOption"), request.KeyValue)
            && deleteSubtree(db, QStringLiteral("UserFuction"), request.KeyValue))
            reply.Status = 1;
    });
}

void HandleAddUser(CLocalDataService &service, CSendData &request, CGetData &reply,
                   const SessionContext &)
{
    CDbConnection &db = service.Connection();
    // KeyField is the new user's name and KeyValue the department code. The reply returns the new
    // row's AutoID in FileName.
    RunEditTransaction(db, reply, [&] {
        bool inUse = false;
        if (!userNameInUse(db, request.KeyField, -1, &inUse))
            return;
        if (inUse) {
            reply.Message = kNameInUse;
            return;
        }
        CADORecordset users(&db);
        // The condition 1=2 matches no row: the query supplies the table's columns for AddNew
        // without reading any users.
        if (!users.OpenQuery(QStringLiteral("select * from UserList where 1=2")) || !users.AddNew())
            return;
        users.SetFieldString(QStringLiteral("UserName"), request.KeyField);
        users.SetFieldString(QStringLiteral("GroupLevel"), request.KeyValue);
        // TheOption is the column that HandleSetPassword later overwrites, so a new user starts
        // with the default password.
        users.SetFieldString(QStringLiteral("TheOption"), DefaultPasswordDigest());
        if (!users.Update()) {
            users.CancelUpdate();
            return;
        }
        reply.Status = 1;
        reply.FileName = newAutoId(users);
    });
}

void HandleRenameUser(CLocalDataService &service, CSendData &request, CGetData &reply,
                      const SessionContext &)
{
    CDbConnection &db = service.Connection();
    RunEditTransaction(db, reply, [&] {
        bool inUse = false;
        // KeyValue is the user's AutoID and is checked before toInt, which would turn text that is
        // no number into 0. The row itself is left out of the name search, so saving a user under
        // his present name is not refused as a duplicate.
        if (!IsDecimalInteger(request.KeyValue)
            || !userNameInUse(db, request.KeyField, request.KeyValue.toInt(), &inUse))
            return;
        if (inUse) {
            reply.Message = kNameInUse;
            return;
        }
        if (ExecuteBound(db, QStringLiteral("update UserList set UserName=? where AutoID=?"),
                         {request.KeyField, request.KeyValue.toInt()}))
            reply.Status = 1;
    });
}

void HandleDeleteUser(CLocalDataService &service, CSendData &request, CGetData &reply,
                      const SessionContext &session)
{
    CDbConnection &db = service.Connection();
    const int autoId = LeadingInt(request.KeyValue);
    QVariantList row;
    // The row's name is read before the delete because the session's own user is recognised by
    // name, not by AutoID. A session without a user name skips the check.
    if (!session.UserName.isEmpty()
        && columnsOfRow(db, QStringLiteral("UserName"), QStringLiteral("UserList"), autoId, &row)
        && row.value(0).toString() == session.UserName) {
        reply.Message = QStringLiteral("您不能删除您自己的帐户信息!");
        return;
    }
    if (ExecuteBound(db, QStringLiteral("delete from UserList where AutoID=?"), {autoId}))
        reply.Status = 1;
}

void HandleSetGroupOptions(CLocalDataService &service, CSendData &request, CGetData &reply,
                           const SessionContext &session)
{
    // KeyValue is the AutoID of the department's row; StampGroupLevel carries the design right,
    // CtrlName the value for NavigateName and TableName the one for AutoSet.
    CDbConnection &db = service.Connection();
    RunEditTransaction(db, reply, [&] {
        if (!IsDecimalInteger(request.KeyValue))
            return;
        // The design right is stored as a short: a number beyond it would read as another.
        if (request.StampGroupLevel < SHRT_MIN || request.StampGroupLevel > SHRT_MAX) {
            reply.Message = QStringLiteral("设计权限的值%1超出范围,部门的权限没有更改").arg(request.StampGroupLevel);
            return;
        }
        // Nobody changes the design right of his own department.
        QVariantList row;
        // The rights are compared as yes or no: in the user's own department a change from 1 to 0
        // or from 0 to 1 is refused, while 1 to 2 passes. With the right unchanged, the other
        // options of that department can still be saved.
        if (!session.UserLevel.isEmpty()
            && columnsOfRow(db, QStringLiteral("GroupLevel,MayDesign"), QStringLiteral("UserOption"),
                            request.KeyValue.toInt(), &row)
            && row.value(0).toString() == session.UserLevel
            && (row.value(1).toInt() != 0) != (request.StampGroupLevel != 0)) {
            reply.Message = QStringLiteral("您不能更改自己所在部门的管理员级权限");
            return;
        }
        CADORecordset group(&db);
        // The id goes into the text as the result of toInt, so nothing but a number can enter the
        // statement.
        if (!group.OpenQuery(QStringLiteral("select * from UserOption where AutoID=%1")
                                 .arg(request.KeyValue.toInt()))
            || group.GetRecordCount() <= 0)
            return;
        group.Edit();
        // The range check above makes this cast lossless; without it 65536 would be stored as 0,
        // which reads as no design right.
        group.SetFieldShort(QStringLiteral("MayDesign"), short(request.StampGroupLevel));
        group.SetFieldString(QStringLiteral("NavigateName"), request.CtrlName);
        group.SetFieldString(QStringLiteral("AutoSet"), request.TableName);
        if (group.Update())
            reply.Status = 1;
        else
            group.CancelUpdate();
    });
}

void HandleMoveUsers(CLocalDataService &service, CSendData &request, CGetData &reply,
                     const SessionContext &)
{
    // KeyValue is the department to move to, KeyField the one to leave and TableName the user's
    // name; both codes must have the form of a department code before the update runs.
    for (const QString &code : {request.KeyValue, request.KeyField})
        if (!IsDepartmentCode(code)) {
            reply.Message = QStringLiteral("部门编码\"%1\"不正确,不能调换部门").arg(code);
            return;
        }
    // The old department is part of the condition, so a user who is no longer there is not moved.
    if (ExecuteBound(service.Connection(),
                     QStringLiteral("update UserList set GroupLevel=? where GroupLevel=? and UserName=?"),
                     {request.KeyValue, request.KeyField, request.TableName}))
        reply.Status = 1;
}

// The reset leaves one administrator department "00", its user with the default password, and one
// visible, writable rights row for every module node of type 0, 1, 2 or 5.
void HandleResetRights(CLocalDataService &service, CSendData &, CGetData &reply,
                       const SessionContext &)
{
    CDbConnection &db = service.Connection();
    RunEditTransaction(db, reply, [&] {
        // The deletes come first, so that the inserted rows are the ones left; ok means that all
        // six statements ran. The name and code in the rights rows must equal those of the
        // department row, since HandleRenameGroup finds rights rows by both.
        const bool ok =
            ExecuteBound(db, QStringLiteral("delete from UserOption"), {})
            && ExecuteBound(db, QStringLiteral("delete from UserList"), {})
            && ExecuteBound(db, QStringLiteral("delete from UserFuction"), {})
            && ExecuteBound(db,
                            QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,"
                                           "MayDesign) values('管理员部门','00','0',1)"),
                            {})
            && ExecuteBound(db,
                            QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) "
                                           "values('管理员','00',?)"),
                            {DefaultPasswordDigest()})
            && ExecuteBound(db,
                            QStringLiteral("insert into UserFuction(GroupName,GroupLevel,ID,ParentID,"
                                           "NodeName,NodeType,NodeShow,ReadOnly,NoAdd,NoDelete) "
                                           "select '管理员部门','00',ID,ParentID,NodeName,NodeType,"
                                           "1,0,0,0 from model where NodeType<=2 or NodeType=5"),
                            {});
        if (ok)
            reply.Status = 1;
    });
}

void HandleAddGroup(CLocalDataService &service, CSendData &request, CGetData &reply,
                    const SessionContext &)
{
    CDbConnection &db = service.Connection();
    // The highest code is read in the same transaction that adds the row: two additions that read
    // the same highest code would both arrive at the same new one.
    RunEditTransaction(db, reply, [&] {
        const QString &parent = request.KeyValue;
        adodb::QueryResult highest;
        if (!QueryBound(db,
                        QStringLiteral("select Max(GroupLevel) as MaxLevel from UserOption where "
                                       "ParentLevel=?"),
                        {parent}, highest))
            return;
        // Max over no rows still gives one row, holding null. maxLevel then stays empty, and the
        // first child of "00" gets the code "000".
        QString maxLevel;
        if (!highest.rows.isEmpty() && !adodb::IsDbEmptyOrNull(highest.rows.first().value(0)))
            maxLevel = highest.rows.first().value(0).toString();
        const QString code = NextGroupCode(parent, maxLevel);
        if (code.isEmpty()) {
            adodb::QueryResult named;
            // The parent's name is looked up for the message alone; when it cannot be read, the
            // parent's code stands in for it.
            QString name = parent;
            if (QueryBound(db, QStringLiteral("select GroupName from UserOption where GroupLevel=?"), {parent}, named)
                && !named.rows.isEmpty() && !adodb::IsDbEmptyOrNull(named.rows.first().value(0)))
                name = named.rows.first().value(0).toString();
            reply.Message = QStringLiteral("部门“%1”已有%2个下级部门,下级部门的编码(0-9、A-Z、a-z)已经用完,"
                                           "不能再增加下级部门“%3”。请把它加在其他部门下")
                                .arg(name)
                                .arg(qstrlen(kGroupCodeAlphabet))
                                .arg(request.TableName);
            return;
        }
        CADORecordset groups(&db);
        if (!groups.OpenQuery(QStringLiteral("select * from UserOption where 1=2")) || !groups.AddNew())
            return;
        // SetFieldText takes the value first and the column second, the reverse of SetFieldString
        // above. Both are strings, so the compiler would not notice a swap.
        groups.SetFieldText(request.TableName, QStringLiteral("GroupName"));
        groups.SetFieldText(code, QStringLiteral("GroupLevel"));
        groups.SetFieldText(parent, QStringLiteral("ParentLevel"));
        if (!groups.Update()) {
            groups.CancelUpdate();
            return;
        }
        // The caller gets the AutoID in FileName and the code chosen here in TotalsXml.
        reply.Status = 1;
        reply.FileName = newAutoId(groups);
        reply.TotalsXml = code;
    });
}

void HandleRenameGroup(CLocalDataService &service, CSendData &request, CGetData &reply,
                       const SessionContext &)
{
    CDbConnection &db = service.Connection();
    RunEditTransaction(db, reply, [&] {
        if (!IsDecimalInteger(request.KeyValue))
            return;
        // The department's name is repeated in its rights rows, so both tables change in one
        // transaction. KeyValue is the department's AutoID, TableName the new name, KeyField the
        // code and CtrlName the old name, by which the rights rows are found.
        if (ExecuteBound(db, QStringLiteral("update UserOption set GroupName=? where AutoID=?"),
                         {request.TableName, request.KeyValue.toInt()})
            && ExecuteBound(db,
                            QStringLiteral("update UserFuction set GroupName=? where GroupLevel=? "
                                           "and GroupName=?"),
                            {request.TableName, request.KeyField, request.CtrlName}))
            reply.Status = 1;
    });
}

void HandleSaveGroupRights(CLocalDataService &service, CSendData &request, CGetData &reply,
                           const SessionContext &)
{
    CDbConnection &db = service.Connection();
    // Unlike the other handlers, this one gives RunEditTransaction a second function, which stamps
    // the time of the design change.
    RunEditTransaction(
        db, reply,
        [&] {
            // An empty KeyValue becomes -1, and a negative id means a new rights row; otherwise
            // the row with that AutoID must exist.
            const int autoId = request.KeyValue.isEmpty() ? -1 : LeadingInt(request.KeyValue);
            const bool isNew = autoId < 0;
            CADORecordset rights(&db);
            if (isNew) {
                if (!rights.OpenQuery(QStringLiteral("select * from UserFuction where 1=2"))
                    || !rights.AddNew())
                    return;
            } else {
                if (!rights.OpenQuery(
                        QStringLiteral("select * from UserFuction where AutoID=%1").arg(autoId))
                    || rights.GetRecordCount() <= 0)
                    return;
                rights.Edit();
            }
            // Contents holds the columns and values to write. When writing them or Update fails,
            // CancelUpdate drops the pending row, whether AddNew or Edit began it.
            if (!WriteKeyValueItems(rights, ReadKeyValueItems(request.Contents, true))
                || !rights.Update()) {
                rights.CancelUpdate();
                return;
            }
            reply.Status = 1;
            // A new row's id can be read only after Update; for an existing row the id that was
            // asked for goes back.
            reply.FileName = isNew ? newAutoId(rights) : QString::number(autoId);
        },
        [&] { StampDesignChangeTime(db); });
}

void HandleSetPassword(CLocalDataService &service, CSendData &request, CGetData &reply,
                       const SessionContext &)
{
    // KeyField is stored exactly as it comes, so it must already have the digest form that
    // DefaultPasswordDigest gives the same column. The user is found by name in KeyValue and
    // department code in TableName.
    if (ExecuteBound(service.Connection(),
                     QStringLiteral("Update UserList set TheOption=? where UserName=? and GroupLevel=?"),
                     {request.KeyField, request.KeyValue, request.TableName}))
        reply.Status = 1;
}
